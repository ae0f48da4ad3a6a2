import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin

// One icon set in the drawer: the set key and its version, and under them
// the icon count and the fonts' size.
ItemDelegate {
    id: button

    property string setKey
    property string version
    property string countText
    readonly property ThemeColors theme: Theme.current

    focusPolicy: Qt.TabFocus
    Accessible.name: setKey
    Accessible.description: countText
    ButtonKeys.enterPresses: true
    ButtonKeys.arrowsWalk: true
    leftPadding: 16
    rightPadding: 16
    topPadding: 6
    background: TouchRipple {
        implicitHeight: button.Material.delegateHeight
        control: button
        color: button.Material.rippleColor
    }
    bottomPadding: 6

    contentItem: Column {
        spacing: 1

        // The key at 18 px and, after a blank, the version at 10 px; what does
        // not fit is cut with an ellipsis, the version first.
        Item {
            width: parent.width
            implicitHeight: key.implicitHeight
            Label {
                id: key
                objectName: "setKey"
                width: Math.min(implicitWidth, parent.width)
                text: button.setKey
                textFormat: Text.PlainText
                font.pixelSize: 18
                color: button.theme.onPrimaryColor
                elide: Text.ElideRight
            }
            Label {
                objectName: "packageVersion"
                anchors.baseline: key.baseline
                x: key.width
                width: Math.max(0, parent.width - x)
                text: " " + button.version
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: button.theme.onPrimary(100)
                elide: Text.ElideRight
            }
        }
        Label {
            objectName: "packageCount"
            width: parent.width
            text: button.countText
            font.pixelSize: 13
            color: button.theme.onPrimary(130)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    FocusRing { overPrimary: true }
}
