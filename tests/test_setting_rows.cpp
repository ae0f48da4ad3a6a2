// The settings page's two rows: a drop-down of values and an on/off switch.
// Each tells the page of a change before it shows the change itself.

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

#include "qml_snippet.h"
#include "ui/controls/touch_ripple.h"
#include "ui/settings/select_row.h"
#include "ui/settings/switch_row.h"
#include "ui_test_support.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

// What a callback saw: the value it was given, and the value the row showed
// at that moment.
struct Call {
    QVariant given;
    QVariant shown;
    friend bool operator==(const Call &, const Call &) = default;
};

class SettingRowsTest : public UiFixture {};

// A window with one drop-down row, showing 100.
constexpr const char *selectRowWindow = R"(
    import QtQuick
    import QtQuick.Controls
    import Orbelin
    ApplicationWindow {
        width: 480; height: 400
        SelectRow {
            objectName: "row"
            width: parent.width
            title: "Maximum Search Results"
            options: [{label: "50", value: 50}, {label: "100", value: 100},
                      {label: "200", value: 200}, {label: "500", value: 500}]
            initValue: 100
        }
    }
)";

TEST_F(SettingRowsTest, DropDownTellsThePageBeforeItShowsAPick)
{
    QmlSnippet qml(selectRowWindow);
    QQuickItem *row = qml.item("row");
    auto *st = row->findChild<SelectRowState *>();
    QQuickItem *dropDown = qml.item("dropDown");
    ASSERT_TRUE(st && dropDown);
    EXPECT_EQ(dropDown->property("displayText").toString(), "100");

    QList<Call> calls;
    QObject::connect(st, &SelectRowState::changed, st, [&](int v) { calls.append({v, st->value()}); });
    QSignalSpy rowSignal(row, SIGNAL(changed(int)));

    auto pickFromList = [&](const QString &item) {
        click(dropDown);
        auto *popup = dropDown->property("popup").value<QObject *>();
        ASSERT_TRUE(waitFor([&] { return popup->property("opened").toBool(); }));
        QQuickItem *entry = qml.item(item);
        ASSERT_NE(entry, nullptr);
        click(entry);
        ASSERT_TRUE(waitFor([&] { return !popup->property("visible").toBool(); }));
    };

    pickFromList("dropDownItem200");
    EXPECT_EQ(calls, (QList<Call>{{200, 100}})) << "the callback runs first, the row still showing 100";
    EXPECT_EQ(st->value(), 200);
    EXPECT_EQ(dropDown->property("displayText").toString(), "200");
    EXPECT_EQ(rowSignal.size(), 1);

    // The item already shown, picked again: told again.
    pickFromList("dropDownItem200");
    EXPECT_EQ(calls, (QList<Call>{{200, 100}, {200, 200}}));

    // Opened and closed without a pick (a press beside the list): nothing.
    click(dropDown);
    auto *popup = dropDown->property("popup").value<QObject *>();
    ASSERT_TRUE(waitFor([&] { return popup->property("opened").toBool(); }));
    QTest::mouseClick(qml.window(), Qt::LeftButton, Qt::NoModifier, QPoint(8, qml.window()->height() - 8));
    ASSERT_TRUE(waitFor([&] { return !popup->property("visible").toBool(); }));
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(dropDown->property("displayText").toString(), "200");

    // A later configuration does not move the row.
    row->setProperty("initValue", 500);
    EXPECT_EQ(st->value(), 200);
    EXPECT_EQ(dropDown->property("displayText").toString(), "200");
}

// The drop-down as a stock one: opened by a click, Space or Enter, its list
// marks the value shown; the keys stay with the open list (Tab does not
// reach the page behind it) until Escape closes it, the focus back on the
// drop-down; a click gives it the focus without the keyboard's ring.
TEST_F(SettingRowsTest, DropDownListTakesTheKeysHoweverItOpens)
{
    QmlSnippet qml(R"(
        import QtQuick
        import QtQuick.Controls
        import Orbelin
        ApplicationWindow {
            width: 480; height: 400
            SelectRow {
                objectName: "row"
                width: parent.width
                title: "Maximum Search Results"
                options: [{label: "50", value: 50}, {label: "100", value: 100},
                          {label: "200", value: 200}, {label: "500", value: 500}]
                initValue: 100
            }
            Switch { objectName: "behind"; y: 300 }
        }
    )");
    QQuickItem *dropDown = qml.item("dropDown");
    QQuickItem *behind = qml.item("behind");
    ASSERT_TRUE(dropDown && behind);
    auto *popup = dropDown->property("popup").value<QObject *>();
    ASSERT_NE(popup, nullptr);

    struct Way {
        const char *name;
        std::function<void()> open;
        bool ring;
    };
    const QList<Way> ways{
        {"a click", [&] { click(dropDown); }, false},
        {"Space", [&] { dropDown->forceActiveFocus(Qt::TabFocusReason); QTest::keyClick(qml.window(), Qt::Key_Space); }, true},
        {"Enter", [&] { dropDown->forceActiveFocus(Qt::TabFocusReason); QTest::keyClick(qml.window(), Qt::Key_Return); }, true},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        behind->forceActiveFocus(Qt::MouseFocusReason);
        way.open();
        ASSERT_TRUE(waitFor([&] { return popup->property("opened").toBool(); }));
        EXPECT_TRUE(dropDown->hasActiveFocus() || popup->property("activeFocus").toBool()) << "the keys are the list's";
        EXPECT_EQ(dropDown->property("visualFocus").toBool(), way.ring) << "the ring for the keyboard alone";
        EXPECT_EQ(dropDown->property("highlightedIndex").toInt(), 1) << "the value shown is marked";
        EXPECT_TRUE(qml.item("dropDownItem100")->property("highlighted").toBool());

        QTest::keyClick(qml.window(), Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return !popup->property("visible").toBool(); })) << "Escape closes it";
        EXPECT_TRUE(dropDown->hasActiveFocus()) << "the focus back on the drop-down";

        // Tab leaves the list only by closing it.
        behind->forceActiveFocus(Qt::MouseFocusReason);
        way.open();
        ASSERT_TRUE(waitFor([&] { return popup->property("opened").toBool(); }));
        QTest::keyClick(qml.window(), Qt::Key_Tab);
        EXPECT_FALSE(behind->hasActiveFocus() && popup->property("visible").toBool())
            << "Tab reached the page behind the open list";
        if (popup->property("visible").toBool())
            QTest::keyClick(qml.window(), Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return !popup->property("visible").toBool(); }));
        EXPECT_EQ(dropDown->property("displayText").toString(), "100") << "nothing picked";
    }
}

// The drop-down's touch feedback follows it as a button's follows the
// button: tinted while the keyboard's focus is on it, a wave from a press.
TEST_F(SettingRowsTest, DropDownShowsItsFocusAndItsPress)
{
    QmlSnippet qml(selectRowWindow);
    QQuickItem *dropDown = qml.item("dropDown");
    ASSERT_NE(dropDown, nullptr);
    auto *ripple = qobject_cast<TouchRipple *>(dropDown->property("background").value<QQuickItem *>());
    ASSERT_NE(ripple, nullptr);
    EXPECT_EQ(ripple->control(), dropDown);
    EXPECT_FALSE(ripple->tintedForTesting());

    dropDown->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(waitFor([&] { return ripple->tintedForTesting(); })) << "the keyboard's focus shows";

    QTest::mousePress(qml.window(), Qt::LeftButton, Qt::NoModifier, dropDown->mapToScene({20, 10}).toPoint());
    EXPECT_TRUE(waitFor([&] { return ripple->waveCountForTesting() == 1; })) << "a press starts a wave";
    QTest::mouseRelease(qml.window(), Qt::LeftButton, Qt::NoModifier, dropDown->mapToScene({20, 10}).toPoint());
    EXPECT_TRUE(waitFor([&] { return ripple->waveCountForTesting() == 0; })) << "let go, the wave fades";
}

TEST_F(SettingRowsTest, SwitchFlipsOnceWhetherTheRowOrTheSwitchIsTapped)
{
    QmlSnippet qml(R"(
        import QtQuick
        import QtQuick.Controls
        import Orbelin
        ApplicationWindow {
            width: 480; height: 200
            SwitchRow {
                objectName: "row"
                width: parent.width
                title: "Dark Mode"
                initValue: false
            }
        }
    )");
    QQuickItem *row = qml.item("row");
    auto *st = row->findChild<SwitchRowState *>();
    QQuickItem *toggle = qml.item("switch");
    ASSERT_TRUE(st && toggle);
    EXPECT_FALSE(toggle->property("checked").toBool());

    QList<Call> calls;
    QObject::connect(st, &SwitchRowState::changed, st, [&](bool v) { calls.append({v, st->enabled()}); });

    click(qml.item("switchRowTitle"));
    ASSERT_TRUE(waitFor([&] { return calls.size() == 1; }));
    EXPECT_EQ(calls.last(), (Call{true, false})) << "told first, shown after";
    EXPECT_TRUE(toggle->property("checked").toBool());

    // The switch lies inside the tappable row; its own tap flips it once.
    click(toggle);
    ASSERT_TRUE(waitFor([&] { return calls.size() >= 2; }));
    ASSERT_TRUE(waitForFrame(toggle->window()));
    EXPECT_EQ(calls, (QList<Call>{{true, false}, {false, true}}));
    EXPECT_FALSE(st->enabled());
    EXPECT_FALSE(toggle->property("checked").toBool());

    click(toggle);
    ASSERT_TRUE(waitFor([&] { return calls.size() >= 3; }));
    ASSERT_TRUE(waitForFrame(toggle->window()));
    EXPECT_EQ(calls.size(), 3);
    EXPECT_TRUE(toggle->property("checked").toBool());

    row->setProperty("initValue", false);
    EXPECT_TRUE(st->enabled()) << "a later configuration does not move the switch";
}

TEST_F(SettingRowsTest, RowsWithoutACallbackStillShowTheChange)
{
    SelectRowState select;
    select.setOptions(SelectRowState::optionsOf({50, 70, 100}));
    select.setInitValue(70);
    EXPECT_EQ(select.currentIndex(), 1);
    select.pick(2);
    EXPECT_EQ(select.value(), 100);
    select.pick(7); // no such option
    EXPECT_EQ(select.value(), 100);
    select.setInitValue(50);
    EXPECT_EQ(select.value(), 100);

    SwitchRowState flip;
    flip.setInitValue(true);
    flip.onTap(false);
    EXPECT_FALSE(flip.enabled());

    // A value no option holds shows no option.
    SelectRowState odd;
    odd.setOptions(SelectRowState::optionsOf({50, 70}));
    odd.setInitValue(65);
    EXPECT_EQ(odd.currentIndex(), -1);
}

} // namespace
