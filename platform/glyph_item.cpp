#include "glyph_item.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMatrix4x4>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRawFont>
#include <cmath>

#include "font_registry.h"

namespace orbelin::platform {

// Mirrors the text item about the middle of the glyph's advance.
class GlyphMirror : public QQuickTransform {
public:
    using QQuickTransform::QQuickTransform;

    void set(bool on, qreal advance)
    {
        if (on == m_on && advance == m_advance)
            return;
        m_on = on;
        m_advance = advance;
        update();
    }

    void applyTo(QMatrix4x4 *matrix) const override
    {
        if (!m_on)
            return;
        matrix->translate(float(m_advance), 0);
        matrix->scale(-1, 1);
    }

private:
    bool m_on = false;
    qreal m_advance = 0;
};

namespace {

constexpr char textComponentProperty[] = "_orbelin_glyphText";

// One component per engine makes every glyph's text item: plain text,
// rasterised at its size through the window's shared glyph cache.
QQmlComponent *textComponent(QQmlEngine *engine)
{
    if (auto *c = qobject_cast<QQmlComponent *>(engine->property(textComponentProperty).value<QObject *>()))
        return c;
    auto *c = new QQmlComponent(engine, engine);
    c->setData("import QtQuick\nText { textFormat: Text.PlainText; renderType: Text.NativeRendering }\n", QUrl());
    engine->setProperty(textComponentProperty, QVariant::fromValue<QObject *>(c));
    return c;
}

} // namespace

GlyphItem::GlyphItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_rightToLeft(QGuiApplication::layoutDirection() == Qt::RightToLeft)
{
    setImplicitSize(m_size, m_size);
}

GlyphItem::~GlyphItem() = default;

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
    resolve();
}

void GlyphItem::setSize(qreal size)
{
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
    resolve();
}

void GlyphItem::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    if (m_text)
        m_text->setProperty("color", m_color);
}

void GlyphItem::setRightToLeft(bool rtl)
{
    if (m_rightToLeft == rtl)
        return;
    m_rightToLeft = rtl;
    emit rightToLeftChanged();
    place();
}

void GlyphItem::resolve()
{
    // QML sets the glyph and the size one after the other: the font is
    // looked up once, when both are in.
    if (!isComponentComplete())
        return;
    const bool drew = m_draws;
    m_draws = false;
    const int pixelSize = m_size > 0 ? std::max(1, int(std::lround(m_size))) : 0;
    if (m_parsed.valid && pixelSize > 0) {
        FontRegistry &fonts = FontRegistry::instance();
        // The font's own cmap decides: a code point it lacks draws nothing,
        // and no other font is asked for it.
        const QRawFont raw = fonts.font(m_parsed.package, m_parsed.hasPackage, m_parsed.family, pixelSize);
        const QString text = QString::fromUcs4(&m_parsed.codePoint, 1);
        if (raw.isValid() && raw.supportsCharacter(uint(m_parsed.codePoint))) {
            const QList<quint32> indexes = raw.glyphIndexesForString(text);
            const QString family = indexes.size() == 1 && indexes.front() != 0
                ? fonts.qtFamily(m_parsed.package, m_parsed.hasPackage, m_parsed.family)
                : QString();
            if (!family.isEmpty()) {
                QFont font(family);
                font.setFamilies({family});
                font.setPixelSize(pixelSize);
                font.setStyleStrategy(QFont::NoFontMerging);
                font.setHintingPreference(QFont::PreferNoHinting);
                font.setKerning(false);
                const QFontMetricsF metrics(font);
                m_font = font;
                m_char = text;
                m_advance = metrics.horizontalAdvance(text);
                m_ascent = metrics.ascent();
                m_descent = metrics.descent();
                m_draws = true;
            }
        }
    }
    sync();
    if (drew != m_draws || m_draws)
        emit drawsGlyphChanged();
}

void GlyphItem::componentComplete()
{
    QQuickItem::componentComplete();
    resolve();
}

void GlyphItem::sync()
{
    if (!m_draws) {
        if (m_text)
            m_text->setVisible(false);
        return;
    }
    if (!m_text) {
        // A hidden glyph (a heart shown only for favourites) costs no text
        // item until it shows.
        if (!isVisible())
            return;
        QQmlEngine *engine = qmlEngine(this);
        if (!engine)
            return;
        QQmlComponent *component = textComponent(engine);
        QQmlContext *context = qmlContext(this);
        QObject *made = component->beginCreate(context ? context : engine->rootContext());
        auto *text = qobject_cast<QQuickItem *>(made);
        if (!text) {
            delete made;
            return;
        }
        QQmlEngine::setObjectOwnership(text, QQmlEngine::CppOwnership);
        text->setParent(this);
        text->setParentItem(this);
        component->completeCreate();
        m_text = text;
    }
    m_text->setProperty("font", m_font);
    m_text->setProperty("text", m_char);
    m_text->setProperty("color", m_color);
    m_text->setVisible(true);
    place();
}

QRectF GlyphItem::glyphBox() const
{
    if (!m_draws)
        return {};
    const qreal lineBox = m_ascent + m_descent;
    return {(width() - m_advance) / 2, (height() - lineBox) / 2, m_advance, lineBox};
}

void GlyphItem::place()
{
    if (!m_text || !m_draws)
        return;
    m_text->setPosition(glyphBox().topLeft());
    const bool mirrored = m_parsed.mirror && m_rightToLeft;
    if (mirrored && !m_mirror) {
        m_mirror = new GlyphMirror(m_text);
        m_mirror->appendToItem(m_text);
    }
    if (m_mirror)
        m_mirror->set(mirrored, m_advance);
}

void GlyphItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        place();
}

void GlyphItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue && !m_text && m_draws && isComponentComplete())
        sync();
}

} // namespace orbelin::platform
