#pragma once

// Finds and loads the icon fonts the app carries. A font is selected by its
// (package, family) pair through the font manifest, never by the family name
// stored inside the file, so fonts whose internal names clash stay apart and
// no system font can stand in for a missing one.

#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

struct FontManifestRow {
    QString package; // empty: the toolkit's own font, which no package ships
    QString family;
    QString path;    // relative to the source tree; the resource is ":/fonts/" + path
    QString source;
    QString license;
    QString licenseText; // relative path of the licence text, also under ":/fonts/"
};

class ORBELIN_PLATFORM_EXPORT FontRegistry {
public:
    static FontRegistry &instance();

    // The manifest's rows, read from the resources at first use.
    const QList<FontManifestRow> &rows();

    // The manifest row for a glyph's font, or nullptr.
    const FontManifestRow *find(const QString &package, bool hasPackage, const QString &family);

    // The font at a pixel size, loaded on first use; invalid when the
    // manifest has no such row or the file cannot be read.
    QRawFont font(const QString &package, bool hasPackage, const QString &family, int pixelSize);

    // Whether any font has been loaded yet (fonts load on first use only).
    int loadedCount() const { return int(m_loaded.size()); }

    static QString resourcePath(const QString &relativePath);
    static QString manifestResource();

private:
    FontRegistry() = default;
    bool m_parsed = false;
    QList<FontManifestRow> m_rows;
    QHash<int, QRawFont> m_loaded;                 // row index -> font at base size
    QHash<quint64, QRawFont> m_sized;              // (row, size) -> font
};

} // namespace orbelin::platform
