#pragma once

// The list-or-grid mode of a page that shows results. Read from the
// settings when the page starts; a page keeps its own mode from then on.
// Its grid takes the stored icon size itself (Preferences.gridViewIconSize).
// The mode is a bindable value: a page's properties that follow it are
// bindings over the getters below.

#include <QProperty>
#include <QString>

#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT ResultViewMode {
public:
    // Takes the stored mode.
    void load();

    bool isListView() const { return m_isListView.value(); }
    // The toggle's glyph: the list's in list mode, the grid's in grid mode.
    QString toggleGlyphKey() const;
    // The toggle's name for a screen reader: what a press will show.
    QString toggleName() const;
    // The toggle's tooltip: its name and, in grid mode, the pointer's and the
    // keyboard's ways to the grid-size chooser that a long press opens.
    QString toggleToolTip() const;

    // Flips the mode and stores it.
    void toggle();

private:
    QProperty<bool> m_isListView{true};
};

} // namespace orbelin
