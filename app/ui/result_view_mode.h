#pragma once

// The list-or-grid mode of a page that shows results, and the grid icon
// size its grid is drawn at. Read from the settings when the page starts;
// a page keeps its own mode from then on.

#include <QString>

#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT ResultViewMode {
public:
    // Takes the stored mode and grid icon size.
    void load();

    bool isListView() const { return m_isListView; }
    int gridIconSize() const { return m_gridIconSize; }
    // The toggle's glyph: the list's in list mode, the grid's in grid mode.
    QString toggleGlyphKey() const;

    // Flips the mode and stores it; a grid takes the size stored now.
    void toggle();
    // A new grid icon size was stored: a grid takes it and the page is to
    // redraw (true); a list ignores it (false).
    bool takeNewGridIconSize();

private:
    bool m_isListView = true;
    int m_gridIconSize = 70;
};

} // namespace orbelin
