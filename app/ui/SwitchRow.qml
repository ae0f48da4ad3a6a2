import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orbelin

// A settings row: the title at the left, an on/off switch at the right.
// A tap anywhere on the row flips it, as does the switch itself.
ItemDelegate {
    id: row

    property string title
    property bool initValue: false
    readonly property alias rowState: st
    readonly property var theme: AppTheme.theme

    // The new position; runs before the row shows it.
    signal changed(bool value)

    // The switch is the row's tab stop: the row itself is only the mouse's.
    focusPolicy: Qt.NoFocus
    leftPadding: 16
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    implicitHeight: 56
    onClicked: st.onTap(!st.enabled)

    SwitchRowState {
        id: st
        initValue: row.initValue
        onChanged: value => row.changed(value)
    }

    contentItem: RowLayout {
        spacing: 16
        Label {
            objectName: "switchRowTitle"
            Layout.fillWidth: true
            text: row.title
            color: row.theme.bodyText2Color
            font.pixelSize: row.theme.bodyText2Size
            elide: Text.ElideRight
        }
        Switch {
            objectName: "switch"
            focusPolicy: Qt.TabFocus
            Accessible.name: row.title
            ButtonKeys.enterPresses: true
            checked: st.enabled
            onToggled: st.onTap(checked)

            FocusRing { radius: height / 2 }
        }
    }
}
