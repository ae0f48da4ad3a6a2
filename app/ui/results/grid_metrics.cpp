#include "grid_metrics.h"

#include <cmath>

namespace orbelin {

int gridColumns(double width, int iconSize)
{
    if (iconSize <= 0 || !(width > 0))
        return 1;
    // std::round takes halves away from zero, which is up for a width.
    const double columns = std::round(width / iconSize);
    return columns < 1 ? 1 : int(columns);
}

GridMetrics gridMetrics(double width, int iconSize)
{
    GridMetrics m;
    m.columns = gridColumns(width, iconSize);
    m.cellSide = width > 0 ? width / m.columns : 0;
    // width / (width / columns) can fall a hair short of columns.
    m.viewCellSide = m.cellSide;
    while (m.viewCellSide > 0 && std::floor(width / m.viewCellSide) < m.columns)
        m.viewCellSide = std::nextafter(m.viewCellSide, 0.0);
    m.showLabels = iconSize >= 120;
    m.showButtons = iconSize >= 100;
    // Only the offered sizes 100, 140 and 200 have their own glyph band.
    switch (iconSize) {
    case 100:
        m.glyphFactor = 0.45, m.topInset = 20, m.bottomInset = 5;
        break;
    case 140:
        m.glyphFactor = 0.40, m.topInset = 10, m.bottomInset = 20;
        break;
    case 200:
        m.glyphFactor = 0.45, m.topInset = 20, m.bottomInset = 30;
        break;
    default:
        m.glyphFactor = 0.60, m.topInset = 0, m.bottomInset = 0;
        break;
    }
    m.glyphSize = m.glyphFactor * m.cellSide;
    const double card = m.cellSide - 2 * m.cardMargin;
    m.glyphX = (card - m.glyphSize) / 2;
    m.glyphY = m.topInset + (card - m.topInset - m.bottomInset - m.glyphSize) / 2;
    return m;
}

} // namespace orbelin
