/*
 * Samples processor, memory, network, temperature, disk and battery while at least one client is
 * watching, and publishes them as one snapshot. The parsers turn kernel text into plain values and
 * SystemReader feeds them from files. Each tick, read() fills a Reading on a background worker and
 * hands it back to sample(), which compares it with the previous counters, extends the histories
 * and calls publish(). A run opens with firstSample(), which only sets the counters to compare
 * with and fills in what needs no comparison. start() and stop() must be paired, as they count
 * clients.
 */
#include "SystemStatsMonitor.h"

#include "platform/PowerMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <sys/statvfs.h>

namespace tindral {

SystemStatsMonitor* SystemStatsMonitorForeign::create(QQmlEngine*, QJSEngine*)
{
    SystemStatsMonitor* m = &SystemStatsMonitor::shared();
    // The shared instance belongs to C++. Without this the QML engine could take ownership of the
    // returned object and delete it while others use it.
    QJSEngine::setObjectOwnership(m, QJSEngine::CppOwnership);
    return m;
}

// Gives 0 until a total is known, and caps the result at 1 so that rings and charts stay in range.
double SystemSnapshot::memoryFraction() const
{
    if (memoryTotal == 0)
        return 0;
    return std::min(double(memoryUsed) / double(memoryTotal), 1.0);
}

namespace statsreaders {

namespace {

// A file that can't be opened gives the same empty result as an empty file, so callers test only
// for emptiness. The limit bounds how much is read into memory.
QByteArray readFile(const QString& path, qint64 limit = 1 << 20)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(limit);
}

// Interface names are joined into a path in network(). The pattern has no slash and allows no
// leading dot, so ".." doesn't match.
bool isPlainName(const QString& name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.:@+-]*$"));
    return valid.match(name).hasMatch();
}

} // namespace

ProcStat parseProcStat(const QByteArray& text)
{
    ProcStat out;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("cpu"))
            continue;
        const QList<QByteArray> f = line.simplified().split(' ');
        // user nice system idle iowait irq softirq steal
        if (f.size() < 5)
            continue;
        quint64 v[8] = {};
        bool good = true;
        for (int i = 1; i < f.size() && i <= 8; ++i) {
            bool ok = false;
            v[i - 1] = f.at(i).toULongLong(&ok);
            good = good && ok;
        }
        if (!good)
            continue;
        // Waiting for I/O counts as idle. For "cpu 100 0 50 800 50 5 5 0" busy is 160 and idle
        // 850. Guest time, listed after steal, is left out because the kernel already includes it
        // in user and nice.
        const CpuTicks t{v[0] + v[1] + v[2] + v[5] + v[6] + v[7], v[3] + v[4]};
        const QByteArray name = f.first();
        if (name == "cpu") {
            out.total = t;
        } else {
            bool ok = false;
            const int n = name.mid(3).toInt(&ok);
            // The core number later sets the length of the list in sampleProcessor(), so this
            // bound also limits that allocation.
            if (ok && n >= 0 && n < 4096)
                out.cores.insert(n, t);
        }
    }
    return out;
}

// The share of busy ticks between two readings: 30 more busy and 70 more idle give 0.3. When no
// tick has passed there is no load to tell, which is not the same as a load of 0.
std::optional<double> load(const CpuTicks& previous, const CpuTicks& next)
{
    const double busy = double(counterDelta(previous.busy, next.busy));
    const double total = busy + double(counterDelta(previous.idle, next.idle));
    if (!(total > 0))
        return std::nullopt;
    return std::clamp(busy / total, 0.0, 1.0);
}

std::optional<Memory> parseMeminfo(const QByteArray& text)
{
    QHash<QByteArray, quint64> kb;
    for (const QByteArray& line : text.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QList<QByteArray> f = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const quint64 v = f.value(0).toULongLong(&ok);
        if (ok)
            kb.insert(line.left(colon), v);
    }
    // The total is the one required entry; bytes() gives 0 for other missing keys.
    if (!kb.contains("MemTotal"))
        return std::nullopt;
    // The kernel lists these values in units of 1024 bytes.
    const auto bytes = [&](const char* key) { return kb.value(key) * 1024; };
    Memory m;
    m.total = bytes("MemTotal");
    m.app = bytes("AnonPages") + bytes("Shmem");
    m.wired = bytes("Unevictable") + bytes("SUnreclaim") + bytes("KernelStack") + bytes("PageTables");
    m.compressed = bytes("Zswap");
    // Kept optional, because used() must tell an absent entry from 0 bytes available.
    if (kb.contains("MemAvailable"))
        m.available = bytes("MemAvailable");
    return m;
}

// With 16 GB in total and 10 available, 6 are used. The comparison comes first because the values
// are unsigned and a subtraction below 0 would wrap to a huge number. Without an available figure
// the known parts are added up and capped at the total.
quint64 Memory::used() const
{
    if (available)
        return *available < total ? total - *available : 0;
    return std::min(app + wired + compressed, total);
}

QHash<QString, NetCounters> parseNetDev(const QByteArray& text)
{
    QHash<QString, NetCounters> out;
    for (const QByteArray& line : text.split('\n')) {
        const int colon = line.indexOf(':');
        // This also skips the two heading lines, which have no colon.
        if (colon <= 0)
            continue;
        const QString name = QString::fromLatin1(line.left(colon).trimmed());
        const QList<QByteArray> f = line.mid(colon + 1).simplified().split(' ');
        // Eight receive columns are followed by eight transmit columns, so the byte counts are
        // fields 0 and 8.
        if (name.isEmpty() || f.size() < 16)
            continue;
        bool okIn = false, okOut = false;
        const quint64 in = f.at(0).toULongLong(&okIn);
        const quint64 sent = f.at(8).toULongLong(&okOut);
        if (okIn && okOut)
            out.insert(name, {in, sent});
    }
    return out;
}

// Judges by the hottest zone alone, against that zone's own trip points; on a tie the first zone
// wins. At 96000 with passive at 95000 and critical at 105000 the result is fair. A zone without
// usable trip points is nominal, and no zones at all give unknown.
ThermalState thermalState(const QList<ThermalZone>& zones)
{
    const ThermalZone* hottest = nullptr;
    for (const ThermalZone& z : zones)
        if (!hottest || z.temp > hottest->temp)
            hottest = &z;
    if (!hottest)
        return ThermalState::unknown;
    std::optional<qint64> passive, hot, critical;
    for (const auto& [type, temp] : hottest->trips) {
        // A trip point at or below 0 would count as reached at any normal temperature, so it is
        // ignored.
        if (temp <= 0)
            continue;
        if (type == QLatin1String("passive"))
            passive = passive ? std::min(*passive, temp) : temp;
        else if (type == QLatin1String("hot"))
            hot = hot ? std::min(*hot, temp) : temp;
        else if (type == QLatin1String("critical"))
            critical = critical ? std::min(*critical, temp) : temp;
    }
    // Tested from the most severe down, since a temperature past critical is usually past the
    // lower limits too.
    const qint64 t = hottest->temp;
    if (critical && t >= *critical)
        return ThermalState::critical;
    if (hot && t >= *hot)
        return ThermalState::serious;
    if (passive && t >= *passive)
        return ThermalState::fair;
    return ThermalState::nominal;
}

SystemReader::SystemReader(QString procRoot, QString sysRoot) : m_proc(std::move(procRoot)), m_sys(std::move(sysRoot)) {}

std::optional<ProcStat> SystemReader::procStat() const
{
    const QByteArray text = readFile(m_proc + QStringLiteral("/stat"), 1 << 18);
    if (text.isEmpty())
        return std::nullopt;
    return parseProcStat(text);
}

// An unreadable file becomes empty text, which parseMeminfo() rejects for want of a total.
std::optional<Memory> SystemReader::memory() const
{
    return parseMeminfo(readFile(m_proc + QStringLiteral("/meminfo"), 1 << 16));
}

QHash<QString, NetCounters> SystemReader::network() const
{
    QHash<QString, NetCounters> all = parseNetDev(readFile(m_proc + QStringLiteral("/net/dev"), 1 << 18));
    for (auto it = all.begin(); it != all.end();) {
        // Hardware interfaces have a "device" entry in sysfs. Loopback, bridges and tunnels
        // normally don't, which keeps traffic that also crosses a real interface from being
        // counted twice.
        const bool device = isPlainName(it.key())
                            && QFileInfo::exists(m_sys + QStringLiteral("/class/net/") + it.key() + QStringLiteral("/device"));
        // erase() returns the next valid position; advancing an erased iterator would be
        // undefined.
        it = device ? std::next(it) : all.erase(it);
    }
    return all;
}

std::optional<double> SystemReader::uptime() const
{
    const QList<QByteArray> f = readFile(m_proc + QStringLiteral("/uptime"), 256).simplified().split(' ');
    bool ok = false;
    const double v = f.value(0).toDouble(&ok);
    return ok && std::isfinite(v) && v >= 0 ? std::optional<double>(v) : std::nullopt;
}

ThermalState SystemReader::thermal() const
{
    const QDir dir(m_sys + QStringLiteral("/class/thermal"));
    QList<ThermalZone> zones;
    const QStringList names =
        dir.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString base = dir.filePath(name) + QLatin1Char('/');
        bool ok = false;
        const qint64 temp = readFile(base + QStringLiteral("temp"), 64).trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        ThermalZone zone{temp, {}};
        // Trip points are numbered from 0, so the first missing type ends the list. An unreadable
        // temperature drops just that one point.
        for (int i = 0; i < 32; ++i) {
            const QByteArray type = readFile(base + QStringLiteral("trip_point_%1_type").arg(i), 64).trimmed();
            if (type.isEmpty())
                break;
            bool okTrip = false;
            const qint64 trip = readFile(base + QStringLiteral("trip_point_%1_temp").arg(i), 64).trimmed().toLongLong(&okTrip);
            if (okTrip)
                zone.trips.append({QString::fromLatin1(type), trip});
        }
        zones.append(zone);
    }
    return thermalState(zones);
}

std::optional<QPair<qint64, qint64>> SystemReader::disk(const QString& path) const
{
    // The struct keyword is required, because a function of the same name hides the type.
    struct statvfs v {};
    if (::statvfs(QFile::encodeName(path).constData(), &v) != 0 || v.f_frsize == 0)
        return std::nullopt;
    const qint64 total = qint64(v.f_blocks) * qint64(v.f_frsize);
    const qint64 available = qint64(v.f_bavail) * qint64(v.f_frsize);
    // Returns used, then total. Used is everything an ordinary user can't write to, including
    // blocks reserved for root: of 1000 blocks with 300 available, 700 are used.
    return QPair<qint64, qint64>{std::max<qint64>(total - available, 0), total};
}

} // namespace statsreaders

using namespace statsreaders;

// What one tick reads of the kernel, on the worker.
struct SystemStatsMonitor::Reading {
    // The value of m_run at the request, which tells a late reading of an earlier run from a
    // current one.
    quint64 run = 0;
    // Rises with each request, so that results arriving out of order can be recognised.
    quint64 number = 0;
    std::optional<ProcStat> stat;
    std::optional<Memory> memory;
    QHash<QString, NetCounters> network;
    double networkAt = 0;   // the continuous clock when the interfaces were read
    std::optional<double> uptime;
    ThermalState thermal = ThermalState::unknown;
    bool withDisk = false;
    std::optional<QPair<qint64, qint64>> disk;
};

// Reads memory at once, on the calling thread, so that the total is known before any client starts
// the sampling.
SystemStatsMonitor::SystemStatsMonitor(QObject* parent) : QObject(parent), m_reader(std::make_shared<SystemReader>())
{
    if (const auto m = m_reader->memory())
        m_snapshot.memoryTotal = m->total;
}

SystemStatsMonitor::~SystemStatsMonitor()
{
    m_timer.cancel();
}

// The reader must not be null. A reading under way keeps the old reader through its own shared
// pointer. With clients present, the total is left to the next reading.
void SystemStatsMonitor::setReader(std::unique_ptr<SystemReader> reader)
{
    m_reader = std::move(reader);
    if (const auto m = m_reader->memory(); m && m_clients == 0)
        m_snapshot.memoryTotal = m->total;
}

PowerMonitor& SystemStatsMonitor::power() const
{
    return m_power ? *m_power : PowerMonitor::shared();
}

// Only the first client starts the timer; later ones are just counted. The new run number makes
// readings still under way from before a stop invalid, and the direct read() spares the client
// from waiting a full interval.
void SystemStatsMonitor::start()
{
    ++m_clients;
    emit viewersChanged();
    if (m_timer.isActive())
        return;
    ++m_run;
    m_tick = 0;
    m_timer = Scheduler::shared().every(m_interval, std::min(0.5, m_interval / 4), this, [this] { tick(); });
    read(true);
}

// A surplus call changes no count and emits nothing. When the last client leaves, the earlier
// counters are dropped, or the next run would average its rates over the whole pause. The snapshot
// and its histories stay.
void SystemStatsMonitor::stop()
{
    if (m_clients > 0) {
        --m_clients;
        emit viewersChanged();
    }
    if (m_clients > 0)
        return;
    m_timer.cancel();
    m_previousLoad.reset();
    m_previousCores.clear();
    m_previousNet.clear();
    m_previousNetTime.reset();
}

void SystemStatsMonitor::tick()
{
    read(false);
}

void SystemStatsMonitor::read(bool first)
{
    auto reading = std::make_shared<Reading>();
    reading->run = m_run;
    reading->number = ++m_readings;
    // The first sample has the disk; then every 15th tick, counted from the ticks taken.
    reading->withDisk = first || (m_tick + 1) % 15 == 0;
    // The worker gets copies and never touches this object, which may be destroyed while it reads.
    std::shared_ptr<const SystemReader> reader = m_reader;
    Scheduler* clock = &Scheduler::shared();
    std::weak_ptr<int> alive = m_alive;
    clock->background(
        [reading, reader, clock] {
            Reading& r = *reading;
            r.stat = reader->procStat();
            r.memory = reader->memory();
            r.network = reader->network();
            // Taken right after the interface counters, so that the elapsed time in
            // sampleNetwork() fits them and not the moment the result is delivered.
            r.networkAt = clock->continuousNow();
            r.uptime = reader->uptime();
            r.thermal = reader->thermal();
            if (r.withDisk)
                r.disk = reader->disk();
        },
        [this, alive, reading, first] {
            // The lifetime test must come first, because the others read members. The number test
            // drops reading 7 if it arrives after 8; comparing it would set newer counters against
            // older ones.
            if (alive.expired() || reading->run != m_run || m_clients == 0 || reading->number <= m_lastTaken)
                return;
            m_lastTaken = reading->number;
            if (first)
                firstSample(*reading);
            else
                sample(*reading);
        });
}

// No processor or network figure is computed and no history grows here, since a rate needs two
// readings.
void SystemStatsMonitor::firstSample(const Reading& r)
{
    // The counters the first tick's rates are counted from.
    m_previousLoad = r.stat ? r.stat->total : std::nullopt;
    m_previousCores = r.stat ? r.stat->cores : QMap<int, CpuTicks>();
    m_previousNet = r.network;
    m_previousNetTime = r.networkAt;
    SystemSnapshot s = m_snapshot;
    sampleDiskAndBattery(s, r);
    sampleMemory(s, r);
    if (r.uptime)
        s.uptime = *r.uptime;
    s.thermal = r.thermal;
    publish(s);
}

void SystemStatsMonitor::sample(const Reading& r)
{
    // Starts from the current snapshot, so whatever couldn't be read this time keeps its last
    // value.
    SystemSnapshot s = m_snapshot;
    sampleProcessor(s, r);
    sampleMemory(s, r);
    sampleNetwork(s, r);
    if (r.uptime)
        s.uptime = *r.uptime;
    s.thermal = r.thermal;
    ++m_tick;
    // Counted after the increment, which is why read() tests m_tick + 1. If the reading carries no
    // disk figures, the old ones stay.
    if (m_tick % 15 == 0)
        sampleDiskAndBattery(s, r);
    // The four histories grow together, one entry a tick, so an index means the same moment in
    // each; readout() relies on this. Non-finite values are stored as 0, and the oldest entries go
    // once historyLength is exceeded.
    const auto append = [](QList<double>& history, double v) {
        history.append(std::isfinite(v) ? v : 0);
        while (history.size() > historyLength)
            history.removeFirst();
    };
    append(s.cpuHistory, s.cpu);
    append(s.memoryHistory, s.memoryFraction());
    append(s.netInHistory, s.netIn);
    append(s.netOutHistory, s.netOut);
    publish(s);
}

void SystemStatsMonitor::sampleProcessor(SystemSnapshot& s, const Reading& r)
{
    if (!r.stat)
        return;
    const ProcStat& stat = *r.stat;
    if (stat.total) {
        if (m_previousLoad)
            if (const auto l = load(*m_previousLoad, *stat.total))
                s.cpu = *l;
        // Moves on even when load() gave nothing; s.cpu then keeps its last value.
        m_previousLoad = stat.total;
    }
    if (stat.cores.isEmpty())
        return;
    // Cores keep their places: one that went offline reads 0 and keeps its slot, one that
    // comes back starts from its new counters.
    const int count = std::max<int>(stat.cores.lastKey() + 1, int(s.cores.size()));
    // The list never shrinks: with eight slots and core 7 offline, the highest key is 6 but eight
    // slots remain and the last reads 0.
    QList<double> cores(count, 0.0);
    if (!m_previousCores.isEmpty())
        for (auto it = stat.cores.cbegin(); it != stat.cores.cend(); ++it)
            if (const auto prev = m_previousCores.constFind(it.key()); prev != m_previousCores.cend())
                cores[it.key()] = load(*prev, *it).value_or(0);
    s.cores = cores;
    // Replaced, not merged, so a core that is offline now has no old counters to be compared with
    // on its return.
    m_previousCores = stat.cores;
}

void SystemStatsMonitor::sampleMemory(SystemSnapshot& s, const Reading& r)
{
    const auto& m = r.memory;
    if (!m)
        return;
    s.memoryTotal = m->total;
    s.memoryApp = m->app;
    s.memoryWired = m->wired;
    s.memoryCompressed = m->compressed;
    s.memoryUsed = m->used();
}

void SystemStatsMonitor::sampleNetwork(SystemSnapshot& s, const Reading& r)
{
    const auto& now = r.network;
    const double at = r.networkAt;
    // Over a very short gap the division would blow up small amounts, so the rates keep their last
    // values. Otherwise 3,000,000 bytes in 2 seconds give 1,500,000 per second.
    if (m_previousNetTime && at - *m_previousNetTime > 0.2) {
        quint64 in = 0, out = 0;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const auto prev = m_previousNet.constFind(it.key());
            if (prev == m_previousNet.cend())
                continue;   // a new interface counts from its next interval
            in += counterDelta(prev->received, it->received);
            out += counterDelta(prev->sent, it->sent);
        }
        const double elapsed = at - *m_previousNetTime;
        s.netIn = double(in) / elapsed;
        s.netOut = double(out) / elapsed;
    }
    m_previousNet = now;
    m_previousNetTime = at;
}

void SystemStatsMonitor::sampleDiskAndBattery(SystemSnapshot& s, const Reading& r)
{
    if (const auto& d = r.disk) {
        s.diskUsed = d->first;
        s.diskTotal = d->second;
    }
    // The power monitor is the main thread's: read here, not on the worker.
    const PowerReading p = power().read();
    // Unlike the other figures, the battery is cleared when it can't be read, not kept.
    if (p.status != PowerReading::Status::ok) {
        s.battery.reset();
        return;
    }
    BatteryHealth b;
    b.cycleCount = p.info.cycleCount;
    // A negative or non-finite health counts as unknown and is shown as full; values above 1 are
    // capped. A fetched capacity then takes precedence.
    b.health = p.info.health >= 0 && std::isfinite(p.info.health) ? std::min(p.info.health, 1.0) : 1.0;
    if (m_maximumCapacity)
        b.health = *m_maximumCapacity;
    s.battery = b;
    refreshCapacity();
}

void SystemStatsMonitor::refreshCapacity()
{
    const double now = Scheduler::shared().continuousNow();
    if (m_capacityFetchedAt && now - *m_capacityFetchedAt < capacityRefresh)
        return;
    // Set before the answer arrives, so a slow or failed fetch isn't repeated until
    // capacityRefresh has passed.
    m_capacityFetchedAt = now;
    std::weak_ptr<int> alive = m_alive;
    power().fetchCapacity([this, alive](std::optional<double> capacity) {
        if (alive.expired() || !capacity || !std::isfinite(*capacity))
            return;
        m_maximumCapacity = std::clamp(*capacity, 0.0, 1.0);
        // The answer may come between ticks, so it is published at once, but only if there is a
        // battery and the figure changed. Otherwise the stored value is used at the next battery
        // sample.
        if (m_snapshot.battery && m_snapshot.battery->health != *m_maximumCapacity) {
            SystemSnapshot s = m_snapshot;
            s.battery->health = *m_maximumCapacity;
            publish(s);
        }
    });
}

// Every snapshot update made while sampling goes through here. An equal snapshot emits nothing,
// and the new one is stored before the signal so that handlers read the new values.
void SystemStatsMonitor::publish(const SystemSnapshot& s)
{
    if (s == m_snapshot)
        return;
    m_snapshot = s;
    emit snapshotChanged();
}

} // namespace tindral
