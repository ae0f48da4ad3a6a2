import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin
import Orbelin.Platform

// A standard icon button that draws a catalogue glyph. Tab reaches it (a
// click leaves the keyboard focus where it was), Space or Enter presses it,
// and the keyboard's focus shows as a ring round it.
ToolButton {
    id: control

    property string glyphKey
    property var glyph: Catalogue.glyph(glyphKey)
    property real glyphSize: 24
    property color glyphColor: control.Material.foreground
    // On the app bar: the ring in the bar's text colour.
    property alias focusRingOnPrimary: ring.overPrimary

    // It shows its glyph alone: its name (or its HoverTips.text) shows as a
    // tooltip once the pointer rests on it. HoverTips gives it the
    // toolkit's tooltip then, not here: a row's buttons that the pointer
    // never rests on get none.
    display: AbstractButton.IconOnly
    focusPolicy: Qt.TabFocus
    ButtonKeys.enterPresses: true
    // The style's round halo, as wide as the glyph's square's diagonal,
    // while hovered or pressed, with a wave on a press; the keyboard's focus
    // shows as the ring alone.
    background: Item {
        implicitWidth: control.Material.touchTarget
        implicitHeight: control.Material.touchTarget

        TouchRipple {
            readonly property bool square: control.contentItem.width <= control.contentItem.height
            anchors.centerIn: parent
            width: square ? parent.height / 2 : parent.width
            height: square ? parent.height / 2 : parent.height
            round: square
            radius: 2
            waves: square
            control: control
            color: control.Material.rippleColor
        }
    }
    contentItem: GlyphItem {
        objectName: control.objectName + "Glyph"
        implicitWidth: control.glyphSize
        implicitHeight: control.glyphSize
        size: control.glyphSize
        glyph: control.glyph
        color: control.glyphColor
    }

    FocusRing {
        id: ring
        anchors.fill: undefined
        anchors.centerIn: parent
        // Clear of the style's round tint where the button has room.
        width: Math.min(control.width, control.height) - 4
        height: width
        radius: width / 2
    }
}
