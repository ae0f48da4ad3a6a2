#pragma once

// The numbers of the result grid: how many columns fit across the window at
// the user's icon size, and how big a cell's glyph and its parts are.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT GridMetrics {
    Q_GADGET
    QML_VALUE_TYPE(gridMetrics)
    QML_UNCREATABLE("computed by ResultViews.gridMetrics")
    Q_PROPERTY(int columns MEMBER columns CONSTANT)
    Q_PROPERTY(double cellSide MEMBER cellSide CONSTANT)
    // The cell side for a view that fits floor(width / side) columns.
    Q_PROPERTY(double viewCellSide MEMBER viewCellSide CONSTANT)
    Q_PROPERTY(double glyphFactor MEMBER glyphFactor CONSTANT)
    Q_PROPERTY(double glyphSize MEMBER glyphSize CONSTANT)
    Q_PROPERTY(double topInset MEMBER topInset CONSTANT)
    Q_PROPERTY(double bottomInset MEMBER bottomInset CONSTANT)
    // Each cell is a card inside its square, this far from the square's edges.
    Q_PROPERTY(double cardMargin MEMBER cardMargin CONSTANT)
    // The glyph's top left corner in its card: centred across the card and
    // within the band between the insets.
    Q_PROPERTY(double glyphX MEMBER glyphX CONSTANT)
    Q_PROPERTY(double glyphY MEMBER glyphY CONSTANT)
    Q_PROPERTY(bool showLabels MEMBER showLabels CONSTANT)
    Q_PROPERTY(bool showButtons MEMBER showButtons CONSTANT)

public:
    int columns = 1;
    double cellSide = 0;
    double viewCellSide = 0;
    double glyphFactor = 0.6;
    double glyphSize = 0;
    double topInset = 0;
    double bottomInset = 0;
    double cardMargin = 4;
    double glyphX = 0;
    double glyphY = 0;
    bool showLabels = false;
    bool showButtons = false;

    friend bool operator==(const GridMetrics &, const GridMetrics &) = default;
};

// Columns: the nearest whole number to width / iconSize, halves up; at
// least one, so that a window narrower than half an icon still shows a grid.
ORBELIN_EXPORT int gridColumns(double width, int iconSize);
ORBELIN_EXPORT GridMetrics gridMetrics(double width, int iconSize);

} // namespace orbelin

Q_DECLARE_METATYPE(orbelin::GridMetrics)
