// The battery figures of the statistics page and the power history from a real UPower
// protocol: python3-dbusmock's upower template on a private bus standing in for the system bus.
#include "TestSupport.h"
#include "support/PrivateServices.h"
#include "platform/UPowerMonitor.h"
#include "tools/stats/PowerHistory.h"
#include "tools/stats/SystemStatsMonitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace tindral::test {
namespace {

// Runs the real UPowerMonitor against the mock. Tests change the mock with blocking calls and the
// monitor learns of it over D-Bus, hence the waitUntil loops. makeMonitor() is separate from
// SetUp() so that a battery can exist before the monitor or appear after it.
class UPowerStats : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (!DBusMock::installed())
            GTEST_SKIP() << "python3-dbusmock is not installed";
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->isRunning());
        system = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus->address(), QStringLiteral("stats-upower")));
        ASSERT_TRUE(system->isConnected());
        upower = std::make_unique<DBusMock>(bus->address(), QStringLiteral("upower"));
        // The mock claims its name some time after it is started; calls made before that would
        // fail.
        ASSERT_TRUE(waitUntil([&] { return system->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UPower")); }));
    }
    void TearDown() override
    {
        // The monitor goes first because it uses the connection. TearDown() also runs after a skip
        // in SetUp(), when these pointers are still null.
        monitor.reset();
        upower.reset();
        // Closing the named connection matters: Qt returns an existing connection of the same
        // name, so the next test would otherwise get one to the bus that is gone.
        if (system)
            QDBusConnection::disconnectFromBus(QStringLiteral("stats-upower"));
        ShellFixture::TearDown();
    }
    QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QList<QVariant>& args)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UPower"), path, interface, method);
        m.setArguments(args);
        // Waits up to 10 seconds. An error reply marks the test as failed but is returned all the
        // same, and the caller goes on.
        const QDBusMessage r = system->call(m, QDBus::Block, 10000);
        EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << method.toStdString() << " " << r.errorMessage().toStdString();
        return r;
    }
    void addProperty(const QString& path, const QString& name, const QVariant& value)
    {
        call(path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddProperty"),
             {QStringLiteral("org.freedesktop.UPower.Device"), name, value});
    }
    // A discharging battery "BAT0" drawing `rate` watts, with the figures the template leaves out.
    QString addBattery(double rate, int chargeCycles, double capacity)
    {
        const QString path = call(QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.DBus.Mock"),
                                  QStringLiteral("AddDischargingBattery"),
                                  {QStringLiteral("BAT0"), QStringLiteral("Battery"), 64.0, qint64(7200)})
                                 .arguments()
                                 .value(0)
                                 .toString();
        // This names the directory below sysfs where the monitor looks for the kernel's
        // cycle_count.
        addProperty(path, QStringLiteral("NativePath"), QStringLiteral("BAT0"));
        addProperty(path, QStringLiteral("EnergyRate"), rate);
        addProperty(path, QStringLiteral("EnergyFullDesign"), 125.0);
        addProperty(path, QStringLiteral("ChargeCycles"), chargeCycles);
        addProperty(path, QStringLiteral("Capacity"), capacity);
        // On battery or on mains is a property of UPower itself, not of the device, so it takes a
        // call of its own. Properties.Set expects a D-Bus variant, hence the QDBusVariant wrapper.
        call(QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
             {QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"), QVariant::fromValue(QDBusVariant(true))});
        return path;
    }
    void makeMonitor() { monitor = std::make_unique<UPowerMonitor>(*system, sysfs.path()); }

    QTemporaryDir sysfs;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<QDBusConnection> system;
    std::unique_ptr<DBusMock> upower;
    std::unique_ptr<UPowerMonitor> monitor;
};

TEST_F(UPowerStats, DischargingBatteryGivesWattsHealthCyclesAndCapacity)
{
    QDir(sysfs.path()).mkpath(QStringLiteral("BAT0"));
    QFile cycles(sysfs.filePath(QStringLiteral("BAT0/cycle_count")));
    ASSERT_TRUE(cycles.open(QIODevice::WriteOnly));
    cycles.write("312\n");
    // Closing writes the buffered text out before the monitor is made and can read it.
    cycles.close();
    const QString path = addBattery(7.25, -1, 87.0);
    makeMonitor();

    // The discharging battery's energy rate is the machine's draw now.
    ASSERT_TRUE(waitUntil([&] { return PowerHistory::systemPower(*monitor).has_value(); }));
    EXPECT_DOUBLE_EQ(*PowerHistory::systemPower(*monitor), 7.25);
    PowerHistory history(QTemporaryDir().path() + QStringLiteral("/h.json"), [&] { return PowerHistory::systemPower(*monitor); });
    history.sample();
    EXPECT_EQ(history.currentWatts(), 7.25);

    // Health from the energies, cycles from the kernel when UPower says -1; then the
    // capacity UPower reports (87) replaces the health once asked for.
    SystemStatsMonitor stats;
    stats.setPowerMonitor(monitor.get());
    stats.start();
    clock.runPending();
    ASSERT_TRUE(stats.snapshot().battery);
    EXPECT_EQ(stats.snapshot().battery->cycleCount, 312);
    // 125 is the design energy that addBattery() sets and 100 the full energy from the template,
    // so health is 0.8.
    EXPECT_DOUBLE_EQ(stats.snapshot().battery->health, 100.0 / 125.0);
    // The capacity comes as a later D-Bus reply. Each pass handles Qt's events to receive it and
    // then the fake clock's pending work to publish it in the snapshot.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        clock.runPending();
        return stats.snapshot().battery && stats.snapshot().battery->health == 0.87;
    }));
    stats.stop();

    // On mains: no reading.
    QSignalSpy changed(monitor.get(), &PowerMonitor::changed);
    call(QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
         {QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"), QVariant::fromValue(QDBusVariant(false))});
    // State 1 is charging in UPower's numbering, so the energy rate is no longer the machine's
    // draw.
    call(QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.DBus.Mock"),
         QStringLiteral("SetDeviceProperties"),
         {QVariant::fromValue(QDBusObjectPath(path)), QVariantMap{{QStringLiteral("State"), QVariant::fromValue(uint(1))}}});
    ASSERT_TRUE(waitUntil([&] { return !PowerHistory::systemPower(*monitor).has_value(); }));
    // An empty reading clears the current value; the 7.25 sampled before must not stay on show.
    history.sample();
    EXPECT_FALSE(history.currentWatts());
}

TEST_F(UPowerStats, UPowerCyclesWinOverTheKernelsAndNoBatteryMeansNoFigures)
{
    makeMonitor();
    SystemStatsMonitor stats;
    stats.setPowerMonitor(monitor.get());
    stats.start();
    clock.runPending();
    EXPECT_FALSE(stats.snapshot().battery);
    EXPECT_FALSE(PowerHistory::systemPower(*monitor));
    stats.stop();

    // The battery appears while the monitor already exists, so it must pick up the added device by
    // itself; the wait ends once its reading turns ok.
    addBattery(3.0, 41, 95.0);
    ASSERT_TRUE(waitUntil([&] { return monitor->read().status == PowerReading::Status::ok; }));
    EXPECT_EQ(monitor->read().info.cycleCount, 41);
}

} // namespace
} // namespace tindral::test
