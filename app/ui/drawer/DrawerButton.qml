import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin
import Orbelin.Platform

// A flat, full-width drawer button: a white glyph and a title.
ItemDelegate {
    id: button

    property string title
    property string glyphKey
    readonly property ThemeColors theme: Theme.current

    focusPolicy: Qt.TabFocus
    Accessible.name: title
    ButtonKeys.enterPresses: true
    ButtonKeys.arrowsWalk: true
    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    background: TouchRipple {
        implicitHeight: button.Material.delegateHeight
        control: button
        color: button.Material.rippleColor
    }
    bottomPadding: 10

    contentItem: Row {
        spacing: 5
        GlyphItem {
            anchors.verticalCenter: parent.verticalCenter
            size: 24
            width: 24
            height: 24
            glyph: Catalogue.glyph(button.glyphKey)
            color: button.theme.onPrimaryColor
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            font.pixelSize: 20
            color: button.theme.onPrimaryColor
        }
    }

    FocusRing { overPrimary: true }
}
