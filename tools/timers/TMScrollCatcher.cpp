/*
 * Translates Qt wheel and mouse events into scroll, drag and click signals. The mouse handlers
 * pass y through press(), move() and releaseAt(), which share m_lastY, set only while a gesture
 * runs, and m_dragged, which decides between released and clicked at the end.
 */
#include "TMScrollCatcher.h"

#include <QCursor>
#include <QInputDevice>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace tindral {

TMScrollCatcher::TMScrollCatcher(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::OpenHandCursor);
    setFlag(ItemAcceptsInputMethod, false);
}

void TMScrollCatcher::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    const bool touchpad = event->device() && event->device()->type() == QInputDevice::DeviceType::TouchPad;
    const bool precise = !pixels.isNull() || touchpad;
    // Angle deltas come in eighths of a degree, 120 to a notch.
    const double deltaY = !pixels.isNull() ? double(pixels.y()) : event->angleDelta().y() / 120.0;
    emit scrolled(deltaY, precise);
    event->accept();
}

void TMScrollCatcher::press(double y)
{
    m_lastY = y;
    m_dragged = false;
}

void TMScrollCatcher::move(double y)
{
    if (m_lastY) {
        // The step counts from the previous event, not from the press: three moves of 0.4 are each
        // emitted, yet the gesture still ends as a click.
        const double dy = y - *m_lastY;
        if (std::abs(dy) > dragThreshold)
            m_dragged = true;
        emit dragged(dy);
    }
    m_lastY = y;
}

void TMScrollCatcher::releaseAt(double y)
{
    if (!m_lastY)
        return;
    if (m_dragged)
        emit released();
    else
        emit clicked(y, height());
    // Clearing this ends the gesture, so an ungrab that follows the release cannot emit released a
    // second time.
    m_lastY.reset();
}

void TMScrollCatcher::mousePressEvent(QMouseEvent* event)
{
    press(event->position().y());
    event->accept();
}

void TMScrollCatcher::mouseMoveEvent(QMouseEvent* event)
{
    move(event->position().y());
    event->accept();
}

void TMScrollCatcher::mouseReleaseEvent(QMouseEvent* event)
{
    releaseAt(event->position().y());
    event->accept();
}

void TMScrollCatcher::mouseUngrabEvent()
{
    // Another item took the pointer: a drag still ends on the nearest row.
    if (m_lastY && m_dragged)
        emit released();
    m_lastY.reset();
}

} // namespace tindral
