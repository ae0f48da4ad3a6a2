import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin

// One of the maker's other apps: its icon, name and description, and at the
// top right the marks of the stores it is in. The marks open their store;
// a tap elsewhere runs the row's own action.
ItemDelegate {
    id: row

    property string appTitle
    property string appDesc
    property string iconUrl
    property color backgroundColor
    property string iosStoreUrl
    property string androidStoreUrl
    property string kestrixPlatforms
    property bool showsAndroidMark: false
    property bool showsAppleMark: false
    property color androidMarkColor
    property color appleMarkColor
    readonly property ThemeColors theme: Theme.current

    signal tapped()
    signal androidMarkTapped()
    signal appleMarkTapped()

    objectName: "appRow"
    focusPolicy: Qt.TabFocus
    Accessible.name: appTitle
    Accessible.description: appDesc
    ButtonKeys.enterPresses: true
    padding: 12
    rightPadding: 8
    onClicked: tapped()

    background: Rectangle {
        radius: 8
        color: row.backgroundColor

        // The style's own press, hover and focus look, in the row's corners.
        TouchRipple {
            anchors.fill: parent
            radius: parent.radius
            control: row
            color: row.Material.rippleColor
        }
    }

    FocusRing { radius: 8 }

    contentItem: Item {
        implicitHeight: Math.max(icon.height, texts.implicitHeight)

        NetworkImage {
            id: icon
            objectName: "appIcon"
            width: 40
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            source: row.iconUrl
            radius: 8
        }

        Column {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 12
            anchors.right: marks.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Label {
                objectName: "appTitle"
                width: parent.width
                text: row.appTitle
                textFormat: Text.PlainText
                color: row.theme.bodyText2Color
                font.pixelSize: 16
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Label {
                objectName: "appDesc"
                width: parent.width
                text: row.appDesc
                textFormat: Text.PlainText
                color: row.theme.bodyText1Color
                font.pixelSize: row.theme.bodyText1Size
                wrapMode: Text.Wrap
            }
        }

        Row {
            id: marks
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: -8

            IconButton {
                objectName: "androidMark"
                visible: row.showsAndroidMark
                glyphKey: "Icons.android"
                Accessible.name: "Android app store"
                glyphColor: row.androidMarkColor
                onClicked: row.androidMarkTapped()
            }
            IconButton {
                objectName: "appleMark"
                visible: row.showsAppleMark
                glyphKey: "MdiIcons.apple"
                Accessible.name: "iOS app store"
                glyphColor: row.appleMarkColor
                onClicked: row.appleMarkTapped()
            }
        }
    }
}
