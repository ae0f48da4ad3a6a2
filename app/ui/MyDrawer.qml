import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin

// The main page's side drawer: a button per icon set, a line, and the ways
// to the favourites and the settings. Its content, and the state with it,
// is made at each opening and goes when the drawer has closed.
Drawer {
    id: drawer

    // The stack the favourites and the settings are pushed onto.
    property StackView stack: null
    readonly property var theme: AppTheme.theme
    readonly property Item content: contentLoader.item as Item

    // Closes the drawer and, at once, pushes the page.
    function openPage(component) {
        drawer.close()
        return drawer.stack ? drawer.stack.push(component) : null
    }
    function openPackage(setKey) {
        drawer.close()
        const w = AppShell.root
        if (w && typeof w.pushSearchPage === "function")
            return w.pushSearchPage({ title: setKey, "package": setKey })
        return null
    }

    objectName: "myDrawer"
    edge: Qt.LeftEdge
    // No swipe from the edge while another page covers the main page.
    interactive: !drawer.parent || drawer.parent.StackView.status === StackView.Active
    width: Math.min(304, Math.max(0, (AppShell.root ? AppShell.root.width : 360) - 56))
    height: AppShell.root ? AppShell.root.height : 0
    padding: 0

    background: Rectangle { color: drawer.theme.primaryColor }
    // The page beside the drawer, dimmed.
    Overlay.modal: Rectangle { color: "#8A000000" }

    contentItem: Loader {
        id: contentLoader
        objectName: "drawerContent"
        active: drawer.visible
        // White ripples on the primary colour.
        Material.theme: Material.Dark
        sourceComponent: Item {
            readonly property alias drawerState: st
            readonly property var sections: st.layout(height, foot.height)

            MyDrawerState { id: st }

            ListView {
                id: list
                objectName: "packageList"
                width: parent.width
                height: parent.sections.listHeight
                clip: true
                topMargin: 8
                boundsBehavior: Flickable.StopAtBounds
                model: st.packageButtons
                ScrollBar.vertical: ScrollBar {}
                delegate: PackageButton {
                    required property var modelData
                    objectName: "packageButton_" + modelData.setKey
                    width: ListView.view.width
                    setKey: modelData.setKey
                    version: modelData.version
                    countText: modelData.countText
                    onClicked: drawer.openPackage(setKey)
                }
            }

            Rectangle {
                objectName: "drawerLine"
                y: list.height + parent.sections.gapAbove
                width: parent.width
                height: 1
                color: Qt.rgba(1, 1, 1, 50 / 255)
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
                    onClicked: drawer.openPage(favoritesPageComponent)
                }
                DrawerButton {
                    objectName: "settingsButton"
                    width: parent.width
                    title: "Settings"
                    glyphKey: "Icons.settings"
                    onClicked: drawer.openPage(settingsPageComponent)
                }
            }
        }
    }

    Component {
        id: favoritesPageComponent
        FavoritesPage {}
    }
    Component {
        id: settingsPageComponent
        SettingsPage {}
    }
}
