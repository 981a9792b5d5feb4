#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tindral {

class PowerMonitor;

// The machine's thermal state: from the hottest thermal zone against its trip points.
enum class ThermalState { nominal = 0, fair = 1, serious = 2, critical = 3, unknown = 4 };

// The battery's wear: charge cycles (-1 unknown) and its full charge over its design charge.
struct BatteryHealth {
    int cycleCount = -1;
    double health = 1;
    bool operator==(const BatteryHealth&) const = default;
};

// One reading of the whole machine, with two-minute histories (one entry per tick).
struct SystemSnapshot {
    double cpu = 0;                  // busy fraction of all processors, 0…1
    QList<double> cores;             // busy fraction of each core, 0…1, by core number
    quint64 memoryUsed = 0;          // MemTotal − MemAvailable (Memory::used)
    quint64 memoryTotal = 0;
    quint64 memoryWired = 0;
    quint64 memoryCompressed = 0;
    quint64 memoryApp = 0;
    qint64 diskUsed = 0;
    qint64 diskTotal = 0;
    double netIn = 0;                // bytes per second
    double netOut = 0;
    std::optional<BatteryHealth> battery;
    ThermalState thermal = ThermalState::nominal;
    double uptime = 0;               // seconds since boot
    QList<double> cpuHistory;
    QList<double> memoryHistory;     // used over total
    QList<double> netInHistory;
    QList<double> netOutHistory;
    bool operator==(const SystemSnapshot&) const = default;

    // memoryUsed / memoryTotal, at most 1, 0 without a total.
    double memoryFraction() const;
};

// Readers of the kernel's figures, over folders the tests replace (`/proc`, `/sys`).
namespace statsreaders {

// Busy and idle ticks of one "cpu" line: busy = user + nice + system + irq + softirq +
// steal, idle = idle + iowait (guest time is already inside user and nice).
struct CpuTicks {
    quint64 busy = 0;
    quint64 idle = 0;
    bool operator==(const CpuTicks&) const = default;
};
struct ProcStat {
    std::optional<CpuTicks> total;     // the "cpu" line
    QMap<int, CpuTicks> cores;         // "cpuN" lines of the online cores, by N
};
ProcStat parseProcStat(const QByteArray& text);

// The difference of a kernel counter: these are 64-bit and start again from 0 rather than
// wrap, so a counter below its last value counts 0.
inline quint64 counterDelta(quint64 previous, quint64 next)
{
    return next >= previous ? next - previous : 0;
}
// The busy fraction between two readings, 0…1; none when no tick passed.
std::optional<double> load(const CpuTicks& previous, const CpuTicks& next);

struct Memory {
    quint64 app = 0, wired = 0, compressed = 0, total = 0;
    std::optional<quint64> available;   // MemAvailable, none on kernels without it
    // What the desktop's system monitors call used: MemTotal − MemAvailable; the sum of the
    // parts where the kernel has no MemAvailable. At most the total.
    quint64 used() const;
};
// app = AnonPages + Shmem, wired = Unevictable + SUnreclaim + KernelStack + PageTables,
// compressed = Zswap (0 without zswap), total = MemTotal; none without MemTotal.
std::optional<Memory> parseMeminfo(const QByteArray& text);

struct NetCounters {
    quint64 received = 0, sent = 0;
};
// Byte counters of /proc/net/dev by interface.
QHash<QString, NetCounters> parseNetDev(const QByteArray& text);

// A thermal zone: its temperature and trip points, in millidegrees.
struct ThermalZone {
    qint64 temp = 0;
    QList<QPair<QString, qint64>> trips;   // type ("passive", "active", "hot", "critical"), temp
};
// The state of the hottest zone: fair from its lowest passive trip, serious from a hot
// trip, critical from the critical one; unknown without a readable zone.
ThermalState thermalState(const QList<ThermalZone>& zones);

// Reads the figures under the given roots.
class SystemReader {
public:
    explicit SystemReader(QString procRoot = QStringLiteral("/proc"), QString sysRoot = QStringLiteral("/sys"));
    virtual ~SystemReader() = default;
    virtual std::optional<ProcStat> procStat() const;
    virtual std::optional<Memory> memory() const;
    // Counters of the interfaces backed by a device (wired, Wi-Fi, WWAN): those with
    // `<sys>/class/net/<if>/device`. Loopback, bridges and virtual links are left out.
    virtual QHash<QString, NetCounters> network() const;
    virtual std::optional<double> uptime() const;
    virtual ThermalState thermal() const;
    // Used and total bytes of the volume holding `path` (statvfs: f_blocks and f_bavail
    // times f_frsize); none when it cannot be read.
    virtual std::optional<QPair<qint64, qint64>> disk(const QString& path = QStringLiteral("/")) const;

private:
    QString m_proc;
    QString m_sys;
};

} // namespace statsreaders

// The system statistics sampler: while at least one view watches (start()/stop() counted),
// it reads the processor, cores, memory, network, uptime and thermal state every 2 s, the
// disk and battery every 15th tick, and publishes one SystemSnapshot. The battery's maximum
// capacity is asked of the power monitor at most every 1800 s. Nothing runs unwatched; the
// last snapshot stays published. The kernel's figures are read on a worker (the scheduler's
// background) and published on the main thread when they come: the first sample of a
// start() a moment after it, never while the view that asked is being made.
class SystemStatsMonitor : public QObject, public SharedInstance<SystemStatsMonitor> {
    Q_OBJECT
    Q_PROPERTY(double cpu READ cpu NOTIFY snapshotChanged)
    Q_PROPERTY(int viewers READ viewers NOTIFY viewersChanged)
public:
    explicit SystemStatsMonitor(QObject* parent = nullptr);
    ~SystemStatsMonitor() override;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // One tick now (the timer's work): read on a worker, published when read.
    void tick();

    const SystemSnapshot& snapshot() const { return m_snapshot; }
    double cpu() const { return m_snapshot.cpu; }
    int viewers() const { return m_clients; }
    bool isSampling() const { return m_timer.isActive(); }
    int ticks() const { return m_tick; }

    // What the figures are read from (tests give fixture trees); the power monitor for the
    // battery (none: the shared one).
    void setReader(std::unique_ptr<statsreaders::SystemReader> reader);
    void setPowerMonitor(PowerMonitor* monitor) { m_power = monitor; }
    // The sampling period; 2 s unless changed (a benchmark forces 1 s).
    void setInterval(double seconds) { m_interval = seconds; }

    static constexpr double interval = 2;
    static constexpr int historyLength = 60;
    static constexpr double capacityRefresh = 1800;

signals:
    void snapshotChanged();
    void viewersChanged();

private:
    struct Reading;
    // Reads on a worker, then hands the reading to firstSample() or sample().
    void read(bool first);
    void firstSample(const Reading& r);
    void sample(const Reading& r);
    void sampleProcessor(SystemSnapshot& s, const Reading& r);
    void sampleMemory(SystemSnapshot& s, const Reading& r);
    void sampleNetwork(SystemSnapshot& s, const Reading& r);
    void sampleDiskAndBattery(SystemSnapshot& s, const Reading& r);
    void refreshCapacity();
    void publish(const SystemSnapshot& s);
    PowerMonitor& power() const;

    // Shared with the worker reading it, so that it outlives a reading in flight.
    std::shared_ptr<const statsreaders::SystemReader> m_reader;
    PowerMonitor* m_power = nullptr;
    double m_interval = interval;
    SystemSnapshot m_snapshot;
    ScheduledWork m_timer;
    int m_clients = 0;
    std::optional<statsreaders::CpuTicks> m_previousLoad;
    QMap<int, statsreaders::CpuTicks> m_previousCores;
    QHash<QString, statsreaders::NetCounters> m_previousNet;
    std::optional<double> m_previousNetTime;
    int m_tick = 0;
    // Readings in order: a run (start() after none watched) and each reading of it are
    // numbered; one of an earlier run, or older than the last one taken, is dropped.
    quint64 m_run = 0;
    quint64 m_readings = 0;
    quint64 m_lastTaken = 0;
    std::optional<double> m_maximumCapacity;
    std::optional<double> m_capacityFetchedAt;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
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
