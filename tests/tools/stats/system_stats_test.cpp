// The statistics sampler over fixture /proc and /sys trees: counters, cores, memory,
// interfaces, thermal zones, histories and the watchers' count.
#include "TestSupport.h"
#include "support/FakePowerMonitor.h"
#include "tools/stats/SystemStatsMonitor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tindral::test {
namespace {

using namespace statsreaders;

// A /proc and /sys of the test's own.
class Tree {
public:
    Tree()
    {
        write("proc/uptime", "1234.5 999.0\n");
        write("proc/meminfo", "MemTotal: 16000000 kB\nAnonPages: 4000000 kB\nShmem: 500000 kB\n");
        setStat({100, 900}, {Ticks{50, 450}, Ticks{50, 450}});
        write("proc/net/dev", "");
    }
    QString path(const QString& rel) const { return dir.filePath(rel); }
    void write(const QString& rel, const QByteArray& text)
    {
        QDir(dir.path()).mkpath(QFileInfo(path(rel)).path());
        QFile f(path(rel));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }
    void mkdir(const QString& rel) { QDir(dir.path()).mkpath(rel); }
    // busy/idle pairs as user and idle ticks of the whole machine and of each online core
    // (an absent core: std::nullopt).
    struct Ticks {
        quint64 first = 0, second = 0;
    };
    void setStat(Ticks total, const QList<std::optional<Ticks>>& cores)
    {
        QByteArray text = "cpu  " + QByteArray::number(total.first) + " 0 0 " + QByteArray::number(total.second) + " 0 0 0 0 0 0\n";
        // An absent core writes no line but still uses up its index, so the cores after it keep
        // their numbers: with the third of four missing, the text has cpu0, cpu1 and cpu3.
        for (int i = 0; i < cores.size(); ++i)
            if (cores[i])
                text += "cpu" + QByteArray::number(i) + " " + QByteArray::number(cores[i]->first) + " 0 0 "
                        + QByteArray::number(cores[i]->second) + " 0 0 0 0 0 0\n";
        text += "intr 1 2 3\nctxt 55\n";
        write("proc/stat", text);
    }
    void setNet(const QList<std::tuple<QString, quint64, quint64>>& rows)
    {
        // Bytes sent are the ninth number after the colon, behind eight receive columns, so the
        // filler columns must keep their count. An interface left out of rows is gone from the
        // next reading.
        QByteArray text = "Inter-|   Receive |  Transmit\n face |bytes packets errs drop fifo frame compressed multicast|bytes\n";
        for (const auto& [name, in, out] : rows)
            text += name.toLatin1() + ": " + QByteArray::number(in) + " 1 0 0 0 0 0 0 " + QByteArray::number(out) + " 1 0 0 0 0 0 0\n";
        write("proc/net/dev", text);
    }
    std::unique_ptr<SystemReader> reader() const
    {
        return std::make_unique<SystemReader>(path(QStringLiteral("proc")), path(QStringLiteral("sys")));
    }
    QTemporaryDir dir;
};

using T = Tree::Ticks;

// Joins the fixture tree, a fake battery source and the monitor under test. A test writes
// counters, calls start() to take them as the baseline, writes new ones and advances the clock by
// 2 seconds for one tick; loads and rates then come from the difference between the two readings.
class SystemStatsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        power.removeBattery();
        monitor.setReader(tree.reader());
        monitor.setPowerMonitor(&power);
    }
    // The order of these members matters: they are destroyed from the last up, so the monitor goes
    // before the power source it points to and the directory its reader reads.
    Tree tree;
    FakePowerMonitor power;
    SystemStatsMonitor monitor;
};

TEST(SystemStatsCounters, BusyIdleAndResets)
{
    struct Case {
        const char* name;
        // Load is the busy difference over the busy and idle differences together: from {100, 300}
        // to {200, 600} it is 100 / (100 + 300) = 0.25.
        CpuTicks before, after;
        std::optional<double> load;
    };
    const QList<Case> cases{
        {"a quarter busy", {100, 300}, {200, 600}, 0.25},
        {"all busy", {0, 0}, {50, 0}, 1.0},
        {"no tick passed", {10, 10}, {10, 10}, std::nullopt},
        // Kernel counters are 64-bit and start again at 0: a counter below its last value
        // counts 0, never a huge wrapped difference.
        {"busy counter reset", {1'000'000, 100}, {10, 200}, 0.0},
        {"idle counter reset", {100, 1'000'000}, {200, 5}, 1.0},
        {"near the 64-bit top", {~0ull - 10, 0}, {~0ull, 10}, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(c.before, c.after), c.load) << c.name;
    EXPECT_EQ(counterDelta(5, 3), 0u);
    EXPECT_EQ(counterDelta(3, 5), 2u);

    // busy = user + nice + system + irq + softirq + steal, idle = idle + iowait.
    const ProcStat s = parseProcStat("cpu  1 2 3 4 5 6 7 8 9 10\ncpu3 1 1 1 1 1 1 1 1 0 0\ncpufreq x\n");
    ASSERT_TRUE(s.total);
    // The last two columns, 9 and 10, are guest times, which Linux already includes in user and
    // nice; adding them would count them twice. What remains is 27 busy and 9 idle.
    EXPECT_EQ(*s.total, (CpuTicks{1 + 2 + 3 + 6 + 7 + 8, 4 + 5}));
    EXPECT_EQ(s.cores.keys(), QList<int>{3});
}

TEST_F(SystemStatsTest, FirstSampleThenTicksFillHistoriesOfSixty)
{
    monitor.start();
    // The first sample is read on a worker and published on the next turn.
    EXPECT_EQ(monitor.snapshot().uptime, 0);
    clock.runPending();
    // The first sample only primes the counters. A load needs two readings, so cpu stays 0 and the
    // core list and history stay empty, while uptime is known at once.
    EXPECT_EQ(monitor.snapshot().cpu, 0);
    EXPECT_TRUE(monitor.snapshot().cores.isEmpty());
    EXPECT_TRUE(monitor.snapshot().cpuHistory.isEmpty());
    EXPECT_EQ(monitor.snapshot().uptime, 1234.5);
    quint64 busy = 100, idle = 900;
    for (int i = 1; i <= 61; ++i) {
        // Odd ticks add 30 busy and even ones 10, with 70 idle each time, so the loads alternate
        // between 0.3 and 0.125 and either end of the history shows which kind of tick it holds.
        busy += i % 2 ? 30 : 10;
        idle += 70;
        tree.setStat({busy, idle}, {T{busy / 2, idle / 2}, T{busy / 2, idle / 2}});
        tree.write("proc/uptime", QByteArray::number(1234.5 + 2 * i) + " 0\n");
        clock.advance(2);
        ASSERT_EQ(monitor.ticks(), i);
        const int expected = std::min(i, 60);
        ASSERT_EQ(monitor.snapshot().cpuHistory.size(), expected);
        ASSERT_EQ(monitor.snapshot().memoryHistory.size(), expected);
        ASSERT_EQ(monitor.snapshot().netInHistory.size(), expected);
        ASSERT_EQ(monitor.snapshot().netOutHistory.size(), expected);
    }
    // The 61st tick dropped the oldest: the newest is last.
    EXPECT_DOUBLE_EQ(monitor.snapshot().cpuHistory.last(), 0.3);   // tick 61: 30 busy of 100
    EXPECT_DOUBLE_EQ(monitor.snapshot().cpuHistory.first(), 0.125);   // tick 2: 10 of 80
    EXPECT_EQ(monitor.snapshot().cores.size(), 2);
}

TEST_F(SystemStatsTest, CoreGoingOfflineKeepsItsPlace)
{
    tree.setStat({0, 0}, {T{0, 0}, T{0, 0}, T{0, 0}, T{0, 0}});
    // Start has to take the zeros as its baseline before the next line rewrites the file; from
    // there each core moves by 10 busy and 10 idle, which is 0.5.
    monitor.start();
    tree.setStat({40, 40}, {T{10, 10}, T{10, 10}, T{10, 10}, T{10, 10}});
    clock.advance(2);
    EXPECT_EQ(monitor.snapshot().cores, (QList<double>{0.5, 0.5, 0.5, 0.5}));
    // Core 2 goes offline: the others still count, core 2 reads 0 and the list keeps 4.
    tree.setStat({80, 50}, {T{20, 20}, T{30, 10}, std::nullopt, T{20, 20}});
    clock.advance(2);
    // Core 1 went from {10, 10} to {30, 10}, 20 busy ticks and no idle one, hence 1.0. Had the
    // list closed up, core 3's value would sit at index 2.
    EXPECT_EQ(monitor.snapshot().cores, (QList<double>{0.5, 1.0, 0.0, 0.5}));
    // It comes back: counted from its new reading on.
    tree.setStat({120, 60}, {T{30, 30}, T{40, 20}, T{500, 500}, T{30, 30}});
    clock.advance(2);
    EXPECT_EQ(monitor.snapshot().cores.size(), 4);
    // Its reading of {500, 500} has nothing to be compared with yet. Set against the {10, 10} from
    // before it went offline, it would give 490 of 980, a load of 0.5.
    EXPECT_EQ(monitor.snapshot().cores[2], 0.0);
    tree.setStat({130, 70}, {T{30, 30}, T{40, 20}, T{510, 500}, T{30, 30}});
    clock.advance(2);
    EXPECT_EQ(monitor.snapshot().cores[2], 1.0);
}

TEST_F(SystemStatsTest, MemoryCappedWithAndWithoutZswap)
{
    struct Case {
        const char* name;
        QByteArray meminfo;
        quint64 app, wired, compressed, used, total;
    };
    const quint64 k = 1024;
    // App memory is AnonPages plus Shmem, 300 + 100 = 400; wired is Unevictable, SUnreclaim,
    // KernelStack and PageTables, 10 + 20 + 30 + 40 = 100; compressed is Zswap. Without
    // MemAvailable, used is the sum of the three, held to the total: in the capped case 500 + 100
    // + 100 = 700 becomes 500. Where MemAvailable exceeds the total, used is 0 and does not wrap.
    const QList<Case> cases{
        {"without zswap", "MemTotal: 1000 kB\nAnonPages: 300 kB\nShmem: 100 kB\nUnevictable: 10 kB\nSUnreclaim: 20 kB\n"
                          "KernelStack: 30 kB\nPageTables: 40 kB\nMemFree: 1 kB\n",
         400 * k, 100 * k, 0, 500 * k, 1000 * k},
        {"with zswap", "MemTotal: 1000 kB\nAnonPages: 300 kB\nShmem: 100 kB\nUnevictable: 10 kB\nSUnreclaim: 20 kB\n"
                       "KernelStack: 30 kB\nPageTables: 40 kB\nZswap: 50 kB\n",
         400 * k, 100 * k, 50 * k, 550 * k, 1000 * k},
        {"more than the total is capped", "MemTotal: 500 kB\nAnonPages: 400 kB\nShmem: 100 kB\nPageTables: 100 kB\nZswap: 100 kB\n",
         500 * k, 100 * k, 100 * k, 500 * k, 500 * k},
        // Used is what `free` and the system monitors show: MemTotal − MemAvailable, not the
        // sum of the parts (page cache that can't be dropped and the rest count as used).
        {"used is total less available", "MemTotal: 1000 kB\nMemAvailable: 300 kB\nAnonPages: 300 kB\nShmem: 100 kB\n"
                                         "Unevictable: 10 kB\nSUnreclaim: 20 kB\nKernelStack: 30 kB\nPageTables: 40 kB\n",
         400 * k, 100 * k, 0, 700 * k, 1000 * k},
        {"available above the total", "MemTotal: 1000 kB\nMemAvailable: 1200 kB\n", 0, 0, 0, 0, 1000 * k},
    };
    for (const Case& c : cases) {
        tree.write("proc/meminfo", c.meminfo);
        // Each case runs from its own start to its own stop. The tick between them puts an entry
        // in memoryHistory, as last() must not be called on an empty list.
        monitor.start();
        clock.advance(2);
        const SystemSnapshot& s = monitor.snapshot();
        EXPECT_EQ(s.memoryApp, c.app) << c.name;
        EXPECT_EQ(s.memoryWired, c.wired) << c.name;
        EXPECT_EQ(s.memoryCompressed, c.compressed) << c.name;
        EXPECT_EQ(s.memoryUsed, c.used) << c.name;
        EXPECT_EQ(s.memoryTotal, c.total) << c.name;
        EXPECT_LE(s.memoryHistory.last(), 1.0) << c.name;
        monitor.stop();
    }
    EXPECT_FALSE(parseMeminfo("AnonPages: 5 kB\n"));   // no total: no reading
}

TEST_F(SystemStatsTest, OnlyDeviceInterfacesCountAndNewOnesWaitAnInterval)
{
    // A physical interface has a device entry below its directory in sysfs. That tells it from
    // loopback, bridges and virtual pairs, which get a bare directory here.
    for (const char* name : {"wlp2s0", "enp3s0"})
        tree.mkdir(QStringLiteral("sys/class/net/%1/device").arg(QLatin1String(name)));
    for (const char* name : {"lo", "docker0", "veth12ab"})
        tree.mkdir(QStringLiteral("sys/class/net/%1").arg(QLatin1String(name)));
    tree.setNet({{"lo", 0, 0}, {"docker0", 0, 0}, {"veth12ab", 0, 0}, {"wlp2s0", 1000, 500}});
    monitor.start();
    tree.setNet({{"lo", 9e9, 9e9}, {"docker0", 9e9, 9e9}, {"veth12ab", 9e9, 9e9}, {"wlp2s0", 5000, 2500},
                 {"enp3s0", 1e9, 1e9}});
    // Wi-Fi received 4000 bytes and sent 2000 over 2 seconds, giving 2000 and 1000 a second.
    // Counting the 1e9 of enp3s0 from 0 would add 500 million a second.
    clock.advance(2);
    // Only Wi-Fi counted; the wired link that just appeared counts nothing yet.
    EXPECT_DOUBLE_EQ(monitor.snapshot().netIn, 2000);
    EXPECT_DOUBLE_EQ(monitor.snapshot().netOut, 1000);
    tree.setNet({{"wlp2s0", 5000, 2500}, {"enp3s0", 1e9 + 4000, 1e9}});
    clock.advance(2);
    EXPECT_DOUBLE_EQ(monitor.snapshot().netIn, 2000);
    EXPECT_DOUBLE_EQ(monitor.snapshot().netOut, 0);
    // A counter that started again (the interface was reset) counts 0.
    tree.setNet({{"wlp2s0", 10, 10}, {"enp3s0", 1e9 + 4000, 1e9}});
    clock.advance(2);
    EXPECT_DOUBLE_EQ(monitor.snapshot().netIn, 0);
}

TEST_F(SystemStatsTest, RatesWaitForMoreThanAFifthOfASecond)
{
    tree.mkdir(QStringLiteral("sys/class/net/wlp2s0/device"));
    tree.setNet({{"wlp2s0", 0, 0}});
    monitor.start();
    tree.setNet({{"wlp2s0", 4000, 0}});
    clock.advance(2);
    EXPECT_DOUBLE_EQ(monitor.snapshot().netIn, 2000);
    // A tick 0.1 s after the last keeps the rates but moves the baseline.
    tree.setNet({{"wlp2s0", 4100, 0}});
    clock.advance(0.1);
    // Called by hand, as the timer is not due yet. The 100 bytes over 0.1 seconds would make 1000
    // a second, but the gap is too short for a rate.
    monitor.tick();
    EXPECT_DOUBLE_EQ(monitor.snapshot().netIn, 2000);
    // 3800 bytes over the 1.9 seconds since the short tick make 2000. Had that tick not moved the
    // baseline, it would be 3900 over 2 seconds, 1950.
    tree.setNet({{"wlp2s0", 4100 + 3800, 0}});
    clock.advance(1.9);   // the timer's tick, 1.9 s after the baseline moved
    EXPECT_NEAR(monitor.snapshot().netIn, 2000, 1e-6);
}

TEST(SystemStatsThermal, HottestZoneAgainstItsTrips)
{
    const QList<QPair<QString, qint64>> trips{{"active", 50000}, {"passive", 80000}, {"passive", 70000},
                                             {"hot", 90000}, {"critical", 100000}};
    struct Case {
        const char* name;
        QList<ThermalZone> zones;
        ThermalState state;
    };
    // A trip is reached at its own temperature, not only above it, and the most severe one reached
    // gives the state. No zone is unknown, while a zone without trips is nominal.
    const QList<Case> cases{
        {"no zone", {}, ThermalState::unknown},
        {"below the lowest passive trip", {{69000, trips}}, ThermalState::nominal},
        {"active trips do not count", {{60000, trips}}, ThermalState::nominal},
        {"at the lowest passive trip", {{70000, trips}}, ThermalState::fair},
        {"hot trip", {{95000, trips}}, ThermalState::serious},
        {"critical trip", {{100000, trips}}, ThermalState::critical},
        {"the hottest zone decides", {{71000, trips}, {40000, {{"passive", 30000}}}}, ThermalState::fair},
        {"a zone without trips", {{99000, {}}}, ThermalState::nominal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thermalState(c.zones), c.state) << c.name;
}

TEST_F(SystemStatsTest, ThermalZonesFromSys)
{
    monitor.start();
    clock.runPending();
    EXPECT_EQ(monitor.snapshot().thermal, ThermalState::unknown);   // none readable
    monitor.stop();
    tree.write("sys/class/thermal/thermal_zone0/temp", "91000\n");
    tree.write("sys/class/thermal/thermal_zone0/trip_point_0_type", "passive\n");
    tree.write("sys/class/thermal/thermal_zone0/trip_point_0_temp", "80000\n");
    tree.write("sys/class/thermal/thermal_zone0/trip_point_1_type", "hot\n");
    tree.write("sys/class/thermal/thermal_zone0/trip_point_1_temp", "90000\n");
    // Linux keeps cooling devices in the same directory as the zones; this one has no temperature
    // and must not disturb the result.
    tree.write("sys/class/thermal/cooling_device0/type", "Fan\n");
    monitor.start();
    clock.runPending();
    EXPECT_EQ(monitor.snapshot().thermal, ThermalState::serious);
}

TEST_F(SystemStatsTest, WatchersAreCounted)
{
    monitor.start();
    // The second start() adds a watcher, not a second timer: the 2 seconds below bring one tick,
    // not two. Sampling ends with the last stop().
    monitor.start();
    EXPECT_EQ(monitor.viewers(), 2);
    EXPECT_TRUE(monitor.isSampling());
    monitor.stop();
    EXPECT_TRUE(monitor.isSampling());
    clock.advance(2);
    EXPECT_EQ(monitor.ticks(), 1);
    monitor.stop();
    EXPECT_FALSE(monitor.isSampling());
    monitor.stop();   // never below 0
    EXPECT_EQ(monitor.viewers(), 0);
    const SystemSnapshot kept = monitor.snapshot();
    tree.setStat({5000, 5000}, {});
    clock.advance(60);   // no wake-up while unwatched
    EXPECT_EQ(monitor.ticks(), 1);
    EXPECT_EQ(monitor.snapshot(), kept);
    // A new start counts against the counters it primes, not those of the last run.
    monitor.start();
    EXPECT_EQ(monitor.ticks(), 0);
    // 30 busy of 100 since the {5000, 5000} that start() took is 0.3. Against the {100, 900} of
    // the earlier run it would be 4930 of 9100, about 0.54.
    tree.setStat({5030, 5070}, {});
    clock.advance(2);
    EXPECT_DOUBLE_EQ(monitor.snapshot().cpu, 0.3);
    // A reading still on its way when the last watcher leaves is dropped.
    monitor.stop();
    const SystemSnapshot left = monitor.snapshot();
    tree.write("proc/uptime", "99.0 0\n");
    monitor.start();
    // Stopping before runPending() leaves the first reading undelivered. If it were still
    // published, uptime would turn to 99 and the snapshots would differ.
    monitor.stop();
    clock.runPending();
    EXPECT_EQ(monitor.snapshot(), left);
}

TEST_F(SystemStatsTest, DiskAndBatteryEveryFifteenthTick)
{
    BatteryInfo info;
    info.cycleCount = 312;
    info.health = 0.91;
    power.set(info);
    monitor.start();
    clock.runPending();
    ASSERT_TRUE(monitor.snapshot().battery);
    EXPECT_EQ(monitor.snapshot().battery->cycleCount, 312);
    EXPECT_GT(monitor.snapshot().diskTotal, 0);
    power.removeBattery();
    // 28 seconds are 14 ticks, so the removal has not reached the snapshot yet.
    clock.advance(28);
    EXPECT_TRUE(monitor.snapshot().battery);   // read again on the 15th tick only
    clock.advance(2);
    EXPECT_FALSE(monitor.snapshot().battery);
}

TEST(SystemStatsReal, OneReadOfThisMachineIsSane)
{
    // Built without paths, the reader uses the real machine's figures, so the checks can only be
    // bounds that hold on differing machines.
    const SystemReader reader;
    const auto stat = reader.procStat();
    ASSERT_TRUE(stat && stat->total);
    EXPECT_GT(stat->total->busy + stat->total->idle, 0u);
    EXPECT_FALSE(stat->cores.isEmpty());
    const auto memory = reader.memory();
    ASSERT_TRUE(memory);
    // Total is in bytes and the bound is 64 MiB. A value left in kB would fail on a machine with
    // 16 GB, where it is about 16 million.
    EXPECT_GT(memory->total, 64ull << 20);
    EXPECT_LE(memory->app, memory->total);
    const auto up = reader.uptime();
    ASSERT_TRUE(up);
    EXPECT_GT(*up, 0);
    const auto disk = reader.disk();
    ASSERT_TRUE(disk);
    EXPECT_GT(disk->second, 0);
    EXPECT_LE(disk->first, disk->second);
    const ThermalState t = reader.thermal();
    EXPECT_GE(int(t), 0);
    EXPECT_LE(int(t), 4);
    const auto interfaces = reader.network();
    EXPECT_FALSE(interfaces.contains(QStringLiteral("lo")));
}

} // namespace
} // namespace tindral::test
