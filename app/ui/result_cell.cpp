/*
 * Draws one grid cell straight into the scene graph and turns pointer and keyboard input into
 * clicks, focus steps and highlights. A shared style holds the metrics, colours and heart drawing;
 * its signals make each cell take them again in restyle() or updateFavorite(), which ask for a
 * repaint that updatePaintNode() carries out. Input handlers go through setHovered(), setPressed()
 * and setVisualFocus(), which create the highlight item when it is first needed. Size and glyph
 * lookup wait until the component is complete.
 */
#include "result_cell.h"

#include "model/favorites.h"
#include "ui/keyboard.h"
#include "ui/result_model.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <cmath>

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
    // Two materials with the same blending compare as equal, which allows their nodes to be
    // batched. The colours need no comparing, as they are in the vertices.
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
    // The radius is held to half the shorter side, so the corners cannot cross: a width of 6 turns
    // a radius of 4 into 3. A negative size gives 0.
    radius = std::max<qreal>(0, std::min({radius, r.width() / 2, r.height() / 2}));
    // Two vertices a row, five rows for the upper corners and five for the lower: 20 in all.
    geometry->allocate(4 * (kSteps + 1));
    QSGGeometry::ColoredPoint2D *v = geometry->vertexDataAsColoredPoint2D();
    const QColor c = colour.toRgb();
    const auto a = uchar(c.alpha());
    // The vertex colour material expects premultiplied colours: a red of 200 at alpha 128 is
    // stored as 100.
    const auto red = uchar(c.red() * a / 255), green = uchar(c.green() * a / 255), blue = uchar(c.blue() * a / 255);
    int n = 0;
    auto row = [&](qreal y, qreal inset) {
        v[n++].set(float(r.left() + inset), float(y), red, green, blue, a);
        v[n++].set(float(r.right() - inset), float(y), red, green, blue, a);
    };
    // The angle falls from 90 degrees to 0. With a radius of 4, the first row lies on the top
    // edge, 4 in from each side, and the last lies 4 lower at full width.
    for (int i = 0; i <= kSteps; ++i) {
        const qreal angle = M_PI_2 * (kSteps - i) / kSteps;
        row(r.top() + radius - radius * std::sin(angle), radius - radius * std::cos(angle));
    }
    // The same curve mirrored, from full width down to the bottom edge. The strip fills the
    // straight middle between the last row above and the first row here.
    for (int i = 0; i <= kSteps; ++i) {
        const qreal angle = M_PI_2 * i / kSteps;
        row(r.bottom() - radius + radius * std::sin(angle), radius - radius * std::cos(angle));
    }
}

QSGGeometryNode *flatNode()
{
    auto *node = new QSGGeometryNode;
    // No vertices yet: setRoundedRect() allocates them when the first paint gives a size.
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    node->setGeometry(geometry);
    node->setMaterial(new CardMaterial);
    node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    return node;
}

// The cell's node: shadow, card, glyph, heart, in that order.
class CellNode : public QSGNode {
public:
    CellNode()
    {
        // Children are painted in the order they are added. The two slots stay in place even when
        // empty, so a glyph made late still goes under the heart.
        appendChildNode(shadow);
        appendChildNode(card);
        appendChildNode(glyphSlot);
        appendChildNode(heartSlot);
    }

    QSGGeometryNode *shadow = flatNode();
    QSGGeometryNode *card = flatNode();
    QSGNode *glyphSlot = new QSGNode;
    QSGNode *heartSlot = new QSGNode;
    QSGNode *glyph = nullptr;
    QSGNode *heart = nullptr;
    // What the geometry was last built from. The colours start invalid, so they differ from a
    // valid one and the first paint builds both rectangles.
    QRectF cardRect;
    QColor cardColour;
    QColor shadowColour;
};

// Puts what a glyph drawing made for a slot in the slot.
void place(QSGNode *slot, QSGNode *&current, QSGNode *made)
{
    // A drawing that made nothing has deleted the node it had, which
    // leaves its slot as it goes.
    if (made != current && made)
        slot->appendChildNode(made);
    // Null is stored too, so the next paint does not hand a deleted node back to the drawing.
    current = made;
}

} // namespace

ResultCellStyle::ResultCellStyle(QObject *parent)
    : QObject(parent)
{
    // The favourites' signal is passed on as the style's own, so a cell needs a connection to its
    // style alone.
    connect(&Favorites::instance(), &Favorites::changed, this, &ResultCellStyle::favoritesChanged);
}

void ResultCellStyle::setHeartGlyph(const QVariant &glyph)
{
    if (m_heartGlyph == glyph)
        return;
    m_heartGlyph = glyph;
    // The heart is looked up before changed() goes out, because cells answer that signal by asking
    // whether the heart draws.
    if (m_heart.setGlyph(glyph))
        m_heart.resolve(kHeartSize);
    emit changed();
}

bool ResultCellStyle::isFavorite(const QString &iconKey) const
{
    return !iconKey.isEmpty() && Favorites::instance().isFavorite(iconKey);
}

void ResultCellStyle::open(int index) const
{
    // Both are guarded pointers: once the view or the model is destroyed, a click opens nothing.
    if (m_view && m_results)
        ResultViews::openRow(m_view, m_results, index, m_showLink);
}

ResultCell::ResultCell(QQuickItem *parent)
    : QQuickItem(parent)
    , m_rightToLeft(QGuiApplication::layoutDirection() == Qt::RightToLeft)
{
    setFlag(ItemHasContents);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

ResultCell::~ResultCell() = default;

void ResultCell::setIconKey(const QString &key)
{
    // Whether the cell is a favourite depends on the key, so a reused cell has to ask again when
    // its key changes.
    if (assign(m_iconKey, key, &ResultCell::iconKeyChanged))
        updateFavorite();
}

void ResultCell::setGlyph(const QVariant &glyph)
{
    m_glyphValue = glyph;
    // A cell reused for another row often shows the same glyph again.
    if (m_glyph.setGlyph(glyph) && isComponentComplete()) {
        m_glyph.resolve(m_metrics.glyphSize);
        update();
        emit glyphGeometryChanged();
    }
    emit glyphChanged();
}

void ResultCell::setStyle(ResultCellStyle *style)
{
    if (m_style == style)
        return;
    // Without this, the cell would go on following the old style's changes as well.
    if (m_style)
        disconnect(m_style, nullptr, this, nullptr);
    m_style = style;
    if (m_style) {
        connect(m_style, &ResultCellStyle::changed, this, &ResultCell::restyle);
        connect(m_style, &ResultCellStyle::favoritesChanged, this, &ResultCell::updateFavorite);
    }
    emit styleChanged();
    restyle();
    updateFavorite();
}

void ResultCell::restyle()
{
    // QML sets the glyph and the style one after the other: the fonts are
    // looked up once, when both are in.
    if (!isComponentComplete())
        return;
    const GridMetrics metrics = m_style ? m_style->metrics() : GridMetrics();
    // Compared before m_metrics is overwritten; the glyph is looked up again here only for a new
    // size.
    const bool resize = metrics.glyphSize != m_metrics.glyphSize;
    m_metrics = metrics;
    setSize(QSizeF(metrics.viewCellSide, metrics.viewCellSide));
    if (resize)
        m_glyph.resolve(metrics.glyphSize);
    // The style may have gained its highlight component while the cell was already hovered,
    // pressed or focused.
    makeHighlight();
    update();
    emit glyphGeometryChanged();
    // drawsHeart shares this signal and also depends on the metrics and the heart glyph, so it is
    // sent even when m_favorite stays the same.
    emit favoriteChanged();
}

void ResultCell::updateFavorite()
{
    const bool favorite = m_style && m_style->isFavorite(m_iconKey);
    if (m_favorite == favorite)
        return;
    m_favorite = favorite;
    update();
    emit favoriteChanged();
}

bool ResultCell::drawsHeart() const
{
    return m_favorite && !m_metrics.showButtons && m_style && m_style->heart().draws();
}

QRectF ResultCell::glyphSquare() const
{
    // The glyph's offsets count from the card, not the cell: a margin of 4 and a glyphX of 10 put
    // it at 14.
    const double m = m_metrics.cardMargin;
    return {m + m_metrics.glyphX, m + m_metrics.glyphY, m_metrics.glyphSize, m_metrics.glyphSize};
}

int ResultCell::placeOfItem(QQuickItem *item) const
{
    if (!item)
        return -1;
    if (item == this)
        return 0;
    if (item == m_heartButton)
        return 1;
    if (item == m_copyButton)
        return 2;
    return -1;
}

void ResultCell::focusSlot(const QVariant &place)
{
    const int p = place.toInt();
    // A button that does not exist, or a place other than 1 and 2, leaves the focus to the cell
    // itself.
    QQuickItem *target = p == 1 ? m_heartButton.data() : p == 2 ? m_copyButton.data() : nullptr;
    (target ? target : this)->forceActiveFocus(Qt::TabFocusReason);
}

void ResultCell::componentComplete()
{
    QQuickItem::componentComplete();
    // Only after the base call does isComponentComplete() hold, without which restyle() returns at
    // once.
    restyle();
}

// Runs while the scene graph synchronises and the GUI thread is blocked, which is why it can read
// the cell's members directly.
QSGNode *ResultCell::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QQuickWindow *win = window();
    auto *node = static_cast<CellNode *>(old);
    if (!win)
        return node;
    if (!node)
        node = new CellNode;
    const double m = m_metrics.cardMargin;
    const QRectF card(m, m, width() - 2 * m, height() - 2 * m);
    const QColor cardColour = m_style ? m_style->cardColor() : QColor(Qt::white);
    const QColor shadowColour = m_style ? m_style->shadowColor() : QColor(Qt::lightGray);
    // The rectangles are rebuilt only when their shape or a colour changed; a new favourite or
    // glyph leaves them alone.
    if (card != node->cardRect || cardColour != node->cardColour || shadowColour != node->shadowColour) {
        node->cardRect = card;
        node->cardColour = cardColour;
        node->shadowColour = shadowColour;
        // The shadow: the card's shape a pixel lower, under it.
        setRoundedRect(node->shadow->geometry(), card.translated(0, 1), kCardRadius, shadowColour);
        setRoundedRect(node->card->geometry(), card, kCardRadius, cardColour);
        // Blending follows the alpha both ways, so a colour that becomes opaque again returns to
        // the opaque batch.
        node->shadow->material()->setFlag(QSGMaterial::Blending, shadowColour.alpha() < 255);
        node->card->material()->setFlag(QSGMaterial::Blending, cardColour.alpha() < 255);
        // The renderer does not notice edited vertices or material flags unless the node is marked
        // dirty.
        node->shadow->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
        node->card->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    }
    place(node->glyphSlot, node->glyph,
          m_glyph.updateNode(node->glyph, win, glyphSquare(), m_style ? m_style->glyphColor() : QColor(Qt::black),
                             m_rightToLeft));
    constexpr qreal side = ResultCellStyle::kHeartSize;
    const QRectF heartSquare(m + kHeartInset, m + kHeartInset, side, side);
    QSGNode *heart = node->heart;
    if (drawsHeart()) {
        heart = m_style->heart().updateNode(heart, win, heartSquare, m_style->heartColor(), m_rightToLeft);
    } else {
        // Deleting a node takes it out of its slot, and deleting null does nothing, so this also
        // serves a cell that had no heart.
        delete heart;
        heart = nullptr;
    }
    place(node->heartSlot, node->heart, heart);
    return node;
}

void ResultCell::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged)
        update();
    // A cell put back in the grid's pool is no longer under the pointer.
    if (change == ItemVisibleHasChanged && !value.boolValue) {
        setHovered(false);
        m_mouseHeld = false;
        // The space bar's state is cleared too, so a key release that comes after hiding does not
        // click.
        setPressed(false, false);
    }
}

void ResultCell::setHovered(bool hovered)
{
    if (assign(m_hovered, hovered, &ResultCell::hoveredChanged))
        makeHighlight();
}

void ResultCell::setPressed(bool pressed, bool spaceDown)
{
    // Both flags are compared because `pressed` and `down` share one signal: Space alone changes
    // only `down`.
    if (m_pressed == pressed && m_spaceDown == spaceDown)
        return;
    m_pressed = pressed;
    m_spaceDown = spaceDown;
    makeHighlight();
    emit pressedChanged();
}

void ResultCell::setVisualFocus(bool focus)
{
    if (assign(m_visualFocus, focus, &ResultCell::visualFocusChanged))
        makeHighlight();
}

void ResultCell::makeHighlight()
{
    QQmlComponent *component = m_style ? m_style->highlight() : nullptr;
    // Once made, the highlight is kept for later hovers and presses; nothing is made while the
    // cell is idle.
    if (m_highlightItem || !component || !(m_hovered || isDown() || m_visualFocus))
        return;
    // `cell` is given at creation so that the highlight's bindings find it on their first
    // evaluation. The component's own context lets them reach the ids around it.
    QObject *made = component->createWithInitialProperties({{QStringLiteral("cell"), QVariant::fromValue(this)}},
                                                           component->creationContext());
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        delete made;
        return;
    }
    // The QObject parent owns the item; the visual parent set below only places it in the scene.
    item->setParent(this);
    // Over the card and the glyph, under the cell's buttons and labels.
    const QList<QQuickItem *> children = childItems();
    item->setParentItem(this);
    if (!children.isEmpty())
        item->stackBefore(children.front());
    m_highlightItem = item;
    emit backgroundChanged();
}

void ResultCell::click()
{
    // A handler of clicked() may destroy the cell, so the guard is checked before any member is
    // read again.
    QPointer<ResultCell> self(this);
    emit clicked();
    if (self && m_style)
        m_style->open(m_index);
}

void ResultCell::hoverEnterEvent(QHoverEvent *event)
{
    setHovered(true);
    // Ignored after use, so the hover can go on to the items beneath.
    event->ignore();
}

void ResultCell::hoverLeaveEvent(QHoverEvent *event)
{
    setHovered(false);
    event->ignore();
}

void ResultCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_mouseHeld = true;
    setPressed(true, m_spaceDown);
}

void ResultCell::mouseMoveEvent(QMouseEvent *event)
{
    // `pressed` follows the pointer while the button is held: dragging out clears it and coming
    // back sets it again. Only where the release happens decides the click.
    if (m_mouseHeld)
        setPressed(contains(event->position()), m_spaceDown);
}

void ResultCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_mouseHeld || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_mouseHeld = false;
    const bool inside = contains(event->position());
    // The press ends before click(), whose handlers may open a sheet or destroy the cell.
    setPressed(false, m_spaceDown);
    if (inside)
        click();
}

void ResultCell::mouseUngrabEvent()
{
    // The grid took the pointer for a flick: no click.
    m_mouseHeld = false;
    setPressed(false, m_spaceDown);
}

void ResultCell::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier.
    const bool back = key == Qt::Key_Backtab || (key == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
    // Keys a child button does not accept come up to the cell, so the focused item may be one of
    // the buttons.
    QQuickItem *focused = window() ? window()->activeFocusItem() : nullptr;
    if (key == Qt::Key_Tab || back) {
        // Accepted even without a behavior, which keeps Tab from moving the focus along the
        // window's own chain.
        event->accept();
        if (ResultViewBehavior *behavior = m_style ? m_style->behavior() : nullptr)
            behavior->step(m_index, placeOfItem(focused), !back);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int place = placeOfItem(focused);
        if (place >= 0) {
            event->accept();
            // For place 1 or 2, the button's `clicked` is invoked by name, so any item with such a
            // signal or method will do.
            if (place == 0)
                click();
            else
                QMetaObject::invokeMethod(focused, "clicked");
            return;
        }
    }
    // Space counts only with the focus on the cell itself. Repeats are swallowed, so holding the
    // key is one press.
    if (key == Qt::Key_Space && focused == this) {
        event->accept();
        if (!event->isAutoRepeat())
            setPressed(m_pressed, true);
        return;
    }
    event->ignore();
}

void ResultCell::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && m_spaceDown) {
        event->accept();
        // A held key can send repeated releases; only the real one clicks.
        if (event->isAutoRepeat())
            return;
        setPressed(m_pressed, false);
        click();
        return;
    }
    event->ignore();
}

void ResultCell::setFocusReason(Qt::FocusReason reason)
{
    // Losing the focus by Tab also carries a keyboard reason, so the cell must still have the
    // focus for the mark to show.
    setVisualFocus(hasActiveFocus() && KeyFocus::isKeyboardReason(reason));
    assign(m_focusReason, reason, &ResultCell::focusReasonChanged);
}

void ResultCell::focusInEvent(QFocusEvent *event)
{
    QQuickItem::focusInEvent(event);
    setFocusReason(event->reason());
}

void ResultCell::focusOutEvent(QFocusEvent *event)
{
    QQuickItem::focusOutEvent(event);
    setFocusReason(event->reason());
    // The key's release will go to another item, so the press is dropped here without a click.
    if (m_spaceDown)
        setPressed(m_pressed, false);
}

} // namespace orbelin
