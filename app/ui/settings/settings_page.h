#pragma once

// The settings page's state.

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "app_version.h"
#include "model/settings.h"
#include "orbelin_export.h"
#include "ui/controls/row_list_model.h"
#include "ui/settings/other_apps.h"

namespace orbelin {

// The settings page's state: the rows of the preferences, the other apps it
// lists, the version it shows, and what its information rows do. "Dark
// Mode" binds to the theme switcher (AppTheme).
class ORBELIN_EXPORT SettingsPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The setting rows (PreferenceRow), one for each preference that has
    // one, in the page's order.
    Q_PROPERTY(QList<QObject *> preferenceRows READ preferenceRows CONSTANT)
    // The information rows.
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY appVersionChanged BINDABLE bindableAppVersion)
    Q_PROPERTY(QString appBuild READ appBuild NOTIFY appBuildChanged BINDABLE bindableAppBuild)
    // "version (build)": a binding over the two.
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged BINDABLE bindableVersionText)
    Q_PROPERTY(QString mailAddress READ mailAddress CONSTANT)
    Q_PROPERTY(bool opensHomePage READ opensHomePage CONSTANT)
    Q_PROPERTY(bool opensFeedbackMail READ opensFeedbackMail CONSTANT)
    Q_PROPERTY(bool showsReindexRow READ showsReindexRow CONSTANT)
    // The other apps: one row each, as appRowValues gives it.
    Q_PROPERTY(orbelin::RowListModel *apps READ appRows CONSTANT)
    Q_PROPERTY(QColor appRowBackground READ appRowBackground CONSTANT)
    Q_PROPERTY(QColor kestrixColor READ kestrixColor CONSTANT)
    Q_PROPERTY(bool footerShowsAndroid READ footerShowsAndroid CONSTANT)
    Q_PROPERTY(QString footerText READ footerText CONSTANT)

public:
    explicit SettingsPageState(QObject *parent = nullptr);

    // Made on first use, from the preferences loaded.
    QList<QObject *> preferenceRows();

    const QList<OtherApp> &apps() const { return m_apps; }
    QString appVersion() const { return m_appVersion; }
    QBindable<QString> bindableAppVersion() { return &m_appVersion; }
    QString appBuild() const { return m_appBuild; }
    QBindable<QString> bindableAppBuild() { return &m_appBuild; }
    // Tests: whether the version and the server's list are still being
    // asked for, so that a test can wait until the asking has ended.
    bool loadingAppsForTesting() const { return m_loadingApps; }
    // "<version> (<build>)"
    QString versionText() const { return m_versionText; }
    QBindable<QString> bindableVersionText() { return &m_versionText; }
    // The developer's mail address; empty when the build names none.
    static QString mailAddress();
    // The feedback mail: to the developer, the subject naming the product,
    // its version and the system.
    QString feedbackMailLink() const;
    // Whether "Available Platforms" opens the maker's home page and
    // "Developer" the feedback mail: only when the build names them. A row
    // without one has no action, so no chevron, and its tap does nothing.
    static bool opensHomePage();
    static bool opensFeedbackMail();
    static bool showsReindexRow() { return Settings::isDebugMode; }
    RowListModel *appRows() const { return m_appRows; }
    static QColor appRowBackground() { return QColor::fromRgba(orbelin::appRowBackground); }
    static QColor kestrixColor() { return QColor::fromRgba(orbelin::kestrixColor); }
    static bool footerShowsAndroid() { return orbelin::footerShowsAndroid(); }
    static QString footerText() { return orbelin::footerText(); }
    Q_INVOKABLE QColor storeMarkColor(bool madeWithKestrix, bool isDark) const
    {
        return orbelin::storeMarkColor(madeWithKestrix, isDark);
    }

    void classBegin() override {}
    void componentComplete() override { start(); }
    // The stored apps at once; then the version, and once it is known, a
    // fresh list from the server. Nothing here is waited for.
    void start();

    // Sets the apps from the stored text (or the built-in list).
    void loadApps();
    // The version texts: the app's own on a desktop, at once; elsewhere the
    // system's, once it answers.
    QCoro::Task<void> readSystemVersion();
    // Asks the server for the list for this system and version, stores the
    // answer whether or not the page is still open, and shows it if it is.
    // An answer that is no list is neither stored nor shown. With no server
    // configured nothing is asked.
    QCoro::Task<void> loadAppsFromServer();

    // What the information rows do: "Available Platforms" opens the
    // maker's home page, "Developer" the feedback mail (each only when the
    // build names it), "RE-INDEX Database" starts the index build.
    Q_INVOKABLE void openHomePage();
    Q_INVOKABLE void openFeedbackMail();
    Q_INVOKABLE void rebuildIndex();
    // What an app's row and its store marks open, for the app at index: its
    // page in this system's store, in the Android store, in Apple's. Only
    // web links open.
    Q_INVOKABLE void openStorePage(int index);
    Q_INVOKABLE void openAndroidStorePage(int index);
    Q_INVOKABLE void openAppleStorePage(int index);

signals:
    void appVersionChanged();
    void appBuildChanged();
    void versionTextChanged();

private:
    QList<QObject *> m_preferenceRows;
    bool m_madePreferenceRows = false;
    // The version, then the list for it, each step also when the page has
    // closed meanwhile; only a page still open shows what they bring.
    static QCoro::Task<void> loadVersionThenApps(QPointer<SettingsPageState> page);
    void showVersion(const platform::ApplicationVersion &version);
    void showApps(const nlohmann::ordered_json &answer);
    void setApps(QList<OtherApp> apps);

    QList<OtherApp> m_apps;
    RowListModel *m_appRows = new RowListModel(this);
    Q_OBJECT_BINDABLE_PROPERTY(SettingsPageState, QString, m_appVersion, &SettingsPageState::appVersionChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SettingsPageState, QString, m_appBuild, &SettingsPageState::appBuildChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SettingsPageState, QString, m_versionText, &SettingsPageState::versionTextChanged)
    bool m_started = false;
    bool m_loadingApps = false;
};

} // namespace orbelin
