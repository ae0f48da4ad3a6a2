#pragma once

// The grid-size chooser: a sheet over a page that offers the grid icon
// sizes, the current one marked, and stores the one pressed.

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"

class QQuickItem;

namespace orbelin {

// The sheet's model, made with each sheet: the options with the current one
// marked, and the press that stores a choice.
class ORBELIN_EXPORT GridSizeChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each entry: {label, size, name}; the current size's label starts with
    // "✓ ", its name (for a screen reader) ends with ", current".
    Q_PROPERTY(QVariantList options READ options CONSTANT)
    // The option of the size in use, where the sheet opens with the keys;
    // the first when none is (a size the options do not hold).
    Q_PROPERTY(int currentIndex READ currentIndex CONSTANT)

public:
    // Prints each size plus 10, a line each, as it lists them.
    explicit GridSizeChooser(QObject *parent = nullptr);
    QVariantList options() const { return m_options; }
    int currentIndex() const { return m_currentIndex; }

    // Stores the size, which tells the pages that show a grid (the marked
    // size pressed again too), then asks the sheet to close.
    Q_INVOKABLE void choose(int size);

signals:
    void closeRequested();
    // The sheet has closed: its maker lets it go.
    void closed();

private:
    QVariantList m_options;
    int m_currentIndex = 0;
};

// Makes the grid-size chooser over the shell of context's engine, which
// shows it at once; nothing happens when context is in no window.
ORBELIN_EXPORT void selectGridSize(QQuickItem *context);

} // namespace orbelin
