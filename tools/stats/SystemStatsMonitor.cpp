#include "SystemStatsMonitor.h"

#include <QFile>
#include <QJSEngine>
#include <QList>

namespace tindral {

SystemStatsMonitor* SystemStatsMonitorForeign::create(QQmlEngine*, QJSEngine*)
{
    SystemStatsMonitor* m = &SystemStatsMonitor::shared();
    QJSEngine::setObjectOwnership(m, QJSEngine::CppOwnership);
    return m;
}

std::optional<SystemStatsMonitor::CpuTicks> SystemStatsMonitor::parseCpuTicks(const QByteArray& procStat)
{
    for (const QByteArray& line : procStat.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.isEmpty() || f.first() != "cpu")
            continue;
        // user nice system idle iowait irq softirq steal (guest time is inside user).
        if (f.size() < 5)
            return std::nullopt;
        CpuTicks t;
        for (int i = 1; i < f.size() && i <= 8; ++i) {
            bool ok = false;
            const quint64 v = f.at(i).toULongLong(&ok);
            if (!ok)
                return std::nullopt;
            t.total += v;
            if (i != 4 && i != 5)   // idle and iowait are not busy
                t.busy += v;
        }
        return t;
    }
    return std::nullopt;
}

std::optional<double> SystemStatsMonitor::cpuLoad(const CpuTicks& previous, const CpuTicks& next)
{
    if (next.total <= previous.total || next.busy < previous.busy)
        return std::nullopt;
    const double load = double(next.busy - previous.busy) / double(next.total - previous.total);
    return std::clamp(load, 0.0, 1.0);
}

SystemStatsMonitor::SystemStatsMonitor(QObject* parent) : QObject(parent)
{
    readProcStat = [] {
        QFile f(QStringLiteral("/proc/stat"));
        return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
    };
}

void SystemStatsMonitor::start()
{
    ++m_viewers;
    emit viewersChanged();
    if (m_viewers > 1 || m_timer.isActive())
        return;
    m_previous = parseCpuTicks(readProcStat());
    sample();
    m_timer = Scheduler::shared().every(interval, 0.2, this, [this] { sample(); });
}

void SystemStatsMonitor::stop()
{
    if (m_viewers > 0) {
        --m_viewers;
        emit viewersChanged();
    }
    if (m_viewers > 0)
        return;
    m_timer.cancel();
    m_previous.reset();
}

void SystemStatsMonitor::sample()
{
    const auto next = parseCpuTicks(readProcStat());
    if (!next)
        return;
    if (m_previous)
        if (const auto load = cpuLoad(*m_previous, *next); load && *load != m_snapshot.cpu) {
            m_snapshot.cpu = *load;
            emit snapshotChanged();
        }
    m_previous = next;
}

} // namespace tindral
