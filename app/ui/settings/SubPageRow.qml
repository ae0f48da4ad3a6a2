import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orbelin
import Orbelin.Platform

// An information row: the title at the left, the value at the right and,
// when the row has an action, a chevron after it.
ItemDelegate {
    id: row

    property string title
    property string value
    // Whether a tap runs an action; without one a tap does nothing.
    property bool tappable: false
    readonly property ThemeColors theme: Theme.current

    signal tapped()

    focusPolicy: Qt.TabFocus
    Accessible.name: title
    Accessible.description: value
    ButtonKeys.enterPresses: true
    // A row without an action takes no press, so it shows no ripple either.
    enabled: tappable
    leftPadding: 16
    rightPadding: tappable ? 8 : 16
    topPadding: 0
    bottomPadding: 0
    implicitHeight: 52
    onClicked: tapped()
    background: TouchRipple {
        implicitHeight: row.Material.delegateHeight
        control: row
        color: row.Material.rippleColor
    }

    contentItem: RowLayout {
        spacing: 12
        Label {
            objectName: "subPageRowTitle"
            Layout.fillWidth: true
            text: row.title
            color: row.theme.bodyText2Color
            font.pixelSize: row.theme.bodyText2Size
            elide: Text.ElideRight
        }
        Label {
            objectName: "subPageRowValue"
            visible: row.value !== ""
            text: row.value
            textFormat: Text.PlainText
            color: row.theme.bodyText1Color
            font.pixelSize: row.theme.bodyText1Size
        }
        GlyphItem {
            objectName: "chevron"
            visible: row.tappable
            size: 24
            width: 24
            height: 24
            glyph: Catalogue.glyph("Icons.chevron_right")
            color: row.theme.bodyText1Color
        }
    }

    FocusRing {}
}
