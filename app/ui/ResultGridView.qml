import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin
import Orbelin.Platform

// The result grid: square cards across the whole width, as many columns as
// the icon size gives; cells are made as they scroll into view.
GridView {
    id: grid

    required property SearchResultModel results
    property bool showLink: true
    property int iconSize: 70
    readonly property var metrics: ResultViews.gridMetrics(width, iconSize)
    readonly property var theme: AppTheme.theme
    // Colours every cell takes, worked out once per view.
    readonly property color dim50: UiUtil.dimColor(AppTheme.isDark, 50)
    readonly property color dim140: UiUtil.dimColor(AppTheme.isDark, 140)
    readonly property color heartOn: UiUtil.favoriteColor(true, AppTheme.isDark)
    readonly property color heartOff: UiUtil.favoriteColor(false, AppTheme.isDark)

    // The user's own scrolling started, stopped or turned.
    signal userScrolled()

    objectName: "resultGrid"
    model: results
    cellWidth: metrics.viewCellSide
    cellHeight: metrics.viewCellSide
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    property real lastVelocity: 0
    onMovementStarted: userScrolled()
    onMovementEnded: userScrolled()
    onVerticalVelocityChanged: {
        if (moving && verticalVelocity * lastVelocity < 0)
            userScrolled()
        if (verticalVelocity !== 0)
            lastVelocity = verticalVelocity
    }

    delegate: Item {
        id: cell

        required property int index
        required property string setKey
        required property string member
        required property string license
        required property string iconKey
        required property var glyph
        // Read through the scope: every change of the favourites redraws it.
        readonly property bool favorite: FavoritesScope.revision >= 0 && FavoritesScope.isFavorite(iconKey)
        readonly property var metrics: grid.metrics

        width: grid.cellWidth
        height: grid.cellHeight

        Rectangle {
            anchors.fill: card
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: card.radius
            color: "#000000"
            opacity: grid.theme.isDark ? 0.35 : 0.14
        }

        Rectangle {
            id: card
            anchors.fill: parent
            anchors.margins: cell.metrics.cardMargin
            radius: 4
            color: grid.theme.cardColor

            ItemDelegate {
                objectName: "cellTap"
                anchors.fill: parent
                padding: 0
                focusPolicy: Qt.NoFocus
                onClicked: ResultViews.open(grid, grid.results, cell.index, grid.showLink)
            }

            GlyphItem {
                objectName: "cellGlyph"
                size: cell.metrics.glyphSize
                width: size
                height: size
                x: cell.metrics.glyphX
                y: cell.metrics.glyphY
                glyph: cell.glyph
                color: card.Material.foreground
            }

            // Labels, buttons and the small heart are made only for the
            // sizes that show them: small cells stay cheap to build.
            Loader {
                active: cell.metrics.showLabels
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 20
                sourceComponent: Label {
                    objectName: "memberLabel"
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: cell.member
                }
            }

            Loader {
                active: cell.metrics.showLabels
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 3
                sourceComponent: Label {
                    objectName: "setLabel"
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: cell.setKey
                    color: grid.theme.bodyText1Color
                    font.pixelSize: grid.theme.bodyText1Size
                }
            }

            Loader {
                active: cell.metrics.showButtons
                anchors.left: parent.left
                anchors.top: parent.top
                sourceComponent: IconButton {
                    objectName: "favoriteButton"
                    // The heart of favoriteIcon: red for a favourite, faint otherwise.
                    glyphKey: "Icons.favorite"
                    glyphColor: cell.favorite ? grid.heartOn : grid.heartOff
                    onClicked: FavoritesScope.toggle(cell.iconKey, cell.favorite)
                }
            }

            Loader {
                active: !cell.metrics.showButtons && cell.favorite
                x: 3
                y: 3
                sourceComponent: GlyphItem {
                    objectName: "smallHeart"
                    size: 15
                    width: 15
                    height: 15
                    glyph: Catalogue.glyph("Icons.favorite")
                    color: grid.heartOn
                }
            }

            Loader {
                active: cell.metrics.showButtons
                anchors.right: parent.right
                anchors.top: parent.top
                sourceComponent: IconButton {
                    objectName: "copyButton"
                    glyphKey: "Icons.content_copy"
                    glyphColor: grid.dim50
                    onClicked: UiUtil.copyToClipboard(cell, cell.setKey, cell.member, cell.license)
                }
            }
        }
    }
}
