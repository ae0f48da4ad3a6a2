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

    // The manifest row for a glyph's font, or nullptr.
    const FontManifestRow *find(const QString &package, bool hasPackage, const QString &family);

    // The font at a pixel size, loaded on first use; invalid when the
    // manifest has no such row or the file cannot be read. Safe to call from
    // any thread: glyphs are painted on the render thread, and a QRawFont
    // must stay on the thread that made it, so each thread keeps its own.
    QRawFont font(const QString &package, bool hasPackage, const QString &family, int pixelSize);

    // The family under which the font is known to Qt's font database, for
    // text items: the file is registered once, on first use, under a name of
    // its own, so that no other font (same internal name, or a system font)
    // can answer for it. Empty when the font cannot be loaded. UI thread only.
    QString qtFamily(const QString &package, bool hasPackage, const QString &family);
    // The same for one manifest row, by its index; empty for no such row.
    QString qtFamilyAt(int index);
    int rowCount() { return int(rows().size()); }

    // How many font files have been read (fonts load on first use, or all
    // of them by loadAllFiles).
    int loadedCount() const;

    // Reads every font file of the manifest that is not in memory yet.
    // Safe to call from any thread.
    void loadAllFiles();

    // Makes the renamed copies of every font file for the font database,
    // ready to be registered. Safe to call from any thread.
    void prepareFamilies();
    // Enters every font made ready by prepareFamilies into the font
    // database, and the row `index` (if any) in any case, all in one go.
    // UI thread only.
    void registerFamilies(int index = -1);

    static QString resourcePath(const QString &relativePath);
    static QString manifestResource();

private:
    FontRegistry() = default;
    int findIndex(const QString &package, bool hasPackage, const QString &family);
    QByteArray fileData(int index);
    static QString familyName(int index);

    mutable QMutex m_mutex;
    bool m_parsed = false;
    QList<FontManifestRow> m_rows;
    QHash<int, QByteArray> m_files; // row index -> the font file's bytes
    QHash<int, QString> m_qtFamilies; // row index -> registered family, or empty
    QHash<int, QByteArray> m_renamed; // row index -> file renamed, not yet registered
};

// Starts reading every icon font on a worker thread and returns at once; the
// files read and renamed there, their families are entered into Qt's font
// database on the UI thread, all in one turn of the event loop, so that the
// first results find their fonts ready and the windows lay out their text
// again once, not once per font. Later calls do nothing. The glyphs are still drawn from
// the font their (package, family) selects: this only loads them sooner.
ORBELIN_PLATFORM_EXPORT void preloadIconFonts();

} // namespace orbelin::platform
