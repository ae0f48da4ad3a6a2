#include "glyph_item.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <cmath>

#include "font_registry.h"

namespace orbelin::platform {

GlyphItem::GlyphItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_rightToLeft(QGuiApplication::layoutDirection() == Qt::RightToLeft)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

GlyphItem::Parsed GlyphItem::parse(const QVariant &glyph)
{
    Parsed p;
    if (!glyph.isValid() || glyph.isNull())
        return p;
    const QVariantMap map = glyph.toMap();
    if (!map.contains(QStringLiteral("codePoint")) || !map.contains(QStringLiteral("fontFamily")))
        return p;
    p.codePoint = char32_t(map.value(QStringLiteral("codePoint")).toUInt());
    p.family = map.value(QStringLiteral("fontFamily")).toString();
    const QVariant package = map.value(QStringLiteral("fontPackage"));
    p.hasPackage = package.isValid() && !package.isNull();
    if (p.hasPackage)
        p.package = package.toString();
    p.mirror = map.value(QStringLiteral("matchTextDirection")).toBool();
    p.valid = true;
    return p;
}

void GlyphItem::setGlyph(const QVariant &glyph)
{
    m_glyph = glyph;
    m_parsed = parse(glyph);
    emit glyphChanged();
    emit drawsGlyphChanged();
    update();
}

void GlyphItem::setSize(qreal size)
{
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
    update();
}

void GlyphItem::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void GlyphItem::setRightToLeft(bool rtl)
{
    if (m_rightToLeft == rtl)
        return;
    m_rightToLeft = rtl;
    emit rightToLeftChanged();
    update();
}

bool GlyphItem::resolve(QRawFont *font, quint32 *glyphIndex) const
{
    if (!m_parsed.valid || m_size <= 0)
        return false;
    const int pixelSize = std::max(1, int(std::lround(m_size)));
    QRawFont f = FontRegistry::instance().font(m_parsed.package, m_parsed.hasPackage, m_parsed.family, pixelSize);
    if (!f.isValid())
        return false;
    if (!f.supportsCharacter(uint(m_parsed.codePoint)))
        return false;
    const QList<quint32> indexes = f.glyphIndexesForString(QString::fromUcs4(&m_parsed.codePoint, 1));
    if (indexes.size() != 1 || indexes.front() == 0)
        return false;
    *font = f;
    *glyphIndex = indexes.front();
    return true;
}

bool GlyphItem::drawsGlyph() const
{
    QRawFont font;
    quint32 index = 0;
    return resolve(&font, &index);
}

void GlyphItem::paint(QPainter *painter)
{
    QRawFont font;
    quint32 index = 0;
    if (!resolve(&font, &index))
        return;

    const QList<QPointF> advances = font.advancesForGlyphIndexes({index});
    const qreal advance = advances.isEmpty() ? m_size : advances.front().x();
    const qreal ascent = font.ascent();
    const qreal descent = font.descent();
    const qreal lineBox = ascent + descent > 0 ? ascent + descent : m_size;
    // The glyph sits in a square of its size: the em box fills the square's
    // height, the advance is centred across it.
    const qreal left = (width() - advance) / 2;
    const qreal top = (height() - m_size) / 2;
    const qreal baseline = top + m_size * ascent / lineBox;

    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({index});
    run.setPositions({QPointF(0, 0)});

    painter->save();
    if (m_parsed.mirror && m_rightToLeft) {
        painter->translate(width(), 0);
        painter->scale(-1, 1);
    }
    painter->setPen(m_color);
    painter->drawGlyphRun(QPointF(left, baseline), run);
    painter->restore();
}

} // namespace orbelin::platform
