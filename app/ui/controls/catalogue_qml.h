#pragma once

// The icon catalogue as the screens see it: glyphs as the maps GlyphItem
// draws, and the icon count.

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"

namespace orbelin {

// The glyph under an icon key as {codePoint, fontFamily, fontPackage (absent
// for none), matchTextDirection}, or an invalid QVariant for an absent key.
ORBELIN_EXPORT QVariant glyphValue(const QString &key);
// The same glyph as a GlyphSpec value, which costs no map: for views that
// make one for every cell.
ORBELIN_EXPORT QVariant glyphSpecValue(const QString &key);
// A glyph that a screen always shows ("Icons.search"), as glyphValue gives
// it, found without building iconIndex. For the UI thread.
ORBELIN_EXPORT QVariant fixedGlyphValue(const QString &key);

// Builds iconIndex on a worker thread, once: the first letter typed gets it
// ready for the results, which the start page does not need.
ORBELIN_EXPORT void prepareIconIndex();

class ORBELIN_EXPORT CatalogueQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Catalogue)
    QML_SINGLETON
    Q_PROPERTY(int numIcons READ numIcons CONSTANT)

public:
    using QObject::QObject;

    int numIcons() const;

    // A glyph the screen always shows; undefined in QML for an absent key.
    Q_INVOKABLE QVariant glyph(const QString &key) const { return fixedGlyphValue(key); }
};

} // namespace orbelin
