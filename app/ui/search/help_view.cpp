/*
 * Supplies the search hint's text and the stateless arithmetic of its shimmer: the colours derive
 * from the theme, the position from elapsed time.
 */
#include "help_view.h"

#include "icon_index.h"
#include "model/theme.h"

#include <algorithm>
#include <cmath>

namespace orbelin {

QString helpLine()
{
    return QStringLiteral("Search from ") + QString::number(numIcons) + QStringLiteral(" icons");
}

std::array<QColor, 3> shimmerColors(bool isDark)
{
    const ThemeData theme = getTheme(isDark ? Brightness::Dark : Brightness::Light);
    return {theme.shimmerBaseColor, theme.shimmerHighlightColor, theme.shimmerBaseColor};
}

QColor shimmerBandColor(bool isDark, const QColor &background)
{
    // highlight over background = a*base + (1-a)*background, which is the
    // background at alpha (1-a) laid over the base.
    QColor band = background;
    // Overwrites any alpha the background had, so it counts as opaque; a highlight alpha of 55
    // gives 200.
    band.setAlpha(255 - shimmerColors(isDark)[1].alpha());
    return band;
}

QColor shimmerBandEdgeColor(bool isDark, const QColor &background)
{
    QColor edge = shimmerBandColor(isDark, background);
    edge.setAlpha(0);
    return edge;
}

double shimmerOffset(double elapsedMs, double lineWidth, double bandWidth)
{
    // Negative times count as 0; 4500 ms gives phase 0.5, so a 200 px line and 100 px band yield
    // 50.
    const double phase = std::fmod(std::max(0.0, elapsedMs), double(shimmerPeriodMs)) / shimmerPeriodMs;
    return -bandWidth + phase * (lineWidth + bandWidth);
}

int shimmerStepInterval(double distance)
{
    // Also keeps the division below from dividing by zero.
    if (distance <= 0)
        return shimmerPeriodMs;
    // 300 px gives 30 ms; 900 px gives 10, raised to 16.
    return std::max(16, int(std::lround(shimmerPeriodMs * shimmerStepPx / distance)));
}

bool shimmerShown(bool viewVisible, bool windowActive, QWindow::Visibility visibility)
{
    return viewVisible && windowActive && visibility != QWindow::Hidden && visibility != QWindow::Minimized;
}

} // namespace orbelin
