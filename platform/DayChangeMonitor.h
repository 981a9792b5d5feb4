#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QDate>
#include <QObject>
#include <memory>

class QDBusConnection;

namespace tindral {

// Tells when the local day changes and when times of day must be looked at again.
//
// The shared scheduler's delays count on the main loop's timers, which stand still while
// the machine sleeps and know nothing of the wall clock; so a delay armed towards a time of
// day (the next midnight, the end of a focus session) comes late after a suspend and wrong
// after the clock or the time zone changed. The monitor keeps a timer to the next local
// midnight and, on every resume, clock step or time-zone change, emits `clockChanged` and
// checks the day again; owners of such delays re-arm them from their wall-clock times on
// `clockChanged`.
//
// The application's instance (`createShared`) watches the machine: logind's
// `PrepareForSleep(false)` and timedated's time zone on the system bus, and a timer file
// descriptor cancelled when the realtime clock is set. Tests use the base class, or the
// fake of tests/support, on a virtual scheduler. Main thread only.
class DayChangeMonitor : public QObject, public SharedInstance<DayChangeMonitor> {
    Q_OBJECT
public:
    // Arms the timer to the next local midnight on the shared scheduler.
    explicit DayChangeMonitor(QObject* parent = nullptr);
    ~DayChangeMonitor() override;

    static DayChangeMonitor* createShared();

    // The local day as last seen.
    QDate currentDay() const { return m_day; }

signals:
    // The local day is another one (midnight passed, or a jump of the clock or zone).
    void dayChanged();
    // The machine resumed, the clock was set or the time zone changed: delays towards a
    // wall-clock time are stale. Emitted before `dayChanged` when both happen.
    void clockChanged();

protected:
    // A back end saw a resume, a clock step or a zone change.
    void noteClockChange();

private:
    void armMidnight();
    void checkDay();

    QDate m_day;
    ScheduledWork m_midnight;
};

// The machine's monitor: logind and timedated on `systemBus`, and the realtime clock's
// "clock was set" notice through timerfd. Without a system bus only the midnight timer and
// the clock notice work.
class SystemDayChangeMonitor : public DayChangeMonitor {
    Q_OBJECT
public:
    explicit SystemDayChangeMonitor(const QDBusConnection& systemBus, QObject* parent = nullptr);
    ~SystemDayChangeMonitor() override;

private slots:
    void prepareForSleep(bool starting);
    void timedatePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                   const QStringList& invalidated);

private:
    void armClockWatch();
    void clockWatchReady();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tindral
