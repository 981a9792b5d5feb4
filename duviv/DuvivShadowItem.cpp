#include "DuvivShadowItem.h"

#include "duviv/DuvivShape.h"
#include "platform/ImageBlur.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tindral {

DuvivShadowItem::DuvivShadowItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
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
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_cache = QImage();
        update();
    }
}

QImage DuvivShadowItem::renderMask() const
{
    return renderMask(QSizeF(width(), height()));
}

QImage DuvivShadowItem::renderMask(const QSizeF& itemSize) const
{
    const QSize size(int(std::ceil(itemSize.width())), int(std::ceil(itemSize.height())));
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double m = margin();
    const QRectF rect(m, m, itemSize.width() - 2 * m, itemSize.height() - 2 * m);
    if (rect.width() > 0 && rect.height() > 0) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QPainterPath path = duvivShapePath(rect, m_top, m_bottom);
        if (m_stroke > 0) {
            QPen pen(Qt::white, m_stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            p.strokePath(path, pen);
        } else {
            p.fillPath(path, Qt::white);
        }
    }
    blurAlpha(image, m_blur / 2.0);
    return image;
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
    return QSize(int(std::ceil(m + std::max(0.0, m_top) + std::max(0.0, m_bottom) + reach)),
                 int(std::ceil(m + std::max(std::max(0.0, m_top), std::max(0.0, m_bottom)) + reach)));
}

void DuvivShadowItem::paint(QPainter* painter)
{
    if (m_color.alpha() == 0)
        return;
    const QRgb tint = m_color.rgb();
    if (tint != m_cacheTint) {
        m_cache = QImage();
        m_patch = QImage();
        m_cacheTint = tint;
    }
    const QSize corner = patchCorner();
    const double w = width();
    const double h = height();
    painter->setOpacity(m_color.alphaF());
    if (w >= 2 * corner.width() + 1 && h >= 2 * corner.height() + 1) {
        // Nine pieces of one small shadow: while the notch opens or closes its shadow is not
        // blurred again at every size.
        if (m_patch.isNull())
            m_patch = tinted(renderMask(QSizeF(2 * corner.width() + 1, 2 * corner.height() + 1)));
        if (m_patch.isNull())
            return;
        const int cw = corner.width();
        const int ch = corner.height();
        // Whole pixels, unfiltered: corners are copied, edges stretched along their length
        // only, and the middle is one colour (the outline's inside, or nothing for a stroke).
        const int W = int(std::lround(w));
        const int H = int(std::lround(h));
        const int xs[] = {0, cw, W - cw, W};             // target columns
        const int sxs[] = {0, cw, cw + 1, 2 * cw + 1};   // source columns
        const int ys[] = {0, ch, H - ch, H};
        const int sys[] = {0, ch, ch + 1, 2 * ch + 1};
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const QRect target(QPoint(xs[col], ys[row]), QPoint(xs[col + 1] - 1, ys[row + 1] - 1));
                if (target.isEmpty())
                    continue;
                if (row == 1 && col == 1) {
                    const QRgb inside = m_patch.pixel(cw, ch);
                    if (qAlpha(inside) > 0)
                        painter->fillRect(target, QColor::fromRgba(qUnpremultiply(inside)));
                    continue;
                }
                const QRect source(QPoint(sxs[col], sys[row]), QPoint(sxs[col + 1] - 1, sys[row + 1] - 1));
                painter->drawImage(target, m_patch, source);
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

} // namespace tindral
