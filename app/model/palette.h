#pragma once

// The Material palette entries the app draws with, each written once: the
// themes and the screens' style headers name their colours from here.

#include <QColor>

namespace orbelin::palette {

inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb blue300 = 0xFF64B5F6;
inline constexpr QRgb blue800 = 0xFF1565C0;
inline constexpr QRgb lightBlue = 0xFF03A9F4;
inline constexpr QRgb lightBlueAccent200 = 0xFF40C4FF;
inline constexpr QRgb red = 0xFFF44336;
inline constexpr QRgb grey = 0xFF9E9E9E;
inline constexpr QRgb grey300 = 0xFFE0E0E0;
inline constexpr QRgb grey800 = 0xFF424242;
inline constexpr QRgb grey900 = 0xFF212121;

// An entry at an alpha of a screen's own (0..255).
constexpr QRgb withAlpha(QRgb entry, int alpha)
{
    return (entry & 0x00FFFFFFu) | (QRgb(alpha & 0xFF) << 24);
}

} // namespace orbelin::palette
