pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orbelin
import Orbelin.Platform

// The snack bar of one page frame, at the frame's foot.
Rectangle {
    id: bar

    required property SnackBarHost host
    objectName: "snackBar"
    readonly property ThemeColors theme: Theme.current

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: Math.max(48, content.implicitHeight + 28)
    color: theme.snackBarColor
    visible: opacity > 0
    opacity: host.shown ? 1 : 0
    z: 10

    Behavior on opacity { NumberAnimation { duration: 150 } }

    Row {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 20

        GlyphItem {
            anchors.verticalCenter: parent.verticalCenter
            size: 24
            width: 24
            height: 24
            glyph: bar.host.glyph
            color: bar.theme.snackBarTextColor
        }
        // The message in at most two lines: each of its own lines is cut
        // with an ellipsis where it does not fit, and a message of one line
        // may wrap onto the second.
        Column {
            id: message
            objectName: "snackBarText"
            // The message as a whole.
            readonly property string text: bar.host.text
            readonly property var lines: {
                const all = text.split("\n")
                return all.length > 2 ? [all[0], all.slice(1).join(" ")] : all
            }
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - 24 - content.spacing

            Repeater {
                model: message.lines
                Label {
                    required property string modelData
                    objectName: "snackBarLine"
                    width: message.width
                    text: modelData
                    color: bar.theme.snackBarTextColor
                    wrapMode: Text.Wrap
                    maximumLineCount: message.lines.length === 1 ? 2 : 1
                    elide: Text.ElideRight
                }
            }
        }
    }

    // A tap on the bar does nothing; it must not reach what lies beneath.
    MouseArea {
        anchors.fill: parent
        enabled: bar.host.shown
    }
}
