import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Orbelin
import Orbelin.Platform

// The result list: one row per icon with its licence, a favourite button
// and a copy button; rows are made as they scroll into view and reused as
// they scroll out.
ListView {
    id: list

    required property SearchResultModel results
    property bool showLink: true
    readonly property var theme: AppTheme.theme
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

        FocusRing {}

        background: Rectangle {
            color: "transparent"
            Ripple {
                width: parent.width
                height: parent.height
                clip: visible
                pressed: entry.pressed
                anchor: entry
                active: entry.down || entry.visualFocus || entry.hovered
                color: entry.Material.rippleColor
            }
        }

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
