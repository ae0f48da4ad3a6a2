#pragma once

// The icon catalogue as the screens see it: glyphs as the maps GlyphItem
// draws, the icon count, and the sets' package records.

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

class ORBELIN_EXPORT CatalogueQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Catalogue)
    QML_SINGLETON
    Q_PROPERTY(int numIcons READ numIcons CONSTANT)

public:
    using QObject::QObject;

    int numIcons() const;

    // undefined in QML for an absent key.
    Q_INVOKABLE QVariant glyph(const QString &key) const { return glyphValue(key); }

    // The set's package record (name, license, page, version, iconCount,
    // fontSize, and font when the record has it); undefined for an absent set.
    Q_INVOKABLE QVariant packageInfo(const QString &setKey) const;
};

} // namespace orbelin
