import QtQuick

// Scrolls a Flickable so that the item inside it that takes the keyboard
// focus shows whole, with a margin round it where there is room: what Tab
// reaches is never out of sight.
QtObject {
    id: reveal

    required property Flickable flickable
    property real margin: 8

    property Connections watcher: Connections {
        // Both may be gone already while a page is torn down.
        target: reveal && reveal.flickable ? reveal.flickable.Window.window : null
        function onActiveFocusItemChanged() {
            if (reveal && reveal.flickable)
                reveal.show(reveal.flickable.Window.activeFocusItem)
        }
    }

    function show(item) {
        const f = flickable
        let inside = item
        while (inside && inside !== f.contentItem)
            inside = inside.parent
        if (!inside)
            return
        const at = item.mapToItem(f.contentItem, 0, 0)
        f.contentX = placed(f.contentX, at.x, item.width, f.width, f.originX - f.leftMargin,
                            f.originX + f.contentWidth + f.rightMargin - f.width)
        f.contentY = placed(f.contentY, at.y, item.height, f.height, f.originY - f.topMargin,
                            f.originY + f.contentHeight + f.bottomMargin - f.height)
    }

    // The scroll position along one axis that shows [start, start + size]
    // in a view of the given length, kept between first and last.
    function placed(current, start, size, length, first, last) {
        last = Math.max(first, last)
        if (start - margin < current)
            return Math.max(first, start - margin)
        if (start + size + margin > current + length)
            return Math.min(last, start + size + margin - length)
        return current
    }
}
