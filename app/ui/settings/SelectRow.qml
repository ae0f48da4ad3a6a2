pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orbelin

// A settings row: the title at the left, a drop-down of values at the right.
Item {
    id: row

    property string title
    // Each entry: {label, value}.
    property var options: []
    property int initValue: 0
    readonly property var theme: AppTheme.theme

    // A value was picked (again or anew); runs before the row shows it.
    signal changed(int value)

    implicitHeight: 56

    SelectRowState {
        id: st
        options: row.options
        initValue: row.initValue
        onChanged: value => row.changed(value)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 16

        Label {
            objectName: "selectRowTitle"
            // The drop-down carries the title to a screen reader.
            Accessible.ignored: true
            Layout.fillWidth: true
            text: row.title
            color: row.theme.bodyText2Color
            font.pixelSize: row.theme.bodyText2Size
            elide: Text.ElideRight
        }
        ComboBox {
            id: dropDown
            objectName: "dropDown"
            flat: true
            // A click gives it the keys as Tab does (the ring shows for the
            // keyboard alone), so that the open list takes Escape and Tab.
            Accessible.name: row.title
            // Enter opens the list as Space does, and in the open list picks.
            ButtonKeys.enterPresses: true
            // The open list keeps the keys: Tab does not leave it for the
            // page behind (Escape or a pick closes it first).
            Keys.onTabPressed: event => event.accepted = dropDown.popup.visible
            Keys.onBacktabPressed: event => event.accepted = dropDown.popup.visible
            implicitContentWidthPolicy: ComboBox.WidestText
            model: st.options
            textRole: "label"
            valueRole: "value"
            currentIndex: st.currentIndex
            font.pixelSize: row.theme.bodyText1Size
            Material.foreground: row.theme.bodyText1Color
            onActivated: index => st.pick(index)
            background: TouchRipple {
                implicitWidth: 120
                implicitHeight: dropDown.Material.buttonHeight
                control: dropDown
                color: dropDown.Material.rippleColor
            }
            // The list on the theme's surface, its shadow drawn as
            // rectangles, which both of Qt Quick's renderers draw. (The
            // style's own list takes the box's background colour, which a
            // flat box has none of.)
            popup.background: Item {
                ElevationShadow {
                    anchors.fill: parent
                    elevation: 8
                    radius: 2
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 2
                    color: row.theme.cardColor
                }
            }

            delegate: MenuItem {
                id: option
                required property var modelData
                required property int index
                objectName: "dropDownItem" + modelData.value
                width: ListView.view ? ListView.view.width : implicitWidth
                text: modelData.label
                font.pixelSize: row.theme.bodyText1Size
                Material.foreground: row.theme.bodyText1Color
                highlighted: dropDown.highlightedIndex === index
                background: Rectangle {
                    implicitWidth: 200
                    implicitHeight: option.Material.menuItemHeight
                    color: option.highlighted ? option.Material.listHighlightColor : row.theme.noFillColor
                    TouchRipple {
                        anchors.fill: parent
                        control: option
                        highlighted: option.highlighted
                        color: option.Material.rippleColor
                    }
                }
            }

            FocusRing { radius: 2 }
        }
    }
}
