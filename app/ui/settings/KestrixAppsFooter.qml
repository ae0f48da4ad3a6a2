import QtQuick
import QtQuick.Controls
import Orbelin
import Orbelin.Platform

// The legend under the other apps: a mark in this colour means the app is
// made with Kestrix on that system.
Item {
    id: footer

    // Every system but iOS shows the Android glyph.
    property bool showsAndroid: true
    property color markColor
    readonly property ThemeColors theme: Theme.current
    readonly property color textColor: theme.ordinary(150)

    objectName: "kestrixAppsFooter"
    implicitHeight: line.implicitHeight + 32
    // One text to a screen reader (its name, the legend in words), not its
    // fragments.
    Accessible.role: Accessible.StaticText

    Row {
        id: line
        anchors.centerIn: parent
        spacing: 0

        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: "( "
            color: footer.textColor
            Accessible.ignored: true
        }
        GlyphItem {
            objectName: "footerAndroid"
            visible: footer.showsAndroid
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            width: 20
            height: 20
            glyph: Catalogue.glyph("Icons.android")
            color: footer.markColor
        }
        GlyphItem {
            objectName: "footerApple"
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            width: 20
            height: 20
            glyph: Catalogue.glyph("MdiIcons.apple")
            color: footer.markColor
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: " : made with Kestrix )"
            color: footer.textColor
            Accessible.ignored: true
        }
    }
}
