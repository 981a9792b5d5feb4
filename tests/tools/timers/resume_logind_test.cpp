// The machine sleeps through a countdown's end; logind (python3-dbusmock on a private
// system bus) says it woke: the countdown is announced at once and the others wait again
// for what they have left.
#include "tools/timers/TimersStore.h"

#include "platform/DayChangeMonitor.h"
#include "platform/SettingsStore.h"
#include "support/PrivateServices.h"
#include "support/VirtualScheduler.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <gtest/gtest.h>

using namespace tindral;
using namespace tindral::test;

TEST(TimersResumeTest, LogindWakeAnnouncesWhatEndedAndRearmsTheRest)
{
    if (!DBusMock::installed())
        GTEST_SKIP() << "python3-dbusmock is not installed";
    VirtualScheduler::Installed clock;   // (its inherited constructors do not install it)
    clock.setWallNow(QDateTime(QDate(2026, 3, 7), QTime(10, 0), Qt::UTC));
    SettingsStore settings;
    SettingsStore::setShared(&settings);

    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    DBusMock logind(bus.address(), QStringLiteral("logind"));
    QDBusConnection system = QDBusConnection::connectToBus(bus.address(), QStringLiteral("timers-resume-test"));
    ASSERT_TRUE(waitUntil([&] { return system.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")).value(); }));

    QStringList sounds, banners;
    {
        SystemDayChangeMonitor machine(system);
        TimersStore store({[&](const QString& s) { sounds << s; },
                           [&](const QString& text, const QString&, double) { banners << text; }});
        // As the application wires them.
        QObject::connect(&machine, &DayChangeMonitor::clockChanged, &store, &TimersStore::rearmAll);

        store.add(QStringLiteral("Tea"), 60);
        store.add(QStringLiteral("Bread"), 3600);
        const QString bread = store.items().last().id;

        // Asleep for two minutes: no timer of the scheduler ran, the wall clock moved on.
        clock.setWallNow(clock.wallNow().addSecs(120));
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                                           QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
        call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep") << QStringLiteral("b")
             << QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(false))});
        ASSERT_EQ(system.call(call).type(), QDBusMessage::ReplyMessage);
        ASSERT_TRUE(waitUntil([&] {
            clock.runPending();
            return !sounds.isEmpty();
        }));
        EXPECT_EQ(sounds, QStringList{QStringLiteral("Glass")});
        EXPECT_EQ(banners, QStringList{QStringLiteral("Time's up · Tea")});

        // The bread waits again for its 58 minutes left, not a full hour from now.
        EXPECT_TRUE(store.hasWait(bread));
        clock.advance(3480 - 1);
        EXPECT_EQ(sounds.size(), 1);
        clock.advance(1);
        EXPECT_EQ(banners.value(1), QStringLiteral("Time's up · Bread"));
    }
    SettingsStore::setShared(nullptr);
    QDBusConnection::disconnectFromBus(QStringLiteral("timers-resume-test"));
}
