import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Orbelin

// The flat app bar of every page: the drawer's menu button or the back
// button, the title (or an item in its place, such as a search field) and,
// when the page has one, the list/grid toggle.
// A bar on the primary colour without the Material tool bar's shadow, which
// it never draws: the template alone, so that no shadow effect is read.
T.ToolBar {
    id: bar

    property string title
    // What stands in the title's place; null: the title text.
    property Component titleComponent: null
    property bool showsMenu: false
    property bool showsBack: true
    // The toggle's glyph; the empty text: the page has no toggle.
    property string toggleGlyphKey: ""
    // The toggle's name for a screen reader: what a press will show.
    property string toggleName: ""
    // The toggle's tooltip: its name, and how its long press is reached.
    property string toggleToolTip: ""
    readonly property ThemeColors theme: Theme.current

    signal menuPressed()
    signal backPressed()
    signal togglePressed()
    signal toggleLongPressed(Item button)

    objectName: "appBar"
    Material.background: theme.primaryColor
    Material.foreground: theme.onPrimaryColor
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: 56
    background: Rectangle { color: bar.theme.primaryColor }

    // What the back button does, when the page shows it.
    function goBack() {
        if (backButton.visible && backButton.enabled)
            bar.backPressed()
    }

    // So does the mouse's back button, on the bar and anywhere on the page
    // (which, as the bar does, takes every button's press itself).
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: bar.goBack()
    }
    TapHandler {
        parent: bar.parent
        acceptedButtons: Qt.BackButton
        onTapped: bar.goBack()
    }

    // In a row, each on the bar's middle line: the menu or the back button,
    // the title (or what stands in its place) over the width between, and
    // the toggle at the end.
    Item {
        id: row
        anchors.fill: parent
        anchors.leftMargin: menuButton.visible || backButton.visible ? 4 : 16
        anchors.rightMargin: 4
        readonly property real middleStart: leading.width > 0 ? leading.width + 8 : 0
        readonly property real middleWidth: (toggle.visible ? toggle.x - 8 : width) - middleStart

        Row {
            id: leading
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            IconButton {
                id: menuButton
                objectName: "menuButton"
                visible: bar.showsMenu
                glyphKey: "Icons.menu"
                Accessible.name: "Open navigation menu"
                focusRingOnPrimary: true
                onClicked: bar.menuPressed()
            }
            IconButton {
                id: backButton
                objectName: "backButton"
                visible: bar.showsBack
                glyphKey: "Icons.arrow_back"
                Accessible.name: "Back"
                focusRingOnPrimary: true
                onClicked: bar.backPressed()
                // The system's own keys for going back (Alt+Left here) and
                // Escape do what the button does, on the page that shows it.
                // Whatever lies open over the page (the detail sheet, a chooser,
                // a drop-down's list) takes Escape first and closes.
                Shortcut {
                    sequences: [StandardKey.Back, "Escape"] // qmllint disable unqualified
                    enabled: backButton.visible && backButton.enabled
                    onActivated: bar.goBack()
                }
            }
        }
        Label {
            objectName: "titleLabel"
            visible: bar.titleComponent === null
            x: row.middleStart
            width: row.middleWidth
            anchors.verticalCenter: parent.verticalCenter
            text: bar.title
            font.pixelSize: 20
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        Loader {
            visible: active
            active: bar.titleComponent !== null
            x: row.middleStart
            width: row.middleWidth
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: bar.titleComponent
        }
        IconButton {
            id: toggle
            objectName: "viewToggle"
            visible: bar.toggleGlyphKey !== ""
            x: row.width - width
            anchors.verticalCenter: parent.verticalCenter
            glyphKey: bar.toggleGlyphKey
            Accessible.name: bar.toggleName
            glyphSize: 24
            focusRingOnPrimary: true
            onClicked: bar.togglePressed()
            HoverTips.text: bar.toggleToolTip
            onPressAndHold: bar.toggleLongPressed(toggle)
            // The mouse's long press: a right-click, as a desktop opens what
            // belongs to a control. An area of its own, which takes the
            // right button alone: a handler on the button would hand the
            // button the right press too, which it would take as a click.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: bar.toggleLongPressed(toggle)
            }
            // The keyboard's long press: the context-menu key, or Shift+F10.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
                    event.accepted = true
                    bar.toggleLongPressed(toggle)
                }
            }
        }
    }
}
