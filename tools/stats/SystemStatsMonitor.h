#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QByteArray>
#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tindral {

// What the sampler measured last.
struct SystemSnapshot {
    double cpu = 0;   // the whole processor's load over the last interval, 0…1
    bool operator==(const SystemSnapshot&) const = default;
};

// The system statistics sampler: it samples only while at least one view has started it,
// every 2 seconds. This first form measures the processor load from /proc/stat; the
// statistics page adds the rest.
class SystemStatsMonitor : public QObject, public SharedInstance<SystemStatsMonitor> {
    Q_OBJECT
    Q_PROPERTY(double cpu READ cpu NOTIFY snapshotChanged)
    Q_PROPERTY(int viewers READ viewers NOTIFY viewersChanged)
public:
    // Processor ticks of the "cpu" line: busy and total.
    struct CpuTicks {
        quint64 busy = 0;
        quint64 total = 0;
    };
    static std::optional<CpuTicks> parseCpuTicks(const QByteArray& procStat);
    // The load between two readings; none when the interval saw no ticks.
    static std::optional<double> cpuLoad(const CpuTicks& previous, const CpuTicks& next);

    explicit SystemStatsMonitor(QObject* parent = nullptr);

    // One more viewer; the first primes the previous reading, samples and starts the timer.
    Q_INVOKABLE void start();
    // One viewer less (never below 0); at 0 the timer stops and the previous reading goes.
    Q_INVOKABLE void stop();
    void sample();

    const SystemSnapshot& snapshot() const { return m_snapshot; }
    double cpu() const { return m_snapshot.cpu; }
    int viewers() const { return m_viewers; }
    bool isSampling() const { return m_timer.isActive(); }

    // Reads /proc/stat (tests give their own text).
    std::function<QByteArray()> readProcStat;

    static constexpr double interval = 2;

signals:
    void snapshotChanged();
    void viewersChanged();

private:
    int m_viewers = 0;
    ScheduledWork m_timer;
    std::optional<CpuTicks> m_previous;
    SystemSnapshot m_snapshot;
};

// QML's SystemStatsMonitor: always the shared instance.
struct SystemStatsMonitorForeign {
    Q_GADGET
    QML_FOREIGN(tindral::SystemStatsMonitor)
    QML_NAMED_ELEMENT(SystemStatsMonitor)
    QML_SINGLETON
public:
    static SystemStatsMonitor* create(QQmlEngine*, QJSEngine*);
};

} // namespace tindral
