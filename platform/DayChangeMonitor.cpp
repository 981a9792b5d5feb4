/*
 * Watches for the local day changing, by a timer to the next midnight and by notices that the
 * clock's reading may have jumped. The base class holds the last seen day and the timer;
 * checkDay() compares, re-arms and announces. The system subclass feeds resume, time-zone and
 * clock-set events into noteClockChange(), which ends in the same check. A day reached by two
 * routes is therefore announced once.
 */
#include "DayChangeMonitor.h"

#include "platform/Diagnostics.h"
#include "platform/LocalZoneFile.h"

#include <QDBusConnection>
#include <QSocketNotifier>
#include <QVariantMap>

#include <algorithm>

#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace tindral {

namespace {

// Reads the scheduler's wall clock rather than the system's, so that a virtual scheduler also
// decides what day it is.
QDate today()
{
    return Scheduler::shared().wallNow().toLocalTime().date();
}

} // namespace

DayChangeMonitor::DayChangeMonitor(QObject* parent) : QObject(parent), m_day(today())
{
    armMidnight();
}

DayChangeMonitor::~DayChangeMonitor()
{
    m_midnight.cancel();
}

void DayChangeMonitor::armMidnight()
{
    m_midnight.cancel();
    const QDateTime now = Scheduler::shared().wallNow().toLocalTime();
    // At 23:59:58.500 there are 1,500 ms to go, so the delay is 1.501 s. The clamp below keeps a
    // negative distance from reaching the scheduler.
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    // A millisecond past midnight, so that the day read on waking is the new one.
    const double delay = std::max(0.0, now.msecsTo(midnight) / 1000.0) + 0.001;
    m_midnight = Scheduler::shared().after(delay, this, [this] { checkDay(); });
}

void DayChangeMonitor::checkDay()
{
    const QDate day = today();
    // Re-armed even when the day is unchanged, since a timer that woke early or was set before a
    // clock step would otherwise leave no correct one pending.
    armMidnight();
    if (day == m_day)
        return;
    // Stored before the signal, so a slot that calls currentDay() gets the new day.
    m_day = day;
    emit dayChanged();
}

void DayChangeMonitor::noteClockChange()
{
    emit clockChanged();
    checkDay();
}

// ---- the machine's monitor ---------------------------------------------------------------

struct SystemDayChangeMonitor::Impl {
    int timerFd = -1;
    QSocketNotifier* notifier = nullptr;
};

SystemDayChangeMonitor::SystemDayChangeMonitor(const QDBusConnection& systemBus, QObject* parent)
    : DayChangeMonitor(parent), d(std::make_unique<Impl>())
{
    // A QDBusConnection copy refers to the same connection; it is made because connect() is not
    // const.
    QDBusConnection bus = systemBus;
    if (bus.isConnected()) {
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                    SLOT(prepareForSleep(bool)));
        bus.connect(QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                    SLOT(timedatePropertiesChanged(QString, QVariantMap, QStringList)));
    }
    // The realtime clock is needed for cancellation when the clock is set. Non-blocking mode lets
    // a read with nothing pending return at once instead of stalling the main loop.
    d->timerFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (d->timerFd < 0) {
        diag::component(QStringLiteral("DayChangeMonitor"), QStringLiteral("no clock-change notice (timerfd: %1)").arg(errno));
        return;
    }
    armClockWatch();
    d->notifier = new QSocketNotifier(d->timerFd, QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] { clockWatchReady(); });
}

SystemDayChangeMonitor::~SystemDayChangeMonitor()
{
    // The notifier is a child object and outlives this destructor body, so it is switched off
    // before its descriptor is closed.
    if (d->notifier)
        d->notifier->setEnabled(false);
    if (d->timerFd >= 0)
        ::close(d->timerFd);
}

void SystemDayChangeMonitor::armClockWatch()
{
    // An absolute realtime timer far ahead, cancelled by the kernel when the clock is set.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    itimerspec farAhead{};
    farAhead.it_value.tv_sec = now.tv_sec + 365L * 24 * 3600;
    ::timerfd_settime(d->timerFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &farAhead, nullptr);
}

void SystemDayChangeMonitor::clockWatchReady()
{
    quint64 expirations = 0;
    const ssize_t n = ::read(d->timerFd, &expirations, sizeof expirations);
    // Setting the clock makes the read fail with ECANCELED, whereas a plain expiry returns a count
    // and calls for nothing but a new timer.
    const bool cancelled = n < 0 && errno == ECANCELED;
    if (n < 0 && !cancelled)
        return;   // nothing to read (EAGAIN)
    // Armed again before the signals go out, so that a further clock step during their handling is
    // also noticed.
    armClockWatch();
    if (cancelled)
        noteClockChange();
}

void SystemDayChangeMonitor::prepareForSleep(bool starting)
{
    // logind sends true before sleeping and false after waking; the clock matters again on waking.
    if (!starting)
        noteClockChange();
}

void SystemDayChangeMonitor::timedatePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                       const QStringList& invalidated)
{
    if (interface != QLatin1String("org.freedesktop.timedate1"))
        return;
    // PropertiesChanged may carry the new value or merely name the property as invalidated, so
    // both places are searched.
    const QString key = QStringLiteral("Timezone");
    if (!changed.contains(key) && !invalidated.contains(key))
        return;
    // Must come before noteClockChange(), which works out the local day and the next midnight from
    // the zone.
    localzone::reloadSystemZone();
    noteClockChange();
}

DayChangeMonitor* DayChangeMonitor::createShared()
{
    return new SystemDayChangeMonitor(QDBusConnection::systemBus());
}

} // namespace tindral
