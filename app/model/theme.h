#pragma once

// The light and dark theme data, and the colours several screens draw alike
// in both. Only the entries below are the app's own; the QML shell applies
// them over the Material style's light or dark theme. Every colour a screen
// draws is the theme's, or a fixed colour of its screen's style header
// (ui/sheet/sheet_style.h, ui/settings/settings_style.h); QML names none.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"
#include "palette.h"
#include "theme_switcher.h"

namespace orbelin {

// Body font size of both themes, in logical pixels.
ORBELIN_EXPORT extern double themeFontSize;

// The heart of a favourite, and the border of a "GPL" licence box.
inline constexpr QRgb favoriteRed = palette::red;
// The border of every other licence's box.
inline constexpr QRgb licenseGrey = palette::grey;

using Brightness = platform::Brightness;

struct TextStyle {
    QColor color;
    double size = 0;
    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

struct ButtonTheme {
    double minWidth = 0;
    double height = 0;
    QColor buttonColor;
    QColor highlightColor;
    friend bool operator==(const ButtonTheme &, const ButtonTheme &) = default;
};

class ORBELIN_EXPORT ThemeData {
    Q_GADGET
    QML_VALUE_TYPE(themeData)
    QML_UNCREATABLE("built by getTheme")
    Q_PROPERTY(bool isDark READ isDark CONSTANT)
    Q_PROPERTY(QColor primaryColor MEMBER primaryColor CONSTANT)
    Q_PROPERTY(QColor accentColor MEMBER accentColor CONSTANT)
    Q_PROPERTY(bool hasAccentColor READ hasAccentColor CONSTANT)
    // The dim text colour: body text 1.
    Q_PROPERTY(QColor bodyText1Color READ bodyText1Color CONSTANT)
    Q_PROPERTY(double bodyText1Size READ bodyText1Size CONSTANT)
    // Ordinary text: body text 2.
    Q_PROPERTY(QColor bodyText2Color READ bodyText2Color CONSTANT)
    Q_PROPERTY(double bodyText2Size READ bodyText2Size CONSTANT)
    // Surfaces of the standard Material theme of this brightness.
    Q_PROPERTY(QColor backgroundColor MEMBER backgroundColor CONSTANT)
    Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
    Q_PROPERTY(QColor searchFieldColor MEMBER searchFieldColor CONSTANT)
    // Texts and glyphs on the primary colour (the app bar, the drawer) and
    // on the update bar.
    Q_PROPERTY(QColor onPrimaryColor MEMBER onPrimaryColor CONSTANT)
    Q_PROPERTY(QColor snackBarColor MEMBER snackBarColor CONSTANT)
    Q_PROPERTY(QColor snackBarTextColor MEMBER snackBarTextColor CONSTANT)
    // What a modal drawer or chooser lays over the page beside it.
    Q_PROPERTY(QColor scrimColor MEMBER scrimColor CONSTANT)
    // The update bar at the foot of the help view.
    Q_PROPERTY(QColor updateBarColor MEMBER updateBarColor CONSTANT)
    // The face of a word chip on the detail sheet.
    Q_PROPERTY(QColor chipColor MEMBER chipColor CONSTANT)
    // The shadow under a grid card, on the page's background.
    Q_PROPERTY(QColor cellShadowColor MEMBER cellShadowColor CONSTANT)
    // What a shape fills with where it draws nothing: the inside of a focus
    // ring or a licence box, a menu option that is not highlighted.
    Q_PROPERTY(QColor noFillColor MEMBER noFillColor CONSTANT)
    // The keyboard focus's ring: on the page's surfaces, and on the
    // primary colour (the app bar, the drawer, the update bar).
    Q_PROPERTY(QColor focusRingColor MEMBER focusRingColor CONSTANT)
    Q_PROPERTY(QColor focusRingOnPrimaryColor MEMBER focusRingOnPrimaryColor CONSTANT)

public:
    Brightness brightness = Brightness::Light;
    QColor primaryColor;
    // The switches', spinners' and carets' colour; invalid: the style's default.
    QColor accentColor;
    TextStyle bodyText1;
    TextStyle bodyText2;
    // Subtitle 1, the button colour and the button theme belong to the
    // theme's table, but no screen draws with them: the Material style's
    // controls keep their own. QML is not shown them.
    TextStyle subtitle1;
    QColor buttonColor;
    ButtonTheme buttonTheme;
    QColor backgroundColor;
    QColor cardColor;
    QColor searchFieldColor;
    QColor onPrimaryColor;
    QColor snackBarColor;
    QColor snackBarTextColor;
    QColor focusRingColor;
    QColor focusRingOnPrimaryColor;
    QColor scrimColor;
    QColor updateBarColor;
    QColor chipColor;
    QColor cellShadowColor;
    // The help line, and the highlight its shimmer shows; a glyph in the
    // style's default icon colour (a store mark). The help view's and the
    // settings page's states read them; QML is not shown them.
    QColor shimmerBaseColor;
    QColor shimmerHighlightColor;
    QColor iconColor;
    QColor noFillColor;

    bool isDark() const { return brightness == Brightness::Dark; }
    bool hasAccentColor() const { return accentColor.isValid(); }
    QColor bodyText1Color() const { return bodyText1.color; }
    double bodyText1Size() const { return bodyText1.size; }
    QColor bodyText2Color() const { return bodyText2.color; }
    double bodyText2Size() const { return bodyText2.size; }

    // The dim text colour with an alpha of the screen's own (0..255).
    Q_INVOKABLE QColor dim(int alpha) const;
    // The ordinary text colour with an alpha of the screen's own.
    Q_INVOKABLE QColor ordinary(int alpha) const;
    // The colour on the primary colour with an alpha of the screen's own.
    Q_INVOKABLE QColor onPrimary(int alpha) const;

    friend bool operator==(const ThemeData &, const ThemeData &) = default;
};

ORBELIN_EXPORT ThemeData lightThemeWithSize(double size);
ORBELIN_EXPORT ThemeData darkThemeWithSize(double size);
// The context the toolkit passes is not needed here.
ORBELIN_EXPORT ThemeData getTheme(Brightness brightness);

} // namespace orbelin

Q_DECLARE_METATYPE(orbelin::ThemeData)
