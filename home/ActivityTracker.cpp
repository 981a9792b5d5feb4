/*
 * Turns periodic idle readings into a work streak, the end of the last break and a total for the
 * day. Each tick measures the time since the previous one, rolls the day over if needed, and then
 * either notes a break or adds the time and stores the total. The rollover has to come first, or
 * the first sample after midnight would be added to the previous day's total.
 */
#include "ActivityTracker.h"

#include "home/HomeSettings.h"
#include "home/WellnessNudgeEngine.h"
#include "platform/IdleTime.h"

#include <algorithm>

namespace tindral {

ActivityTracker::ActivityTracker(QObject* parent) : QObject(parent)
{
    const QDateTime now = Scheduler::shared().wallNow();
    m_activeSince = now;
    m_lastTick = now;
    // A record of another day is left alone here and the total starts at 0; rollDayIfNeeded
    // replaces the record at the next tick.
    const ActivityDay stored = read(keys::activityToday);
    if (stored.day == dayKey(now))
        m_activeToday = stored.seconds;
}

QString ActivityTracker::dayKey(const QDateTime& date)
{
    const QDate d = date.toLocalTime().date();
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

void ActivityTracker::start()
{
    if (m_timer.isActive())
        return;
    // Time between construction and start is not counted as active.
    m_lastTick = Scheduler::shared().wallNow();
    m_timer = Scheduler::shared().every(sampleInterval, 5, this, [this] { tick(Scheduler::shared().wallNow()); });
}

void ActivityTracker::rollDayIfNeeded(const QDateTime& now)
{
    const QString today = dayKey(now);
    if (read(keys::activityToday).day == today)
        return;
    m_activeToday = 0;
    m_firstActiveToday.reset();
    write(keys::activityToday, ActivityDay{today, 0});
    emit changed();
}

void ActivityTracker::tick(const QDateTime& now)
{
    // No reading (no source answers): the user counts as active.
    const double idle = std::max(0.0, IdleTime::shared().secondsSinceLastInput().value_or(0.0));
    // A wall clock stepped back gives a negative span, a long sleep a very long one: count
    // neither beyond what one sample can stand for.
    const double elapsed = std::clamp(double(m_lastTick.msecsTo(now)) / 1000.0, 0.0, maximumElapsed);
    m_lastTick = now;
    rollDayIfNeeded(now);

    if (idle >= breakIdle) {
        m_wasOnBreak = true;
    } else {
        // Activity is dated to the last input, not to the sample: 40 s idle at 10:00:00 gives
        // 09:59:20 as the start of a new streak.
        const QDateTime lastInput = now.addMSecs(-qint64(idle * 1000.0));
        if (m_wasOnBreak) {
            m_wasOnBreak = false;
            m_activeSince = lastInput;
            m_lastBreakEnded = lastInput;
        }
        if (!m_firstActiveToday)
            m_firstActiveToday = lastInput;
        // The whole span counts, even if the user was idle for part of it. After a three-hour
        // sleep it is 120 s at most.
        m_activeToday += elapsed;
        write(keys::activityToday, ActivityDay{dayKey(now), m_activeToday});
        emit changed();
    }
    emit ticked();
    WellnessNudgeEngine::shared().evaluate(now);
}

} // namespace tindral
