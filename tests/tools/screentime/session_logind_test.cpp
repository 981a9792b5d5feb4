// logind (python3-dbusmock on a private system bus) puts the machine to sleep and wakes it,
// locks and unlocks the session and switches it away: the tracker pauses and resumes on the
// real signals, credits nothing meanwhile and counts the unlocks.
#include "ScreenTimeFixture.h"

#include "support/PrivateServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <unistd.h>

using namespace tindral;
using namespace tindral::test;

namespace {

// Builds a call to the mock's own control interface, not to logind's; `path` picks which mocked
// object it acts on. Nothing is sent until the caller passes the message to `system.call`.
QDBusMessage mockCall(const QString& path, const QString& method, const QVariantList& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), path,
                                                       QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(args);
    return call;
}

} // namespace

// Each step follows one pattern: make the mock emit, wait until the tracker's paused state flips,
// and only then move the virtual clock. Signals arrive in real time while credit runs on virtual
// time, so moving the clock before the wait could credit time to the wrong state.
TEST(ScreenTimeLogind, SleepLockAndSessionSwitchPauseTheTracker)
{
    if (!DBusMock::installed())
        GTEST_SKIP() << "python3-dbusmock is not installed";
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    DBusMock logind(bus.address(), QStringLiteral("logind"));
    QDBusConnection system = QDBusConnection::connectToBus(bus.address(), QStringLiteral("screentime-logind-test"));
    // The mock is a separate process that takes its bus name some time after starting; a call sent
    // earlier could find no service.
    ASSERT_TRUE(waitUntil([&] { return system.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")).value(); }));
    // The uid is cast because D-Bus arguments are typed and the mock takes an unsigned 32-bit one;
    // the last argument makes the session start out active.
    const QDBusMessage added = system.call(mockCall(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("AddSession"),
                                                    {QStringLiteral("c7"), QStringLiteral("seat0"), quint32(getuid()),
                                                     QStringLiteral("user"), true}));
    ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
    const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");
    {
        // The inner block ends the tracker and its session events before the bus connection is
        // closed below. The clock comes first in it, so it outlives everything that schedules on
        // it.
        VirtualScheduler::Installed clock;
        clock.setWallNow(QDateTime(QDate(2026, 3, 4), QTime(10, 0), berlin()));
        QTemporaryDir dir;
        FakeFrontmostApplication front;
        front.app = appNamed(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"));
        FakeIdleTime idle;
        FakeApplicationRegistry registry;
        // No connection was opened under the name "none", so that one is disconnected and events
        // can come only from the private bus.
        DBusSessionEvents session(system, QDBusConnection(QStringLiteral("none")), QStringLiteral("c7"));
        ASSERT_EQ(session.sessionPath(), sessionPath);
        // The sources hold plain pointers to the locals above, so those must be declared before
        // the tracker and destroyed after it.
        ScreenTimeSources s;
        s.front = &front;
        s.idle = &idle;
        s.session = &session;
        s.registry = &registry;
        s.filePath = dir.filePath(QStringLiteral("history.json"));
        s.zone = berlin();
        ScreenTimeTracker tracker(s);
        tracker.start();
        // `last()` needs a non-empty list, hence the check. The whole run stays within 4 March, so
        // the last day is the same one throughout.
        const auto credited = [&] { return tracker.days().isEmpty() ? 0.0 : tracker.days().last().total(); };
        const auto unlocks = [&] { return tracker.days().isEmpty() ? 0 : tracker.days().last().unlocks; };
        clock.advance(60);
        ASSERT_DOUBLE_EQ(credited(), 60);

        // Sleep: nothing is credited while asleep; the wake resumes and counts one unlock.
        QDBusMessage sleep = mockCall(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("EmitSignal"),
                                      {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                       QStringLiteral("b"), QVariant::fromValue(QVariantList{true})});
        ASSERT_EQ(system.call(sleep).type(), QDBusMessage::ReplyMessage);
        // The reply shows only that the mock handled the call; the tracker may get the signal
        // later.
        ASSERT_TRUE(waitUntil([&] { return tracker.isPaused(); }));
        // Moves the wall time without running timers, as a real sleep would.
        clock.setWallNow(clock.wallNow().addSecs(3600));
        sleep.setArguments({QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                            QStringLiteral("b"), QVariant::fromValue(QVariantList{false})});
        ASSERT_EQ(system.call(sleep).type(), QDBusMessage::ReplyMessage);
        ASSERT_TRUE(waitUntil([&] { return !tracker.isPaused(); }));
        EXPECT_EQ(unlocks(), 1);
        // 60 s before the sleep plus these 30 s make 90; the hour between adds nothing.
        clock.advance(30);
        EXPECT_DOUBLE_EQ(credited(), 90);

        // The session's Lock and Unlock, a minute apart.
        QDBusMessage lock = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), sessionPath,
                                                           QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
        ASSERT_EQ(system.call(lock).type(), QDBusMessage::ReplyMessage);
        ASSERT_TRUE(waitUntil([&] { return tracker.isPaused(); }));
        // Unlike during the sleep, timers do run here, so ticks that fire while paused must credit
        // nothing either.
        clock.advance(60);
        QDBusMessage unlock = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), sessionPath,
                                                             QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Unlock"));
        ASSERT_EQ(system.call(unlock).type(), QDBusMessage::ReplyMessage);
        ASSERT_TRUE(waitUntil([&] { return !tracker.isPaused(); }));
        // Unlocks within half a minute count once; this one comes 90 s after the wake, so it
        // counts.
        EXPECT_EQ(unlocks(), 2);
        clock.advance(30);
        EXPECT_DOUBLE_EQ(credited(), 120);

        // The session switched away (its Active property) and back.
        QDBusMessage inactive = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), sessionPath,
                                                               QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("UpdateProperties"));
        // The mock changes the property and announces it with PropertiesChanged, which is how the
        // tracker learns of the switch.
        inactive.setArguments({QStringLiteral("org.freedesktop.login1.Session"),
                               QVariant::fromValue(QVariantMap{{QStringLiteral("Active"), false}})});
        ASSERT_EQ(system.call(inactive).type(), QDBusMessage::ReplyMessage) << system.lastError().message().toStdString();
        ASSERT_TRUE(waitUntil([&] { return tracker.isPaused(); }));
        clock.advance(120);
        inactive.setArguments({QStringLiteral("org.freedesktop.login1.Session"),
                               QVariant::fromValue(QVariantMap{{QStringLiteral("Active"), true}})});
        ASSERT_EQ(system.call(inactive).type(), QDBusMessage::ReplyMessage);
        ASSERT_TRUE(waitUntil([&] { return !tracker.isPaused(); }));
        // Coming back to the session counts as an unlock too, 150 s after the previous one.
        EXPECT_EQ(unlocks(), 3);
        clock.advance(30);
        // 60 + 30 + 30 + 30: only the stretches outside the three pauses.
        EXPECT_DOUBLE_EQ(credited(), 150);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("screentime-logind-test"));
}
