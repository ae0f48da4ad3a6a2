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
public:
    Brightness brightness = Brightness::Light;
    QColor primaryColor;
    // The switches', spinners' and carets' colour; invalid: the style's default.
    QColor accentColor;
    TextStyle bodyText1;
    TextStyle bodyText2;
    // Subtitle 1, the button colour and the button theme belong to the
    // theme's table, but no screen draws with them: the Material style's
    // controls keep their own. QML is not shown them (ThemeColors).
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
    QColor dim(int alpha) const;
    // The ordinary text colour with an alpha of the screen's own.
    QColor ordinary(int alpha) const;
    // The colour on the primary colour with an alpha of the screen's own.
    QColor onPrimary(int alpha) const;

    friend bool operator==(const ThemeData &, const ThemeData &) = default;
};

ORBELIN_EXPORT ThemeData lightThemeWithSize(double size);
ORBELIN_EXPORT ThemeData darkThemeWithSize(double size);
// The context the toolkit passes is not needed here.
ORBELIN_EXPORT ThemeData getTheme(Brightness brightness);

// One theme's entries as QML reads them: typed, and fixed for the theme's
// life, so that every binding over them compiles.
class ORBELIN_EXPORT ThemeColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the current one is Theme.current")
    Q_PROPERTY(bool isDark READ isDark CONSTANT FINAL)
    Q_PROPERTY(QColor primaryColor READ primaryColor CONSTANT FINAL)
    Q_PROPERTY(QColor accentColor READ accentColor CONSTANT FINAL)
    Q_PROPERTY(bool hasAccentColor READ hasAccentColor CONSTANT FINAL)
    // The dim text colour: body text 1.
    Q_PROPERTY(QColor bodyText1Color READ bodyText1Color CONSTANT FINAL)
    Q_PROPERTY(double bodyText1Size READ bodyText1Size CONSTANT FINAL)
    // Ordinary text: body text 2.
    Q_PROPERTY(QColor bodyText2Color READ bodyText2Color CONSTANT FINAL)
    Q_PROPERTY(double bodyText2Size READ bodyText2Size CONSTANT FINAL)
    // Surfaces of the standard Material theme of this brightness.
    Q_PROPERTY(QColor backgroundColor READ backgroundColor CONSTANT FINAL)
    Q_PROPERTY(QColor cardColor READ cardColor CONSTANT FINAL)
    Q_PROPERTY(QColor searchFieldColor READ searchFieldColor CONSTANT FINAL)
    // Texts and glyphs on the primary colour (the app bar, the drawer) and
    // on the update bar.
    Q_PROPERTY(QColor onPrimaryColor READ onPrimaryColor CONSTANT FINAL)
    Q_PROPERTY(QColor snackBarColor READ snackBarColor CONSTANT FINAL)
    Q_PROPERTY(QColor snackBarTextColor READ snackBarTextColor CONSTANT FINAL)
    // What a modal drawer or chooser lays over the page beside it.
    Q_PROPERTY(QColor scrimColor READ scrimColor CONSTANT FINAL)
    // The update bar at the foot of the help view.
    Q_PROPERTY(QColor updateBarColor READ updateBarColor CONSTANT FINAL)
    // The face of a word chip on the detail sheet.
    Q_PROPERTY(QColor chipColor READ chipColor CONSTANT FINAL)
    // The shadow under a grid card, on the page's background.
    Q_PROPERTY(QColor cellShadowColor READ cellShadowColor CONSTANT FINAL)
    // What a shape fills with where it draws nothing: the inside of a focus
    // ring or a licence box, a menu option that is not highlighted.
    Q_PROPERTY(QColor noFillColor READ noFillColor CONSTANT FINAL)
    // The keyboard focus's ring: on the page's surfaces, and on the
    // primary colour (the app bar, the drawer, the update bar).
    Q_PROPERTY(QColor focusRingColor READ focusRingColor CONSTANT FINAL)
    Q_PROPERTY(QColor focusRingOnPrimaryColor READ focusRingOnPrimaryColor CONSTANT FINAL)

public:
    explicit ThemeColors(ThemeData data, QObject *parent = nullptr)
        : QObject(parent)
        , m_data(std::move(data))
    {
    }

    const ThemeData &data() const { return m_data; }

    bool isDark() const { return m_data.isDark(); }
    QColor primaryColor() const { return m_data.primaryColor; }
    QColor accentColor() const { return m_data.accentColor; }
    bool hasAccentColor() const { return m_data.hasAccentColor(); }
    QColor bodyText1Color() const { return m_data.bodyText1Color(); }
    double bodyText1Size() const { return m_data.bodyText1Size(); }
    QColor bodyText2Color() const { return m_data.bodyText2Color(); }
    double bodyText2Size() const { return m_data.bodyText2Size(); }
    QColor backgroundColor() const { return m_data.backgroundColor; }
    QColor cardColor() const { return m_data.cardColor; }
    QColor searchFieldColor() const { return m_data.searchFieldColor; }
    QColor onPrimaryColor() const { return m_data.onPrimaryColor; }
    QColor snackBarColor() const { return m_data.snackBarColor; }
    QColor snackBarTextColor() const { return m_data.snackBarTextColor; }
    QColor scrimColor() const { return m_data.scrimColor; }
    QColor updateBarColor() const { return m_data.updateBarColor; }
    QColor chipColor() const { return m_data.chipColor; }
    QColor cellShadowColor() const { return m_data.cellShadowColor; }
    QColor noFillColor() const { return m_data.noFillColor; }
    QColor focusRingColor() const { return m_data.focusRingColor; }
    QColor focusRingOnPrimaryColor() const { return m_data.focusRingOnPrimaryColor; }

    Q_INVOKABLE QColor dim(int alpha) const { return m_data.dim(alpha); }
    Q_INVOKABLE QColor ordinary(int alpha) const { return m_data.ordinary(alpha); }
    Q_INVOKABLE QColor onPrimary(int alpha) const { return m_data.onPrimary(alpha); }

private:
    ThemeData m_data;
};

// The theme the switcher built last, for QML: a new ThemeColors whenever
// the switcher builds one that differs.
class ORBELIN_EXPORT Theme : public QObject {
    Q_OBJECT
    Q_PROPERTY(orbelin::ThemeColors *current READ current NOTIFY currentChanged FINAL)

public:
    explicit Theme(platform::ThemeSwitcher &switcher, QObject *parent = nullptr);

    ThemeColors *current() const { return m_current; }

signals:
    void currentChanged();

private:
    void follow();

    platform::ThemeSwitcher &m_switcher;
    ThemeColors *m_current = nullptr;
};

} // namespace orbelin

Q_DECLARE_METATYPE(orbelin::ThemeData)
