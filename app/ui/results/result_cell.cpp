#include "result_cell.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qsgadaptationlayer_p.h>
#include <QtQuick/private/qsgcontext_p.h>
#include <algorithm>
#include <cmath>

#include "group_node.h"

namespace orbelin {

namespace {

constexpr qreal kCardRadius = 4;
// How far in from the card's corner the small heart is.
constexpr qreal kHeartInset = 3;

// Cards and shadows in the material Qt Quick's own rectangles use, a
// colour at each corner: every card and shadow of the grid shares one
// pipeline and, being opaque, one batch. Only a see-through colour blends,
// and it is never drawn in one batch with opaque ones.
class CardMaterial : public QSGVertexColorMaterial {
public:
    CardMaterial() { setFlag(Blending, false); }
    int compare(const QSGMaterial *other) const override
    {
        return int(flags() & Blending) - int(other->flags() & Blending);
    }
};

// A rounded rectangle as one triangle strip, row by row from the top, its
// corners in a few straight steps, drawn without antialiasing.
void setRoundedRect(QSGGeometry *geometry, const QRectF &r, qreal radius, const QColor &colour)
{
    constexpr int kSteps = 4;
    radius = std::max<qreal>(0, std::min({radius, r.width() / 2, r.height() / 2}));
    geometry->allocate(4 * (kSteps + 1));
    QSGGeometry::ColoredPoint2D *v = geometry->vertexDataAsColoredPoint2D();
    const QColor c = colour.toRgb();
    const auto a = uchar(c.alpha());
    const auto red = uchar(c.red() * a / 255), green = uchar(c.green() * a / 255), blue = uchar(c.blue() * a / 255);
    int n = 0;
    auto row = [&](qreal y, qreal inset) {
        v[n++].set(float(r.left() + inset), float(y), red, green, blue, a);
        v[n++].set(float(r.right() - inset), float(y), red, green, blue, a);
    };
    for (int i = 0; i <= kSteps; ++i) {
        const qreal angle = M_PI_2 * (kSteps - i) / kSteps;
        row(r.top() + radius - radius * std::sin(angle), radius - radius * std::cos(angle));
    }
    for (int i = 0; i <= kSteps; ++i) {
        const qreal angle = M_PI_2 * i / kSteps;
        row(r.bottom() - radius + radius * std::sin(angle), radius - radius * std::cos(angle));
    }
}

QSGGeometryNode *flatNode()
{
    auto *node = new QSGGeometryNode;
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    node->setGeometry(geometry);
    node->setMaterial(new CardMaterial);
    node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    return node;
}

// A rounded rectangle as the renderer's own rectangles draw it: Qt Quick's
// software renderer draws no geometry of ours.
QSGInternalRectangleNode *paintedNode(QSGContext *context)
{
    QSGInternalRectangleNode *node = context->createInternalRectangleNode();
    node->setAntialiasing(false);
    node->setPenWidth(0);
    return node;
}

void setPaintedRect(QSGInternalRectangleNode *node, const QRectF &r, qreal radius, const QColor &colour)
{
    node->setRect(r);
    node->setRadius(radius);
    node->setColor(colour);
    node->update();
}

// The cell's node: shadow, card, glyph, heart, in that order. The shadow and
// the card are geometry of ours where the renderer draws it (one batch for
// every card of the grid), else the renderer's own rounded rectangles.
class CellNode : public platform::GroupNode {
public:
    explicit CellNode(QSGContext *painted)
    {
        if (painted) {
            paintedShadow = paintedNode(painted);
            paintedCard = paintedNode(painted);
            appendChildNode(paintedShadow);
            appendChildNode(paintedCard);
        } else {
            shadow = flatNode();
            card = flatNode();
            appendChildNode(shadow);
            appendChildNode(card);
        }
    }

    // The last of the card's two nodes; the glyph and the heart follow it.
    QSGNode *cardNode() const { return paintedCard ? static_cast<QSGNode *>(paintedCard) : card; }

    QSGGeometryNode *shadow = nullptr;
    QSGGeometryNode *card = nullptr;
    QSGInternalRectangleNode *paintedShadow = nullptr;
    QSGInternalRectangleNode *paintedCard = nullptr;
    QSGNode *glyph = nullptr;
    QSGNode *heart = nullptr;
    QRectF cardRect;
    QColor cardColour;
    QColor shadowColour;
};

// Puts what a glyph drawing made among the cell node's children, right
// after `after`. No node of its own holds the place: on every frame, the
// software renderer walks every node of every cell.
void putAfter(QSGNode *parent, QSGNode *after, QSGNode *&current, QSGNode *made)
{
    // A drawing that made nothing has deleted the node it had, which
    // leaves its parent as it goes.
    if (made != current && made)
        parent->insertChildNodeAfter(made, after);
    current = made;
}

} // namespace

ResultCellStyle::ResultCellStyle(QObject *parent)
    : QObject(parent)
{
}

void ResultCellStyle::setHeartGlyph(const QVariant &glyph)
{
    if (m_heartGlyph == glyph)
        return;
    m_heartGlyph = glyph;
    if (m_heart.setGlyph(glyph))
        m_heart.resolve(kHeartSize);
    emit heartGlyphChanged();
}

ResultCell::ResultCell(QQuickItem *parent)
    : ResultButton(parent)
    , m_rightToLeft(QGuiApplication::layoutDirection() == Qt::RightToLeft)
{
    setFlag(ItemHasContents);
    connect(this, &ResultButton::favoriteChanged, this, [this] { update(); });
    connect(this, &QQuickAbstractButton::clicked, this, &ResultCell::open);
}

ResultCell::~ResultCell() = default;

void ResultCell::setGlyph(const QVariant &glyph)
{
    m_glyphValue = glyph;
    // A cell reused for another row often shows the same glyph again.
    if (m_glyph.setGlyph(glyph) && isComponentComplete()) {
        m_glyph.resolve(m_metrics.glyphSize);
        update();
    }
    emit glyphChanged();
}

void ResultCell::setStyle(ResultCellStyle *style)
{
    if (m_style == style)
        return;
    if (m_style)
        disconnect(m_style, nullptr, this, nullptr);
    m_style = style;
    if (m_style) {
        connect(m_style, &ResultCellStyle::metricsChanged, this, &ResultCell::restyle);
        connect(m_style, &ResultCellStyle::highlightChanged, this,
                [this] { setHighlightComponent(m_style->highlight()); });
        connect(m_style, &ResultCellStyle::heartGlyphChanged, this, &QQuickItem::update);
        for (auto colour : {&ResultCellStyle::cardColorChanged, &ResultCellStyle::shadowColorChanged,
                            &ResultCellStyle::glyphColorChanged, &ResultCellStyle::heartColorChanged})
            connect(m_style, colour, this, &QQuickItem::update);
    }
    emit styleChanged();
    restyle();
}

void ResultCell::restyle()
{
    // QML sets the glyph and the style one after the other: the fonts are
    // looked up once, when both are in.
    if (!isComponentComplete())
        return;
    const GridMetrics metrics = m_style ? m_style->metrics() : GridMetrics();
    const bool resize = metrics.glyphSize != m_metrics.glyphSize;
    m_metrics = metrics;
    setSize(QSizeF(metrics.viewCellSide, metrics.viewCellSide));
    if (resize)
        m_glyph.resolve(metrics.glyphSize);
    setHighlightComponent(m_style ? m_style->highlight() : nullptr);
    update();
}

bool ResultCell::drawsHeart() const
{
    return isFavorite() && !m_metrics.showButtons && m_style && m_style->heart().draws();
}

QString ResultCell::description() const
{
    const SearchResult r = result();
    return r.icon + QStringLiteral(", ") + r.package;
}

QRectF ResultCell::glyphSquare() const
{
    const double m = m_metrics.cardMargin;
    return {m + m_metrics.glyphX, m + m_metrics.glyphY, m_metrics.glyphSize, m_metrics.glyphSize};
}

void ResultCell::componentComplete()
{
    ResultButton::componentComplete();
    restyle();
}

QSGNode *ResultCell::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QQuickWindow *win = window();
    auto *node = static_cast<CellNode *>(old);
    if (!win)
        return node;
    if (!node) {
        const bool software = win->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
        node = new CellNode(software ? QQuickItemPrivate::get(this)->sceneGraphContext() : nullptr);
    }
    const double m = m_metrics.cardMargin;
    const QRectF card(m, m, width() - 2 * m, height() - 2 * m);
    const QColor cardColour = m_style ? m_style->cardColor() : QColor(Qt::white);
    const QColor shadowColour = m_style ? m_style->shadowColor() : QColor(Qt::lightGray);
    if (card != node->cardRect || cardColour != node->cardColour || shadowColour != node->shadowColour) {
        node->cardRect = card;
        node->cardColour = cardColour;
        node->shadowColour = shadowColour;
        // The shadow: the card's shape a pixel lower, under it.
        if (node->paintedCard) {
            setPaintedRect(node->paintedShadow, card.translated(0, 1), kCardRadius, shadowColour);
            setPaintedRect(node->paintedCard, card, kCardRadius, cardColour);
        } else {
            setRoundedRect(node->shadow->geometry(), card.translated(0, 1), kCardRadius, shadowColour);
            setRoundedRect(node->card->geometry(), card, kCardRadius, cardColour);
            node->shadow->material()->setFlag(QSGMaterial::Blending, shadowColour.alpha() < 255);
            node->card->material()->setFlag(QSGMaterial::Blending, cardColour.alpha() < 255);
            node->shadow->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
            node->card->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
        }
    }
    putAfter(node, node->cardNode(), node->glyph,
          m_glyph.updateNode(node->glyph, win, glyphSquare(), m_style ? m_style->glyphColor() : QColor(Qt::black),
                             m_rightToLeft));
    constexpr qreal side = ResultCellStyle::kHeartSize;
    const QRectF heartSquare(m + kHeartInset, m + kHeartInset, side, side);
    QSGNode *heart = node->heart;
    if (drawsHeart()) {
        heart = m_style->heart().updateNode(heart, win, heartSquare, m_style->heartColor(), m_rightToLeft);
    } else {
        delete heart;
        heart = nullptr;
    }
    putAfter(node, node->glyph ? node->glyph : node->cardNode(), node->heart, heart);
    return node;
}

void ResultCell::itemChange(ItemChange change, const ItemChangeData &value)
{
    ResultButton::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

void ResultCell::open()
{
    if (ResultViewBehavior *behavior = m_style ? m_style->behavior() : nullptr)
        behavior->open(index());
}

} // namespace orbelin
