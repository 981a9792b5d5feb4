#include "calendar/NavigatorSwipe.h"

#include "platform/Scheduler.h"

#include <cmath>
#include <cstdlib>

namespace tindral {

NavigatorSwipe::NavigatorSwipe(QObject* parent) : QObject(parent) {}

void NavigatorSwipe::scroll(int dx, int dy)
{
    const double now = Scheduler::shared().continuousNow();
    if (now - m_lastScroll > gestureGap) {
        m_travel = 0;
        m_pagedThisGesture = false;
    }
    m_lastScroll = now;
    // Mostly vertical motion belongs to the page's own scrolling.
    if (std::abs(dx) <= std::abs(dy) || m_pagedThisGesture)
        return;
    // Turning back within a gesture starts the count afresh.
    if ((m_travel > 0 && dx < 0) || (m_travel < 0 && dx > 0))
        m_travel = 0;
    m_travel += dx;
    if (std::abs(m_travel) < scrollThreshold)
        return;
    m_pagedThisGesture = true;
    emit page(m_travel > 0 ? -1 : 1);
}

void NavigatorSwipe::setOffset(double offset, bool dragging)
{
    if (offset == m_offset && dragging == m_dragging)
        return;
    m_offset = offset;
    m_dragging = dragging;
    emit offsetChanged();
}

void NavigatorSwipe::dragStarted()
{
    setOffset(0, true);
}

void NavigatorSwipe::dragMoved(double dx)
{
    if (!m_dragging || !std::isfinite(dx))
        return;
    // The content follows at half the pointer's pace, a hint rather than a pager.
    setOffset(dx / 2, true);
}

void NavigatorSwipe::dragEnded(double dx)
{
    if (!m_dragging)
        return;
    setOffset(0, false);
    if (std::isfinite(dx) && std::abs(dx) >= dragThreshold)
        emit page(dx > 0 ? -1 : 1);
}

void NavigatorSwipe::dragCancelled()
{
    setOffset(0, false);
}

} // namespace tindral
