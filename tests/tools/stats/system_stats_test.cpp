// The statistics sampler: the processor load from /proc/stat, sampling only while viewed.
#include "TestSupport.h"
#include "tools/stats/SystemStatsMonitor.h"

namespace tindral::test {
namespace {

using SystemStatsTest = ShellFixture;

QByteArray stat(quint64 user, quint64 system, quint64 idle)
{
    return QStringLiteral("cpu  %1 0 %2 %3 0 0 0 0 0 0\ncpu0 1 2 3 4\nintr 5\n").arg(user).arg(system).arg(idle).toUtf8();
}

TEST_F(SystemStatsTest, LoadIsBusyTicksOverAllTicks)
{
    const auto a = SystemStatsMonitor::parseCpuTicks(stat(100, 50, 850));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->busy, 150u);
    EXPECT_EQ(a->total, 1000u);
    EXPECT_FALSE(SystemStatsMonitor::parseCpuTicks("intr 5\n"));
    EXPECT_FALSE(SystemStatsMonitor::parseCpuTicks("cpu 1 x 3 4\n"));
    const auto b = SystemStatsMonitor::parseCpuTicks(stat(200, 75, 1725));
    EXPECT_DOUBLE_EQ(*SystemStatsMonitor::cpuLoad(*a, *b), 0.125);
    EXPECT_FALSE(SystemStatsMonitor::cpuLoad(*a, *a));   // no ticks in between
}

TEST_F(SystemStatsTest, SamplesEveryTwoSecondsWhileViewed)
{
    SystemStatsMonitor monitor;
    quint64 busy = 0, idle = 0;
    monitor.readProcStat = [&] { return stat(busy, 0, idle); };
    monitor.start();
    monitor.start();
    EXPECT_EQ(monitor.viewers(), 2);
    busy += 199;
    idle += 1;
    clock.advance(2);
    EXPECT_DOUBLE_EQ(monitor.cpu(), 0.995);
    idle += 100;
    clock.advance(2);
    EXPECT_DOUBLE_EQ(monitor.cpu(), 0.0);
    monitor.stop();
    EXPECT_TRUE(monitor.isSampling());
    monitor.stop();
    monitor.stop();   // never below 0
    EXPECT_EQ(monitor.viewers(), 0);
    EXPECT_FALSE(monitor.isSampling());
    busy += 50;
    idle += 50;
    clock.advance(10);
    EXPECT_DOUBLE_EQ(monitor.cpu(), 0.0);   // stopped: unchanged
}

} // namespace
} // namespace tindral::test
