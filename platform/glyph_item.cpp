#include "glyph_item.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRawFont>
#include <QSGImageNode>
#include <QSGTexture>
#include <cmath>
#include <list>
#include <memory>
#include <unordered_map>

#include "font_registry.h"

namespace orbelin::platform {

namespace {

// One picture of a glyph: its font row, size in device pixels, glyph and
// colour.
struct PictureKey {
    int fontRow = -1;
    int pixelSize = 0;
    quint32 glyph = 0;
    QRgb colour = 0;

    bool operator==(const PictureKey &) const = default;
};

struct PictureKeyHash {
    size_t operator()(const PictureKey &k) const noexcept
    {
        return qHashMulti(0, k.fontRow, k.pixelSize, k.glyph, k.colour);
    }
};

struct Picture {
    QSGTexture *texture = nullptr; // null: the glyph has no outline to draw
    QRect rect;                    // device pixels, from the pen's pixel
    int users = 0;
    std::list<PictureKey>::iterator unused; // valid while users == 0
};

// The glyph in its colour, with a clear pixel round it so that nothing of a
// neighbour in the atlas bleeds in; `rect` is where it lies from the pen.
// The font's own rasteriser gives the coverage, which is where its glyph
// box says; should the two not agree, the outline is filled instead.
QImage rasterise(const QRawFont &font, quint32 glyph, const QColor &colour, QRect *rect)
{
    const QRect box = font.boundingRect(glyph).toAlignedRect();
    if (box.isEmpty())
        return {};
    QImage mask = font.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
    if (mask.format() != QImage::Format_Alpha8 && mask.format() != QImage::Format_Indexed8
        && mask.format() != QImage::Format_Grayscale8)
        mask = mask.convertToFormat(QImage::Format_Alpha8);
    const QRect bounds = box.adjusted(-1, -1, 1, 1);
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (mask.size() == box.size()) {
        // Premultiplied colour times coverage, one byte of coverage a pixel.
        const QRgb c = colour.rgba();
        const uint r = qRed(c), g = qGreen(c), b = qBlue(c), a = qAlpha(c);
        for (int y = 0; y < mask.height(); ++y) {
            const uchar *in = mask.constScanLine(y);
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y + 1)) + 1;
            for (int x = 0; x < mask.width(); ++x) {
                const uint alpha = (a * in[x] + 127) / 255;
                out[x] = qRgba(int((r * alpha + 127) / 255), int((g * alpha + 127) / 255),
                               int((b * alpha + 127) / 255), int(alpha));
            }
        }
    } else {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-bounds.topLeft());
        painter.fillPath(font.pathForGlyph(glyph), colour);
    }
    *rect = bounds;
    return image;
}

// The pictures of one window's scene graph, shared by every glyph item in
// it. Used on the window's render thread only. A picture no item shows is
// kept a while, up to a budget, so that scrolling back finds it.
class GlyphPictures {
public:
    static std::shared_ptr<GlyphPictures> of(QQuickWindow *window)
    {
        QMutexLocker lock(&s_mutex);
        std::shared_ptr<GlyphPictures> &slot = s_windows[window];
        if (!slot) {
            slot = std::make_shared<GlyphPictures>();
            // The atlas goes with the scene graph: its pictures go first.
            QObject::connect(window, &QQuickWindow::sceneGraphInvalidated, window, [window] { forget(window); },
                             Qt::DirectConnection);
            QObject::connect(window, &QObject::destroyed, [window] { forget(window); });
        }
        return slot;
    }

    ~GlyphPictures() { clear(); }

    const Picture *acquire(const PictureKey &key, QQuickWindow *window)
    {
        auto it = m_pictures.find(key);
        if (it == m_pictures.end()) {
            Picture picture;
            const QImage image = rasterise(rasterFont(key), key.glyph, QColor::fromRgba(key.colour), &picture.rect);
            if (!image.isNull()) {
                picture.texture = window->createTextureFromImage(
                    image, QQuickWindow::CreateTextureOptions(QQuickWindow::TextureCanUseAtlas
                                                              | QQuickWindow::TextureHasAlphaChannel));
                if (picture.texture)
                    picture.texture->setFiltering(QSGTexture::Linear);
            }
            it = m_pictures.emplace(key, picture).first;
        } else if (it->second.users == 0) {
            m_unused.erase(it->second.unused);
            m_unusedBytes -= bytes(it->second);
        }
        ++it->second.users;
        return &it->second;
    }

    void release(const PictureKey &key)
    {
        auto it = m_pictures.find(key);
        if (it == m_pictures.end() || it->second.users <= 0)
            return;
        if (--it->second.users > 0)
            return;
        it->second.unused = m_unused.insert(m_unused.end(), key);
        m_unusedBytes += bytes(it->second);
        while (m_unusedBytes > kUnusedBudget && !m_unused.empty()) {
            auto oldest = m_pictures.find(m_unused.front());
            m_unused.pop_front();
            m_unusedBytes -= bytes(oldest->second);
            delete oldest->second.texture;
            m_pictures.erase(oldest);
        }
    }

private:
    static constexpr qsizetype kUnusedBudget = 2 * 1024 * 1024;
    // A font keeps the coverage of every glyph it has rasterised, a byte a
    // pixel: the one that rasterises is made anew once it holds this much.
    static constexpr qsizetype kRasterFontBudget = 1024 * 1024;

    struct RasterFont {
        QRawFont font;
        qsizetype bytes = 0;
    };

    // The font to rasterise the glyph of key with.
    QRawFont rasterFont(const PictureKey &key)
    {
        RasterFont &f = m_rasterFonts[(quint64(quint32(key.fontRow)) << 32) | quint32(key.pixelSize)];
        if (!f.font.isValid() || f.bytes >= kRasterFontBudget) {
            f.font = FontRegistry::instance().loadFontAt(key.fontRow, key.pixelSize);
            f.bytes = 0;
        }
        // About what the glyph's coverage takes: its em square.
        f.bytes += qsizetype(key.pixelSize) * key.pixelSize;
        return f.font;
    }

    static qsizetype bytes(const Picture &p) { return qsizetype(p.rect.width()) * p.rect.height() * 4; }

    static void forget(QQuickWindow *window)
    {
        std::shared_ptr<GlyphPictures> gone;
        {
            QMutexLocker lock(&s_mutex);
            auto it = s_windows.find(window);
            if (it == s_windows.end())
                return;
            gone = std::move(it->second);
            s_windows.erase(it);
        }
        // Nodes still holding the set find it empty; their textures went
        // with the scene graph.
        gone->clear();
    }

    void clear()
    {
        for (auto &[key, picture] : m_pictures)
            delete picture.texture;
        m_pictures.clear();
        m_unused.clear();
        m_rasterFonts.clear();
        m_unusedBytes = 0;
    }

    std::unordered_map<PictureKey, Picture, PictureKeyHash> m_pictures;
    std::list<PictureKey> m_unused; // oldest first
    QHash<quint64, RasterFont> m_rasterFonts;
    qsizetype m_unusedBytes = 0;

    static inline QMutex s_mutex;
    static inline std::unordered_map<QQuickWindow *, std::shared_ptr<GlyphPictures>> s_windows;
};

// An item's node: holds its picture while it shows it.
class GlyphNode : public QSGNode {
public:
    explicit GlyphNode(std::shared_ptr<GlyphPictures> pictures)
        : pictures(std::move(pictures))
    {
    }
    ~GlyphNode() override
    {
        if (holds)
            pictures->release(key);
    }

    std::shared_ptr<GlyphPictures> pictures;
    PictureKey key;
    bool holds = false;
    const Picture *picture = nullptr;
    QSGImageNode *image = nullptr;
};

} // namespace

GlyphDrawing::Parsed GlyphDrawing::parse(const QVariant &glyph)
{
    Parsed p;
    if (!glyph.isValid() || glyph.isNull())
        return p;
    if (glyph.metaType() == QMetaType::fromType<GlyphSpec>()) {
        const auto *spec = static_cast<const GlyphSpec *>(glyph.constData());
        p.codePoint = spec->codePoint;
        p.family = spec->family;
        p.package = spec->package;
        p.hasPackage = spec->hasPackage;
        p.mirror = spec->mirror;
        p.valid = true;
        return p;
    }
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

bool GlyphDrawing::setGlyph(const QVariant &glyph)
{
    Parsed parsed = parse(glyph);
    if (parsed == m_parsed)
        return false;
    m_parsed = std::move(parsed);
    return true;
}

void GlyphDrawing::resolve(qreal size)
{
    m_draws = false;
    const int pixelSize = size > 0 ? std::max(1, int(std::lround(size))) : 0;
    if (!m_parsed.valid || pixelSize <= 0)
        return;
    FontRegistry &fonts = FontRegistry::instance();
    const int row = fonts.indexOf(m_parsed.package, m_parsed.hasPackage, m_parsed.family);
    // The font's own cmap decides: a code point it lacks draws nothing, and
    // no other font is asked for it.
    const QRawFont raw = fonts.fontAt(row, pixelSize);
    if (!raw.isValid() || !raw.supportsCharacter(uint(m_parsed.codePoint)))
        return;
    const QList<quint32> indexes = raw.glyphIndexesForString(QString::fromUcs4(&m_parsed.codePoint, 1));
    if (indexes.size() != 1 || indexes.front() == 0)
        return;
    m_fontRow = row;
    m_pixelSize = pixelSize;
    m_glyphIndex = indexes.front();
    m_advance = raw.advancesForGlyphIndexes(indexes).value(0).x();
    m_ascent = raw.ascent();
    m_descent = raw.descent();
    m_draws = true;
}

QRectF GlyphDrawing::box(const QRectF &square) const
{
    if (!m_draws)
        return {};
    const qreal lineBox = m_ascent + m_descent;
    return {square.x() + (square.width() - m_advance) / 2, square.y() + (square.height() - lineBox) / 2, m_advance,
            lineBox};
}

QSGNode *GlyphDrawing::updateNode(QSGNode *old, QQuickWindow *win, const QRectF &square, const QColor &colour,
                                  bool rightToLeft) const
{
    auto *node = static_cast<GlyphNode *>(old);
    if (!m_draws || !win) {
        delete node;
        return nullptr;
    }
    const qreal dpr = win->effectiveDevicePixelRatio();
    // The pen stands on the baseline at the left of the advance, on the
    // nearest whole pixel, so that the picture lands on the pixel grid.
    const QRectF glyphBox = box(square);
    const QPointF pen = QPointF(glyphBox.x(), glyphBox.y() + m_ascent) * dpr;
    const int penX = int(std::lround(pen.x()));
    const int penY = int(std::lround(pen.y()));
    const PictureKey key{m_fontRow, std::max(1, int(std::lround(m_pixelSize * dpr))), m_glyphIndex, colour.rgba()};

    if (!node)
        node = new GlyphNode(GlyphPictures::of(win));
    if (!node->holds || !(node->key == key)) {
        const Picture *picture = node->pictures->acquire(key, win);
        if (node->holds)
            node->pictures->release(node->key);
        node->key = key;
        node->holds = true;
        node->picture = picture;
    }
    const Picture *picture = node->picture;
    if (!picture->texture) {
        delete node->image;
        node->image = nullptr;
        return node;
    }
    if (!node->image) {
        node->image = win->createImageNode();
        node->image->setOwnsTexture(false);
        node->image->setFiltering(QSGTexture::Linear);
        node->appendChildNode(node->image);
    }
    node->image->setTexture(picture->texture);
    node->image->setSourceRect(QRectF(QPointF(0, 0), picture->texture->textureSize()));
    QRectF rect(QPointF(penX + picture->rect.x(), penY + picture->rect.y()) / dpr, QSizeF(picture->rect.size()) / dpr);
    // Mirrored about the middle of the advance.
    const bool mirrored = m_parsed.mirror && rightToLeft;
    if (mirrored)
        rect.moveLeft(2 * (glyphBox.x() + m_advance / 2) - rect.right());
    node->image->setTextureCoordinatesTransform(mirrored ? QSGImageNode::MirrorHorizontally
                                                         : QSGImageNode::NoTransform);
    node->image->setRect(rect);
    return node;
}

GlyphItem::GlyphItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_rightToLeft(QGuiApplication::layoutDirection() == Qt::RightToLeft)
{
    setFlag(ItemHasContents);
    setImplicitSize(m_size, m_size);
}

GlyphItem::~GlyphItem() = default;

void GlyphItem::setGlyph(const QVariant &glyph)
{
    m_glyph = glyph;
    const bool changed = m_drawing.setGlyph(glyph);
    emit glyphChanged();
    // A cell reused for another row often shows the same glyph again.
    if (changed)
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

void GlyphItem::resolve()
{
    // QML sets the glyph and the size one after the other: the font is
    // looked up once, when both are in.
    if (!isComponentComplete())
        return;
    const bool drew = m_drawing.draws();
    m_drawing.resolve(m_size);
    update();
    if (drew != m_drawing.draws() || m_drawing.draws())
        emit drawsGlyphChanged();
}

void GlyphItem::componentComplete()
{
    QQuickItem::componentComplete();
    resolve();
}

QRectF GlyphItem::glyphBox() const
{
    return m_drawing.box(QRectF(0, 0, width(), height()));
}

QSGNode *GlyphItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    return m_drawing.updateNode(old, window(), QRectF(0, 0, width(), height()), m_color, m_rightToLeft);
}

void GlyphItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void GlyphItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

} // namespace orbelin::platform
