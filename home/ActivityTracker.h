#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QObject>
#include <optional>

namespace tindral {

// Measures how long the user has been at the computer, from the input idle time sampled
// once a minute: the start of the current work streak, the end of the last break, the
// first activity of the day and today's active seconds (kept in "activityToday" across
// launches). A sample with 300 s or more of idle time is a break; the next active sample
// starts a new streak at the last input. After every sample the wellness engine is asked
// to evaluate. Main thread only.
class ActivityTracker : public QObject, public SharedInstance<ActivityTracker> {
    Q_OBJECT
    Q_PROPERTY(QDateTime activeSince READ activeSince NOTIFY changed)
    Q_PROPERTY(double activeToday READ activeToday NOTIFY changed)
public:
    // Resumes today's total when the stored record is of today.
    explicit ActivityTracker(QObject* parent = nullptr);

    // Starts the 60 s sampling (tolerance 5 s) unless it runs; the first sample comes
    // 60 s later.
    void start();
    bool isRunning() const { return m_timer.isActive(); }

    // One sample at `now` (the timer's work; tests call it too).
    void tick(const QDateTime& now);
    void rollDayIfNeeded(const QDateTime& now);
    static QString dayKey(const QDateTime& date);

    QDateTime activeSince() const { return m_activeSince; }
    std::optional<QDateTime> lastBreakEnded() const { return m_lastBreakEnded; }
    std::optional<QDateTime> firstActiveToday() const { return m_firstActiveToday; }
    double activeToday() const { return m_activeToday; }
    QDateTime lastTick() const { return m_lastTick; }
    bool wasOnBreak() const { return m_wasOnBreak; }

    static constexpr double sampleInterval = 60;
    static constexpr double breakIdle = 300;
    static constexpr double maximumElapsed = 120;

signals:
    void changed();
    void ticked();

private:
    QDateTime m_activeSince;
    std::optional<QDateTime> m_lastBreakEnded;
    std::optional<QDateTime> m_firstActiveToday;
    double m_activeToday = 0;
    ScheduledWork m_timer;
    QDateTime m_lastTick;
    bool m_wasOnBreak = false;
};

} // namespace tindral
