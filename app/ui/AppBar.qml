import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orbelin

// The flat app bar of a pushed page: the back button, the title and, when
// the page has one, the list/grid toggle.
ToolBar {
    id: bar

    property string title
    // The toggle's glyph; the empty text: the page has no toggle.
    property string toggleGlyphKey: ""
    readonly property var theme: AppTheme.theme

    signal backPressed()
    signal togglePressed()
    signal toggleLongPressed(Item button)

    objectName: "appBar"
    Material.elevation: 0
    Material.background: theme.primaryColor
    Material.foreground: theme.appBarTextColor
    implicitHeight: 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 8

        IconButton {
            objectName: "backButton"
            glyphKey: "Icons.arrow_back"
            onClicked: bar.backPressed()
        }
        Label {
            objectName: "titleLabel"
            Layout.fillWidth: true
            text: bar.title
            font.pixelSize: 20
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        IconButton {
            id: toggle
            objectName: "viewToggle"
            visible: bar.toggleGlyphKey !== ""
            glyphKey: bar.toggleGlyphKey
            glyphSize: 24
            onClicked: bar.togglePressed()
            onPressAndHold: bar.toggleLongPressed(toggle)
        }
    }
}
