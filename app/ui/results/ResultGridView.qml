pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin

// The result grid: square cards across the whole width, as many columns as
// the icon size gives; cells are made as they scroll into view and reused
// as they scroll out. A cell is one item that draws its card and glyph
// itself and makes its ripple only when the pointer or the focus first
// comes to it; the sizes that show labels and buttons add them to it.
GridView {
    id: grid

    required property SearchResultModel results
    property bool showLink: true
    property int iconSize: 70
    readonly property var metrics: ResultViews.gridMetrics(width, iconSize)
    readonly property ThemeColors theme: Theme.current
    readonly property alias common: common
    // Every card's colours, worked out once for the grid rather than in each.
    readonly property color cardColor: theme.cardColor
    readonly property color shadowColor: theme.cellShadowColor

    // The user's own scrolling started, stopped or turned.
    signal userScrolled()
    // Text typed while a result had the keys, for the page's search field.
    signal typed(string text)

    objectName: "resultGrid"
    Accessible.name: "Results"
    model: results
    cellWidth: metrics.viewCellSide
    cellHeight: metrics.viewCellSide
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    // No cells made ahead beyond the window: a keystroke's results build
    // the rows that show, and scrolling makes (or reuses) each row as it
    // comes into view.
    cacheBuffer: 0
    activeFocusOnTab: true
    ScrollBar.vertical: ScrollBar { Accessible.name: "Results" }
    delegate: metrics.showButtons ? buttonCell : plainCell

    ResultViewCommon {
        id: common
        view: grid
        results: grid.results
        showLink: grid.showLink
        onUserScrolled: grid.userScrolled()
        onTyped: text => grid.typed(text)
    }

    // What every cell takes, worked out once here for all of them.
    ResultCellStyle {
        id: cellStyle
        metrics: grid.metrics
        cardColor: grid.cardColor
        shadowColor: grid.shadowColor
        glyphColor: grid.Material.foreground
        heartGlyph: Catalogue.glyph("Icons.favorite")
        heartColor: UiUtil.favoriteColor(true, AppTheme.isDark)
        highlight: cellRipple
        behavior: common
    }

    // The touch ripple over a card and the keyboard focus's ring round it,
    // in the gap between the cards; a cell makes them the first time the
    // pointer or the focus comes to it.
    Component {
        id: cellRipple
        Item {
            id: highlight
            // The cell that made it, its parent from the start.
            readonly property ResultCell cell: parent as ResultCell
            width: cell.width
            height: cell.height

            TouchRipple {
                x: grid.metrics.cardMargin
                y: grid.metrics.cardMargin
                width: parent.width - 2 * x
                height: parent.height - 2 * y
                radius: 4
                control: highlight.cell
                color: grid.Material.rippleColor
            }
            // Along the cell's edge, in the gap between the cards: the ring
            // stands on the page's colour.
            FocusRing {
                shown: highlight.cell.visualFocus
                radius: 4 + grid.metrics.cardMargin
            }
        }
    }

    // Sizes below 100: a cell draws its card, its glyph and, for a
    // favourite, the small heart.
    Component {
        id: plainCell
        ResultCell {
            required index
            required favorite
            required glyph
            objectName: "cellTap"
            style: cellStyle
        }
    }

    // Sizes from 100: the favourite and copy buttons, and from 120 the labels.
    Component {
        id: buttonCell
        ResultCell {
            id: cell
            required index
            required favorite
            required glyph
            // What only this cell shows or copies; the plain cell needs none of it.
            required property string iconKey
            required property string setKey
            required property string member
            required property string license

            objectName: "cellTap"
            style: cellStyle
            heartButton: heart
            copyButton: copy

            Label {
                objectName: "memberLabel"
                visible: grid.metrics.showLabels
                x: grid.metrics.cardMargin
                width: cell.width - 2 * x
                y: cell.height - grid.metrics.cardMargin - 20 - height
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: cell.member
            }
            Label {
                objectName: "setLabel"
                visible: grid.metrics.showLabels
                x: grid.metrics.cardMargin
                width: cell.width - 2 * x
                y: cell.height - grid.metrics.cardMargin - 3 - height
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: cell.setKey
                color: grid.theme.bodyText1Color
                font.pixelSize: grid.theme.bodyText1Size
            }
            FavoriteButton {
                id: heart
                // Its own hover: the result it lies in takes none.
                hoverEnabled: true
                x: grid.metrics.cardMargin
                y: grid.metrics.cardMargin
                focusPolicy: Qt.NoFocus
                favorite: cell.favorite
                onClicked: FavoritesScope.toggle(cell.iconKey, cell.favorite)
            }
            IconButton {
                id: copy
                // Its own hover: the result it lies in takes none.
                hoverEnabled: true
                objectName: "copyButton"
                x: cell.width - grid.metrics.cardMargin - width
                y: grid.metrics.cardMargin
                focusPolicy: Qt.NoFocus
                glyphKey: "Icons.content_copy"
                Accessible.name: "Copy to clipboard"
                glyphColor: common.dim50
                onClicked: UiUtil.copyToClipboard(cell, cell.setKey, cell.member, cell.license)
            }
        }
    }
}
