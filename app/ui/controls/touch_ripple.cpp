#include "touch_ripple.h"

#include <QAbstractAnimation>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGRectangleNode>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qsgadaptationlayer_p.h>
#include <QtQuick/private/qsgcontext_p.h>
#include <QtQuickTemplates2/private/qquickabstractbutton_p.h>
#include <QtQuickTemplates2/private/qquickabstractbutton_p_p.h>
#include <algorithm>
#include <cmath>

#include "group_node.h"

namespace orbelin {

namespace {

// The side of the disc's picture; a wave scales it to its own diameter.
constexpr int kDiscSide = 256;

// A disc of one colour, antialiased, the one picture of that colour every
// wave draws. Waves are made on the window's render thread.
QImage discImage(QRgb colour)
{
    static QMutex mutex;
    static QHash<QRgb, QImage> discs;
    const QMutexLocker lock(&mutex);
    auto it = discs.find(colour);
    if (it == discs.end()) {
        QImage disc(kDiscSide, kDiscSide, QImage::Format_ARGB32_Premultiplied);
        disc.fill(Qt::transparent);
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(colour));
        painter.drawEllipse(QRectF(0, 0, kDiscSide, kDiscSide));
        painter.end();
        it = discs.insert(colour, disc);
    }
    return *it;
}

// Tells whether the window's pointer is moving: set while the window takes
// a real pointer event, cleared by the next event of any other kind (a
// frame's update, a wheel, a key). A hover change outside a pointer's move
// comes from the content moving under a still pointer: the frame's hover
// check after a wheel notch, a flick or new results.
class PointerWatch : public QObject {
public:
    explicit PointerWatch(QWindow *window)
        : QObject(window)
    {
        setObjectName(kName);
        window->installEventFilter(this);
    }

    static PointerWatch *of(QWindow *window)
    {
        // Found by its name: the class has no meta-object of its own.
        QObject *watch = window->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly);
        return watch ? static_cast<PointerWatch *>(watch) : new PointerWatch(window);
    }

    static constexpr auto kName = "orbelinPointerWatch";

    bool moving = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
        case QEvent::TabletMove:
            moving = true;
            break;
        default:
            moving = false;
            break;
        }
        return false;
    }
};

// A tint: a plain rectangle, which the software renderer fills as it is;
// with rounded corners, the renderer's own rounded rectangle; a round
// control's halo, the waves' disc at the tint's opacity. A rounded rectangle
// whose radius is half its side is two half discs, and the OpenGL renderer's
// antialiasing draws their seam as a line across the middle.
class TintNode : public platform::GroupNode {
public:
    enum Shape { Plain, Rounded, Disc };

    TintNode(QQuickItem *item, Shape shape)
        : shape(shape)
    {
        switch (shape) {
        case Disc:
            disc = new QSGOpacityNode;
            appendChildNode(disc);
            break;
        case Rounded:
            round = QQuickItemPrivate::get(item)->sceneGraphContext()->createInternalRectangleNode();
            round->setAntialiasing(true);
            round->setPenWidth(0);
            appendChildNode(round);
            break;
        case Plain:
            plain = item->window()->createRectangleNode();
            appendChildNode(plain);
            break;
        }
    }

    // A disc's colour is its picture's at full strength, faded by opacity.
    void set(QQuickWindow *window, const QRectF &rect, qreal radius, const QColor &colour, qreal opacity)
    {
        switch (shape) {
        case Disc:
            if (!image || rgba != colour.rgba()) {
                delete image;
                rgba = colour.rgba();
                image = window->createImageNode();
                image->setTexture(window->createTextureFromImage(discImage(rgba)));
                image->setOwnsTexture(true);
                image->setFiltering(QSGTexture::Linear);
                image->setSourceRect(QRectF(0, 0, kDiscSide, kDiscSide));
                disc->appendChildNode(image);
            }
            image->setRect(rect);
            disc->setOpacity(opacity);
            break;
        case Rounded: {
            QColor faded = colour;
            faded.setAlphaF(colour.alphaF() * opacity);
            round->setRect(rect);
            round->setRadius(radius);
            round->setColor(faded);
            round->update();
            break;
        }
        case Plain: {
            QColor faded = colour;
            faded.setAlphaF(colour.alphaF() * opacity);
            plain->setRect(rect);
            plain->setColor(faded);
            break;
        }
        }
    }

    const Shape shape;
    QSGInternalRectangleNode *round = nullptr;
    QSGRectangleNode *plain = nullptr;
    QSGOpacityNode *disc = nullptr;
    QSGImageNode *image = nullptr;
    QRgb rgba = 0;
};

// A wave: the disc's picture at the wave's place and size, at its opacity.
class WaveNode : public QSGOpacityNode {
public:
    WaveNode(QQuickWindow *window, const QColor &colour)
        : rgba(colour.rgba())
    {
        image = window->createImageNode();
        image->setTexture(window->createTextureFromImage(discImage(rgba)));
        image->setOwnsTexture(true);
        image->setFiltering(QSGTexture::Linear);
        appendChildNode(image);
    }

    const QRgb rgba;
    QSGImageNode *image = nullptr;
};

// The item's node, which its tints and waves come and go under.
class RippleNode : public platform::GroupNode {
public:
    TintNode *tint = nullptr;
    TintNode *deeper = nullptr;
    std::vector<WaveNode *> waves;
};

// Brings a tint to what it should show: made, changed or dropped.
void updateTint(RippleNode *root, TintNode *&tint, QQuickItem *item, bool shown, TintNode::Shape shape,
                const QRectF &rect, qreal radius, const QColor &colour, qreal opacity, QSGNode *after)
{
    if (tint && (!shown || tint->shape != shape)) {
        root->removeChildNode(tint);
        delete tint;
        tint = nullptr;
    }
    if (!shown)
        return;
    if (!tint) {
        tint = new TintNode(item, shape);
        if (after)
            root->insertChildNodeAfter(tint, after);
        else
            root->prependChildNode(tint);
    }
    tint->set(item->window(), rect, radius, colour, opacity);
}

} // namespace

// Ticks with the window's animations while a fade or a wave runs; the
// time is the wall clock's.
class TouchRipple::Clock : public QAbstractAnimation {
public:
    explicit Clock(TouchRipple *ripple)
        : m_ripple(ripple)
    {
    }
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_ripple->advance(); }

private:
    TouchRipple *m_ripple;
};

TouchRipple::TouchRipple(QQuickItem *parent)
    : QQuickItem(parent)
    , m_clock(std::make_unique<Clock>(this))
{
    setFlag(ItemHasContents);
    // The waves stay in the control's rectangle.
    setClip(true);
    m_enterDelay.setSingleShot(true);
    m_enterDelay.setInterval(kEnterDelayMs);
    connect(&m_enterDelay, &QTimer::timeout, this, &TouchRipple::enterWave);
}

TouchRipple::~TouchRipple() = default;

int TouchRipple::growMs(qreal diameter)
{
    // As Material: the time a wave accelerating at 1024 px/s² takes to
    // cross half the diagonal.
    return int(std::lround(1000.0 * std::sqrt(std::max<qreal>(0, diameter) / 2.0 / 1024.0)));
}

void TouchRipple::setControl(QQuickControl *control)
{
    if (m_control == control)
        return;
    if (m_control)
        disconnect(m_control, nullptr, this, nullptr);
    m_control = control;
    m_button = qobject_cast<QQuickAbstractButton *>(control);
    m_comboBox = qobject_cast<QQuickComboBox *>(control);
    if (m_control) {
        connect(m_control, &QQuickControl::hoveredChanged, this, &TouchRipple::follow);
        connect(m_control, &QQuickControl::visualFocusChanged, this, &TouchRipple::follow);
        connect(m_control, &QQuickItem::enabledChanged, this, &TouchRipple::follow);
    }
    if (m_button) {
        connect(m_button, &QQuickAbstractButton::downChanged, this, &TouchRipple::follow);
        connect(m_button, &QQuickAbstractButton::pressedChanged, this, &TouchRipple::onPressedChanged);
    }
    if (m_comboBox) {
        connect(m_comboBox, &QQuickComboBox::pressedChanged, this, &TouchRipple::follow);
        connect(m_comboBox, &QQuickComboBox::pressedChanged, this, &TouchRipple::onPressedChanged);
    }
    emit controlChanged();
    follow();
    onPressedChanged();
}

void TouchRipple::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    emit highlightedChanged();
    follow();
}

void TouchRipple::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void TouchRipple::setRadius(qreal radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void TouchRipple::setWaves(bool waves)
{
    if (m_wavesEnabled == waves)
        return;
    m_wavesEnabled = waves;
    setClip(waves && !m_round);
    if (!waves) {
        m_enterDelay.stop();
        m_waves.clear();
    }
    emit wavesChanged();
    update();
}

void TouchRipple::setRound(bool round)
{
    if (m_round == round)
        return;
    m_round = round;
    setClip(m_wavesEnabled && !round);
    emit roundChanged();
    follow();
    update();
}

void TouchRipple::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Watched from the first, so that it knows the pointer's last event.
    if (change == ItemSceneChange && value.window)
        PointerWatch::of(value.window);
}

QRectF TouchRipple::tintRect() const
{
    const QRectF bounds = boundingRect();
    if (!m_round)
        return bounds;
    const qreal side = std::hypot(bounds.width(), bounds.height());
    return QRectF(bounds.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
}

qreal TouchRipple::tintRadius() const
{
    return m_round ? tintRect().width() / 2 : m_radius;
}

void TouchRipple::follow()
{
    const bool enabled = m_control && m_control->isEnabled();
    // A round control's focus shows as its ring alone: a halo behind the
    // ring would take from the ring's contrast.
    const bool focusTints = enabled && !m_round && m_control->hasVisualFocus();
    const bool hovered = enabled && m_control->isHovered();
    const bool tinted = m_highlighted || focusTints || hovered || (enabled && controlDown());
    const bool hoverOnly = hovered != m_hovered && m_highlighted == m_wasHighlighted
        && focusTints == m_focusTinted && (enabled && controlDown()) == m_down;
    m_hovered = hovered;
    m_wasHighlighted = m_highlighted;
    m_focusTinted = focusTints;
    m_down = enabled && controlDown();
    if (tinted == m_tinted)
        return;
    m_tinted = tinted;
    // The content moved under a still pointer: the tint follows at once, so
    // that the screen settles as soon as the view has.
    if (s_movedContentAtOnce && hoverOnly && window() && !PointerWatch::of(window())->moving) {
        m_tintOpacity = tinted ? 1 : 0;
        m_tintFrom = m_tintOpacity;
        update();
        return;
    }
    // From what shows now, at the pace of a whole fade.
    startWallClock();
    m_tintFrom = m_tintOpacity;
    m_tintSince = now();
    animate();
}

void TouchRipple::onPressedChanged()
{
    const bool pressed = controlPressed();
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    if (!m_wavesEnabled) {
        update(); // the deeper tint
        return;
    }
    if (pressed && m_control->isEnabled())
        m_enterDelay.start();
    else
        exitWaves();
}

QPointF TouchRipple::anchorPoint() const
{
    const QRectF bounds = boundingRect();
    const QPointF centre = bounds.center();
    if (!m_button)
        return centre;
    const QPointF press = mapFromItem(m_button, QQuickAbstractButtonPrivate::get(m_button)->pressPoint);
    // A press outside the circle round the control starts the wave where
    // the line from the middle to the press meets that circle.
    const qreal r = std::hypot(bounds.width(), bounds.height()) / 2;
    const QPointF d = press - centre;
    const qreal length = std::hypot(d.x(), d.y());
    return length < r ? press : centre + d * (r / length);
}

void TouchRipple::enterWave()
{
    startWallClock();
    Wave wave;
    wave.born = now();
    wave.from = anchorPoint();
    wave.centre = wave.from;
    m_waves.push_back(wave);
    animate();
}

void TouchRipple::exitWaves()
{
    m_enterDelay.stop();
    for (Wave &wave : m_waves)
        if (wave.exitAt < 0)
            wave.exitAt = std::max<qreal>(0, now() - wave.born);
}

void TouchRipple::startWallClock()
{
    // While nothing moves, nothing is timed on it: it starts again.
    if (m_clock->state() != QAbstractAnimation::Running)
        m_wallClock.start();
}

void TouchRipple::animate()
{
    // Starting, the clock ticks at once.
    if (m_clock->state() != QAbstractAnimation::Running)
        m_clock->start();
    update();
}

qreal TouchRipple::now() const
{
    return m_wallClock.nsecsElapsed() / 1e6;
}

void TouchRipple::advance()
{
    const qreal ms = now();
    const qreal sinceTint = std::max<qreal>(0, ms - m_tintSince);
    if (m_tinted)
        m_tintOpacity = std::min<qreal>(1, m_tintFrom + sinceTint / kTintEnterMs);
    else
        m_tintOpacity = std::max<qreal>(0, m_tintFrom - sinceTint / kExitMs);
    const QRectF bounds = boundingRect();
    const qreal full = std::hypot(bounds.width(), bounds.height());
    const qreal grow = std::max(1, growMs(full));
    std::erase_if(m_waves, [&](Wave &wave) {
        wave.elapsed = std::max<qreal>(0, ms - wave.born);
        qreal size = full * std::min<qreal>(1, wave.elapsed / grow);
        wave.opacity = 1;
        if (wave.exitAt >= 0) {
            // Let go: it grows on to the full size as it fades.
            const qreal atExit = full * std::min<qreal>(1, wave.exitAt / grow);
            const qreal t = std::clamp<qreal>((wave.elapsed - wave.exitAt) / kExitMs, 0, 1);
            size = atExit + (full - atExit) * t;
            wave.opacity = 1 - t;
            if (t >= 1)
                return true;
        }
        // From the press towards the middle as it grows.
        const qreal p = full > 0 ? size / full : 1;
        wave.centre = wave.from + (bounds.center() - wave.from) * p;
        wave.diameter = size;
        return false;
    });
    if (m_waves.empty() && tintSettled())
        m_clock->stop();
    update();
}

bool TouchRipple::controlDown() const
{
    return m_button ? m_button->isDown() : controlPressed();
}

bool TouchRipple::controlPressed() const
{
    return m_button ? m_button->isPressed() : m_comboBox && m_comboBox->isPressed();
}

bool TouchRipple::pressedDeeper() const
{
    return !m_wavesEnabled && m_pressed && m_control && m_control->isEnabled();
}

void TouchRipple::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_tintOpacity > 0 || !m_waves.empty())
        update();
}

QSGNode *TouchRipple::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *root = static_cast<RippleNode *>(old);
    const bool deeper = pressedDeeper();
    const bool tint = m_tintOpacity > 0;
    if (!window() || (!tint && !deeper && m_waves.empty()) || m_color.alpha() == 0 || width() <= 0
        || height() <= 0) {
        delete root;
        return nullptr;
    }
    if (!root)
        root = new RippleNode;
    const QRectF rect = tintRect();
    const qreal radius = tintRadius();
    const TintNode::Shape shape = m_round ? TintNode::Disc : radius > 0 ? TintNode::Rounded : TintNode::Plain;
    updateTint(root, root->tint, this, tint, shape, rect, radius, m_color, m_tintOpacity, nullptr);
    updateTint(root, root->deeper, this, deeper, shape, rect, radius, m_color, 1, root->tint);

    // One node for each wave, in the waves' order, after the tints.
    while (root->waves.size() > m_waves.size()
           || (!root->waves.empty() && root->waves.front()->rgba != m_color.rgba())) {
        root->removeChildNode(root->waves.front());
        delete root->waves.front();
        root->waves.erase(root->waves.begin());
    }
    while (root->waves.size() < m_waves.size()) {
        auto *node = new WaveNode(window(), m_color);
        root->appendChildNode(node);
        root->waves.push_back(node);
    }
    // The oldest waves fade first and go first: the nodes kept are the
    // newest waves'.
    for (std::size_t i = 0; i < m_waves.size(); ++i) {
        const Wave &wave = m_waves[i];
        WaveNode *node = root->waves[i];
        const qreal r = wave.diameter / 2;
        node->image->setRect(QRectF(wave.centre.x() - r, wave.centre.y() - r, wave.diameter, wave.diameter));
        node->image->setSourceRect(QRectF(0, 0, kDiscSide, kDiscSide));
        node->setOpacity(wave.opacity);
    }
    return root;
}

} // namespace orbelin
