import QtQuick
import Orbelin
import Orbelin.Platform

// The heart: red for a favourite, faint in the theme's dim colour otherwise.
GlyphItem {
    property bool favorite: false

    objectName: "favoriteIcon"

    size: 24
    width: size
    height: size
    glyph: Catalogue.glyph("Icons.favorite")
    color: UiUtil.favoriteColor(favorite, AppTheme.isDark)
}
