#pragma once

// Draws one icon glyph, square, at a size and colour, from exactly the font
// that its family and package select. Draws nothing, and keeps its size, for
// no glyph or for a code point the font lacks.

#include <QColor>
#include <QQuickPaintedItem>
#include <QRawFont>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

class ORBELIN_PLATFORM_EXPORT GlyphItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // A map with codePoint, fontFamily, fontPackage (absent or null: none)
    // and matchTextDirection; undefined or null: no glyph.
    Q_PROPERTY(QVariant glyph READ glyph WRITE setGlyph NOTIFY glyphChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Right-to-left layout: mirrors glyphs that follow the text direction.
    Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY rightToLeftChanged)
    Q_PROPERTY(bool drawsGlyph READ drawsGlyph NOTIFY drawsGlyphChanged)

public:
    explicit GlyphItem(QQuickItem *parent = nullptr);

    QVariant glyph() const { return m_glyph; }
    void setGlyph(const QVariant &glyph);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool rightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool rtl);
    // Whether the font has the glyph, so that painting shows something.
    bool drawsGlyph() const;

    void paint(QPainter *painter) override;

signals:
    void glyphChanged();
    void sizeChanged();
    void colorChanged();
    void rightToLeftChanged();
    void drawsGlyphChanged();

private:
    struct Parsed {
        bool valid = false;
        char32_t codePoint = 0;
        QString family;
        QString package;
        bool hasPackage = false;
        bool mirror = false;
    };
    static Parsed parse(const QVariant &glyph);
    bool resolve(QRawFont *font, quint32 *glyphIndex) const;

    QVariant m_glyph;
    Parsed m_parsed;
    qreal m_size = 24;
    QColor m_color = Qt::black;
    bool m_rightToLeft = false;
};

} // namespace orbelin::platform
