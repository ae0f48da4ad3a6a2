import QtQuick
import QtQuick.Controls
import Orbelin

// The favourites as they stood when the page opened, as a list or a grid.
Page {
    id: page

    // This page's frame for snack bars.
    property SnackBarHost snackBarHost: SnackBarHost {}
    readonly property alias pageState: st
    readonly property ThemeColors theme: Theme.current

    objectName: "favoritesPage"
    title: "Favorites"

    FavoritesPageState { id: st }

    background: Rectangle { color: page.theme.backgroundColor }

    header: AppBar {
        title: page.title
        toggleGlyphKey: st.toggleGlyphKey
        toggleName: st.toggleName
        toggleToolTip: st.toggleToolTip
        onBackPressed: page.StackView.view.pop()
        onTogglePressed: st.toggleViewMode()
        onToggleLongPressed: button => st.chooseGridSize(button)
    }

    Loader {
        objectName: "resultArea"
        anchors.fill: parent
        sourceComponent: st.isListView ? listComponent : gridComponent
    }

    // The loader makes the view in a context of its own, where a component
    // bound to this file's names cannot be made: it reaches them unbound.
    // qmllint disable unqualified
    Component {
        id: listComponent
        ResultListView {
            results: st.results
            showLink: true
        }
    }
    Component {
        id: gridComponent
        ResultGridView {
            results: st.results
            showLink: true
            iconSize: Preferences.gridViewIconSize
        }
    }
    // qmllint enable unqualified

    SnackBar { host: page.snackBarHost }
}
