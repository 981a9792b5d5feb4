#include "TasksFixture.h"
#include "support/PrivateServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace tindral::test {
namespace {

// The machine sleeps through a session's end and midnight; logind (python3-dbusmock on a
// private system bus) says it woke: the expiry peek and the reload follow at once.
TEST_F(TasksFixture, ResumeFromSleepBringsExpiryAndReload)
{
    if (!DBusMock::installed())
        GTEST_SKIP() << "python3-dbusmock is not installed";
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    DBusMock logind(bus.address(), QStringLiteral("logind"));
    QDBusConnection system = QDBusConnection::connectToBus(bus.address(), QStringLiteral("resume-test"));
    ASSERT_TRUE(waitUntil([&] { return system.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")).value(); }));

    // The machine's monitor in place of the fake, made before the store and the sessions.
    TaskStore::setShared(nullptr);
    tasks.reset();
    SystemDayChangeMonitor machine(system);
    DayChangeMonitor::setShared(&machine);
    tasks = std::make_unique<TaskStore>(service);
    TaskStore::setShared(tasks.get());
    focus->load();

    writeTask(QStringLiteral("a"), QStringLiteral("Today"), {QStringLiteral("DUE;VALUE=DATE:20260310")});
    writeTask(QStringLiteral("b"), QStringLiteral("Tomorrow"), {QStringLiteral("DUE;VALUE=DATE:20260311")});
    reload();
    ASSERT_EQ(titles(tasks->todo()), QStringList{QStringLiteral("Today")});
    focus->start(todoNamed(QStringLiteral("Today")));

    // Asleep from 09:00 until 07:00 the next day: no timer of the scheduler ran.
    clock.setWallNow(local(2026, 3, 11, 7, 0));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
    call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep") << QStringLiteral("b")
         << QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(false))});
    ASSERT_EQ(system.call(call).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil([&] { return machine.currentDay() == QDate(2026, 3, 11); }));

    clock.runPending();
    EXPECT_EQ(focus->peekText(), QStringLiteral("Time's up · Today"));
    clock.advance(TaskStore::kReloadDelay);
    // Yesterday's open task is overdue now and stays listed; tomorrow's has become today's.
    const QStringList now = titles(tasks->todo());
    EXPECT_TRUE(now.contains(QStringLiteral("Tomorrow")));
    EXPECT_TRUE(now.contains(QStringLiteral("Today")));

    TaskStore::setShared(nullptr);
    tasks.reset();
    DayChangeMonitor::setShared(monitor.get());
    focus.reset();
    TaskFocusManager::setShared(nullptr);
    QDBusConnection::disconnectFromBus(QStringLiteral("resume-test"));
}

} // namespace
} // namespace tindral::test
