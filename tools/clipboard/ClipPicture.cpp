/*
 * Paints one image centred in a Qt Quick item. A setter that changes something emits its signal
 * for the bindings and calls update(), which schedules the next paint().
 */
#include "ClipPicture.h"

#include <QPainter>

namespace tindral {

ClipPicture::ClipPicture(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ClipPicture::setImage(const QImage& image)
{
    // Copies of one image share a key; equal pixels loaded separately do not, and count as a
    // change.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void ClipPicture::setFill(bool fill)
{
    if (m_fill == fill)
        return;
    m_fill = fill;
    emit fillChanged();
    update();
}

double ClipPicture::aspectRatio() const
{
    return m_image.height() > 0 ? double(m_image.width()) / m_image.height() : 1.0;
}

void ClipPicture::paint(QPainter* painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF box(width(), height());
    // A 200 by 100 image in a 50 by 50 box becomes 50 by 25 at y 12.5 when fitted; when filling it
    // becomes 100 by 50 at x -25, and the clip cuts off the sides.
    const QSizeF size = QSizeF(m_image.size()).scaled(box, m_fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target((box.width() - size.width()) / 2, (box.height() - size.height()) / 2, size.width(), size.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipRect(QRectF(QPointF(0, 0), box));
    painter->drawImage(target, m_image);
}

} // namespace tindral
