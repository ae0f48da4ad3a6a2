import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin
import Orbelin.Platform

// A standard icon button that draws a catalogue glyph.
ToolButton {
    id: control

    property string glyphKey
    property var glyph: Catalogue.glyph(glyphKey)
    property real glyphSize: 24
    property color glyphColor: control.Material.foreground

    focusPolicy: Qt.NoFocus
    contentItem: GlyphItem {
        objectName: control.objectName + "Glyph"
        implicitWidth: control.glyphSize
        implicitHeight: control.glyphSize
        size: control.glyphSize
        glyph: control.glyph
        color: control.glyphColor
    }
}
