#include "url_launcher.h"

#include <QDesktopServices>

#include "plugin_registry.h"

namespace orbelin::platform {

bool canOpenUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return false;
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
