/*
 * Turns mouse positions over a slider into values and keeps the state of one drag. The mouse
 * handlers decide whether an event belongs to a drag and hand its x to track(), which maps it to a
 * fraction of the width, then to a value of the range, and emits the signals. m_dragging ties a
 * press to its later moves and release.
 */
#include "home/SliderTracker.h"

#include "platform/Scheduler.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace tindral {

SliderTracker::SliderTracker(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void SliderTracker::setFrom(double from)
{
    if (from == m_from)
        return;
    m_from = from;
    emit rangeChanged();
}

void SliderTracker::setTo(double to)
{
    if (to == m_to)
        return;
    m_to = to;
    emit rangeChanged();
}

void SliderTracker::setTrackingEnabled(bool enabled)
{
    if (enabled == m_trackingEnabled)
        return;
    m_trackingEnabled = enabled;
    setAcceptedMouseButtons(enabled ? Qt::LeftButton : Qt::NoButton);
    emit trackingEnabledChanged();
}

double SliderTracker::trackFraction(double x, double width)
{
    // The negated test also catches a width that is not a number. With x 150 and width 200 the
    // result is 0.75, which valueAt() turns into 180 on a range of 0 to 240.
    if (!(width > 0) || std::isnan(x))
        return 0;
    return std::clamp(x / width, 0.0, 1.0);
}

double SliderTracker::fillFraction(double value, double lower, double upper)
{
    const double extent = upper - lower;
    if (!(extent != 0) || !std::isfinite(extent) || std::isnan(value))
        return 0;
    return std::clamp((value - lower) / extent, 0.0, 1.0);
}

double SliderTracker::valueAt(double fraction, double lower, double upper)
{
    const double value = lower + fraction * (upper - lower);
    // std::clamp needs the smaller bound first, so a range running from 10 down to 0 works too:
    // fraction 0.6 gives 4.
    return std::clamp(value, std::min(lower, upper), std::max(lower, upper));
}

void SliderTracker::track(double x, Phase phase)
{
    const double value = valueAt(trackFraction(x, width()), m_from, m_to);
    m_lastValue = value;
    emit valueEdited(value);
    if (phase == Phase::ended) {
        // Handlers of valueChange still see dragging as true; it drops just after.
        emit valueChange(value);
        if (m_dragging) {
            m_dragging = false;
            emit draggingChanged();
        }
        m_lastDragged = Scheduler::shared().wallNow();
        emit lastDraggedChanged();
        return;
    }
    if (!m_dragging) {
        m_dragging = true;
        emit draggingChanged();
    }
    emit dragChange(value);
}

void SliderTracker::mousePressEvent(QMouseEvent* event)
{
    if (!m_trackingEnabled || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Keeps a parent such as a Flickable from taking over the drag halfway.
    setKeepMouseGrab(true);
    track(event->position().x(), Phase::began);
    event->accept();
}

void SliderTracker::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    track(event->position().x(), Phase::changed);
    event->accept();
}

void SliderTracker::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    setKeepMouseGrab(false);
    track(event->position().x(), Phase::ended);
    event->accept();
}

void SliderTracker::mouseUngrabEvent()
{
    // The grab was taken away (the window went): the drag ends where it last was.
    if (!m_dragging)
        return;
    setKeepMouseGrab(false);
    // Turns the last value back into an x, so that track() ends the drag through its usual path.
    const double fraction = fillFraction(m_lastValue, m_from, m_to);
    track(fraction * width(), Phase::ended);
}

} // namespace tindral
