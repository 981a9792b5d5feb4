#include "TestSupport.h"
#include "platform/DayChangeMonitor.h"
#include "support/FakeDayChangeMonitor.h"
#include "support/PrivateServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>

namespace tindral::test {
namespace {

QDateTime localAt(int y, int mo, int d, int h, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

class DayChangeMonitorTest : public ::testing::Test {
protected:
    void SetUp() override { clock.setWallNow(localAt(2026, 3, 10, 23, 0)); }
    VirtualScheduler::Installed clock;
};

TEST_F(DayChangeMonitorTest, MidnightAndClockChanges)
{
    FakeDayChangeMonitor monitor;
    QSignalSpy day(&monitor, &DayChangeMonitor::dayChanged);
    QSignalSpy changed(&monitor, &DayChangeMonitor::clockChanged);
    EXPECT_EQ(monitor.currentDay(), QDate(2026, 3, 10));
    clock.advance(3599);
    EXPECT_EQ(day.count(), 0);
    clock.advance(1.1);
    EXPECT_EQ(day.count(), 1);
    EXPECT_EQ(monitor.currentDay(), QDate(2026, 3, 11));
    EXPECT_EQ(changed.count(), 0);

    // A resume on the same day: only the clock notice.
    clock.setWallNow(localAt(2026, 3, 11, 8, 0));
    monitor.simulateClockChange();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(day.count(), 1);

    // Asleep past midnight: the timer is stale, the resume brings the new day at once.
    clock.setWallNow(localAt(2026, 3, 12, 7, 0));
    monitor.simulateClockChange();
    EXPECT_EQ(day.count(), 2);
    EXPECT_EQ(monitor.currentDay(), QDate(2026, 3, 12));
    // The midnight timer was armed again from the new time: the next is 17 h away.
    clock.advance(17 * 3600 - 1);
    EXPECT_EQ(day.count(), 2);
    clock.advance(1.1);
    EXPECT_EQ(day.count(), 3);

    // The clock set back across midnight is a change of day too.
    clock.setWallNow(localAt(2026, 3, 12, 23, 0));
    monitor.simulateClockChange();
    EXPECT_EQ(day.count(), 4);
}

// logind on a private system bus: PrepareForSleep(false) is a clock change.
TEST_F(DayChangeMonitorTest, LogindResumeOnAPrivateSystemBus)
{
    if (!DBusMock::installed())
        GTEST_SKIP() << "python3-dbusmock is not installed";
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    DBusMock logind(bus.address(), QStringLiteral("logind"));
    QDBusConnection system = QDBusConnection::connectToBus(bus.address(), QStringLiteral("day-change-test"));
    ASSERT_TRUE(system.isConnected());
    ASSERT_TRUE(waitUntil([&] { return system.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")).value(); }));

    SystemDayChangeMonitor monitor(system);
    QSignalSpy changed(&monitor, &DayChangeMonitor::clockChanged);
    QSignalSpy day(&monitor, &DayChangeMonitor::dayChanged);
    auto emitSleep = [&](bool starting) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                                           QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
        call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep") << QStringLiteral("b")
             << QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(starting))});
        return system.call(call).type() == QDBusMessage::ReplyMessage;
    };
    ASSERT_TRUE(emitSleep(true));
    ASSERT_TRUE(emitSleep(false));
    clock.setWallNow(localAt(2026, 3, 11, 6, 0));
    ASSERT_TRUE(waitUntil([&] { return changed.count() > 0; }));
    EXPECT_EQ(changed.count(), 1);   // going to sleep is no change
    EXPECT_EQ(day.count(), 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("day-change-test"));
}

} // namespace
} // namespace tindral::test
