import QtQuick
import QtQuick.Templates as T
import Orbelin

// The mark of the keyboard focus, the same on every control: a 2-px ring in
// the theme's focus colour, shown while the keyboard has brought the focus
// to its control, not after a click. The style's hover and press tints stay
// as they are; the ring is what tells the focus apart from them. It lies
// along its parent's edge unless placed otherwise.
Rectangle {
    // Whether it shows: by default, its parent control's keyboard focus.
    property bool shown: (parent as T.Control)?.visualFocus === true
    // Drawn over the primary colour (the app bar, the drawer, the update
    // bar). Not "onPrimary": a name of "on" and a capital reads as a handler.
    property bool overPrimary: false
    // How far inside its parent's edge the ring lies; negative: outside.
    property real inset: 0

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: inset
    visible: shown
    color: Theme.current.noFillColor
    border.width: 2
    border.color: overPrimary ? Theme.current.focusRingOnPrimaryColor : Theme.current.focusRingColor
    // Over the control's background and content.
    z: 10
}
