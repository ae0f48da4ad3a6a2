#pragma once

// The grid-size chooser: a sheet over a page that offers the grid icon
// sizes, the current one marked, and stores the one pressed.

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"

class QQuickItem;

namespace orbelin {

// The sheet's model: the options with the current one marked, and the
// press that stores a choice.
class ORBELIN_EXPORT GridSizeChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by selectGridSize")
    // Each entry: {label, size, name}; the current size's label starts with
    // "✓ ", its name (for a screen reader) ends with ", current".
    Q_PROPERTY(QVariantList options READ options CONSTANT)

public:
    // Prints each size plus 10, a line each, as it lists them.
    explicit GridSizeChooser(QObject *parent = nullptr);
    QVariantList options() const { return m_options; }

    // Stores the size, which tells the pages that show a grid (the marked
    // size pressed again too), then asks the sheet to close.
    Q_INVOKABLE void choose(int size);
    // The sheet has closed, chosen from or dismissed.
    Q_INVOKABLE void sheetClosed() { emit finished(); }

signals:
    void closeRequested();
    // The sheet is done with: it goes, and the chooser with it.
    void finished();

private:
    QVariantList m_options;
};

// Opens the grid-size chooser over the page of context and returns at once.
// Returns the sheet, or nullptr when it could not be made.
ORBELIN_EXPORT QObject *selectGridSize(QQuickItem *context);

} // namespace orbelin
