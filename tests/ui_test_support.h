#pragma once

// What the UI tests share: a fixture with its own preference file and its
// own databases directory holding the installed prebuilt database, a local
// update server, and small helpers to find and wait for QML items.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMetaMethod>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuick/private/qquickitem_p.h>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "app_dirs.h"
#include "engine.h"
#include "main.h"
#include "ui/search/search_page.h"
#include "async_helpers.h"
#include "db.h"
#include "http_test_server.h"
#include "item_lookup.h"
#include "maker.h"
#include "model/settings.h"
#include "os_info.h"
#include "preference_store.h"
#include "running_app.h"
#include "ui/search/update_notice.h"
#include "typed_reads.h"
#include "waiting.h"

namespace orbelin::test {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        prefsPath = dir.filePath(QStringLiteral("preferences.ini"));
        platform::PreferenceStore::setFilePathForTesting(prefsPath);
        platform::setDatabasesDirectoryOverride(dir.filePath(QStringLiteral("databases")));
        QDir().mkpath(dir.filePath(QStringLiteral("databases")));
        awaitTask(Settings::loadSettings());
        awaitTask(copyDatabaseFromAsset());
        answerUpdateCheck(HttpTestServer::response(200, "application/json", R"({"version":"1.1.0","url":"https://example.org/get"})"));
        UpdateNotice::setUpdateCheckUrlForTesting(server.url("/orbelin/version.php"));
        UpdateNotice::instance().resetForTesting();
    }

    void TearDown() override
    {
        platform::setOperatingSystemOverride(std::nullopt);
        setMakerForTesting(std::nullopt);
        UpdateNotice::setUpdateCheckUrlForTesting({});
    }

    void answerUpdateCheck(const QByteArray &response) { server.route("/orbelin/version.php", response); }

    // Stores preferences as an earlier run would have left them.
    void storeBool(const QString &key, bool value)
    {
        platform::PreferenceStore *store = awaitTask(platform::PreferenceStore::getInstance());
        store->setBool(key, value);
        store->flush();
    }
    void storeInt(const QString &key, int value)
    {
        platform::PreferenceStore *store = awaitTask(platform::PreferenceStore::getInstance());
        store->setInt(key, value);
        store->flush();
    }

    QTemporaryDir dir;
    QString prefsPath;
    HttpTestServer server;
};

// Every visible item under root with that object name, in tree order.
// Pushes a search page over the shell's current one as the drawer and the
// detail sheet ask for it: a set's page for properties' "package", else a
// word's page for its "initialSearch", titled by its "title"; the page
// pushed, or nullptr.
inline QQuickItem *pushSearchPage(QQuickItem *shell, const QVariantMap &properties)
{
    orbelin::AppShell *app = shell ? orbelin::AppShell::of(qmlEngine(shell)) : nullptr;
    if (!app)
        return nullptr;
    const QString title = properties.value(QStringLiteral("title")).toString();
    const QString setKey = properties.value(QStringLiteral("package")).toString();
    emit app->searchPageRequested(title, setKey,
                                  setKey.isEmpty() ? properties.value(QStringLiteral("initialSearch")).toString()
                                                   : QString());
    auto *stack = shell->findChild<QQuickItem *>(QStringLiteral("pageStack"));
    auto *pages = qobject_cast<QQuickStackView *>(stack);
    return pages ? pages->currentItem() : nullptr;
}

// Whether an item is drawn: visible, and not culled, as a view leaves a
// result it let go of but that something still holds.
inline bool isShown(QQuickItem *item)
{
    return item && item->isVisible() && !QQuickItemPrivate::get(item)->culled;
}

inline void findVisibleItems(QQuickItem *root, const QString &name, QList<QQuickItem *> *out)
{
    if (!isShown(root))
        return;
    if (root->objectName() == name)
        out->append(root);
    for (QQuickItem *child : root->childItems())
        findVisibleItems(child, name, out);
}

inline QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    findVisibleItems(root, name, &out);
    return out;
}

// The visible item of that name nearest the top of the scene (then the
// left): the first row's or cell's, where a view keeps more built beyond
// its edge than it shows.
inline QQuickItem *topmostItem(QQuickItem *root, const QString &name)
{
    QQuickItem *top = nullptr;
    QPointF topAt;
    for (QQuickItem *item : visibleItems(root, name)) {
        const QPointF at = item->mapToScene({0, 0});
        if (!top || at.y() < topAt.y() || (at.y() == topAt.y() && at.x() < topAt.x())) {
            top = item;
            topAt = at;
        }
    }
    return top;
}

// The middle of an item, in its window.
inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Clicks the middle of an item.
inline void click(QQuickItem *item)
{
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
}

// Presses the middle of a button and holds it until the button has taken
// the press as a long one (its pressAndHold signal), then lets go.
inline void longPress(QQuickItem *button)
{
    const QMetaObject *meta = button->metaObject();
    const QMetaMethod held = meta->method(meta->indexOfSignal("pressAndHold()"));
    ASSERT_TRUE(held.isValid()) << "no long press on " << button->objectName().toStdString();
    QSignalSpy spy(button, held);
    const QPoint at = centreOf(button);
    QTest::mousePress(button->window(), Qt::LeftButton, Qt::NoModifier, at);
    const bool taken = spy.wait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 10000);
    QTest::mouseRelease(button->window(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(taken) << "the press was never taken as a long one";
}

// The application as the shell runs it: the view controller in a window of
// the test's own, until the main page has its database.
class AppRun {
public:
    void launch(int width = 1000, int height = 700)
    {
        host = std::make_unique<AppHost>();
        window = host->window();
        engine = &host->engine();
        QObject::connect(host->controller(), &platform::ViewController::appRootShown, host->controller(),
                         [this] { darkWhenCreated = appThemeSwitcher().isDark(); });
        window->resize(width, height);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Installed, and the update check over: nothing the start began
        // prints or shows anything later.
        ASSERT_TRUE(waitFor([&] { return page() && !state()->loading() && !UpdateNotice::instance().checking(); }));
        ASSERT_TRUE(waitForFrame(window));
    }

    void close()
    {
        host.reset();
        window = nullptr;
        engine = nullptr;
    }

    // The window's root item: the shell and the popups' overlay lie under it.
    QQuickItem *root() const { return window->contentItem(); }
    // The application shell, Main.qml's root item.
    QQuickItem *shell() const { return host ? host->shell() : nullptr; }
    QQuickItem *page() const { return findItem(window->contentItem(), "searchPage"); }
    SearchPageState *state() const { return stateOf<SearchPageState>(page()); }
    QQuickItem *item(const QString &name) const { return findItem(root(), name); }
    // The grid-size chooser is up and has slid in.
    bool sizeChooserOpened() const
    {
        QObject *sheet = shell() ? shell()->findChild<QObject *>(QStringLiteral("gridSizeSheet")) : nullptr;
        return sheet && isOpened(sheet);
    }

    void type(const QString &text)
    {
        QQuickItem *field = item("searchField");
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus();
        for (QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    std::unique_ptr<AppHost> host;
    QQuickWindow *window = nullptr;
    platform::Engine *engine = nullptr; // the host's

    bool darkWhenCreated = true;
};

} // namespace orbelin::test
