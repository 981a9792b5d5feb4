/*
 * Feeds small closed-notch views with focus, battery and greeting values. A refresh copies the
 * first focus session and the battery reading into members, then emits one signal for them all, so
 * a view reads no half-updated set. The greeting half is independent: it turns elapsed scheduler
 * time into a progress from 0 to 1 and signals its end.
 */
#include "ClosedNotchStandIns.h"

#include "hud/BatteryStatusViewModel.h"
#include "shell/LiveActivityState.h"
#include "tasks/TaskFocusManager.h"
#include "tasks/TasksFeature.h"

#include <algorithm>
#include <cmath>

namespace tindral {


// ---- live texts -------------------------------------------------------------------------

ClosedNotchStandInState::ClosedNotchStandInState(QObject* parent) : LiveActivityState(parent)
{
    connect(&TaskFocusManager::shared(), &TaskFocusManager::sessionsChanged, this, &ClosedNotchStandInState::refresh);
    connect(&BatteryStatusViewModel::shared(), &BatteryStatusViewModel::changed, this,
            &ClosedNotchStandInState::refresh);
    // The signals above report later changes, so the first values are read here.
    refresh();
}

void ClosedNotchStandInState::refresh()
{
    const QDateTime now = Scheduler::shared().wallNow();

    const QList<TaskFocusState>& sessions = TaskFocusManager::shared().sessions();
    m_focusCount = int(sessions.size());
    if (sessions.isEmpty()) {
        m_focusTitle.clear();
        m_focusRemaining.clear();
        m_focusRunning = false;
    } else {
        const TaskFocusState& first = sessions.first();
        m_focusTitle = first.title;
        m_focusRemaining = formatDuration(tindral::focusRemaining(first, now));
        // A session without an end time counts as not running, though its remaining time is still
        // shown.
        m_focusRunning = first.endsAt.has_value();
    }

    const BatteryStatusViewModel& b = BatteryStatusViewModel::shared();
    m_batteryText = b.statusText();
    // A level of 57 gives 0.57; readings outside 0 to 100 are held at the ends.
    m_batteryLevel = std::clamp(double(b.levelBattery()) / 100.0, 0.0, 1.0);
    m_batteryCharging = b.isCharging();
    emit changed();
}

// ---- greeting ---------------------------------------------------------------------------

ClosedNotchGreetingState::ClosedNotchGreetingState(QObject* parent) : QObject(parent) {}

ClosedNotchGreetingState::~ClosedNotchGreetingState()
{
    m_frames.cancel();
}

void ClosedNotchGreetingState::setDuration(double seconds)
{
    // Zero would break the division in the frame callback.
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
        // Measured from the clock, so late frames do not stretch the greeting: 0.6 s of 2.4 gives
        // 0.25.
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
