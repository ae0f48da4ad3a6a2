import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orbelin
import Orbelin.Platform

// The search page in its three modes: the main page (no package, no
// initialSearch), a set's page (packageKey) and a word's page (initialSearch).
Page {
    id: page

    property var packageKey: undefined
    property var initialSearch: undefined
    // This page's frame for snack bars.
    property SnackBarHost snackBarHost: SnackBarHost {}
    // The side drawer: the main page's only.
    property QtObject drawer: null
    readonly property alias pageState: st
    readonly property var theme: AppTheme.theme

    title: "Orbelin"
    objectName: "searchPage"

    SearchPageState {
        id: st
        title: page.title
        packageKey: page.packageKey
        initialSearch: page.initialSearch
    }
    Component.onCompleted: {
        if (st.mode === SearchPageState.Main)
            drawer = drawerComponent.createObject(page)
        st.start()
    }

    Component {
        id: drawerComponent
        MyDrawer {
            stack: page.StackView.view
            // Shut, and not to be swiped open, while another page lies on top.
            interactive: page.StackView.status === StackView.Active
        }
    }

    background: Rectangle { color: page.theme.backgroundColor }

    header: ToolBar {
        objectName: "appBar"
        Material.elevation: 0
        Material.background: page.theme.primaryColor
        Material.foreground: page.theme.appBarTextColor
        implicitHeight: 56

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: backButton.visible || menuButton.visible ? 4 : 16
            anchors.rightMargin: 4
            spacing: 8

            IconButton {
                id: menuButton
                objectName: "menuButton"
                visible: page.drawer !== null
                glyphKey: "Icons.menu"
                onClicked: page.drawer.open()
            }
            IconButton {
                id: backButton
                objectName: "backButton"
                visible: page.StackView.index > 0
                glyphKey: "Icons.arrow_back"
                onClicked: page.StackView.view.pop()
            }
            Label {
                objectName: "titleLabel"
                visible: st.mode !== SearchPageState.Query
                Layout.fillWidth: true
                text: st.title
                font.pixelSize: 20
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Loader {
                visible: active
                active: st.mode === SearchPageState.Query
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                sourceComponent: SearchBar {
                    pageState: st
                    raised: false
                }
            }
            IconButton {
                id: toggle
                objectName: "viewToggle"
                glyphKey: st.toggleGlyphKey
                glyphSize: 24
                onClicked: st.onTogglePressed()
                onPressAndHold: st.onToggleLongPressed(toggle)
            }
        }
    }

    BusyIndicator {
        objectName: "spinner"
        anchors.centerIn: parent
        visible: st.loading
        running: st.loading
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !st.loading
        spacing: 0

        Loader {
            objectName: "bodySearchBar"
            active: st.searchFieldInBody && !st.loading
            visible: active
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.preferredHeight: 40
            sourceComponent: SearchBar {
                pageState: st
                raised: true
            }
        }

        Loader {
            id: resultArea
            objectName: "resultArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: !st.loading
            sourceComponent: st.showsHelp ? helpComponent : (st.isListView ? listComponent : gridComponent)
        }
    }

    Component {
        id: helpComponent
        HelpView {}
    }
    Component {
        id: listComponent
        ResultListView {
            results: st.results
            showLink: st.showLink
            onUserScrolled: st.onUserScroll()
        }
    }
    Component {
        id: gridComponent
        ResultGridView {
            results: st.results
            showLink: st.showLink
            iconSize: st.gridIconSize
            onUserScrolled: st.onUserScroll()
        }
    }

    SnackBar { host: page.snackBarHost }
}
