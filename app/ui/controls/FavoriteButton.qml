import QtQuick
import Orbelin

// The favourite button of a cell, a row and the detail sheet: an icon
// button showing favoriteIcon's heart.
IconButton {
    id: control

    property bool favorite: false

    objectName: "favoriteButton"
    Accessible.name: UiUtil.favoriteButtonName(control.favorite)
    contentItem: FavoriteIcon {
        objectName: control.objectName + "Glyph"
        implicitWidth: control.glyphSize
        implicitHeight: control.glyphSize
        size: control.glyphSize
        favorite: control.favorite
    }
}
