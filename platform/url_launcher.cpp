#include "url_launcher.h"

#include <QDesktopServices>
#include <QStringList>
#include <QUrlQuery>

#include "plugin_registry.h"

namespace orbelin::platform {

namespace {

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    // A user name in front of the host ("https://bank.example@evil.example")
    // only serves to disguise where the link leads.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty() && url.userInfo().isEmpty();
}

// A new mail to an address, with at most its recipients, subject and text
// filled in. Other fields ("attach" and the like) would let a link make the
// mail program pick up a file.
bool isPlainMailUrl(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("mailto") || url.path().isEmpty())
        return false;
    static const QStringList allowed{QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"),
                                     QStringLiteral("subject"), QStringLiteral("body")};
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        if (!allowed.contains(item.first, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

} // namespace

bool isWebUrl(const QString &text)
{
    return isWebUrl(QUrl(text, QUrl::StrictMode));
}

bool canOpenUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return isWebUrl(url) || isPlainMailUrl(url);
}

UrlLaunchError::UrlLaunchError(const QString &url)
    : std::runtime_error("could not open " + url.toStdString())
{
}

UrlLauncher &UrlLauncher::instance()
{
    return registeredPlugin<UrlLauncher>(UrlLauncherPlugin::key());
}

QCoro::Task<bool> UrlLauncher::canLaunch(QString url)
{
    co_return canOpenUrl(url);
}

QCoro::Task<void> UrlLauncher::launch(QString url)
{
    if (!canOpenUrl(url))
        throw UrlLaunchError(url);
    const QUrl target(url, QUrl::StrictMode);
    const bool opened = m_opener ? m_opener(target) : QDesktopServices::openUrl(target);
    if (!opened)
        throw UrlLaunchError(url);
    co_return;
}

void UrlLauncher::setOpenerForTesting(Opener opener)
{
    m_opener = std::move(opener);
}

} // namespace orbelin::platform
