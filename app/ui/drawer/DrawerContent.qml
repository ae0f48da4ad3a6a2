pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orbelin

// What the set drawer shows while it is open: a button per set, the line,
// and the ways to the favourites and the settings, with the state that
// lists the sets. Made at each opening, gone when the drawer has closed.
Item {
    id: content

    // The drawer it lies in.
    required property MyDrawer drawer
    readonly property alias drawerState: st
    readonly property var sections: st.layout(height, foot.height)

    MyDrawerState { id: st }

    // Every set's button exists at once (there are a few dozen), so
    // that Tab and Shift+Tab walk all of them in order; the one Tab
    // reaches scrolls into view.
    Flickable {
        id: list

        readonly property alias count: buttons.count

        objectName: "packageList"
        width: parent.width
        height: parent.sections.listHeight
        clip: true
        topMargin: 8
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { Accessible.name: "Icon sets" }

        FocusReveal { flickable: list }

        Column {
            id: column
            width: list.width

            Repeater {
                id: buttons
                model: st.packageButtons
                onCountChanged: {
                    if (content.drawer.keyboardStart && content.drawer.keyboardStart.activeFocus)
                        content.drawer.focusFirst()
                }
                delegate: PackageButton {
                    required property var modelData
                    objectName: "packageButton_" + modelData.setKey
                    width: column.width
                    setKey: modelData.setKey
                    version: modelData.version
                    countText: modelData.countText
                    onClicked: content.drawer.openPackage(setKey)
                }
            }
        }
    }

    Rectangle {
        objectName: "drawerLine"
        y: list.height + parent.sections.gapAbove
        width: parent.width
        height: parent.sections.lineHeight
        color: Theme.current.onPrimary(50)
    }

    Column {
        id: foot
        anchors.bottom: parent.bottom
        width: parent.width

        DrawerButton {
            objectName: "favoritesButton"
            width: parent.width
            title: "Favorites"
            glyphKey: "MdiIcons.heart"
            onClicked: content.drawer.openPage("../favorites/FavoritesPage.qml")
        }
        DrawerButton {
            objectName: "settingsButton"
            width: parent.width
            title: "Settings"
            glyphKey: "Icons.settings"
            onClicked: content.drawer.openPage("../settings/SettingsPage.qml")
        }
    }
}
