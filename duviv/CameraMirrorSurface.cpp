/*
 * Paints the newest frame of a video sink, flipped if asked and clipped to a shape. setSource
 * links the sink to takeFrame, which stores the frame and requests a repaint; paint later converts
 * it through currentPicture, places it with fillRect and clips it to outline. The setters leave
 * early on an unchanged value, so signals and repaints follow real changes only.
 */
#include "CameraMirrorSurface.h"

#include "duviv/DuvivSettings.h"
#include "platform/TypedSettings.h"

#include <QPainter>
#include <algorithm>

namespace tindral {

CameraMirrorSurface::CameraMirrorSurface(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
    observe<MirrorShapeEnum>(keys::mirrorShape, this, [this](const MirrorShapeEnum&, const MirrorShapeEnum& now) {
        if (now == m_shape)
            return;
        m_shape = now;
        emit shapeChanged();
        update();
    });
}

QString CameraMirrorSurface::shapeName() const
{
    return m_shape == MirrorShapeEnum::circle ? QStringLiteral("circle") : QStringLiteral("rectangle");
}

void CameraMirrorSurface::setSource(QVideoSink* sink)
{
    if (sink == m_source)
        return;
    // The old link has to go first, or frames of the previous sink would keep overwriting those of
    // the new one.
    disconnect(m_frameConnection);
    m_source = sink;
    // Drops the previous sink's picture, so the placeholder shows until the new sink has a valid
    // frame.
    m_frame = QVideoFrame();
    setHasFrame(false);
    if (sink) {
        m_frameConnection = connect(sink, &QVideoSink::videoFrameChanged, this, &CameraMirrorSurface::takeFrame);
        // The sink may already hold a frame and not signal again for a while, so that one is taken
        // at once.
        if (sink->videoFrame().isValid())
            takeFrame(sink->videoFrame());
    }
    emit sourceChanged();
    update();
}

void CameraMirrorSurface::setCornerRadius(double radius)
{
    // The comparison is relative to the smaller value, so against 0 only 0 itself counts as equal.
    if (qFuzzyCompare(radius, m_cornerRadius))
        return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void CameraMirrorSurface::setMirrored(bool on)
{
    if (on == m_mirrored)
        return;
    m_mirrored = on;
    emit mirroredChanged();
    update();
}

void CameraMirrorSurface::setPlaceholderColor(const QColor& color)
{
    if (color == m_placeholder)
        return;
    m_placeholder = color;
    emit placeholderColorChanged();
    update();
}

void CameraMirrorSurface::setHasFrame(bool on)
{
    if (on == m_hasFrame)
        return;
    m_hasFrame = on;
    emit hasFrameChanged();
}

void CameraMirrorSurface::takeFrame(const QVideoFrame& frame)
{
    // Kept as it came; converted only when painted, so frames the screen never shows cost
    // nothing.
    m_frame = frame;
    // An invalid frame clears the flag again, and paint falls back to the placeholder.
    setHasFrame(frame.isValid());
    update();
}

QPainterPath CameraMirrorSurface::outline(const QRectF& bounds, MirrorShapeEnum shape, double cornerRadius)
{
    QPainterPath path;
    if (shape == MirrorShapeEnum::circle) {
        // An item of 200 by 120 gives d = 120, with the circle's square starting at (40, 0).
        const double d = std::min(bounds.width(), bounds.height());
        path.addEllipse(QRectF(bounds.center().x() - d / 2, bounds.center().y() - d / 2, d, d));
    } else {
        // Limits the radius to half the shorter side: 12 becomes 8 in an item 16 high.
        const double r = std::clamp(cornerRadius, 0.0, std::min(bounds.width(), bounds.height()) / 2);
        path.addRoundedRect(bounds, r, r);
    }
    return path;
}

QPainterPath CameraMirrorSurface::outline() const
{
    return outline(QRectF(0, 0, width(), height()), m_shape, m_cornerRadius);
}

QRectF CameraMirrorSurface::fillRect(const QSizeF& pictureSize, const QRectF& bounds)
{
    if (pictureSize.isEmpty() || bounds.isEmpty())
        return bounds;
    // The larger ratio covers both directions. A 640 by 480 picture in 200 by 200 scales by 0.4167
    // to about 267 by 200, starting near x = -33.
    const double scale = std::max(bounds.width() / pictureSize.width(), bounds.height() / pictureSize.height());
    const QSizeF size = pictureSize * scale;
    return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2, size.width(),
                  size.height());
}

QImage CameraMirrorSurface::currentPicture() const
{
    if (!m_frame.isValid())
        return {};
    QImage image = m_frame.toImage();
    if (m_mirrored && !image.isNull())
        image = image.mirrored(true, false);
    return image;
}

void CameraMirrorSurface::paint(QPainter* painter)
{
    const QPainterPath path = outline();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QImage picture = currentPicture();
    if (picture.isNull()) {
        painter->fillPath(path, m_placeholder);
        return;
    }
    painter->setClipPath(path);
    // Fills the path's bounding box, not the item: for a circle the picture is scaled to the
    // circle's own square.
    painter->drawImage(fillRect(picture.size(), path.boundingRect()), picture);
}

} // namespace tindral
