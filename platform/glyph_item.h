#pragma once

// Draws one icon glyph at a size and colour, from exactly the font that its
// family and package select. The item is a square of its size; the glyph is
// centred across it on its own advance and down it on the font's line box,
// and whatever reaches past the square is drawn, not clipped. Draws nothing,
// and keeps its size, for no glyph or for a code point the font lacks.
//
// Each glyph is rasterised from its outline once per font, size and colour,
// into a picture on one of the window's pages of glyph pictures; every item
// that shows the same glyph draws that one picture, the pictures of one page
// go to the screen in one batch, whichever item they belong to, and a frame
// that adds pictures to a page uploads that page once.

#include <QColor>
#include <QRectF>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// A glyph as a value: what a glyph map holds, handed to the item without
// building a map (the result views make one for each cell they show).
struct ORBELIN_PLATFORM_EXPORT GlyphSpec {
    Q_GADGET

public:
    char32_t codePoint = 0;
    QString family;
    QString package;
    bool hasPackage = false;
    bool mirror = false; // follows the text direction

    bool operator==(const GlyphSpec &) const = default;
};

// What draws one glyph in a square: the glyph taken apart, its font and
// metrics worked out for a size, and the scene-graph node that shows it.
// The glyph item is one square of it; a result cell draws its glyph and its
// heart with two.
class ORBELIN_PLATFORM_EXPORT GlyphDrawing {
public:
    // Takes a glyph map or GlyphSpec; false when it is the glyph held.
    bool setGlyph(const QVariant &glyph);
    // Works out the font and the metrics for a square of that side; the
    // UI thread's work, done once after a change of glyph or size.
    void resolve(qreal size);
    // Whether the font has the glyph, so that something shows.
    bool draws() const { return m_draws; }
    // Where the glyph's advance and line box lie when it is centred in square.
    QRectF box(const QRectF &square) const;
    // The node showing the glyph in square, made or brought up to date from
    // old (a node this made, or null); null when nothing draws. Called on
    // the window's render thread, as an item's updatePaintNode is.
    QSGNode *updateNode(QSGNode *old, QQuickWindow *window, const QRectF &square, const QColor &colour,
                        bool rightToLeft) const;

private:
    struct Parsed {
        bool valid = false;
        char32_t codePoint = 0;
        QString family;
        QString package;
        bool hasPackage = false;
        bool mirror = false;

        bool operator==(const Parsed &) const = default;
    };
    static Parsed parse(const QVariant &glyph);

    Parsed m_parsed;
    bool m_draws = false;
    int m_fontRow = -1; // the font manifest's row
    int m_pixelSize = 0;
    quint32 m_glyphIndex = 0;
    qreal m_advance = 0;
    qreal m_ascent = 0;
    qreal m_descent = 0;
};

class ORBELIN_PLATFORM_EXPORT GlyphItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // A map with codePoint, fontFamily, fontPackage (absent or null: none)
    // and matchTextDirection, or a GlyphSpec; undefined or null: no glyph.
    Q_PROPERTY(QVariant glyph READ glyph WRITE setGlyph NOTIFY glyphChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Right-to-left layout: mirrors glyphs that follow the text direction.
    Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY rightToLeftChanged)
    Q_PROPERTY(bool drawsGlyph READ drawsGlyph NOTIFY drawsGlyphChanged)
    // Where the glyph's advance and line box lie, in the item's coordinates.
    Q_PROPERTY(QRectF glyphBox READ glyphBox NOTIFY drawsGlyphChanged)

public:
    explicit GlyphItem(QQuickItem *parent = nullptr);
    ~GlyphItem() override;

    QVariant glyph() const { return m_glyph; }
    void setGlyph(const QVariant &glyph);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool rightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool rtl);
    // Whether the font has the glyph, so that something shows.
    bool drawsGlyph() const { return m_drawing.draws(); }
    QRectF glyphBox() const;

signals:
    void glyphChanged();
    void sizeChanged();
    void colorChanged();
    void rightToLeftChanged();
    void drawsGlyphChanged();

protected:
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // Works out the font and the metrics after a change of glyph or size.
    void resolve();

    QVariant m_glyph;
    GlyphDrawing m_drawing;
    qreal m_size = 24;
    QColor m_color = Qt::black;
    bool m_rightToLeft = false;
};

} // namespace orbelin::platform
