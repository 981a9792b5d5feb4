/*
 * Runs UPowerMonitor and BatteryActivityManager against a mocked UPower service on a private D-Bus
 * bus, from device properties to the battery events an observer receives. A test adds its battery
 * first, then builds the monitor, puts a manager on top where events matter, and changes the
 * mock's properties over the bus. Those changes reach the monitor in real time and are awaited
 * through its changed signal. Event delivery runs on the fixture's clock instead, so nothing
 * reaches an observer until a test advances it.
 */
#include "TestSupport.h"
#include "support/PrivateServices.h"
#include "hud/BatteryActivityManager.h"
#include "platform/UPowerMonitor.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSignalSpy>

using namespace tindral;
using tindral::test::DBusMock;
using tindral::test::PrivateBus;
using tindral::test::waitUntil;
using Event = BatteryActivityManager::BatteryEvent;

namespace {

// UPower (and power-profiles-daemon) stand-ins from python3-dbusmock on a private bus in
// place of the system bus.
class UPowerDaemon : public tindral::test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // A skip or failed assertion here leaves SetUp early, but GoogleTest still calls TearDown,
        // which must therefore cope with members that are still null.
        if (!DBusMock::installed())
            GTEST_SKIP() << "python3-dbusmock is not installed";
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->isRunning());
        // Qt keeps connections by name and hands back an existing one for a known name. TearDown
        // has to release this name, or the next test would get the connection to the previous
        // test's bus.
        system = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus->address(), QStringLiteral("upower-test")));
        ASSERT_TRUE(system->isConnected());
        upower = std::make_unique<DBusMock>(bus->address(), QStringLiteral("upower"));
        // The mock claims its name some time after it is started, and a call made before that
        // would have no service to answer it.
        ASSERT_TRUE(waitUntil([&] { return system->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UPower")); }));
    }
    void TearDown() override
    {
        // The monitor goes before the mocks, because a service leaving the bus is itself a change
        // that it reports.
        monitor.reset();
        upower.reset();
        profiles.reset();
        if (system)
            QDBusConnection::disconnectFromBus(QStringLiteral("upower-test"));
        ShellFixture::TearDown();
    }
    // Blocks for up to ten seconds. An error reply marks the test as failed but does not stop it,
    // so the caller still gets a message, possibly without arguments.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QList<QVariant>& args)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
        m.setArguments(args);
        const QDBusMessage r = system->call(m, QDBus::Block, 10000);
        EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << method.toStdString() << " " << r.errorMessage().toStdString();
        return r;
    }
    // Returns the new device's object path as a string, or an empty string if the reply has no
    // arguments.
    QString addBattery(double percentage)
    {
        const QDBusMessage r = call(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
                                    QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddDischargingBattery"),
                                    {QStringLiteral("mock_BAT"), QStringLiteral("Mock Battery"), percentage, qint64(3600)});
        return r.arguments().value(0).toString();
    }
    // Set takes its value as a D-Bus variant, hence the QDBusVariant wrapper; a bare bool would
    // give the call a different signature.
    void setOnBattery(bool on)
    {
        call(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
             {QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"), QVariant::fromValue(QDBusVariant(on))});
    }
    void setDevice(const QString& path, const QVariantMap& props)
    {
        // The path is wrapped so that it travels as a D-Bus object path, which is a different type
        // from a string.
        call(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
             QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("SetDeviceProperties"),
             {QVariant::fromValue(QDBusObjectPath(path)), props});
    }
    void makeMonitor()
    {
        // The temporary directory takes the place of the system's battery directory, so a charge
        // limit exists only if the test writes one.
        monitor = std::make_unique<UPowerMonitor>(*system, sysfs.path());
    }
    // Waits for the monitor's next notice.
    bool changedAfter(const std::function<void()>& action)
    {
        // The spy is attached before the action runs, so a notice that arrives during a blocking
        // call is counted too. One notice is enough, and further ones may still be on their way
        // when this returns.
        QSignalSpy spy(monitor.get(), &PowerMonitor::changed);
        action();
        return waitUntil([&] { return spy.count() > 0; });
    }

    QTemporaryDir sysfs;
    // Members are destroyed in reverse order, so the connection goes before the bus it is
    // connected to.
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<QDBusConnection> system;
    std::unique_ptr<DBusMock> upower;
    std::unique_ptr<DBusMock> profiles;
    std::unique_ptr<UPowerMonitor> monitor;
};

} // namespace

TEST_F(UPowerDaemon, NoBatteryDeviceReportsNoBattery)
{
    makeMonitor();
    EXPECT_EQ(monitor->read().status, PowerReading::Status::noBattery);
    BatteryActivityManager manager(monitor.get());
    std::vector<Event> received;
    manager.addEventObserver([&](const Event& e) { received.push_back(e); });
    ASSERT_TRUE(changedAfter([&] { setOnBattery(true); }));
    // Events come one second apart, so ten seconds would bring out even the six of a first
    // reading.
    clock.advance(10);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(manager.hasBattery());
}

TEST_F(UPowerDaemon, ReadsTheBatteryAndFollowsItsChanges)
{
    QDir(sysfs.path()).mkpath(QStringLiteral("BAT0"));
    // The limit is looked up under the name in the device's NativePath, BAT0 here, and the text
    // "80\n" must come back as a maxCapacity of 80.
    QFile limit(sysfs.filePath(QStringLiteral("BAT0/charge_control_end_threshold")));
    ASSERT_TRUE(limit.open(QIODevice::WriteOnly));
    limit.write("80\n");
    limit.close();

    const QString path = addBattery(50);
    // The kernel's name of the battery, which the template leaves out.
    call(QStringLiteral("org.freedesktop.UPower"), path, QStringLiteral("org.freedesktop.DBus.Mock"),
         QStringLiteral("AddProperty"),
         {QStringLiteral("org.freedesktop.UPower.Device"), QStringLiteral("NativePath"), QStringLiteral("BAT0")});
    call(QStringLiteral("org.freedesktop.UPower"), path, QStringLiteral("org.freedesktop.DBus.Mock"),
         QStringLiteral("AddProperty"),
         {QStringLiteral("org.freedesktop.UPower.Device"), QStringLiteral("TimeToFull"), QVariant::fromValue(qint64(0))});
    makeMonitor();
    // Plugged in and charging are separate facts: the first follows the service's OnBattery, the
    // second the device's State. A discharging battery with OnBattery false is therefore plugged
    // in and not charging.
    PowerReading r = monitor->read();
    ASSERT_EQ(r.status, PowerReading::Status::ok);
    EXPECT_TRUE(r.info.isPluggedIn);   // OnBattery false
    EXPECT_FALSE(r.info.isCharging);
    EXPECT_EQ(r.info.currentCapacity, 50);
    EXPECT_EQ(r.info.maxCapacity, 80);   // the charge limit

    ASSERT_TRUE(changedAfter([&] { setOnBattery(true); }));
    EXPECT_FALSE(monitor->read().info.isPluggedIn);

    ASSERT_TRUE(changedAfter([&] {
        // State 1 is UPower's code for charging. TimeToFull is in seconds, so 600 is read as 10
        // minutes.
        setDevice(path, {{QStringLiteral("State"), QVariant::fromValue(uint(1))},
                         {QStringLiteral("TimeToFull"), QVariant::fromValue(qint64(600))},
                         {QStringLiteral("Percentage"), 42.0}});
    }));
    // The first notice need not mean that the percentage has arrived, so the value itself is
    // polled for.
    ASSERT_TRUE(waitUntil([&] { return monitor->read().info.currentCapacity == 42; }));
    r = monitor->read();
    EXPECT_TRUE(r.info.isCharging);
    EXPECT_EQ(r.info.timeToFullCharge, 10);
    EXPECT_EQ(r.info.currentCapacity, 42);
}

TEST_F(UPowerDaemon, EventsInOrderOnePerSecond)
{
    const QString path = addBattery(50);
    makeMonitor();
    BatteryActivityManager manager(monitor.get());
    // Makes the present reading the baseline, so that later notices yield only differences.
    // Without it the first notice would report every value, as in FirstReadGivesSixEvents.
    manager.setPreviousBatteryInfo(manager.readBatteryInfo());
    std::vector<Event> received;
    std::vector<double> at;
    const double start = Scheduler::shared().continuousNow();
    manager.addEventObserver([&](const Event& e) {
        received.push_back(e);
        at.push_back(Scheduler::shared().continuousNow() - start);
    });
    // Unplugging, then the level falls: two notices, two events, in that order.
    ASSERT_TRUE(changedAfter([&] { setOnBattery(true); }));
    ASSERT_TRUE(changedAfter([&] { setDevice(path, {{QStringLiteral("Percentage"), 49.0}}); }));
    // Both notices have been handled, but the clock has not moved, so their events are still
    // waiting.
    EXPECT_TRUE(received.empty());
    clock.advance(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], Event::powerSource(false));
    clock.advance(1);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1], Event::level(49));
    // The second event comes two seconds after the start, not one, although both changes happened
    // before the clock moved.
    EXPECT_NEAR(at[1], 2.0, 1e-6);
}

TEST_F(UPowerDaemon, FirstReadGivesSixEvents)
{
    addBattery(70);
    makeMonitor();
    BatteryActivityManager manager(monitor.get());
    std::vector<Event> received;
    manager.addEventObserver([&](const Event& e) { received.push_back(e); });
    ASSERT_TRUE(changedAfter([&] { setOnBattery(true); }));
    // With no baseline, six events are queued, due at seconds 1 to 6. At 5.5 five are out, and at
    // 6.5 the last one is. That one says 100 because no charge limit file was written.
    clock.advance(5.5);
    ASSERT_EQ(received.size(), 5u);
    clock.advance(1);
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[0], Event::powerSource(false));
    EXPECT_EQ(received[1], Event::level(70));
    EXPECT_EQ(received[5], Event::maxCapacity(100));
}

TEST_F(UPowerDaemon, AFailedReadGivesNoEvents)
{
    addBattery(70);
    makeMonitor();
    BatteryActivityManager manager(monitor.get());
    manager.setPreviousBatteryInfo(manager.readBatteryInfo());
    std::vector<Event> received;
    manager.addEventObserver([&](const Event& e) { received.push_back(e); });
    // UPower leaves the bus.
    ASSERT_TRUE(changedAfter([&] { upower.reset(); }));
    // A vanished service is a failed reading, not a missing battery.
    EXPECT_EQ(monitor->read().status, PowerReading::Status::failed);
    clock.advance(10);
    EXPECT_TRUE(received.empty());
    // The last good reading stays in place as the baseline instead of being overwritten by the
    // failed one.
    ASSERT_TRUE(manager.previousBatteryInfo());
    EXPECT_EQ(manager.previousBatteryInfo()->currentCapacity, 70);
}

TEST_F(UPowerDaemon, LowPowerFromThePowerSaverProfile)
{
    addBattery(70);
    // Low power mode comes from a second service, which is on the bus before the monitor is built.
    profiles = std::make_unique<DBusMock>(bus->address(), QStringLiteral("power_profiles_daemon"));
    ASSERT_TRUE(waitUntil([&] { return system->interface()->isServiceRegistered(QStringLiteral("net.hadess.PowerProfiles")); }));
    makeMonitor();
    EXPECT_FALSE(monitor->read().info.isInLowPowerMode);
    ASSERT_TRUE(changedAfter([&] {
        call(QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles"),
             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
             {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("ActiveProfile"),
              QVariant::fromValue(QDBusVariant(QStringLiteral("power-saver")))});
    }));
    EXPECT_TRUE(monitor->read().info.isInLowPowerMode);
}
