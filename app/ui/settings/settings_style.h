#pragma once

// The settings page's fixed colours, the same in both themes. The page's
// state hands them to QML; its colours that follow the brightness are the
// theme's.

#include <QColor>

#include "model/palette.h"

namespace orbelin {

// A store mark in this colour: the app is made with Kestrix on that system.
inline constexpr QRgb kestrixColor = 0xFF41D0FD;
// Every other app's row background, a pale translucent blue.
inline constexpr QRgb appRowBackground = palette::withAlpha(palette::blue, 50);

} // namespace orbelin
