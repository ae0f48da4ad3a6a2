import QtQuick
import Orbelin

// What the result grid and the result list share: the wheel, the scroll
// notices and the keyboard (ResultViewBehavior), the colours every cell
// takes, and the favourite test that every change of the favourites
// evaluates again.
ResultViewBehavior {
    id: common

    readonly property color dim50: UiUtil.dimColor(AppTheme.isDark, 50)
    readonly property color dim140: UiUtil.dimColor(AppTheme.isDark, 140)

    // Read through the scope: a binding that calls it follows the favourites.
    function isFavorite(iconKey) {
        return FavoritesScope.revision >= 0 && FavoritesScope.isFavorite(iconKey)
    }

    // A delegate's keys: Tab and Shift+Tab walk the places of the view in
    // reading order; Enter and Return press the focused place as a click
    // does (Space presses it by itself).
    function keyPressed(event, index, delegate) {
        const back = event.key === Qt.Key_Backtab
            || (event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier))
        if (event.key === Qt.Key_Tab || back) {
            event.accepted = true
            common.step(index, delegate.placeOf(delegate.Window.activeFocusItem), !back)
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            const focused = delegate.Window.activeFocusItem
            if (focused && delegate.placeOf(focused) >= 0) {
                event.accepted = true
                focused.clicked()
            }
        }
    }
}
