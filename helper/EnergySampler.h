#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tindral::helper {

// What the energy sampler reads about the running processes.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    virtual QList<int> pids() const = 0;
    // User plus system processor time in clock ticks; none when the process cannot be read.
    virtual std::optional<quint64> cpuTicks(int pid) const = 0;
    virtual double ticksPerSecond() const = 0;
    // The process's control group path (the unified hierarchy's line); empty when unknown.
    virtual QString cgroup(int pid) const = 0;
    // The executable's path; empty when it cannot be read.
    virtual QString executable(int pid) const = 0;
};

// The process table of /proc (`root` for tests).
class ProcProcessTable : public ProcessTable {
public:
    explicit ProcProcessTable(QString root = QStringLiteral("/proc"));
    QList<int> pids() const override;
    std::optional<quint64> cpuTicks(int pid) const override;
    double ticksPerSecond() const override;
    QString cgroup(int pid) const override;
    QString executable(int pid) const override;

private:
    QString m_root;
};

// The energy counters of the processor packages (RAPL through powercap): the top-level
// zones "intel-rapl:N" under `root`, their `energy_uj` and `max_energy_range_uj`.
class PackageEnergy {
public:
    struct Counter {
        quint64 microjoules = 0;
        quint64 range = 0;   // where the counter wraps to 0; 0 when unknown
    };
    using Reading = QHash<QString, Counter>;

    explicit PackageEnergy(QString root = QStringLiteral("/sys/class/powercap"));
    // Empty when no counter is readable (no RAPL, or readable by root only).
    Reading read() const;
    // Joules between two readings over the zones in both; a counter below its last value
    // wrapped at its range (without a range it counts 0).
    static double joules(const Reading& before, const Reading& after);

private:
    QString m_root;
};

// The applications that used the most processor time since the request before, as the JSON
// list "[{"name", "path", "pid", "watts", "cpu"}, …]", ranked by "cpu" (percent of one
// processor). Linux has no per-process energy counters: where the processor packages'
// energy counters can be read, "watts" is their energy over the interval times the entry's
// share of the processor time all processes used; elsewhere it is 0.
//
// Processes are counted under the application responsible for them: the systemd scope a
// desktop launcher puts an application in ("app-…-<id>-….scope"), whose lowest process id
// names the entry; a process outside such a scope counts on its own (a terminal's commands
// are never folded into one entry for the whole session).
//
// Requests are served one at a time in order. The first one takes a baseline and measures
// 0.5 s later; a request 0.1 s or less after the previous one answers nothing.
class EnergySampler {
public:
    using Reply = std::function<void(std::optional<QByteArray> json)>;
    using After = std::function<void(int milliseconds, std::function<void()> work)>;
    using Now = std::function<double()>;   // seconds, monotonic

    EnergySampler(std::unique_ptr<ProcessTable> table, Now now, After after);

    // The package energy counters to share out (none: "watts" stays 0).
    void setPackageEnergy(std::unique_ptr<PackageEnergy> energy);

    // `limit` is clamped to [0, number of entries]; the reply is called exactly once.
    void request(qint64 limit, Reply reply);

    // The group key of a control group path: the path itself for an application scope,
    // else empty (the process counts on its own).
    static QString applicationScope(const QString& cgroupPath);

private:
    using Snapshot = QHash<int, quint64>;
    struct Pending {
        qint64 limit;
        Reply reply;
    };
    Snapshot snapshot() const;
    std::optional<QByteArray> measure(qint64 limit);
    void drain();

    std::unique_ptr<ProcessTable> m_table;
    Now m_now;
    After m_after;
    Snapshot m_previous;
    std::optional<double> m_previousTime;
    bool m_waitingForBaseline = false;
    std::deque<Pending> m_pending;
    std::unique_ptr<PackageEnergy> m_energy;
    PackageEnergy::Reading m_previousEnergy;
};

} // namespace tindral::helper
