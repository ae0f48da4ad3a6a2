#include "theme.h"

#include <algorithm>

#include "palette.h"

namespace orbelin {

double themeFontSize = 14.0;

namespace {
QColor argb(QRgb v)
{
    return QColor::fromRgba(v);
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

// The tint laid over the base, as QML's Qt.tint() lays it.
QColor tinted(const QColor &base, const QColor &tint)
{
    const qreal a = tint.alphaF();
    const qreal rest = 1.0 - a;
    return QColor::fromRgbF(tint.redF() * a + base.redF() * rest, tint.greenF() * a + base.greenF() * rest,
                            tint.blueF() * a + base.blueF() * rest, a + rest * base.alphaF());
}

// What both themes have alike: white on the blue bars and the drawer, the
// scrim, the update bar's blue; and the grid's card shadow, a shade of the
// page's background.
void setCommonColors(ThemeData &t, qreal shadowAlpha)
{
    t.onPrimaryColor = argb(0xFFFFFFFF);
    t.focusRingOnPrimaryColor = t.onPrimaryColor;
    t.scrimColor = argb(0x8A000000);
    t.updateBarColor = argb(palette::blue);
    t.cellShadowColor = tinted(t.backgroundColor, QColor::fromRgbF(0, 0, 0, shadowAlpha));
    t.noFillColor = argb(0x00000000);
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
    return withAlpha(bodyText1.color, alpha);
}

QColor ThemeData::ordinary(int alpha) const
{
    return withAlpha(bodyText2.color, alpha);
}

QColor ThemeData::onPrimary(int alpha) const
{
    return withAlpha(onPrimaryColor, alpha);
}

ThemeData lightThemeWithSize(double size)
{
    ThemeData t;
    t.brightness = Brightness::Light;
    // Light Material theme from the blue swatch with a light-blue accent.
    t.primaryColor = argb(palette::blue);
    t.accentColor = argb(palette::lightBlueAccent200);
    t.backgroundColor = argb(0xFFFAFAFA);
    t.cardColor = argb(0xFFFFFFFF);
    t.searchFieldColor = argb(0xFFFFFFFF);
    t.snackBarColor = argb(0xFF323232);
    t.snackBarTextColor = argb(0xFFFFFFFF);
    // A deep blue stands out from the light surfaces, hovered or not, by
    // more than 3:1, as the light-blue accent does not; on the blue bars
    // the focus is drawn in their text's white.
    t.focusRingColor = argb(palette::blue800);
    setTextStyles(t, 0x78000000, 0xFF000000, size);
    setCommonColors(t, 0.14);
    t.shimmerBaseColor = argb(0xFF000000);
    t.shimmerHighlightColor = argb(0x42000000);
    t.chipColor = argb(0x1F000000);
    t.iconColor = argb(0xDD000000);
    t.buttonColor = argb(palette::blue300);
    t.buttonTheme = {88, 36, argb(palette::grey300), argb(palette::blue300)};
    return t;
}

ThemeData darkThemeWithSize(double size)
{
    ThemeData t;
    t.brightness = Brightness::Dark;
    // The standard dark Material theme (grey bars and surfaces) with the
    // app's light-blue accent instead of the style's own pink.
    t.primaryColor = argb(palette::grey900);
    t.accentColor = argb(palette::lightBlueAccent200);
    t.backgroundColor = argb(0xFF303030);
    t.cardColor = argb(palette::grey800);
    t.searchFieldColor = argb(palette::grey800);
    t.snackBarColor = argb(palette::grey300);
    t.snackBarTextColor = argb(0xFF000000);
    // The accent stands out from the dark surfaces by more than 3:1.
    t.focusRingColor = t.accentColor;
    setTextStyles(t, 0x78FFFFFF, 0xFFFFFFFF, size);
    setCommonColors(t, 0.35);
    t.shimmerBaseColor = argb(0xFFFFFFFF);
    t.shimmerHighlightColor = argb(0x4DFFFFFF);
    t.chipColor = argb(0x1FFFFFFF);
    t.iconColor = argb(0xFFFFFFFF);
    t.buttonColor = argb(palette::blue);
    t.buttonTheme = {88, 36, argb(palette::grey800), argb(palette::blue)};
    return t;
}

Theme::Theme(platform::ThemeSwitcher &switcher, QObject *parent)
    : QObject(parent)
    , m_switcher(switcher)
{
    connect(&switcher, &platform::ThemeSwitcher::themeChanged, this, &Theme::follow);
    follow();
}

void Theme::follow()
{
    const ThemeData data = m_switcher.theme().value<ThemeData>();
    if (m_current && m_current->data() == data)
        return;
    ThemeColors *before = m_current;
    m_current = new ThemeColors(data, this);
    emit currentChanged();
    // Bindings still reading the old one let go of it first.
    if (before)
        before->deleteLater();
}

ThemeData getTheme(Brightness brightness)
{
    return brightness == Brightness::Light ? lightThemeWithSize(themeFontSize)
                                           : darkThemeWithSize(themeFontSize);
}

} // namespace orbelin
