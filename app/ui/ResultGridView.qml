import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Templates as T
import Orbelin
import Orbelin.Platform

// The result grid: square cards across the whole width, as many columns as
// the icon size gives; cells are made as they scroll into view and reused
// as they scroll out. A cell is one control whose background is its card
// and whose content is its glyph; the sizes that show labels and buttons
// take a cell that has them.
GridView {
    id: grid

    required property SearchResultModel results
    property bool showLink: true
    property int iconSize: 70
    readonly property var metrics: ResultViews.gridMetrics(width, iconSize)
    readonly property var theme: AppTheme.theme
    readonly property alias common: common
    // Every card's colours, worked out once for the grid rather than in each.
    readonly property color cardColor: theme.cardColor
    readonly property color shadowColor: Qt.tint(theme.backgroundColor, Qt.rgba(0, 0, 0, theme.isDark ? 0.35 : 0.14))

    // The user's own scrolling started, stopped or turned.
    signal userScrolled()

    objectName: "resultGrid"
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
    ScrollBar.vertical: ScrollBar {}
    delegate: metrics.showButtons ? buttonCell : plainCell

    ResultViewCommon {
        id: common
        view: grid
        places: grid.metrics.showButtons ? 3 : 1
        onUserScrolled: grid.userScrolled()
    }

    // A cell's card: the toolkit's card with its margin, a faint shadow
    // below it, and the touch ripple that also marks keyboard focus. Card
    // and shadow are opaque (the shadow's tint worked out over the page),
    // so they take no part in the blended pass and every glyph on top of
    // them joins one batch with the other glyphs of its font and size.
    component Card: Rectangle {
        required property T.ItemDelegate control
        readonly property var view: control.GridView.view

        radius: 4
        antialiasing: false
        color: view.cardColor

        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: parent.radius
            antialiasing: false
            color: parent.view.shadowColor
        }
        Ripple {
            width: parent.width
            height: parent.height
            clip: visible
            pressed: control.pressed
            anchor: control
            active: control.down || control.visualFocus || control.hovered
            color: control.Material.rippleColor
        }
    }

    // What every cell is and does: the tap, the keys, the glyph in its band.
    component Cell: T.ItemDelegate {
        id: cell

        required property int index
        required property string iconKey
        required property var glyph
        readonly property var view: GridView.view
        readonly property var metrics: view.metrics
        readonly property bool favorite: view.common.isFavorite(iconKey)
        // The cell's buttons, for the keyboard's places after the cell.
        property Item heartButton: null
        property Item copyButton: null

        function placeOf(item) {
            return item === cell ? 0 : item && item === heartButton ? 1 : item && item === copyButton ? 2 : -1
        }
        function focusSlot(place) {
            const target = place === 1 ? heartButton : place === 2 ? copyButton : null
            if (target)
                target.forceActiveFocus(Qt.TabFocusReason)
            else
                cell.forceActiveFocus(Qt.TabFocusReason)
        }

        objectName: "cellTap"
        width: view.cellWidth
        height: view.cellHeight
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        topInset: metrics.cardMargin
        leftInset: metrics.cardMargin
        rightInset: metrics.cardMargin
        bottomInset: metrics.cardMargin
        // The content is the glyph's square, centred in its band.
        leftPadding: metrics.cardMargin + metrics.glyphX
        topPadding: metrics.cardMargin + metrics.glyphY
        rightPadding: width - leftPadding - metrics.glyphSize
        bottomPadding: height - topPadding - metrics.glyphSize
        Keys.onPressed: event => view.common.keyPressed(event, index, cell)
        onClicked: ResultViews.open(view, view.results, cell.index, view.showLink)

        background: Card { control: cell }
        contentItem: GlyphItem {
            objectName: "cellGlyph"
            size: cell.metrics.glyphSize
            glyph: cell.glyph
            color: cell.Material.foreground
        }
    }

    // Sizes below 100: the glyph, and a small heart for a favourite.
    Component {
        id: plainCell
        Cell {
            id: cell
            FavoriteIcon {
                objectName: "smallHeart"
                visible: cell.favorite
                z: 1
                x: cell.metrics.cardMargin + 3
                y: cell.metrics.cardMargin + 3
                size: 15
                favorite: true
            }
        }
    }

    // Sizes from 100: the favourite and copy buttons, and from 120 the labels.
    Component {
        id: buttonCell
        Cell {
            id: cell
            // What only this cell shows or copies; the plain cell needs none of it.
            required property string setKey
            required property string member
            required property string license

            heartButton: heart
            copyButton: copy

            Label {
                objectName: "memberLabel"
                visible: cell.metrics.showLabels
                x: cell.metrics.cardMargin
                width: cell.width - 2 * x
                y: cell.height - cell.metrics.cardMargin - 20 - height
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: cell.member
            }
            Label {
                objectName: "setLabel"
                visible: cell.metrics.showLabels
                x: cell.metrics.cardMargin
                width: cell.width - 2 * x
                y: cell.height - cell.metrics.cardMargin - 3 - height
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: cell.setKey
                color: grid.theme.bodyText1Color
                font.pixelSize: grid.theme.bodyText1Size
            }
            FavoriteButton {
                id: heart
                x: cell.metrics.cardMargin
                y: cell.metrics.cardMargin
                focusPolicy: Qt.NoFocus
                favorite: cell.favorite
                onClicked: FavoritesScope.toggle(cell.iconKey, cell.favorite)
            }
            IconButton {
                id: copy
                objectName: "copyButton"
                x: cell.width - cell.metrics.cardMargin - width
                y: cell.metrics.cardMargin
                focusPolicy: Qt.NoFocus
                glyphKey: "Icons.content_copy"
                glyphColor: common.dim50
                onClicked: UiUtil.copyToClipboard(cell, cell.setKey, cell.member, cell.license)
            }
        }
    }
}
