import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin
import Orbelin.Platform

// The result list: one row per icon with its licence, a favourite button
// and a copy button; rows are made as they scroll into view.
ListView {
    id: list

    required property SearchResultModel results
    property bool showLink: true
    readonly property var theme: AppTheme.theme
    // Colours every row takes, worked out once per view.
    readonly property color dim50: UiUtil.dimColor(AppTheme.isDark, 50)
    readonly property color dim140: UiUtil.dimColor(AppTheme.isDark, 140)
    readonly property color heartOn: UiUtil.favoriteColor(true, AppTheme.isDark)
    readonly property color heartOff: UiUtil.favoriteColor(false, AppTheme.isDark)

    // The user's own scrolling started, stopped or turned.
    signal userScrolled()

    objectName: "resultList"
    model: results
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

    delegate: ItemDelegate {
        id: entry

        required property int index
        required property string setKey
        required property string member
        required property string license
        required property string iconKey
        required property var glyph
        // Read through the scope: every change of the favourites redraws it.
        readonly property bool favorite: FavoritesScope.revision >= 0 && FavoritesScope.isFavorite(iconKey)

        width: ListView.view.width
        focusPolicy: Qt.NoFocus
        leftPadding: 16
        rightPadding: 8
        topPadding: 6
        bottomPadding: 6
        onClicked: ResultViews.open(list, list.results, entry.index, list.showLink)

        contentItem: Item {
            implicitHeight: Math.max(glyphBox.height, lines.implicitHeight, buttons.implicitHeight)

            Item {
                id: glyphBox
                width: 40
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                GlyphItem {
                    objectName: "rowGlyph"
                    anchors.centerIn: parent
                    size: 30
                    width: 30
                    height: 30
                    glyph: entry.glyph
                    color: entry.Material.foreground
                }
            }

            Column {
                id: lines
                anchors.left: glyphBox.right
                anchors.leftMargin: 12
                anchors.right: buttons.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3

                Label {
                    objectName: "memberLabel"
                    width: parent.width
                    elide: Text.ElideRight
                    text: entry.member
                }
                Row {
                    spacing: 6
                    LicenseBox {
                        anchors.verticalCenter: parent.verticalCenter
                        license: entry.license
                    }
                    Label {
                        objectName: "setLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.setKey
                        color: list.dim140
                    }
                }
            }

            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter

                IconButton {
                    objectName: "favoriteButton"
                    // The heart of favoriteIcon: red for a favourite, faint otherwise.
                    glyphKey: "Icons.favorite"
                    glyphColor: entry.favorite ? list.heartOn : list.heartOff
                    onClicked: FavoritesScope.toggle(entry.iconKey, entry.favorite)
                }
                IconButton {
                    objectName: "copyButton"
                    glyphKey: "Icons.content_copy"
                    glyphColor: list.dim50
                    onClicked: UiUtil.copyToClipboard(entry, entry.setKey, entry.member, entry.license)
                }
            }
        }
    }
}
