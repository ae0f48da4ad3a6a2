#include "settings_page.h"

#include <QPointer>
#include <QScopeGuard>
#include <optional>
#include <stdexcept>

#include "app_version.h"
#include "db.h"
#include "generated/version.h"
#include "maker.h"
#include "os_info.h"
#include "ui/settings/preference_row.h"
#include "uncaught.h"
#include "util/networkutil.h"
#include "util/uiutil.h"

namespace orbelin {

namespace {
// Opens a link from the server's answer, if it is a web link.
void openStoreLink(const QString &url)
{
    if (isWebUrl(url))
        platform::startDetached(launchUrl(url));
}

// The application's version texts: on a desktop its own constants, at once;
// elsewhere the system's, once it answers.
QCoro::Task<platform::ApplicationVersion> systemVersion()
{
    if (platform::isDesktop())
        co_return platform::ApplicationVersion{qnVersion(), qnBuild()};
    co_return co_await platform::applicationVersion();
}

// Asks the maker's server for the list of this system and version and
// stores the answer, whether or not the page that asked is still open. An
// answer that is no list is neither stored nor given. No server configured:
// nothing is asked, and there is no answer.
QCoro::Task<std::optional<nlohmann::ordered_json>> fetchOtherApps(QString version)
{
    const QString address = otherAppsUrl(version);
    if (address.isEmpty())
        co_return std::nullopt;
    nlohmann::ordered_json answer = co_await httpGetJson(address);
    if (!answer.is_array())
        throw std::runtime_error("the other-apps answer is not a list");
    Settings::setOtherApps(QString::fromStdString(answer.dump()));
    co_return answer;
}
} // namespace

SettingsPageState::SettingsPageState(QObject *parent)
    : QObject(parent)
{
    m_versionText.setBinding(
        [this] { return m_appVersion.value() + QStringLiteral(" (") + m_appBuild.value() + QLatin1Char(')'); });
}

QList<QObject *> SettingsPageState::preferenceRows()
{
    if (!m_madePreferenceRows) {
        m_madePreferenceRows = true;
        for (PreferenceRow *row : PreferenceRow::all(this))
            m_preferenceRows.append(row);
    }
    return m_preferenceRows;
}

QString SettingsPageState::mailAddress()
{
    return maker().mailAddress;
}

bool SettingsPageState::opensHomePage()
{
    return !maker().homePage.isEmpty();
}

bool SettingsPageState::opensFeedbackMail()
{
    return !mailAddress().isEmpty();
}

QString SettingsPageState::feedbackMailLink() const
{
    return QStringLiteral("mailto:") + mailAddress() + QStringLiteral("?subject=Orbelin%20") + m_appVersion
        + QStringLiteral("%20") + platform::operatingSystemName();
}

void SettingsPageState::setApps(QList<OtherApp> apps)
{
    m_apps = std::move(apps);
    QVariantList rows;
    for (const OtherApp &app : std::as_const(m_apps))
        rows.append(appRowValues(app));
    m_appRows->setRows(std::move(rows));
}

void SettingsPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    loadApps();
    m_loadingApps = true;
    platform::startDetached(loadVersionThenApps(this));
}

void SettingsPageState::loadApps()
{
    setApps(decodeStoredOtherApps(Settings::otherApps()));
}

QCoro::Task<void> SettingsPageState::loadVersionThenApps(QPointer<SettingsPageState> page)
{
    // However the asking ends, an open page knows it has.
    const auto ended = qScopeGuard([page] {
        if (page)
            page->m_loadingApps = false;
    });
    // The request goes out once the version is known, also when the page
    // has closed meanwhile: its answer is kept for the next opening.
    const platform::ApplicationVersion version = co_await systemVersion();
    if (page)
        page->showVersion(version);
    const std::optional<nlohmann::ordered_json> answer = co_await fetchOtherApps(version.version);
    if (page && answer)
        page->showApps(*answer);
}

QCoro::Task<void> SettingsPageState::readSystemVersion()
{
    QPointer<SettingsPageState> self(this);
    const platform::ApplicationVersion version = co_await systemVersion();
    if (self)
        showVersion(version);
}

QCoro::Task<void> SettingsPageState::loadAppsFromServer()
{
    QPointer<SettingsPageState> self(this);
    const std::optional<nlohmann::ordered_json> answer = co_await fetchOtherApps(m_appVersion);
    if (self && answer)
        showApps(*answer);
}

void SettingsPageState::showVersion(const platform::ApplicationVersion &version)
{
    m_appVersion = version.version;
    m_appBuild = version.buildNumber;
}

void SettingsPageState::showApps(const nlohmann::ordered_json &answer)
{
    setApps(otherAppsOf(answer));
}

void SettingsPageState::openHomePage()
{
    if (opensHomePage())
        platform::startDetached(launchUrl(maker().homePage));
}

void SettingsPageState::openFeedbackMail()
{
    if (opensFeedbackMail())
        platform::startDetached(launchUrl(feedbackMailLink()));
}

void SettingsPageState::rebuildIndex()
{
    platform::startDetached(generateIndex());
}

void SettingsPageState::openStorePage(int index)
{
    if (index >= 0 && index < m_apps.size())
        openStoreLink(rowTapUrl(m_apps[index]));
}

void SettingsPageState::openAndroidStorePage(int index)
{
    if (index >= 0 && index < m_apps.size())
        openStoreLink(m_apps[index].androidUrl);
}

void SettingsPageState::openAppleStorePage(int index)
{
    if (index >= 0 && index < m_apps.size())
        openStoreLink(m_apps[index].iosUrl);
}

} // namespace orbelin
