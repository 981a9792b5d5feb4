/*
 * Draws a circular progress indicator. The setters store a value, ask for a repaint and emit the
 * one shared signal only when the value differs; paint() then draws from the stored fields.
 */
#include "MessageCounterRing.h"

#include <QPainter>
#include <algorithm>

namespace tindral {

MessageCounterRing::MessageCounterRing(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void MessageCounterRing::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
    emit changed();
}

void MessageCounterRing::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit changed();
}

void MessageCounterRing::setTrackColor(const QColor& color)
{
    if (color == m_track)
        return;
    m_track = color;
    update();
    emit changed();
}

void MessageCounterRing::paint(QPainter* painter)
{
    constexpr double line = 2;
    // A stroke is centred on its path, so the rectangle shrinks by half the pen, 1 on each side,
    // to keep the line inside the item.
    const QRectF r = QRectF(0, 0, width(), height()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(m_track, line, Qt::SolidLine, Qt::FlatCap));
    painter->drawEllipse(r);
    if (m_progress <= 0)
        return;
    // A progress of 0.25 gives a span of -1440, a quarter turn clockwise from the top.
    painter->setPen(QPen(m_color, line, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles run counter-clockwise from three o'clock in sixteenths of a degree.
    painter->drawArc(r, 90 * 16, -int(m_progress * 360 * 16));
}

} // namespace tindral
