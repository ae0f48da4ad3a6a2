#include "theme.h"

#include <algorithm>

namespace orbelin {

double themeFontSize = 14.0;

namespace {
// Material palette entries the themes use.
constexpr QRgb blue = 0xFF2196F3;
constexpr QRgb blue300 = 0xFF64B5F6;
constexpr QRgb blue800 = 0xFF1565C0;
constexpr QRgb grey300 = 0xFFE0E0E0;
constexpr QRgb grey800 = 0xFF424242;
constexpr QRgb grey900 = 0xFF212121;
constexpr QRgb lightBlueAccent200 = 0xFF40C4FF;

QColor argb(QRgb v)
{
    return QColor::fromRgba(v);
}

// The three text styles of both themes differ only in colour.
void setTextStyles(ThemeData &t, QRgb dim, QRgb text, double size)
{
    t.bodyText1 = {argb(dim), size};
    t.bodyText2 = {argb(text), size};
    t.subtitle1 = {argb(text), size};
}
} // namespace

QColor ThemeData::dim(int alpha) const
{
    QColor c = bodyText1.color;
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

ThemeData lightThemeWithSize(double size)
{
    ThemeData t;
    t.brightness = Brightness::Light;
    // Light Material theme from the blue swatch with a light-blue accent.
    t.primaryColor = argb(blue);
    t.accentColor = argb(lightBlueAccent200);
    t.backgroundColor = argb(0xFFFAFAFA);
    t.cardColor = argb(0xFFFFFFFF);
    t.searchFieldColor = argb(0xFFFFFFFF);
    t.appBarTextColor = argb(0xFFFFFFFF);
    t.snackBarColor = argb(0xFF323232);
    t.snackBarTextColor = argb(0xFFFFFFFF);
    // A deep blue stands out from the light surfaces, hovered or not, by
    // more than 3:1, as the light-blue accent does not; on the blue bars
    // the focus is drawn in their text's white.
    t.focusRingColor = argb(blue800);
    t.focusRingOnPrimaryColor = t.appBarTextColor;
    setTextStyles(t, 0x78000000, 0xFF000000, size);
    t.buttonColor = argb(blue300);
    t.buttonTheme = {88, 36, argb(grey300), argb(blue300)};
    return t;
}

ThemeData darkThemeWithSize(double size)
{
    ThemeData t;
    t.brightness = Brightness::Dark;
    // The standard dark Material theme (grey bars and surfaces) with the
    // app's light-blue accent instead of the style's own pink.
    t.primaryColor = argb(grey900);
    t.accentColor = argb(lightBlueAccent200);
    t.backgroundColor = argb(0xFF303030);
    t.cardColor = argb(grey800);
    t.searchFieldColor = argb(grey800);
    t.appBarTextColor = argb(0xFFFFFFFF);
    t.snackBarColor = argb(0xFFE0E0E0);
    t.snackBarTextColor = argb(0xFF000000);
    // The accent stands out from the dark surfaces by more than 3:1.
    t.focusRingColor = t.accentColor;
    t.focusRingOnPrimaryColor = t.appBarTextColor;
    setTextStyles(t, 0x78FFFFFF, 0xFFFFFFFF, size);
    t.buttonColor = argb(blue);
    t.buttonTheme = {88, 36, argb(grey800), argb(blue)};
    return t;
}

ThemeData getTheme(Brightness brightness)
{
    return brightness == Brightness::Light ? lightThemeWithSize(themeFontSize)
                                           : darkThemeWithSize(themeFontSize);
}

} // namespace orbelin
