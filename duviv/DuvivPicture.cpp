#include "DuvivPicture.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTextureProvider>
#include <private/qsgplaintexture_p.h>
#include <private/qsgsoftwarelayer_p.h>
#include <private/qsgsoftwarepixmaptexture_p.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tindral {

namespace {

// The picture a texture of the software renderer holds (a ShaderEffectSource's keeps it as a
// pixmap); none for other textures.
QImage softwarePicture(QSGTexture* texture)
{
    const char* kind = texture ? texture->metaObject()->className() : "";
    if (qstrcmp(kind, "QSGSoftwareLayer") == 0)
        return static_cast<QSGSoftwareLayer*>(texture)->pixmap().toImage();
    if (qstrcmp(kind, "QSGSoftwarePixmapTexture") == 0)
        return static_cast<QSGSoftwarePixmapTexture*>(texture)->pixmap().toImage();
    if (qstrcmp(kind, "QSGPlainTexture") == 0)
        return static_cast<QSGPlainTexture*>(texture)->image();
    return {};
}

// The picture's node where the software renderer draws: takes the picture anew, before each
// frame is drawn, when its source changed since it was last taken, and draws it itself. An
// opaque picture (a page on the body's colour) is copied by DuvivPicture::drawScaled in runs
// of its pixels, and hides what lies under it; any other as the renderer draws an image.
class SoftwarePictureNode : public QSGRenderNode {
public:
    explicit SoftwarePictureNode(QQuickWindow* window) : m_window(window) { setFlag(UsePreprocess); }

    QSGTexture* texture() const { return m_texture; }
    void setTexture(QSGTexture* texture)
    {
        m_texture = texture;
        show(true);
    }
    QRectF bounds;
    bool smooth = false;
    QRgb cover = 0;
    double coverOpacity = 0;

    void preprocess() override
    {
        // The pixmap is painted anew when taken: this node lets go of its share of it first,
        // so that it is not copied.
        m_picture = QImage();
        auto* dynamic = qobject_cast<QSGDynamicTexture*>(m_texture);
        show(dynamic && dynamic->updateTexture());
    }

    void render(const RenderState* state) override
    {
        auto* painter = static_cast<QPainter*>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter || m_picture.isNull())
            return;
        // The clip is in the window's coordinates, the bounds in the item's.
        const QRegion* clip = state->clipRegion();
        const QTransform world = matrix()->toTransform();
        QPaintDevice* device = painter->device();
        if (m_opaque && !smooth && inheritedOpacity() >= 1 && device && device->devType() == QInternal::Image
            && world.type() <= QTransform::TxScale && world.m11() > 0 && world.m22() > 0) {
            auto* target = static_cast<QImage*>(device);
            const QTransform toPixels = QTransform::fromScale(target->devicePixelRatio(), target->devicePixelRatio());
            const QRegion within = clip ? toPixels.map(*clip) : QRegion(target->rect());
            if (DuvivPicture::drawScaled(*target, (world * toPixels).mapRect(bounds), m_picture, within, cover,
                                         coverOpacity))
                return;
        }
        painter->setTransform(QTransform());
        if (clip)
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(world);
        painter->setOpacity(inheritedOpacity());
        painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter->drawImage(bounds, m_picture, QRectF(m_picture.rect()));
        if (coverOpacity > 0) {
            painter->setOpacity(inheritedOpacity() * coverOpacity);
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->fillRect(bounds, QColor::fromRgb(cover));
        }
    }
    StateFlags changedStates() const override { return {}; }
    // What lies under an opaque picture is not drawn.
    RenderingFlags flags() const override
    {
        return m_opaque ? BoundedRectRendering | OpaqueRendering : BoundedRectRendering;
    }
    QRectF rect() const override { return bounds; }

private:
    void show(bool taken)
    {
        m_picture = softwarePicture(m_texture);
        if (taken) {
            m_opaque = DuvivPicture::isOpaque(m_picture);
            markDirty(QSGNode::DirtyMaterial);
        }
    }

    QQuickWindow* m_window;
    QSGTexture* m_texture = nullptr;
    QImage m_picture;
    bool m_opaque = false;
};

// The picture's node: takes the picture anew, before each frame is drawn, when its source
// changed since it was last taken, and only then marks it for drawing again.
class PictureNode : public QSGNode {
public:
    explicit PictureNode(QSGImageNode* image)
        : m_image(image)
    {
        setFlag(UsePreprocess);
        appendChildNode(image);
    }

    QSGImageNode* image() const { return m_image; }

    void preprocess() override
    {
        if (auto* taken = qobject_cast<QSGDynamicTexture*>(m_image->texture()); taken && taken->updateTexture()) {
            m_image->setSourceRect(QRectF(QPointF(), taken->textureSize()));
            m_image->markDirty(QSGNode::DirtyMaterial);
        }
    }

private:
    QSGImageNode* m_image;
};

} // namespace

DuvivPicture::DuvivPicture(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void DuvivPicture::setSource(QQuickItem* source)
{
    if (source == m_source)
        return;
    m_source = source;
    update();
    emit sourceChanged();
}

void DuvivPicture::setCoverColor(const QColor& color)
{
    if (color == m_coverColor)
        return;
    m_coverColor = color;
    update();
    emit coverChanged();
}

void DuvivPicture::setCoverOpacity(double opacity)
{
    opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0;
    if (opacity == m_coverOpacity)
        return;
    m_coverOpacity = opacity;
    update();
    emit coverChanged();
}

void DuvivPicture::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

bool DuvivPicture::isOpaque(const QImage& picture)
{
    if (picture.isNull())
        return false;
    if (picture.format() == QImage::Format_RGB32)
        return true;
    if (picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_ARGB32)
        return false;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        quint32 all = 0xff000000;
        for (int x = 0; x < picture.width(); ++x)
            all &= row[x];
        if (all < 0xff000000)
            return false;
    }
    return true;
}

namespace {

// Copies `length` pixels from `from` to `to`, each mixed with the cover: `coverTerms` holds the
// cover's channels times its weight (of 256), `keep` the picture's weight (256 less it).
void mixRun(quint32* to, const quint32* from, int length, const quint16 coverTerms[4], quint16 keep)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = _mm_set1_epi16(short(keep));
    const __m128i terms = _mm_set_epi16(short(coverTerms[3]), short(coverTerms[2]), short(coverTerms[1]),
                                        short(coverTerms[0]), short(coverTerms[3]), short(coverTerms[2]),
                                        short(coverTerms[1]), short(coverTerms[0]));
    for (; i + 4 <= length; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        __m128i low = _mm_unpacklo_epi8(pixels, zero);
        __m128i high = _mm_unpackhi_epi8(pixels, zero);
        // (A channel times at most 256, plus the cover's, stays under 2^16.)
        low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(low, weight), terms), 8);
        high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(high, weight), terms), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < length; ++i) {
        const quint32 p = from[i];
        quint32 out = 0;
        for (int c = 0; c < 4; ++c)
            out |= quint32((((p >> (8 * c)) & 0xff) * keep + coverTerms[c]) >> 8) << (8 * c);
        to[i] = out;
    }
}

} // namespace

bool DuvivPicture::drawScaled(QImage& target, const QRectF& to, const QImage& picture, const QRegion& clip,
                              QRgb cover, double coverOpacity)
{
    const auto drawable = [](const QImage& i) {
        return i.format() == QImage::Format_RGB32 || i.format() == QImage::Format_ARGB32_Premultiplied;
    };
    const bool finite = std::isfinite(to.left()) && std::isfinite(to.top()) && std::isfinite(to.right())
                        && std::isfinite(to.bottom());
    if (!drawable(target) || !drawable(picture) || !finite || to.isEmpty())
        return false;
    // The target's pixels whose centres lie in `to`; each gets the picture's pixel under its
    // centre (the nearest, as the renderer draws an unsmoothed image scaled).
    const auto first = [](double edge) { return int(std::ceil(edge - 0.5)); };
    const QRect covered = QRect(QPoint(first(to.left()), first(to.top())),
                                QPoint(first(to.right()) - 1, first(to.bottom()) - 1))
                              .intersected(target.rect());
    const double perColumn = picture.width() / to.width(), perRow = picture.height() / to.height();
    const auto column = [&](int x) {
        return std::clamp(int(std::floor((x + 0.5 - to.left()) * perColumn)), 0, picture.width() - 1);
    };
    const auto row = [&](int y) {
        return std::clamp(int(std::floor((y + 0.5 - to.top()) * perRow)), 0, picture.height() - 1);
    };
    // Where a column's source pixel follows the one before it, the row is copied as one run: a
    // picture scaled by 0.8 and more is copied in runs of four pixels and more.
    struct Run {
        int x, from, length;
    };
    std::vector<Run> runs;
    // The cover's weight of 256, and its channels (in the pixels' order, opaque) times it.
    const auto coverWeight = quint16(std::lround(std::clamp(std::isfinite(coverOpacity) ? coverOpacity : 0.0, 0.0, 1.0) * 256));
    quint16 coverTerms[4];
    const quint32 coverPixel = cover | 0xff000000u;
    for (int c = 0; c < 4; ++c)
        coverTerms[c] = quint16(((coverPixel >> (8 * c)) & 0xff) * coverWeight);
    const auto keep = quint16(256 - coverWeight);
    for (const QRect& part : clip) {
        const QRect area = part.intersected(covered);
        if (area.isEmpty())
            continue;
        runs.clear();
        for (int x = area.left(); x <= area.right(); ++x) {
            const int from = column(x);
            if (!runs.empty() && runs.back().from + runs.back().length == from)
                ++runs.back().length;
            else
                runs.push_back({x, from, 1});
        }
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* source = reinterpret_cast<const quint32*>(picture.constScanLine(row(y)));
            auto* line = reinterpret_cast<quint32*>(target.scanLine(y));
            if (coverWeight == 0) {
                for (const Run& run : runs)
                    std::memcpy(line + run.x, source + run.from, size_t(run.length) * sizeof(quint32));
            } else {
                for (const Run& run : runs)
                    mixRun(line + run.x, source + run.from, run.length, coverTerms, keep);
            }
        }
    }
    return true;
}

void DuvivPicture::followProvider()
{
    QSGTextureProvider* provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    if (provider == m_provider)
        return;
    if (m_provider)
        disconnect(m_provider, nullptr, this, nullptr);
    m_provider = provider;
    // A new texture (the source's first, or one of another size) is handed over at the next frame.
    if (provider)
        connect(provider, &QSGTextureProvider::textureChanged, this, &QQuickItem::update, Qt::QueuedConnection);
}

QSGNode* DuvivPicture::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    followProvider();
    QSGTexture* texture = m_provider ? m_provider->texture() : nullptr;
    if (window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto* node = static_cast<SoftwarePictureNode*>(old);
        if (!texture || width() <= 0 || height() <= 0) {
            delete node;
            return nullptr;
        }
        if (!node)
            node = new SoftwarePictureNode(window());
        // Drawn again only where what it draws changed: an update that changed none of it (the
        // provider's word of a texture already handed over) costs no frame's redraw of it.
        const QRgb cover = m_coverColor.rgb();
        const bool changed = node->bounds != boundingRect() || node->smooth != smooth() || node->cover != cover
                             || node->coverOpacity != m_coverOpacity;
        node->bounds = boundingRect();
        node->smooth = smooth();
        node->cover = cover;
        node->coverOpacity = m_coverOpacity;
        if (node->texture() != texture)
            node->setTexture(texture);
        else if (changed)
            node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
    auto* node = static_cast<PictureNode*>(old);
    if (!texture || width() <= 0 || height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        QSGImageNode* image = window()->createImageNode();
        image->setOwnsTexture(false);
        node = new PictureNode(image);
    }
    QSGImageNode* image = node->image();
    if (image->texture() != texture)
        image->setTexture(texture);
    image->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    image->setRect(boundingRect());
    image->setSourceRect(QRectF(QPointF(), texture->textureSize()));
    return node;
}

} // namespace tindral
