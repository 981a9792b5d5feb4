/*
 * Paints an image held in memory so that it covers the item, centred and clipped to rounded
 * corners. The setters ignore an unchanged value; otherwise they store it, signal the change and
 * request a repaint, and the drawing happens later in paint.
 */
#include "home/ArtworkImage.h"

#include <QPainter>
#include <QPainterPath>

namespace tindral {

ArtworkImage::ArtworkImage(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ArtworkImage::setImage(const QImage& image)
{
    // Compares the identity of the image data, not its pixels, which is cheap; an equal image
    // built separately still counts as new.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void ArtworkImage::setRadius(double radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void ArtworkImage::paint(QPainter* painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF bounds(0, 0, width(), height());
    QPainterPath clip;
    clip.addRoundedRect(bounds, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    // Aspect ratio kept, filling the frame (the overflow is cut).
    const QSizeF size = QSizeF(m_image.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
    // A 200×100 image in a 52×52 item is scaled to 104×52 and placed at x = -26, so 26 units are
    // cut off on each side.
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter->drawImage(target, m_image);
}

} // namespace tindral
