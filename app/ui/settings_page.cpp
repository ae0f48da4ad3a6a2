/*
 * Drives the settings page: it fills the list of other apps from the stored text, then finds out
 * the version and asks the server for a newer list. The steps run in that order because the
 * request address is built from the version. Network and system calls are awaited, so the page can
 * be destroyed in between, and each coroutine checks a QPointer before touching members again.
 */
#include "settings_page.h"

#include <QPointer>
#include <QScopeGuard>
#include <stdexcept>

#include "app_version.h"
#include "db.h"
#include "generated/version.h"
#include "maker.h"
#include "os_info.h"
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
} // namespace

SettingsPageState::SettingsPageState(QObject *parent)
    : QObject(parent)
{
}

QString SettingsPageState::versionText() const
{
    return m_appVersion + QStringLiteral(" (") + m_appBuild + QLatin1Char(')');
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
    // The separators are written as %20 because this text is already a URL: version 1.2 gives a
    // subject of Orbelin%201.2%20 and then the system's name.
    return QStringLiteral("mailto:") + mailAddress() + QStringLiteral("?subject=Orbelin%20") + m_appVersion
        + QStringLiteral("%20") + platform::operatingSystemName();
}

QVariantList SettingsPageState::appsList() const
{
    // Rows keep the order of m_apps, so a row's position is the index the tap handlers expect.
    QVariantList rows;
    for (const OtherApp &app : m_apps)
        rows.append(appRowValues(app));
    return rows;
}

void SettingsPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    loadApps();
    // Set before the coroutine starts, because a QCoro task runs at once up to its first real
    // wait. On a desktop with no server address it finishes inside this call, and setting the flag
    // afterwards would leave it true.
    m_loadingApps = true;
    platform::startDetached(loadVersionThenApps());
}

void SettingsPageState::loadApps()
{
    m_apps = decodeStoredOtherApps(Settings::otherApps());
    emit appsChanged();
    emit changed();
}

QCoro::Task<void> SettingsPageState::loadVersionThenApps()
{
    // The guard below holds this pointer rather than the page itself, as it also runs when an
    // exception ends the coroutine or the page has gone.
    QPointer<SettingsPageState> self(this);
    // However the asking ends, an open page knows it has.
    const auto ended = qScopeGuard([self] {
        if (!self)
            return;
        self->m_loadingApps = false;
        emit self->changed();
    });
    co_await readSystemVersion();
    // A page closed during the version lookup sends no request.
    if (self)
        co_await loadAppsFromServer();
}

QCoro::Task<void> SettingsPageState::readSystemVersion()
{
    QPointer<SettingsPageState> self(this);
    // Desktops take the app's own constants, at once.
    if (platform::isDesktop()) {
        m_appVersion = qnVersion();
        m_appBuild = qnBuild();
    } else {
        const platform::ApplicationVersion info = co_await platform::applicationVersion();
        // The members went with the page, so nothing may be written after this wait without the
        // check.
        if (!self)
            co_return;
        m_appVersion = info.version;
        m_appBuild = info.buildNumber;
    }
    emit changed();
}

QCoro::Task<void> SettingsPageState::loadAppsFromServer()
{
    QPointer<SettingsPageState> self(this);
    // No server configured: the list stays the stored or built-in one.
    const QString address = otherAppsUrl(m_appVersion);
    if (address.isEmpty())
        co_return;
    const nlohmann::ordered_json answer = co_await httpGetJson(address);
    // Throwing here keeps the previously stored list and the shown one untouched.
    if (!answer.is_array())
        throw std::runtime_error("the other-apps answer is not a list");
    // Stored before the page is checked, so an answer that arrives after closing is still there
    // for the next loadApps.
    Settings::setOtherApps(QString::fromStdString(answer.dump()));
    if (!self)
        co_return;
    m_apps = otherAppsOf(answer);
    emit appsChanged();
    emit changed();
}

void SettingsPageState::onAvailablePlatformsTapped()
{
    if (opensHomePage())
        platform::startDetached(launchUrl(maker().homePage));
}

void SettingsPageState::onDeveloperTapped()
{
    if (opensFeedbackMail())
        platform::startDetached(launchUrl(feedbackMailLink()));
}

void SettingsPageState::onReindexTapped()
{
    platform::startDetached(generateIndex());
}

void SettingsPageState::onAppRowTapped(int index)
{
    // The index comes from outside and must fit the current list: with three apps, 0 to 2 open a
    // link, while -1 and 3 do nothing.
    if (index >= 0 && index < m_apps.size())
        openStoreLink(rowTapUrl(m_apps[index]));
}

void SettingsPageState::onAndroidMarkTapped(int index)
{
    if (index >= 0 && index < m_apps.size())
        openStoreLink(m_apps[index].androidUrl);
}

void SettingsPageState::onAppleMarkTapped(int index)
{
    if (index >= 0 && index < m_apps.size())
        openStoreLink(m_apps[index].iosUrl);
}

} // namespace orbelin
