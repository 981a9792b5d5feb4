/*
 * Runs one greeting: start notes the time, and a repeating job turns the elapsed time into
 * progress until it reaches 1, then cancels itself and emits finished.
 */
#include "ClosedGreetingState.h"

#include <algorithm>
#include <cmath>

namespace tindral {

ClosedNotchGreetingState::ClosedNotchGreetingState(QObject* parent) : QObject(parent) {}

ClosedNotchGreetingState::~ClosedNotchGreetingState()
{
    m_frames.cancel();
}

void ClosedNotchGreetingState::setDuration(double seconds)
{
    // Zero would spoil the division in start's job. A change during a run counts from the next
    // tick.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds == m_duration)
        return;
    m_duration = seconds;
    emit durationChanged();
}

void ClosedNotchGreetingState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_startedAt = Scheduler::shared().continuousNow();
    m_frames = Scheduler::shared().every(kFrame, 0, this, [this] {
        const double elapsed = Scheduler::shared().continuousNow() - m_startedAt;
        m_progress = std::min(elapsed / m_duration, 1.0);
        emit progressChanged();
        if (m_progress >= 1 && !m_finished) {
            m_finished = true;
            m_frames.cancel();
            emit finished();
        }
    });
}

} // namespace tindral
