pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orbelin

// The grid-size chooser: a modal sheet 300 high at the window's foot with a
// title and one button per size, the current one marked. It opens as soon as
// it is made, with a chooser of its own, which says closed() when it is done.
// A tap outside it, Escape or a drag downwards closes it without a choice.
Popup {
    id: sheet

    readonly property GridSizeChooser chooser: GridSizeChooser {}
    readonly property ThemeColors theme: Theme.current
    // Where the keyboard focus was before the sheet took it; it goes back
    // there when the sheet closes.
    property Item focusBefore: null
    property bool focusBeforeByKeyboard: false
    // How far a drag has pulled the sheet down from where it stands.
    property real dragOffset: 0

    objectName: "gridSizeSheet"
    modal: true
    dim: true
    x: 0
    y: parent ? parent.height - height + dragOffset : 0
    width: parent ? parent.width : 0
    height: 300
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The keys go to the sheet while it is up: Tab walks its buttons, Escape
    // closes it.
    focus: true
    Component.onCompleted: {
        focusBefore = parent ? parent.Window.activeFocusItem : null
        focusBeforeByKeyboard = KeyFocus.byKeyboard(focusBefore)
        open()
    }
    // The size in use has the keys, once the sheet has taken them, and
    // shows the focus when a key opened the sheet.
    onAboutToShow: {
        const byKeyboard = KeyFocus.lastPressByKeyboard()
        Qt.callLater(() => KeyFocus.giveTo(sizes.itemAt(sheet.chooser.currentIndex), byKeyboard))
    }
    onClosed: {
        KeyFocus.giveBackLater(focusBefore, focusBeforeByKeyboard)
        chooser.closed()
    }
    // The page beneath darkens in both themes.
    Overlay.modal: Rectangle { color: sheet.theme.scrimColor }

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent.height; to: sheet.parent.height - sheet.height; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "y"; to: sheet.parent.height; duration: 150; easing.type: Easing.InCubic }
    }

    NumberAnimation {
        id: settleAnimation
        target: sheet
        property: "dragOffset"
        to: 0
        duration: 150
        easing.type: Easing.OutCubic
    }

    background: Rectangle {
        color: sheet.theme.cardColor

        // A drag anywhere on the sheet, its buttons too (a button that the
        // drag takes from is not pressed): let go past half its height, or
        // flicked down, it closes; else it settles back.
        DragHandler {
            target: null
            xAxis.enabled: false
            onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
            onActiveChanged: {
                if (active) {
                    settleAnimation.stop()
                    return
                }
                if (sheet.dragOffset > sheet.height / 2 || centroid.velocity.y > 700)
                    sheet.close()
                else
                    settleAnimation.start()
            }
        }
        radius: 8
        Rectangle {
            // Square lower corners: the sheet stands on the window's edge.
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        Label {
            Layout.fillWidth: true
            Layout.topMargin: 14
            Layout.bottomMargin: 6
            horizontalAlignment: Text.AlignHCenter
            text: "Select Grid Icon Size:"
            font.pixelSize: 20
        }

        Repeater {
            id: sizes
            model: sheet.chooser.options
            delegate: Button {
                id: sizeButton
                required property var modelData
                objectName: "sizeButton" + modelData.size
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 1
                flat: true
                topInset: 0
                bottomInset: 0
                text: modelData.label
                Accessible.name: modelData.name
                font.pixelSize: sheet.theme.bodyText2Size
                font.capitalization: Font.MixedCase
                ButtonKeys.enterPresses: true
                ButtonKeys.arrowsWalk: true
                onClicked: sheet.chooser.choose(modelData.size)
                background: TouchRipple {
                    implicitWidth: 64
                    implicitHeight: sizeButton.Material.buttonHeight
                    radius: 2
                    control: sizeButton
                    color: sizeButton.Material.rippleColor
                }

                FocusRing {}
            }
        }
    }

    Connections {
        target: sheet.chooser
        function onCloseRequested() { sheet.close() }
    }
}
