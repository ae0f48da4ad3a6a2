import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Layouts
import Orbelin

// A settings row: the title at the left, an on/off switch at the right.
// A tap anywhere on the row flips it, as does the switch itself.
ItemDelegate {
    id: row

    property string title
    property bool initValue: false
    readonly property ThemeColors theme: Theme.current

    // The new position; runs before the row shows it.
    signal changed(bool value)

    // The switch is the row's tab stop: the row itself is only the mouse's.
    focusPolicy: Qt.NoFocus
    // To a screen reader the row is its switch, named by the title and on
    // or off.
    Accessible.ignored: true
    leftPadding: 16
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    implicitHeight: 56
    onClicked: st.onTap(!st.enabled)
    background: TouchRipple {
        implicitHeight: row.Material.delegateHeight
        control: row
        color: row.Material.rippleColor
    }

    SwitchRowState {
        id: st
        initValue: row.initValue
        onChanged: value => row.changed(value)
    }

    contentItem: RowLayout {
        spacing: 16
        Label {
            objectName: "switchRowTitle"
            Accessible.ignored: true
            Layout.fillWidth: true
            text: row.title
            color: row.theme.bodyText2Color
            font.pixelSize: row.theme.bodyText2Size
            elide: Text.ElideRight
        }
        Switch {
            id: toggle
            objectName: "switch"
            // The style's indicator with its handle's shadow drawn as an
            // image, which both of Qt Quick's renderers draw.
            indicator: SwitchIndicator {
                x: toggle.leftPadding + (toggle.availableWidth - width) / 2
                y: toggle.topPadding + (toggle.availableHeight - height) / 2
                control: toggle
                Material.elevation: 0
                Component.onCompleted: handle.z = 1

                ElevationShadow {
                    x: parent.handle.x
                    y: parent.handle.y
                    width: parent.handle.width
                    height: parent.handle.height
                    radius: width / 2
                    elevation: 1
                }
                TouchRipple {
                    x: parent.handle.x + parent.handle.width / 2 - width / 2
                    y: parent.handle.y + parent.handle.height / 2 - height / 2
                    width: 28
                    height: 28
                    z: 2
                    round: true
                    control: toggle
                    color: toggle.checked ? toggle.Material.highlightedRippleColor : toggle.Material.rippleColor
                }
            }
            focusPolicy: Qt.TabFocus
            Accessible.name: row.title
            ButtonKeys.enterPresses: true
            checked: st.enabled
            onToggled: st.onTap(checked)

            FocusRing { radius: height / 2 }
        }
    }
}
