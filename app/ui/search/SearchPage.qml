import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin

// The search page in its three modes: the main page (no package, no
// initialSearch), a set's page (setKey) and a word's page (initialSearch).
Page {
    id: page

    property var setKey: undefined
    property var initialSearch: undefined
    // This page's frame for snack bars.
    property SnackBarHost snackBarHost: SnackBarHost {}
    // The side drawer: the main page's only.
    property QtObject drawer: null
    readonly property alias pageState: st
    readonly property ThemeColors theme: Theme.current

    title: "Orbelin"
    objectName: "searchPage"

    SearchPageState {
        id: st
        title: page.title
        setKey: page.setKey
        initialSearch: page.initialSearch
    }
    Component.onCompleted: st.start()

    // The main page's drawer is read and made once the page's first frame
    // is under way, on the turn of the event loop after it: the start does
    // not wait for it, and it is there for a swipe from the edge soon after.
    // A press of the menu button before then makes it at once.
    readonly property bool hasDrawer: st.mode === SearchPageState.Main
    function makeDrawer() {
        if (!drawer && hasDrawer) {
            const made = Qt.createComponent("../drawer/MyDrawer.qml").createObject(page)
            made.stack = Qt.binding(() => page.StackView.view)
            // Shut, and not to be swiped open, while another page lies on top.
            made.interactive = Qt.binding(() => page.StackView.status === StackView.Active)
            drawer = made
        }
        return drawer
    }
    Connections {
        target: page.hasDrawer && !page.drawer ? page.Window.window : null
        function onAfterAnimating() { Qt.callLater(page.makeDrawer) } // qmllint disable type
    }

    // A page that opens gives its search field the keys, once, when the
    // field first shows (after the spinner on the main page and a set's
    // page), so that typing goes there at once; unless the user has put them
    // elsewhere meanwhile. A page back on top gets its keys back where they
    // were (PageFocus).
    property bool fieldHadItsOpening: false
    // (Called once the field stands in the window.)
    function giveFieldTheKeysOnOpening(field) {
        if (fieldHadItsOpening || !field)
            return
        fieldHadItsOpening = true
        KeyFocus.giveOnOpening(field, page)
    }

    background: Rectangle { color: page.theme.backgroundColor }

    header: AppBar {
        title: st.title
        showsMenu: page.hasDrawer
        showsBack: page.StackView.index > 0
        toggleGlyphKey: st.toggleGlyphKey
        toggleName: st.toggleName
        toggleToolTip: st.toggleToolTip
        // A word's page has the search field in its bar, flat.
        titleComponent: st.mode === SearchPageState.Query ? barSearchField : null
        onMenuPressed: page.makeDrawer().open()
        onBackPressed: page.StackView.view.pop()
        onTogglePressed: st.toggleViewMode()
        onToggleLongPressed: button => st.chooseGridSize(button)
    }
    // The app bar's loader makes this field in a context of its own, where
    // a component bound to this file's names cannot be made: it reaches
    // them unbound, as the body's field does.
    // qmllint disable unqualified type
    Component {
        id: barSearchField
        SearchBar {
            pageState: st
            raised: false
            onBackButtonTapped: page.header.goBack()
            Component.onCompleted: Qt.callLater(page.giveFieldTheKeysOnOpening, input)
        }
    }
    // qmllint enable unqualified type

    // Made only while there is something to wait for: a second start,
    // which finds its index in place, never makes it.
    Loader {
        anchors.centerIn: parent
        active: st.loading
        sourceComponent: BusyIndicator {
            objectName: "spinner"
            running: true
        }
    }

    // The search field 12 in from the edges, when the page has it in its
    // body, and the result area below it to the foot.
    Item {
        anchors.fill: parent
        visible: !st.loading

        Loader {
            id: bodySearchBar
            objectName: "bodySearchBar"
            active: st.searchFieldInBody && !st.loading
            visible: active
            x: 12
            y: 12
            width: parent.width - 24
            height: 40
            // qmllint disable unqualified type
            sourceComponent: SearchBar {
                pageState: st
                raised: true
                onBackButtonTapped: page.header.goBack()
                Component.onCompleted: Qt.callLater(page.giveFieldTheKeysOnOpening, input)
            }
            // qmllint enable unqualified type
        }

        // The help view, or the results as a list or a grid. The two views
        // come from their own files, read the first time one shows: the main
        // page starts with the help view and pays nothing for them.
        Loader {
            id: resultArea
            objectName: "resultArea"
            readonly property string shown: st.showsHelp ? "" : (st.isListView ? "../results/ResultListView.qml" : "../results/ResultGridView.qml")

            function showView() {
                if (shown === "") {
                    sourceComponent = helpComponent
                    return
                }
                const properties = { results: st.results, showLink: Qt.binding(() => st.showLink) }
                if (!st.isListView)
                    properties.iconSize = Qt.binding(() => Preferences.gridViewIconSize)
                setSource(shown, properties)
            }

            y: bodySearchBar.visible ? bodySearchBar.y + bodySearchBar.height + 12 : 0
            width: parent.width
            height: parent.height - y
            active: !st.loading
            onShownChanged: showView()
            Component.onCompleted: showView()
        }

        // A search that waits (for a lock another program holds on the
        // index, or for another instance's installation) says so, over the
        // empty result area.
        Loader {
            anchors.centerIn: resultArea
            active: st.waiting && !st.showsHelp
            sourceComponent: BusyIndicator {
                objectName: "searchSpinner"
                running: true
            }
        }
    }
    Connections {
        target: resultArea.item
        ignoreUnknownSignals: true
        function onUserScrolled() { st.releaseSearchFocusOnPhone() }
        // Typing in the results goes on in the search field.
        function onTyped(text) { st.typeIntoField(text) }
    }

    Component {
        id: helpComponent
        HelpView {}
    }

    SnackBar { host: page.snackBarHost }
}
