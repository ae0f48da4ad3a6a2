import QtQuick
import QtQuick.Controls
import Orbelin

// A licence's short name in a thin rounded box, red-bordered for "GPL".
Rectangle {
    id: box

    property string license

    objectName: "licenseBox"
    implicitWidth: label.implicitWidth + 2 * border.width
    implicitHeight: label.implicitHeight + 2 * border.width
    color: Theme.current.noFillColor
    radius: 2
    border.width: 1
    border.color: UiUtil.licenseColor(license)

    Label {
        id: label
        anchors.centerIn: parent
        text: box.license
        font.pixelSize: 10
        // The surrounding text colour: the theme's ordinary text.
        color: Theme.current.bodyText2Color
    }
}
