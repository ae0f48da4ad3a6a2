// The grid-size chooser: its options with the stored size marked, the size
// that has the keys when it opens, the lines it prints, and the press that
// stores a size and tells of it.

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "model/settings.h"
#include "ui/frame/grid_size_sheet.h"
#include "ui/frame/preferences.h"
#include "ui_test_support.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

class GridSizeChooserTest : public UiFixture {};
class GridSizeSheetTest : public UiFixture, public AppRun {};

TEST_F(GridSizeChooserTest, MarksTheCurrentSizeAndPrintsItsLines)
{
    testing::internal::CaptureStdout();
    GridSizeChooser chooser;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "60\n80\n110\n150\n210\n");
    QStringList labels;
    for (const QVariant &o : chooser.options())
        labels << o.toMap().value("label").toString();
    EXPECT_EQ(labels, (QStringList{"50", "\u2713 70", "100", "140", "200"}));

    QSignalSpy notified(&Preferences::instance(), &Preferences::gridViewIconSizeChanged);
    QSignalSpy closing(&chooser, &GridSizeChooser::closeRequested);
    chooser.choose(140);
    EXPECT_EQ(Settings::gridViewIconSize(), 140);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(closing.count(), 1);

    testing::internal::CaptureStdout();
    GridSizeChooser next;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(next.options().at(3).toMap().value("label").toString(), "\u2713 140");

    // The marked size pressed again still stores and notifies.
    next.choose(140);
    EXPECT_EQ(notified.count(), 2);
}

// A stored size the chooser does not offer (an edited file) is drawn as it
// is and marks no button; one the grid cannot draw marks the default.
TEST_F(GridSizeChooserTest, MarksOnlyAnOfferedStoredSize)
{
    const std::pair<int, int> cases[] = {{120, 0}, {24, 0}, {512, 0}, {23, 70}, {513, 70}, {0, 70}, {-70, 70}};
    for (const auto &[stored, marked] : cases) {
        SCOPED_TRACE(stored);
        Settings::setGridViewIconSize(stored);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        GridSizeChooser chooser;
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        for (const QVariant &o : chooser.options()) {
            const QVariantMap option = o.toMap();
            EXPECT_EQ(option.value("label").toString().startsWith(QChar(0x2713)), option.value("size").toInt() == marked)
                << option.value("label").toString().toStdString();
        }
        // The size in use has the keys when the sheet opens; none marked: the first.
        EXPECT_EQ(chooser.options().at(chooser.currentIndex()).toMap().value("size").toInt(), marked ? marked : 50);
    }
}

// The sheet opens with the keys on the size in use, or on the first size
// when none is marked.
TEST_F(GridSizeSheetTest, OpensWithTheKeysOnTheSizeInUse)
{
    launch(800, 700);
    for (const auto &[stored, focused] : {std::pair{140, "sizeButton140"}, {200, "sizeButton200"}, {120, "sizeButton50"}}) {
        SCOPED_TRACE(stored);
        Settings::setGridViewIconSize(stored);
        testing::internal::CaptureStdout();
        selectGridSize(page());
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(waitFor([&] { return sizeChooserOpened(); }));
        EXPECT_TRUE(waitFor([&] { return window->activeFocusItem() && window->activeFocusItem()->objectName() == focused; }));
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return !shell()->findChild<QObject *>("gridSizeSheet"); }));
    }
}

// Each request makes a sheet over the shell with a chooser of its own, which
// goes with the sheet once it has closed.
TEST_F(GridSizeSheetTest, EachRequestMakesASheetWithItsOwnChooser)
{
    launch(800, 700);
    const auto request = [&] {
        testing::internal::CaptureStdout();
        selectGridSize(page());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "60\n80\n110\n150\n210\n");
        auto *chooser = shell()->findChild<GridSizeChooser *>();
        EXPECT_TRUE(chooser && chooser->parent() && chooser->parent()->objectName() == "gridSizeSheet");
        return QPointer<GridSizeChooser>(chooser);
    };
    QPointer<GridSizeChooser> first = request();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitFor([&] { return sizeChooserOpened(); }));
    first->choose(100);
    ASSERT_TRUE(waitFor([&] { return first.isNull() && !shell()->findChild<QObject *>("gridSizeSheet"); }));
    EXPECT_EQ(Settings::gridViewIconSize(), 100);

    QPointer<GridSizeChooser> second = request();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->options().at(2).toMap().value("label").toString(), "\u2713 100");
    ASSERT_TRUE(waitFor([&] { return sizeChooserOpened(); }));
    // Dismissed by a press outside it.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() / 2, 20));
    ASSERT_TRUE(waitFor([&] { return second.isNull(); }));

    // No window, no sheet.
    QQuickItem loose;
    selectGridSize(&loose);
    EXPECT_EQ(shell()->findChild<QObject *>("gridSizeSheet"), nullptr);
}

// A drag downwards closes it as a tap outside does, storing nothing, from
// one of its buttons too; a short one lets it settle back where it stood.
TEST_F(GridSizeSheetTest, ADragDownwardsClosesItWithoutAChoice)
{
    launch(800, 700);
    Settings::setGridViewIconSize(70);
    QSignalSpy notified(&Preferences::instance(), &Preferences::gridViewIconSizeChanged);
    const auto drag = [&](QObject *sheet, const char *from, int distance) {
        QQuickItem *button = findItem(sheet->property("contentItem").value<QQuickItem *>(), from);
        ASSERT_NE(button, nullptr);
        QPoint at = centreOf(button);
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        // Slowly: 5 px each 16 ms, well below the speed of a flick.
        for (int moved = 0; moved < distance; moved += 5) {
            at.ry() += 5;
            QTest::mouseMove(window, at, 16);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, at, 16);
    };
    for (const char *from : {"sizeButton200", "sizeButton50"}) {
        SCOPED_TRACE(from);
        testing::internal::CaptureStdout();
        selectGridSize(page());
        testing::internal::GetCapturedStdout();
        QPointer<QObject> sheet = shell()->findChild<QObject *>("gridSizeSheet");
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(waitFor([&] { return sizeChooserOpened(); }));
        const double restingY = sheet->property("y").toDouble();

        drag(sheet, from, 40);
        EXPECT_TRUE(waitFor([&] { return sheet && sheet->property("y").toDouble() == restingY; }));
        ASSERT_TRUE(sheet) << "a short drag leaves it open";

        drag(sheet, from, 200);
        EXPECT_TRUE(waitFor([&] { return sheet.isNull(); }));
        EXPECT_EQ(Settings::gridViewIconSize(), 70);
        EXPECT_EQ(notified.count(), 0);
    }
}

} // namespace
