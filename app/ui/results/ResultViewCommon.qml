import QtQuick
import Orbelin

// What the result grid and the result list share: the wheel, the scroll
// notices, the taps and the keyboard (ResultViewBehavior), and the colours
// every cell takes.
ResultViewBehavior {
    readonly property color dim50: UiUtil.dimColor(AppTheme.isDark, 50)
    readonly property color dim140: UiUtil.dimColor(AppTheme.isDark, 140)
}
