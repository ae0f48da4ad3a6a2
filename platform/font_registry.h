#pragma once

// Finds and loads the icon fonts the app carries. A font is selected by its
// (package, family) pair through the font manifest, never by the family name
// stored inside the file, so fonts whose internal names clash stay apart and
// no system font can stand in for a missing one.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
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

    // The font at a pixel size, loaded on first use; invalid when the
    // manifest has no such row or the file cannot be read. Safe to call from
    // any thread: glyphs are painted on the render thread, and a QRawFont
    // must stay on the thread that made it, so each thread keeps its own.
    QRawFont font(const QString &package, bool hasPackage, const QString &family, int pixelSize);

    // The manifest row of a glyph's font, or -1.
    int indexOf(const QString &package, bool hasPackage, const QString &family);
    // The font of one manifest row at a pixel size, as font() gives it.
    QRawFont fontAt(int index, int pixelSize);
    // The same, made anew for the caller alone (a font keeps what it has
    // rasterised for as long as it lives). Safe to call from any thread.
    QRawFont loadFontAt(int index, int pixelSize);
    int rowCount() { return int(rows().size()); }

    // How many font files have been read (fonts load on first use, or all
    // of them by loadAllFiles).
    int loadedCount() const;

    // Reads every font file of the manifest that is not in memory yet.
    // Safe to call from any thread.
    void loadAllFiles();

    static QString resourcePath(const QString &relativePath);
    static QString manifestResource();

private:
    FontRegistry() = default;
    QByteArray fileData(int index);

    mutable QMutex m_mutex;
    bool m_parsed = false;
    QList<FontManifestRow> m_rows;
    QHash<int, QByteArray> m_files; // row index -> the font file's bytes
};

// Starts reading every icon font file on a worker thread and returns at
// once, so that the first results find their fonts in memory. Later calls do
// nothing. The glyphs are still drawn from the font their (package, family)
// selects: this only loads them sooner.
ORBELIN_PLATFORM_EXPORT void preloadIconFonts();

} // namespace orbelin::platform
