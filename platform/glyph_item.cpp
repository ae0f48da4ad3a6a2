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
#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "font_registry.h"
#include "group_node.h"

namespace orbelin::platform {

namespace {

// One picture of a glyph: its font row, size in device pixels, glyph and
// colour.
struct PictureKey {
    int fontRow = -1;
    int pixelSize = 0;
    quint32 glyph = 0;
    QRgb colour = 0;
    bool mirrored = false;

    bool operator==(const PictureKey &) const = default;
};

struct PictureKeyHash {
    size_t operator()(const PictureKey &k) const noexcept
    {
        return qHashMulti(0, k.fontRow, k.pixelSize, k.glyph, k.colour, k.mirrored);
    }
};

class GlyphNode;

// A page of glyph pictures: one image the pictures are drawn into, side by
// side in shelves with a clear pixel round each, and one texture made from
// it. A frame that adds pictures to a page uploads the page once, whatever
// the number of its new pictures.
struct Page {
    static constexpr int kSide = 256;
    // A window's first page: the few glyphs of a page without results
    // need no more, and the image and its texture copy take a quarter.
    static constexpr int kFirstSide = 128;

    const int side;
    QImage image{side, side, QImage::Format_ARGB32_Premultiplied};
    QSGTexture *texture = nullptr; // null until the first frame that shows it
    bool dirty = false;
    int pictures = 0;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    std::unordered_set<GlyphNode *> nodes; // the nodes showing its pictures

    explicit Page(int side)
        : side(side)
    {
        image.fill(Qt::transparent);
    }
    ~Page() { delete texture; }

    // A place for a picture of size s, or false when the page is full.
    bool allocate(QSize s, QPoint *at)
    {
        if (shelfX + s.width() > side) {
            shelfY += shelfHeight;
            shelfX = 0;
            shelfHeight = 0;
        }
        if (shelfY + s.height() > side || s.width() > side)
            return false;
        *at = {shelfX, shelfY};
        shelfX += s.width();
        shelfHeight = std::max(shelfHeight, s.height());
        return true;
    }
};

struct Picture {
    Page *page = nullptr;             // where it is drawn, or
    QSGTexture *ownTexture = nullptr; // a texture of its own, for one too big for a page
    QRect rect;                       // device pixels, from the pen's pixel
    QRect source;                     // where it lies in its texture
    int users = 0;
    std::list<PictureKey>::iterator unused; // valid while users == 0

    bool draws() const { return page || ownTexture; }
};

// Draws the glyph in its colour into target with its box's top left corner
// at `at`, mirrored across when asked. The font's own rasteriser gives the
// coverage, which is where its glyph box says; should the two not agree,
// the outline is filled instead.
void rasteriseInto(const QRawFont &font, quint32 glyph, const QColor &colour, bool mirrored, const QRect &box,
                   QImage *target, QPoint at)
{
    QImage mask = font.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
    if (mask.format() != QImage::Format_Alpha8 && mask.format() != QImage::Format_Indexed8
        && mask.format() != QImage::Format_Grayscale8)
        mask = mask.convertToFormat(QImage::Format_Alpha8);
    if (mask.size() == box.size()) {
        // Premultiplied colour times coverage, one byte of coverage a pixel.
        const QRgb c = colour.rgba();
        const uint r = qRed(c), g = qGreen(c), b = qBlue(c), a = qAlpha(c);
        for (int y = 0; y < mask.height(); ++y) {
            const uchar *in = mask.constScanLine(y);
            auto *out = reinterpret_cast<QRgb *>(target->scanLine(at.y() + y)) + at.x();
            const int last = mask.width() - 1;
            for (int x = 0; x <= last; ++x) {
                const uint alpha = (a * in[mirrored ? last - x : x] + 127) / 255;
                out[x] = qRgba(int((r * alpha + 127) / 255), int((g * alpha + 127) / 255),
                               int((b * alpha + 127) / 255), int(alpha));
            }
        }
        return;
    }
    QPainter painter(target);
    painter.setClipRect(QRect(at, box.size()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(at - box.topLeft());
    if (mirrored)
        painter.setTransform(QTransform(-1, 0, 0, 1, 2 * box.left() + box.width(), 0), true);
    painter.fillPath(font.pathForGlyph(glyph), colour);
}

// The pictures of one window's scene graph, shared by every glyph drawing
// in it. Used on the window's render thread only. A picture no node shows
// is kept a while, up to a budget, so that scrolling back finds it.
class GlyphPictures {
public:
    static std::shared_ptr<GlyphPictures> of(QQuickWindow *window)
    {
        QMutexLocker lock(&s_mutex);
        std::shared_ptr<GlyphPictures> &slot = s_windows[window];
        if (!slot) {
            slot = std::make_shared<GlyphPictures>();
            // The pages go with the scene graph.
            QObject::connect(window, &QQuickWindow::sceneGraphInvalidated, window, [window] { forget(window); },
                             Qt::DirectConnection);
            QObject::connect(window, &QObject::destroyed, [window] { forget(window); });
            // The pages drawn into during the sync are uploaded before the
            // frame renders, once each.
            QObject::connect(
                window, &QQuickWindow::afterSynchronizing, window,
                [window] {
                    if (std::shared_ptr<GlyphPictures> pictures = find(window))
                        pictures->uploadPages(window);
                },
                Qt::DirectConnection);
        }
        return slot;
    }

    ~GlyphPictures() { clear(); }

    const Picture *acquire(const PictureKey &key, QQuickWindow *window)
    {
        auto it = m_pictures.find(key);
        if (it == m_pictures.end()) {
            it = m_pictures.emplace(key, draw(key, window)).first;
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
            drop(oldest->second);
            m_pictures.erase(oldest);
        }
    }

    // A texture of one clear pixel, shown by the nodes of a page until the
    // page has a texture.
    QSGTexture *blank(QQuickWindow *window)
    {
        if (!m_blank) {
            QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
            clear.fill(Qt::transparent);
            m_blank.reset(window->createTextureFromImage(clear, QQuickWindow::TextureHasAlphaChannel));
        }
        return m_blank.get();
    }

private:
    static constexpr qsizetype kUnusedBudget = 2 * 1024 * 1024;
    // A font keeps the coverage of every glyph it has rasterised, a byte a
    // pixel: the one that rasterises is made anew once it holds this much.
    static constexpr qsizetype kRasterFontBudget = 1024 * 1024;
    // Pictures larger than this, across or down, get a texture of their own.
    static constexpr int kLargestOnPage = Page::kSide / 2;

    struct RasterFont {
        QRawFont font;
        qsizetype bytes = 0;
    };

    Picture draw(const PictureKey &key, QQuickWindow *window)
    {
        Picture picture;
        const QRawFont font = rasterFont(key);
        const QRect box = font.boundingRect(key.glyph).toAlignedRect();
        if (box.isEmpty())
            return picture;
        // A clear pixel round the glyph, so that nothing of a neighbour
        // bleeds in.
        picture.rect = box.adjusted(-1, -1, 1, 1);
        const QSize size = picture.rect.size();
        const QColor colour = QColor::fromRgba(key.colour);
        QPoint at;
        if (size.width() <= kLargestOnPage && size.height() <= kLargestOnPage && pageFor(size, &at)) {
            Page *page = m_pages.back().get();
            rasteriseInto(font, key.glyph, colour, key.mirrored, box, &page->image, at + QPoint(1, 1));
            page->dirty = true;
            ++page->pictures;
            picture.page = page;
            picture.source = QRect(at, size);
            return picture;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        rasteriseInto(font, key.glyph, colour, key.mirrored, box, &image, QPoint(1, 1));
        picture.ownTexture = window->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel);
        if (picture.ownTexture)
            picture.ownTexture->setFiltering(QSGTexture::Linear);
        picture.source = QRect(QPoint(0, 0), size);
        return picture;
    }

    // Room for a picture on the newest page, or on a new one.
    bool pageFor(QSize size, QPoint *at)
    {
        if (!m_pages.empty() && m_pages.back()->allocate(size, at))
            return true;
        m_pages.push_back(std::make_unique<Page>(m_pages.empty() ? Page::kFirstSide : Page::kSide));
        if (m_pages.back()->allocate(size, at))
            return true;
        // Too large for a first page: a page of the full size, then.
        m_pages.back() = std::make_unique<Page>(Page::kSide);
        return m_pages.back()->allocate(size, at);
    }

    void drop(Picture &picture)
    {
        delete picture.ownTexture;
        picture.ownTexture = nullptr;
        if (Page *page = picture.page; page && --page->pictures == 0) {
            // No picture left on it: the page goes (its nodes have gone
            // with their pictures).
            m_pages.erase(std::find_if(m_pages.begin(), m_pages.end(),
                                       [page](const std::unique_ptr<Page> &p) { return p.get() == page; }));
        }
        picture.page = nullptr;
    }

    void uploadPages(QQuickWindow *window);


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

    static std::shared_ptr<GlyphPictures> find(QQuickWindow *window)
    {
        QMutexLocker lock(&s_mutex);
        auto it = s_windows.find(window);
        return it == s_windows.end() ? nullptr : it->second;
    }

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

    void clear();

    std::unordered_map<PictureKey, Picture, PictureKeyHash> m_pictures;
    std::vector<std::unique_ptr<Page>> m_pages;
    std::unique_ptr<QSGTexture> m_blank;
    std::list<PictureKey> m_unused; // oldest first
    QHash<quint64, RasterFont> m_rasterFonts;
    qsizetype m_unusedBytes = 0;

    static inline QMutex s_mutex;
    static inline std::unordered_map<QQuickWindow *, std::shared_ptr<GlyphPictures>> s_windows;
};

// A drawing's node: holds its picture while it shows it, and shows it
// through an image node once the picture's texture is there.
class GlyphNode : public GroupNode {
public:
    explicit GlyphNode(std::shared_ptr<GlyphPictures> pictures)
        : pictures(std::move(pictures))
    {
    }
    ~GlyphNode() override
    {
        setPage(nullptr);
        if (holds)
            pictures->release(key);
    }

    void setPage(Page *p)
    {
        if (page == p)
            return;
        if (page)
            page->nodes.erase(this);
        page = p;
        if (page)
            page->nodes.insert(this);
    }

    // Shows the picture with texture, where the drawing put it.
    void show(QQuickWindow *window, QSGTexture *texture)
    {
        const bool made = !image;
        if (made) {
            image = window->createImageNode();
            image->setOwnsTexture(false);
            image->setFiltering(QSGTexture::Linear);
        }
        image->setTexture(texture);
        image->setSourceRect(source);
        image->setRect(rect);
        // Into the tree only once it is whole: a renderer may look at it
        // at once.
        if (made)
            appendChildNode(image);
    }

    std::shared_ptr<GlyphPictures> pictures;
    PictureKey key;
    bool holds = false;
    const Picture *picture = nullptr;
    Page *page = nullptr;
    QSGImageNode *image = nullptr;
    QRectF rect;   // item coordinates
    QRectF source; // texture pixels
};

void GlyphPictures::clear()
{
    for (auto &[key, picture] : m_pictures)
        delete picture.ownTexture;
    // Nodes that outlive the set hold no page.
    for (const std::unique_ptr<Page> &page : m_pages)
        for (GlyphNode *node : page->nodes)
            node->page = nullptr;
    m_pictures.clear();
    m_pages.clear();
    m_blank.reset();
    m_unused.clear();
    m_rasterFonts.clear();
    m_unusedBytes = 0;
}

void GlyphPictures::uploadPages(QQuickWindow *window)
{
    for (const std::unique_ptr<Page> &page : m_pages) {
        if (!page->dirty)
            continue;
        QSGTexture *fresh = window->createTextureFromImage(page->image, QQuickWindow::TextureHasAlphaChannel);
        if (!fresh)
            continue;
        fresh->setFiltering(QSGTexture::Linear);
        for (GlyphNode *node : page->nodes)
            node->show(window, fresh);
        delete page->texture;
        page->texture = fresh;
        page->dirty = false;
    }
}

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
    // Mirrored about the middle of the advance: the picture is drawn
    // mirrored, and placed mirrored.
    const bool mirrored = m_parsed.mirror && rightToLeft;
    const PictureKey key{m_fontRow, std::max(1, int(std::lround(m_pixelSize * dpr))), m_glyphIndex, colour.rgba(),
                         mirrored};

    if (!node)
        node = new GlyphNode(GlyphPictures::of(win));
    if (!node->holds || !(node->key == key)) {
        const Picture *picture = node->pictures->acquire(key, win);
        // Off the old page before its picture goes, which may take the
        // page with it.
        node->setPage(picture->page);
        if (node->holds)
            node->pictures->release(node->key);
        node->key = key;
        node->holds = true;
        node->picture = picture;
    }
    const Picture *picture = node->picture;
    if (!picture->draws()) {
        delete node->image;
        node->image = nullptr;
        return node;
    }
    node->source = QRectF(picture->source);
    node->rect = QRectF(QPointF(penX + picture->rect.x(), penY + picture->rect.y()) / dpr,
                        QSizeF(picture->rect.size()) / dpr);
    if (mirrored)
        node->rect.moveLeft(2 * (glyphBox.x() + m_advance / 2) - node->rect.right());
    // A picture new on its page shows once the page is uploaded, before
    // the frame renders; the node is made whole now all the same, with the
    // page's texture as it stands (or a blank one for a page that has none
    // yet), as a renderer must find a node it is given.
    QSGTexture *texture = picture->ownTexture;
    if (picture->page)
        texture = picture->page->texture ? picture->page->texture : node->pictures->blank(win);
    node->show(win, texture);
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
