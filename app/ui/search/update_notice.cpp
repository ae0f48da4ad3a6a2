#include "update_notice.h"

#include <QJSEngine>
#include <stdexcept>

#include "console.h"
#include "generated/version.h"
#include "maker.h"
#include "util/uiutil.h"
#include "ui/settings/other_apps.h"
#include "uncaught.h"
#include "util/networkutil.h"

namespace orbelin {

namespace {
QString &urlOverride()
{
    static QString url;
    return url;
}

// Whether c ends a paragraph for the bidirectional algorithm (its class B):
// every isolate and embedding ends there.
bool endsParagraph(char16_t c)
{
    return c == u'\n' || c == u'\r' || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2029;
}
} // namespace

QString isolatedText(const QString &text)
{
    constexpr char16_t kFirstStrongIsolate = 0x2068;
    constexpr char16_t kPopDirectionalIsolate = 0x2069;
    QString out;
    out.reserve(text.size() + 2);
    out += QChar(kFirstStrongIsolate);
    int open = 0; // isolates the text itself began
    const auto close = [&] {
        for (; open > 0; --open)
            out += QChar(kPopDirectionalIsolate);
        out += QChar(kPopDirectionalIsolate);
    };
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (endsParagraph(u)) {
            // Each paragraph of the text is isolated on its own.
            close();
            out += c;
            out += QChar(kFirstStrongIsolate);
            continue;
        }
        if (u == kPopDirectionalIsolate) {
            // One that ends no isolate of the text's own would end the one
            // around it: left out.
            if (open == 0)
                continue;
            --open;
        } else if (u >= 0x2066 && u <= 0x2068) {
            ++open; // a left-to-right, right-to-left or first-strong isolate
        }
        out += c;
    }
    close();
    return out;
}

UpdateNotice &UpdateNotice::instance()
{
    static UpdateNotice *notice = new UpdateNotice; // lives for the run
    return *notice;
}

UpdateNotice::UpdateNotice()
{
    // The server's text is isolated: what it holds cannot reorder the
    // bar's own words.
    m_barText.setBinding([this] {
        return QStringLiteral("Update ") + isolatedText(m_updateVersion.value().value_or(QString()))
            + QStringLiteral(" available. Download \u2B07");
    });
    m_updateAvailable.setBinding([this] { return m_updateVersion.value().has_value(); });
    m_checking.setBinding([this] { return m_checks.value() > 0; });
}

void UpdateNotice::announce(const QString &version, const QString &url)
{
    setUpdate(url, version);
}

void UpdateNotice::setUpdate(std::optional<QString> url, std::optional<QString> version)
{
    m_updateUrl = std::move(url);
    m_updateVersion = std::move(version);
}

UpdateNotice::Check::Check()
{
    UpdateNotice &notice = instance();
    notice.m_checks = notice.m_checks + 1;
}

UpdateNotice::Check::~Check()
{
    UpdateNotice &notice = instance();
    notice.m_checks = notice.m_checks - 1;
}

void UpdateNotice::download()
{
    platform::printLine(QStringLiteral("download"));
    const QString url = m_updateUrl.value_or(QString());
    if (isWebUrl(url))
        platform::startDetached(launchUrl(url));
}

QString UpdateNotice::updateCheckUrl()
{
    if (!urlOverride().isEmpty())
        return urlOverride();
    const QString origin = maker().serverOrigin();
    return origin.isEmpty() ? QString() : origin + QStringLiteral("/orbelin/version.php");
}

void UpdateNotice::setUpdateCheckUrlForTesting(const QString &url)
{
    urlOverride() = url;
}

void UpdateNotice::resetForTesting()
{
    setUpdate(std::nullopt, std::nullopt);
}

UpdateNotice *UpdateNoticeForeign::create(QQmlEngine *, QJSEngine *)
{
    UpdateNotice *notice = &UpdateNotice::instance();
    QJSEngine::setObjectOwnership(notice, QJSEngine::CppOwnership);
    return notice;
}

QCoro::Task<void> checkForUpdate()
{
    // No server configured: there is no one to ask.
    const QString address = UpdateNotice::updateCheckUrl();
    if (address.isEmpty())
        co_return;
    const UpdateNotice::Check underWay;
    const nlohmann::ordered_json answer = co_await httpGetJson(address);
    platform::printLine(QString::fromStdString(answer.dump()));
    // The bar shows the version and its tap opens the URL: both must be text.
    if (!answer.is_object() || !answer.contains("version") || !answer["version"].is_string())
        throw std::runtime_error("update answer has no version text");
    const QString version = QString::fromStdString(answer["version"].get<std::string>());
    if (version == qnVersion())
        co_return;
    if (!answer.contains("url") || !answer["url"].is_string())
        throw std::runtime_error("update answer has no url text");
    // The address comes from outside: only a web page is opened.
    const QString url = QString::fromStdString(answer["url"].get<std::string>());
    if (!isWebUrl(url))
        throw std::runtime_error("update answer's url is no web link");
    UpdateNotice::instance().announce(version, url);
}

} // namespace orbelin
