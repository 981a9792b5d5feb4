#include "DuvivShadowItem.h"

#include "duviv/DuvivShape.h"
#include "platform/ImageBlur.h"

#include <QCache>
#include <QMutex>
#include <QPainter>
#include <QPen>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGRectangleNode>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tindral {

namespace {

// The small outlines drawn lately, shared by every shadow and glow, by their bytes.
constexpr qsizetype kPatchCacheBytes = 6 * 1024 * 1024;

QMutex& patchCacheLock()
{
    static QMutex lock;
    return lock;
}

QCache<QString, QImage>& patchCache()
{
    static QCache<QString, QImage> cache(kPatchCacheBytes);
    return cache;
}

// Radii in steps of a quarter point: a spring passes the same few steps at every opening.
double quarterSteps(double r)
{
    return std::round(std::max(0.0, r) * 4) / 4;
}

// The blurred outline (white) of an item of `itemSize`, the outline `margin` inside it.
QImage blurredOutline(const QSizeF& itemSize, double margin, double top, double bottom, double blur, double stroke)
{
    const QSize size(int(std::ceil(itemSize.width())), int(std::ceil(itemSize.height())));
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF rect(margin, margin, itemSize.width() - 2 * margin, itemSize.height() - 2 * margin);
    if (rect.width() > 0 && rect.height() > 0) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QPainterPath path = duvivShapePath(rect, top, bottom);
        if (stroke > 0) {
            QPen pen(Qt::white, stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            p.strokePath(path, pen);
        } else {
            p.fillPath(path, Qt::white);
        }
    }
    blurAlpha(image, blur / 2.0);
    return image;
}

// The nodes of a shadow: eight pieces of the patch around a middle of one colour, or the
// whole picture; under the opacity of the shadow's colour.
class ShadowNode : public QSGOpacityNode {
public:
    ~ShadowNode() override { delete texture; }
    bool nine = false;
    QSGImageNode* pieces[8] = {};
    QSGRectangleNode* middle = nullptr;
    QSGImageNode* whole = nullptr;
    QSGTexture* texture = nullptr;   // shared by the pieces
    qint64 pictureKey = 0;
};

// Where the pieces of a patch go in an item of W×H whole pixels: corners copied, edges
// stretched along their length only, the middle one colour. A low patch (its rows the
// item's whole height) is cut in three columns only.
struct Slices {
    int xs[4], sxs[4], ys[4], sys[4];
    QPoint inside;   // the middle's colour, or (-1, -1) for none
};

Slices slicesOf(const QImage& pieces, int W, int H, bool low)
{
    const int cw = (pieces.width() - 1) / 2;
    Slices s{{0, cw, W - cw, W}, {0, cw, cw + 1, 2 * cw + 1}, {}, {}, QPoint(-1, -1)};
    if (low) {
        const int ph = pieces.height();
        const int ys[] = {0, H, H, H}, sys[] = {0, ph, ph, ph};
        std::copy(std::begin(ys), std::end(ys), s.ys);
        std::copy(std::begin(sys), std::end(sys), s.sys);
        return s;
    }
    const int ch = (pieces.height() - 1) / 2;
    const int ys[] = {0, ch, H - ch, H}, sys[] = {0, ch, ch + 1, 2 * ch + 1};
    std::copy(std::begin(ys), std::end(ys), s.ys);
    std::copy(std::begin(sys), std::end(sys), s.sys);
    s.inside = QPoint(cw, ch);
    return s;
}

} // namespace

DuvivShadowItem::DuvivShadowItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setAntialiasing(true);
}

void DuvivShadowItem::setTopCornerRadius(double r)
{
    if (m_top == r)
        return;
    m_top = r;
    invalidate();
}

void DuvivShadowItem::setBottomCornerRadius(double r)
{
    if (m_bottom == r)
        return;
    m_bottom = r;
    invalidate();
}

void DuvivShadowItem::setBlurRadius(double r)
{
    if (m_blur == r)
        return;
    m_blur = r;
    invalidate();
}

void DuvivShadowItem::setStrokeWidth(double w)
{
    if (m_stroke == w)
        return;
    m_stroke = w;
    invalidate();
}

void DuvivShadowItem::setColor(const QColor& c)
{
    if (m_color == c)
        return;
    m_color = c;
    emit colorChanged();
    update();
}

double DuvivShadowItem::margin() const
{
    return std::ceil(std::max(0.0, m_blur) * 1.5);
}

void DuvivShadowItem::invalidate()
{
    m_cache = QImage();
    m_patch = QImage();
    emit shapeChanged();
    update();
}

void DuvivShadowItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_cache = QImage();
        update();
    }
}

void DuvivShadowItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // Nothing was drawn while hidden: drawn as it stands before the frame that shows it.
    if (change == ItemVisibleHasChanged && value.boolValue)
        update();
}

QImage DuvivShadowItem::renderMask() const
{
    return renderMask(QSizeF(width(), height()));
}

QImage DuvivShadowItem::renderMask(const QSizeF& itemSize) const
{
    return blurredOutline(itemSize, margin(), m_top, m_bottom, m_blur, m_stroke);
}

QImage DuvivShadowItem::tinted(QImage mask) const
{
    if (mask.isNull())
        return mask;
    QPainter p(&mask);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(mask.rect(), QColor(m_color.red(), m_color.green(), m_color.blue()));
    return mask;
}

QSize DuvivShadowItem::patchCorner() const
{
    // Past the corners' curves and the blur's reach, every column of the shadow is the same
    // (the top and bottom edges are straight), and every row between the top and bottom
    // curves: the outline of any larger size is these corners with the middle stretched.
    const double m = margin();
    const double reach = std::ceil(std::max(0.0, m_blur) * 1.5) + std::ceil(m_stroke) + 1;
    const double top = quarterSteps(m_top);
    const double bottom = quarterSteps(m_bottom);
    return QSize(int(std::ceil(m + top + bottom + reach)), int(std::ceil(m + std::max(top, bottom) + reach)));
}

QImage DuvivShadowItem::patch() const
{
    const QRgb tint = m_color.rgb();
    if (tint != m_cacheTint) {
        m_cache = QImage();
        m_patch = QImage();
        m_cacheTint = tint;
    }
    const QSize corner = patchCorner();
    if (width() < 2 * corner.width() + 1)
        return {};
    // Too low for rows to repeat (the notch on its way open or closed): the pieces are the
    // outline's whole height, and only its middle column is stretched.
    const bool low = height() < 2 * corner.height() + 1;
    const double lowHeight = low ? quarterSteps(height()) : 0;
    if (!m_patch.isNull() && m_patchHeight == lowHeight)
        return m_patch;
    m_patch = QImage();
    m_patchHeight = lowHeight;
    if (low && lowHeight <= 0)
        return {};
    const double top = quarterSteps(m_top);
    const double bottom = quarterSteps(m_bottom);
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6")
                            .arg(top)
                            .arg(bottom)
                            .arg(m_blur)
                            .arg(m_stroke)
                            .arg(tint, 8, 16, QLatin1Char('0'))
                            .arg(lowHeight);
    QMutexLocker locker(&patchCacheLock());
    if (const QImage* kept = patchCache().object(key)) {
        m_patch = *kept;
        return m_patch;
    }
    m_patch = tinted(blurredOutline(QSizeF(2 * corner.width() + 1, low ? lowHeight : 2 * corner.height() + 1),
                                    margin(), top, bottom, m_blur, m_stroke));
    if (!m_patch.isNull())
        patchCache().insert(key, new QImage(m_patch), m_patch.sizeInBytes());
    return m_patch;
}

void DuvivShadowItem::paint(QPainter* painter)
{
    if (m_color.alpha() == 0)
        return;
    const QImage pieces = patch();
    const double w = width();
    const double h = height();
    painter->setOpacity(m_color.alphaF());
    if (!pieces.isNull()) {
        // Nine pieces of one small shadow: while the notch opens or closes its shadow is not
        // blurred again at every size.
        // Whole pixels, unfiltered: corners are copied, edges stretched along their length
        // only, and the middle is one colour (the outline's inside, or nothing for a stroke).
        const Slices sl = slicesOf(pieces, int(std::lround(w)), int(std::lround(h)), m_patchHeight > 0);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const QRect target(QPoint(sl.xs[col], sl.ys[row]), QPoint(sl.xs[col + 1] - 1, sl.ys[row + 1] - 1));
                if (target.isEmpty())
                    continue;
                if (row == 1 && col == 1) {
                    const QRgb inside = sl.inside.x() >= 0 ? pieces.pixel(sl.inside) : 0;
                    if (qAlpha(inside) > 0)
                        painter->fillRect(target, QColor::fromRgba(qUnpremultiply(inside)));
                    continue;
                }
                const QRect source(QPoint(sl.sxs[col], sl.sys[row]), QPoint(sl.sxs[col + 1] - 1, sl.sys[row + 1] - 1));
                painter->drawImage(target, pieces, source);
            }
        }
        painter->restore();
        return;
    }
    if (m_cache.isNull())
        m_cache = tinted(renderMask());
    if (m_cache.isNull())
        return;
    painter->drawImage(QPointF(0, 0), m_cache);
}

QSGNode* DuvivShadowItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* win = window();
    if (!win || m_color.alpha() == 0 || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    // Hidden: not blurred nor laid out, the old node kept as it was.
    if (!isVisible())
        return old;
    const QImage pieces = patch();
    const bool nine = !pieces.isNull();
    if (!nine && m_cache.isNull())
        m_cache = tinted(renderMask());
    const QImage& picture = nine ? pieces : m_cache;
    if (picture.isNull()) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<ShadowNode*>(old);
    if (node && node->nine != nine) {
        delete node;
        node = nullptr;
    }
    auto imageNode = [win](QSGNode* parent) {
        QSGImageNode* n = win->createImageNode();
        n->setOwnsTexture(false);
        n->setFiltering(QSGTexture::Nearest);
        parent->appendChildNode(n);
        return n;
    };
    if (!node) {
        node = new ShadowNode;
        node->nine = nine;
        if (nine) {
            node->middle = win->createRectangleNode();
            node->appendChildNode(node->middle);
            for (QSGImageNode*& piece : node->pieces)
                piece = imageNode(node);
        } else {
            node->whole = imageNode(node);
        }
    }
    node->setOpacity(m_color.alphaF());
    if (!node->texture || node->pictureKey != picture.cacheKey()) {
        QSGTexture* texture = win->createTextureFromImage(picture);
        if (nine) {
            for (QSGImageNode* piece : node->pieces)
                piece->setTexture(texture);
        } else {
            node->whole->setTexture(texture);
        }
        delete node->texture;
        node->texture = texture;
        node->pictureKey = picture.cacheKey();
    }
    if (!nine) {
        node->whole->setRect(QRectF(0, 0, picture.width(), picture.height()));
        node->whole->setSourceRect(QRectF(0, 0, picture.width(), picture.height()));
        return node;
    }
    // As paint() lays them out: whole pixels, edges stretched along their length only.
    const Slices sl = slicesOf(pieces, int(std::lround(width())), int(std::lround(height())), m_patchHeight > 0);
    int i = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF target(QPointF(sl.xs[col], sl.ys[row]), QPointF(sl.xs[col + 1], sl.ys[row + 1]));
            if (row == 1 && col == 1) {
                const QRgb inside = sl.inside.x() >= 0 ? pieces.pixel(sl.inside) : 0;
                node->middle->setColor(QColor::fromRgba(qUnpremultiply(inside)));
                node->middle->setRect(qAlpha(inside) > 0 && !target.isEmpty() ? target : QRectF());
                continue;
            }
            QSGImageNode* piece = node->pieces[i++];
            piece->setRect(target);
            piece->setSourceRect(QRectF(QPointF(sl.sxs[col], sl.sys[row]), QPointF(sl.sxs[col + 1], sl.sys[row + 1])));
        }
    }
    return node;
}

} // namespace tindral
