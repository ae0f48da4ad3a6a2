pragma ComponentBehavior: Bound
import QtQuick
import Orbelin

// Material's elevation shadow of a rounded rectangle, lying under it, drawn
// as layered rectangles: the same in both of Qt Quick's renderers. Fill the
// rectangle's place with it (anchors.fill), and give the rectangle's radius.
Item {
    id: shadow

    property int elevation: 1
    property real radius: 0
    // A radius past half the side is drawn wrongly by the software renderer.
    readonly property real drawnRadius: Math.max(0, Math.min(radius, width / 2, height / 2))

    Repeater {
        model: ElevationShadows.rings(shadow.elevation)
        Rectangle {
            required property var modelData
            x: -modelData.grow
            y: -modelData.grow + modelData.offset
            width: Math.max(0, shadow.width + 2 * modelData.grow)
            height: Math.max(0, shadow.height + 2 * modelData.grow)
            radius: Math.max(0, Math.min(shadow.drawnRadius + modelData.grow, width / 2, height / 2))
            color: modelData.color
        }
    }
}
