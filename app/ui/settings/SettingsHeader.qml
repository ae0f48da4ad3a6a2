import QtQuick
import QtQuick.Controls
import Orbelin

// A section title of the settings page, centred and in italics.
Label {
    property string title
    readonly property ThemeColors theme: Theme.current

    objectName: "settingsHeader"
    topPadding: 12
    bottomPadding: 8
    text: title
    horizontalAlignment: Text.AlignHCenter
    color: theme.bodyText2Color
    font.pixelSize: theme.bodyText2Size
    font.italic: true
}
