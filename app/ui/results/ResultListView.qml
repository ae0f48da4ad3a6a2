pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin
import Orbelin.Platform

// The result list: one row per icon with its licence, a favourite button
// and a copy button; rows are made as they scroll into view and reused as
// they scroll out. A row makes its touch feedback and focus ring only when
// the pointer or the focus first comes to it.
ListView {
    id: list

    required property SearchResultModel results
    property bool showLink: true
    readonly property ThemeColors theme: Theme.current
    readonly property alias common: common

    // The user's own scrolling started, stopped or turned.
    signal userScrolled()
    // Text typed while a result had the keys, for the page's search field.
    signal typed(string text)

    objectName: "resultList"
    Accessible.name: "Results"
    model: results
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    // No rows made ahead beyond the window, as in the grid: a keystroke's
    // results fill the rows that show, and scrolling reuses a row as it
    // comes into view.
    cacheBuffer: 0
    activeFocusOnTab: true
    ScrollBar.vertical: ScrollBar { Accessible.name: "Results" }

    ResultViewCommon {
        id: common
        view: list
        results: list.results
        showLink: list.showLink
        onUserScrolled: list.userScrolled()
        onTyped: text => list.typed(text)
    }

    // The touch feedback over a row and the keyboard focus's ring round it.
    Component {
        id: rowHighlight
        TouchRipple {
            id: ripple
            // The row that made it, its parent from the start.
            readonly property ResultButton row: parent as ResultButton
            width: row.width
            height: row.height
            control: row
            color: list.Material.rippleColor

            FocusRing { shown: ripple.row.visualFocus }
        }
    }

    delegate: ResultButton {
        id: entry

        required index
        required favorite
        required property string setKey
        required property string member
        required property string license
        required property string iconKey
        required property var glyph

        width: ListView.view.width
        implicitHeight: Math.max(40, memberText.implicitHeight + 3 + licence.height, heart.height) + 12
        heartButton: heart
        copyButton: copy
        onClicked: common.open(index)
        highlightComponent: rowHighlight
        // The page's colour, opaque, under the row's touch feedback: the
        // software renderer then counts a changed row as one rectangle to
        // repaint, rather than as the many small ones of its texts and
        // glyphs, and paints no page background beneath it.
        background: Rectangle { color: list.theme.backgroundColor }

        // The glyph's box of 40 by 40, the glyph drawn at 30 in its middle.
        contentItem: GlyphItem {
            objectName: "rowGlyph"
            size: 30
            glyph: entry.glyph
            color: entry.Material.foreground
        }
        leftPadding: 16
        topPadding: (height - 40) / 2
        rightPadding: width - leftPadding - 40
        bottomPadding: topPadding

        Label {
            id: memberText
            objectName: "memberLabel"
            x: entry.leftPadding + 40 + 12
            width: heart.x - x
            y: (entry.height - height - 3 - licence.height) / 2
            elide: Text.ElideRight
            text: entry.member
        }
        LicenseBox {
            id: licence
            x: memberText.x
            y: memberText.y + memberText.height + 3
            license: entry.license
        }
        Label {
            objectName: "setLabel"
            x: licence.x + licence.width + 6
            anchors.verticalCenter: licence.verticalCenter
            text: entry.setKey
            color: common.dim140
        }
        FavoriteButton {
            id: heart
            // Its own hover: the result it lies in takes none.
            hoverEnabled: true
            x: copy.x - width
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            favorite: entry.favorite
            onClicked: FavoritesScope.toggle(entry.iconKey, entry.favorite)
        }
        IconButton {
            id: copy
            // Its own hover: the result it lies in takes none.
            hoverEnabled: true
            objectName: "copyButton"
            x: entry.width - 8 - width
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            glyphKey: "Icons.content_copy"
            Accessible.name: "Copy to clipboard"
            glyphColor: common.dim50
            onClicked: UiUtil.copyToClipboard(entry, entry.setKey, entry.member, entry.license)
        }
    }
}
