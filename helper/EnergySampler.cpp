/*
 * Ranks applications by the processor time they used between two requests and shares the processor
 * packages' energy out among them. A request is queued, and drain() answers it with measure(),
 * which compares a new snapshot of ticks, time and energy counters with the stored one and then
 * keeps the new one as the next start. The first request has no earlier snapshot, so it stores one
 * and is answered after a delay; requests made meanwhile wait in the queue. Process data comes
 * through ProcessTable, here read from /proc, and energy from the powercap folder.
 */
#include "EnergySampler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <unistd.h>

namespace tindral::helper {

namespace {

// Reads at most `max` bytes. A file that cannot be opened gives an empty array, which the parsers
// below treat as no data.
QByteArray readSmall(const QString& path, qint64 max = 4096)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(max);
}

} // namespace

// ---- /proc ------------------------------------------------------------------------------

ProcProcessTable::ProcProcessTable(QString root) : m_root(std::move(root)) {}

QList<int> ProcProcessTable::pids() const
{
    QList<int> out;
    const QStringList names = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& n : names) {
        bool ok = false;
        const int pid = n.toInt(&ok);
        // Names such as "self" are not numbers and are passed over.
        if (ok && pid > 0)
            out.append(pid);
    }
    return out;
}

std::optional<quint64> ProcProcessTable::cpuTicks(int pid) const
{
    const QByteArray stat = readSmall(m_root + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/stat"));
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    // Also the way out for a process that has ended since it was listed: its stat reads as empty.
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // fields[0] is the state (field 3); utime and stime are fields 14 and 15.
    if (fields.size() < 13)
        return std::nullopt;
    bool okUser = false, okSystem = false;
    const quint64 user = fields[11].toULongLong(&okUser);
    const quint64 system = fields[12].toULongLong(&okSystem);
    if (!okUser || !okSystem)
        return std::nullopt;
    return user + system;
}

double ProcProcessTable::ticksPerSecond() const
{
    // sysconf gives -1 on failure; the fallback keeps the divisor in measure() above 0.
    const long ticks = sysconf(_SC_CLK_TCK);
    return ticks > 0 ? double(ticks) : 100.0;
}

QString ProcProcessTable::cgroup(int pid) const
{
    const QByteArray text = readSmall(m_root + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/cgroup"));
    QString fallback;
    for (const QByteArray& line : text.split('\n')) {
        // The unified hierarchy's line "0::/a/b" gives "/a/b" and wins wherever it stands in the
        // file.
        if (line.startsWith("0::"))
            return QString::fromUtf8(line.mid(3));
        // The second colon ends the controller list: "4:memory:/a/b" gives "/a/b". A line with
        // fewer than two colons gives -1 and is passed over; the first path found this way is
        // kept.
        const qsizetype colon = line.indexOf(':', line.indexOf(':') + 1);
        if (colon > 0 && fallback.isEmpty())
            fallback = QString::fromUtf8(line.mid(colon + 1));
    }
    return fallback;
}

QString ProcProcessTable::executable(int pid) const
{
    return QFileInfo(m_root + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/exe")).symLinkTarget();
}

// ---- package energy ---------------------------------------------------------------------

PackageEnergy::PackageEnergy(QString root) : m_root(std::move(root)) {}

PackageEnergy::Reading PackageEnergy::read() const
{
    // Matches "intel-rapl:0" but not a subzone such as "intel-rapl:0:0", whose energy is already
    // part of its package's and would be counted twice.
    static const QRegularExpression package(QStringLiteral("^intel-rapl:[0-9]+$"));
    Reading out;
    const QDir dir(m_root);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (!package.match(name).hasMatch())
            continue;
        const QString base = dir.filePath(name) + QLatin1Char('/');
        bool ok = false;
        const quint64 energy = readSmall(base + QStringLiteral("energy_uj")).trimmed().toULongLong(&ok);
        if (!ok)
            continue;
        bool okRange = false;
        const quint64 range = readSmall(base + QStringLiteral("max_energy_range_uj")).trimmed().toULongLong(&okRange);
        // An unreadable range is stored as 0, and joules() then cannot bridge a wrap of this
        // counter.
        out.insert(name, {energy, okRange ? range : 0});
    }
    return out;
}

double PackageEnergy::joules(const Reading& before, const Reading& after)
{
    double total = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend())
            continue;
        // Stays 0 when the counter fell and its range is unknown. With a range of 100, a step from
        // 90 to 5 counts (100 - 90) + 5 = 15, taking it that the counter wrapped once.
        quint64 delta = 0;
        if (it->microjoules >= old->microjoules)
            delta = it->microjoules - old->microjoules;
        else if (it->range > 0 && old->microjoules <= it->range)
            delta = (it->range - old->microjoules) + it->microjoules;
        total += double(delta) / 1e6;
    }
    return total;
}

// ---- sampler ----------------------------------------------------------------------------

EnergySampler::EnergySampler(std::unique_ptr<ProcessTable> table, Now now, After after)
    : m_table(std::move(table)), m_now(std::move(now)), m_after(std::move(after))
{
}

QString EnergySampler::applicationScope(const QString& cgroupPath)
{
    static const QRegularExpression scope(QStringLiteral("^app-.+\\.scope$"));
    const QStringList parts = cgroupPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The innermost application scope (a scope may sit inside an application's slice).
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        if (scope.match(*it).hasMatch()) {
            // Cuts behind the scope's name, so "/app.slice/app-x-1.scope/sub" gives
            // "/app.slice/app-x-1.scope" and processes in groups below the scope share its key.
            const qsizetype end = cgroupPath.indexOf(*it) + it->size();
            return cgroupPath.left(end);
        }
    }
    return {};
}

EnergySampler::Snapshot EnergySampler::snapshot() const
{
    Snapshot s;
    for (int pid : m_table->pids()) {
        // A process that ends between the listing and this read is left out.
        if (const std::optional<quint64> t = m_table->cpuTicks(pid))
            s.insert(pid, *t);
    }
    return s;
}

void EnergySampler::setPackageEnergy(std::unique_ptr<PackageEnergy> energy)
{
    m_energy = std::move(energy);
    // Read at once, so that the next measurement has a starting value to subtract.
    m_previousEnergy = m_energy ? m_energy->read() : PackageEnergy::Reading();
}

void EnergySampler::request(qint64 limit, Reply reply)
{
    m_pending.push_back({limit, std::move(reply)});
    // The baseline's timer drains the whole queue, this request included.
    if (m_waitingForBaseline)
        return;
    if (!m_previousTime) {
        m_previous = snapshot();
        m_previousTime = m_now();
        if (m_energy)
            m_previousEnergy = m_energy->read();
        // Set before m_after is called: work that ran at once would clear the flag, and setting it
        // afterwards would block every later request.
        m_waitingForBaseline = true;
        m_after(500, [this] {
            m_waitingForBaseline = false;
            drain();
        });
        return;
    }
    drain();
}

void EnergySampler::drain()
{
    while (!m_pending.empty()) {
        Pending p = std::move(m_pending.front());
        // Taken off the queue before the reply runs, so a reply that calls request() again, and so
        // drains from within, does not meet this entry a second time.
        m_pending.pop_front();
        const std::optional<QByteArray> json = measure(p.limit);
        if (p.reply)
            p.reply(json);
    }
}

std::optional<QByteArray> EnergySampler::measure(qint64 limit)
{
    const Snapshot current = snapshot();
    const double now = m_now();
    const double elapsed = now - m_previousTime.value_or(now);
    // The stored state moves on before the elapsed time is tested, so a request that is answered
    // with none still starts a new interval.
    const Snapshot previous = std::exchange(m_previous, current);
    m_previousTime = now;
    PackageEnergy::Reading energyNow;
    if (m_energy)
        energyNow = m_energy->read();
    const double joules = PackageEnergy::joules(std::exchange(m_previousEnergy, energyNow), energyNow);
    // Written as a negation so that a NaN is refused too. It also keeps the divisions by `elapsed`
    // below away from 0.
    if (!(elapsed > 0.1))
        return std::nullopt;

    struct Entry {
        int pid = 0;   // the responsible process: the lowest id of the group
        double cpu = 0;
    };
    QHash<QString, Entry> groups;
    const double ticks = m_table->ticksPerSecond();
    double allCpu = 0;   // what every process used, the base of each entry's share
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const auto before = previous.constFind(it.key());
        if (before == previous.cend() || it.value() < before.value())
            continue;   // new since the last snapshot, or the id now names another process
        QString key = applicationScope(m_table->cgroup(it.key()));
        // Cannot clash with a scope's key, which ends in ".scope".
        if (key.isEmpty())
            key = QStringLiteral("pid:") + QString::number(it.key());
        Entry& e = groups[key];
        if (e.pid == 0 || it.key() < e.pid)
            e.pid = it.key();
        // 50 ticks at 100 per second over 0.5 s give 100, one processor fully used; a process busy
        // on several processors goes above that.
        const double used = double(it.value() - before.value()) / ticks / elapsed * 100.0;
        e.cpu += used;
        // Includes groups too small to be listed, so the listed watts may add up to less than the
        // packages' total.
        allCpu += used;
    }
    const double packageWatts = joules / elapsed;

    QList<Entry> kept;
    for (const Entry& e : std::as_const(groups))
        if (e.cpu > 0.1)
            kept.append(e);
    // The hash has no order of its own, and the limit below has to keep the busiest entries.
    std::sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) { return a.cpu > b.cpu; });
    const qint64 take = std::clamp<qint64>(limit, 0, kept.size());

    QJsonArray list;
    for (qint64 i = 0; i < take; ++i) {
        const Entry& e = kept[i];
        const QString path = m_table->executable(e.pid);
        if (path.isEmpty())
            continue;   // unreadable: left out, later entries do not move up
        // With 10 W for the packages, an entry at 30 of 120 percent in all gets 2.5 W.
        list.append(QJsonObject{{QStringLiteral("name"), QFileInfo(path).fileName()},
                                {QStringLiteral("path"), path},
                                {QStringLiteral("pid"), e.pid},
                                {QStringLiteral("watts"), allCpu > 0 ? packageWatts * e.cpu / allCpu : 0.0},
                                {QStringLiteral("cpu"), e.cpu}});
    }
    // With no entry to list this is "[]", distinct from the none given for too short an interval.
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

} // namespace tindral::helper
