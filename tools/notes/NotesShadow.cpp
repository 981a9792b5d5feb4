/*
 * Paints a tinted, blurred rounded rectangle from a cached image. The setters and a resize only
 * empty the cache and ask for a repaint; the next paint() calls render() once for however many
 * changes came before it.
 */
#include "NotesShadow.h"

#include "platform/ImageBlur.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cmath>

namespace tindral {

NotesShadow::NotesShadow(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
}

void NotesShadow::setCornerRadius(double r)
{
    if (r == m_corner)
        return;
    m_corner = r;
    m_cache = {};
    update();
    emit shapeChanged();
}

void NotesShadow::setBlurRadius(double r)
{
    // Written as !(r >= 0) so that NaN is turned away along with negative radii.
    if (r == m_blur || !(r >= 0))
        return;
    m_blur = r;
    m_cache = {};
    update();
    emit shapeChanged();
}

void NotesShadow::setColor(const QColor& c)
{
    if (c == m_color)
        return;
    m_color = c;
    m_cache = {};
    update();
    emit colorChanged();
}

double NotesShadow::margin() const
{
    // Three standard deviations of the blur: a radius of 8 gives 12, one of 5 gives 8.
    return std::ceil(1.5 * m_blur);
}

QImage NotesShadow::render(const QSizeF& itemSize, double dpr) const
{
    // At least one pixel each way, so that an empty item still gets a valid image.
    const QSize pixels(std::max(1, int(std::ceil(itemSize.width() * dpr))), std::max(1, int(std::ceil(itemSize.height() * dpr))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double m = margin();
    const QRectF shape(m, m, itemSize.width() - 2 * m, itemSize.height() - 2 * m);
    if (shape.width() > 0 && shape.height() > 0) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // At most half the shorter side, which keeps the ends round: a 40 by 20 shape with radius
        // 14 gets 10.
        const double r = std::min(m_corner, std::min(shape.width(), shape.height()) / 2);
        p.drawRoundedRect(shape, r, r);
    }
    // In image pixels, unlike the scaled painter above: radius 8 at scale 2 gives a deviation of
    // 8.
    blurAlpha(image, m_blur / 2 * dpr);
    {
        QPainter p(&image);
        // SourceIn keeps the blurred alpha, multiplied by the colour's own, and replaces the
        // white.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), m_color);
    }
    // Set only after the fill, whose rectangle is in pixels; drawImage then shows the image at the
    // item's logical size.
    image.setDevicePixelRatio(dpr);
    return image;
}

void NotesShadow::paint(QPainter* painter)
{
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    if (m_cache.isNull() || dpr != m_cacheDpr)
        m_cache = render(size(), dpr);
    m_cacheDpr = dpr;
    painter->drawImage(QPointF(0, 0), m_cache);
}

void NotesShadow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A move alone keeps the image.
    if (newGeometry.size() != oldGeometry.size()) {
        m_cache = {};
        update();
    }
}

} // namespace tindral
