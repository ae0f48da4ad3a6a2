#pragma once

// The detail sheet's fixed sizes and colours, the same in both themes. The
// sheet's state hands them to QML; its colours that follow the brightness
// are the theme's.

#include <QColor>

#include "model/palette.h"

namespace orbelin {

// Sheet heights: the toolkit's own set has no page line.
inline constexpr double sheetHeightOfIcons = 350;
inline constexpr double sheetHeightOfPackages = 380;
// The blank between two chips.
inline constexpr double chipGap = 5;
// The upper box and the glyph in it.
inline constexpr double upperBoxHeight = 194;
inline constexpr double sheetGlyphSize = 100;
// The grey of the version after the set's name, the light blue of the page.
inline constexpr QRgb versionGrey = palette::grey;
inline constexpr QRgb pageLineBlue = palette::lightBlue;
// The faint line between the upper and the lower box: grey at alpha 50.
inline constexpr QRgb cardLineColor = palette::withAlpha(palette::grey, 50);
// The barrier over the page, black at its full opening.
inline constexpr QRgb barrierColor = 0xFF000000;

} // namespace orbelin
