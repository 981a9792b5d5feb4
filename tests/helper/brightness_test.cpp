/*
 * Follows a brightness level from the conversion into device steps, through sysfs-style files in
 * temporary directories, up to the classes that speak D-Bus. The display is read from files and
 * set through a logind session, while the keyboard goes through UPower and uses files only as a
 * fallback for reading. The D-Bus tests share a fixture that starts a private bus, connects to it,
 * launches the mock daemons and waits for their names; each test then adds the mock objects it
 * needs before relying on them. Asynchronous results are turned into plain return values by
 * await().
 */
#include "helper/Brightness.h"
#include "support/PrivateServices.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tindral::helper;
using tindral::test::DBusMock;
using tindral::test::PrivateBus;
using tindral::test::waitUntil;

namespace {

// Creates the parent directories first, so a test can lay out a device tree by naming its files.
// Opening with WriteOnly truncates, so a second call replaces the value, and the file is flushed
// and closed on return, ready for the code under test to read.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

const double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(BrightnessSteps, ClampAndRefuse)
{
    struct Row {
        double level;
        int max;
        std::optional<int> step;
    };
    // Finite levels are clamped to 0..1 and then scaled: 1.5 of 100 gives 100, and 0.34 of 3 is
    // 1.02, which gives step 1. Infinity is refused rather than clamped to the maximum, and a
    // maximum of 0 leaves no step to choose.
    const Row rows[] = {
        {0.5, 100, 50},    {1.5, 100, 100}, {-0.2, 100, 0},
        {notANumber, 100, std::nullopt}, {std::numeric_limits<double>::infinity(), 100, std::nullopt},
        {0.5, 0, std::nullopt},   {0.34, 3, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(deviceStep(r.level, r.max), r.step) << r.level << " of " << r.max;
}

TEST(BrightnessSysfs, PicksTheDeviceAndReadsItsLevel)
{
    QTemporaryDir root;
    // The directory does not exist yet: that means no device and no level, not an error.
    SysfsLevel none(root.filePath(QStringLiteral("backlight")), SysfsLevel::Kind::backlight);
    EXPECT_EQ(none.device(), QString());
    EXPECT_FALSE(none.level().has_value());

    writeFile(root.filePath(QStringLiteral("backlight/acpi_video0/type")), "firmware\n");
    writeFile(root.filePath(QStringLiteral("backlight/acpi_video0/max_brightness")), "0\n");   // broken
    writeFile(root.filePath(QStringLiteral("backlight/intel_backlight/type")), "raw\n");
    writeFile(root.filePath(QStringLiteral("backlight/intel_backlight/max_brightness")), "1000\n");
    writeFile(root.filePath(QStringLiteral("backlight/intel_backlight/brightness")), "250\n");
    SysfsLevel display(root.filePath(QStringLiteral("backlight")), SysfsLevel::Kind::backlight);
    // The type decides, even though only the raw device has usable values at this point.
    EXPECT_EQ(display.device(), "acpi_video0");   // firmware first
    // A reading of 0.25 here would mean that level() had slipped over to intel_backlight (250 of
    // 1000) instead of staying with the chosen device.
    EXPECT_FALSE(display.level().has_value());    // … and it cannot be read
    writeFile(root.filePath(QStringLiteral("backlight/acpi_video0/max_brightness")), "10\n");
    writeFile(root.filePath(QStringLiteral("backlight/acpi_video0/brightness")), "7\n");
    // The same object now gives 7 / 10, so level() reads the files anew on each call and does not
    // keep the earlier failure.
    EXPECT_NEAR(*display.level(), 0.7, 1e-12);

    // A directory of LEDs also holds ones that are no keyboard backlight; this one must be passed
    // over although it has a maximum and sorts first by name.
    writeFile(root.filePath(QStringLiteral("leds/input3::capslock/max_brightness")), "1\n");
    writeFile(root.filePath(QStringLiteral("leds/tpacpi::kbd_backlight/max_brightness")), "2\n");
    writeFile(root.filePath(QStringLiteral("leds/tpacpi::kbd_backlight/brightness")), "1\n");
    SysfsLevel keyboard(root.filePath(QStringLiteral("leds")), SysfsLevel::Kind::keyboardLeds);
    EXPECT_EQ(keyboard.device(), "tpacpi::kbd_backlight");
    // Step 1 of 2.
    EXPECT_NEAR(*keyboard.level(), 0.5, 1e-12);
}

// Moved here with the sysfs reading, from the notch tests.
TEST(BrightnessSysfs, PicksTheFirmwareInterfaceAndReadsTheLevel)
{
    QTemporaryDir root;
    auto device = [&](const QString& name, const QString& type, int max, int now) {
        QDir(root.path()).mkpath(name);
        auto put = [&](const QString& file, const QString& text) {
            QFile f(root.path() + QLatin1Char('/') + name + QLatin1Char('/') + file);
            // ASSERT_TRUE returns from this lambda only, so a failed open is recorded while the
            // test itself goes on.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8() + "\n");
        };
        put(QStringLiteral("type"), type);
        put(QStringLiteral("max_brightness"), QString::number(max));
        put(QStringLiteral("brightness"), QString::number(now));
    };
    // Here the directory exists but is empty, unlike the missing one in the test above.
    SysfsLevel none(root.path(), SysfsLevel::Kind::backlight);
    EXPECT_EQ(none.level(), std::nullopt);
    device(QStringLiteral("acpi_video0"), QStringLiteral("firmware"), 100, 25);
    device(QStringLiteral("amdgpu_bl0"), QStringLiteral("raw"), 255, 255);
    SysfsLevel backlight(root.path(), SysfsLevel::Kind::backlight);
    EXPECT_EQ(backlight.device(), "acpi_video0");
    ASSERT_TRUE(backlight.level());
    // 25 of 100 from the firmware device; the raw one would have given 255 of 255, or 1.0.
    EXPECT_DOUBLE_EQ(*backlight.level(), 0.25);
}

// logind and UPower stand-ins (python3-dbusmock) on a private bus in place of the system bus.
class BrightnessDaemons : public ::testing::Test {
protected:
    // The order matters: the bus must run before anything can connect to it, and the mocks need
    // its address. A skip or a failed assertion here keeps the test body from running, but
    // TearDown() still runs.
    void SetUp() override
    {
        if (!DBusMock::installed())
            GTEST_SKIP() << "python3-dbusmock is not installed";
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->isRunning());
        // The connection is registered in the process under this name. TearDown() has to release
        // it, since connecting again under a name still in use returns the old connection, which
        // belongs to the previous test's bus.
        system = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus->address(), QStringLiteral("brightness-test")));
        ASSERT_TRUE(system->isConnected());
        upower = std::make_unique<DBusMock>(bus->address(), QStringLiteral("upower"));
        logind = std::make_unique<DBusMock>(bus->address(), QStringLiteral("logind"));
        // The mocks are separate processes and claim their names some time after being started; a
        // call made earlier could find nobody there.
        ASSERT_TRUE(waitUntil([&] {
            return system->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UPower"))
                   && system->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));
        }));
        // Gives the display a starting level of 400 / 1000 = 0.4.
        writeFile(sysfs.filePath(QStringLiteral("backlight/intel_backlight/type")), "raw\n");
        writeFile(sysfs.filePath(QStringLiteral("backlight/intel_backlight/max_brightness")), "1000\n");
        writeFile(sysfs.filePath(QStringLiteral("backlight/intel_backlight/brightness")), "400\n");
    }
    void TearDown() override
    {
        // Still null when SetUp() skipped or stopped before connecting.
        if (system)
            QDBusConnection::disconnectFromBus(QStringLiteral("brightness-test"));
    }
    // Calls the control interface that python-dbusmock puts on its objects. It blocks for up to 10
    // seconds and hands back error replies as ordinary messages, so callers must check the type
    // where failure matters.
    QDBusMessage mockCall(const QString& service, const QString& path, const QString& method, const QList<QVariant>& args)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
        m.setArguments(args);
        return system->call(m, QDBus::Block, 10000);
    }
    // The keyboard-backlight object that Debian's upower template lacks.
    void addKeyboard(int max)
    {
        // Each entry holds name, input signature, output signature and Python body. SetBrightness
        // stores its argument on the mock object and GetBrightness returns it, so a test can read
        // back what it set; until the first set the level is 1.
        const QString methods = QStringLiteral("[('GetMaxBrightness', '', 'i', 'ret = %1'), "
                                               "('GetBrightness', '', 'i', 'ret = getattr(self, \\'level\\', 1)'), "
                                               "('SetBrightness', 'i', '', 'self.level = args[0]')]")
                                    .arg(max);
        // Goes through the gdbus tool, which builds the array of structures for the methods from
        // text, so no matching Qt type has to be registered.
        const QString out = tindral::test::run(
            QStringLiteral("gdbus"),
            {QStringLiteral("call"), QStringLiteral("--address"), bus->address(), QStringLiteral("-d"),
             QStringLiteral("org.freedesktop.UPower"), QStringLiteral("-o"), QStringLiteral("/org/freedesktop/UPower"),
             QStringLiteral("-m"), QStringLiteral("org.freedesktop.DBus.Mock.AddObject"),
             QStringLiteral("/org/freedesktop/UPower/KbdBacklight"), QStringLiteral("org.freedesktop.UPower.KbdBacklight"),
             QStringLiteral("{}"), methods});
        // gdbus prints () for a reply without values, which is what a successful AddObject gives.
        ASSERT_EQ(out, QStringLiteral("()"));
    }
    // A session with SetBrightness, found by GetSessionByPID (both missing from the template).
    void addSession()
    {
        // The argument types must match the mock's signature, hence 1000u for an unsigned integer.
        // The session has to be added first, because a method is attached to its object path
        // further down.
        QDBusMessage r = mockCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                  QStringLiteral("AddSession"),
                                  {QStringLiteral("c7"), QStringLiteral("seat0"), 1000u, QStringLiteral("someone"), true});
        ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
        // Returns the same session for whatever process id is asked, so the pid used by the tests
        // need not exist.
        r = mockCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                     QStringLiteral("AddMethod"),
                     {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"), QStringLiteral("u"),
                      QStringLiteral("o"), QStringLiteral("ret = '/org/freedesktop/login1/session/c7'")});
        ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
        // The call does nothing but get recorded by the mock, which is where setBrightnessCalls()
        // finds it.
        r = mockCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/c7"),
                     QStringLiteral("AddMethod"),
                     {QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"), QStringLiteral("ssu"),
                      QString(), QString()});
        ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    }
    // The arguments of the session's SetBrightness calls, as "subsystem name value".
    QStringList setBrightnessCalls()
    {
        const QDBusMessage r = mockCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/c7"),
                                        QStringLiteral("GetMethodCalls"), {QStringLiteral("SetBrightness")});
        QStringList out;
        // The reply is an array of structures, each a timestamp and a list of variants.
        // QDBusArgument is read strictly in sequence, so the timestamp must be extracted even
        // though it is not used.
        const QDBusArgument calls = r.arguments().value(0).value<QDBusArgument>();
        calls.beginArray();
        while (!calls.atEnd()) {
            quint64 time;
            QVariantList args;
            calls.beginStructure();
            calls >> time >> args;
            calls.endStructure();
            QStringList parts;
            for (const QVariant& a : args)
                parts.append(a.toString());
            // Gives for example "backlight intel_backlight 250", in the order the calls were made.
            out.append(parts.join(QLatin1Char(' ')));
        }
        calls.endArray();
        return out;
    }
    // Starts an asynchronous operation with a callback that stores the result, then waits for it.
    // The outer optional tells "not answered yet" from an answer that is itself empty, as when T
    // is std::optional<double>. If no answer comes in time, the test is marked as failed and a
    // default T is returned.
    template <typename T>
    T await(const std::function<void(std::function<void(T)>)>& start)
    {
        std::optional<T> result;
        start([&](T v) { result = v; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(T{});
    }

    QTemporaryDir sysfs;
    // Members are destroyed in reverse order, so the mocks go first, then the connection, and the
    // bus they all use after them.
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<QDBusConnection> system;
    std::unique_ptr<DBusMock> upower;
    std::unique_ptr<DBusMock> logind;
};

TEST_F(BrightnessDaemons, DisplayIsReadFromSysfsAndSetThroughTheCallersSession)
{
    addSession();
    ScreenBrightness screen(sysfs.filePath(QStringLiteral("backlight")), *system);
    EXPECT_TRUE(screen.isAvailable());
    EXPECT_NEAR(*screen.level(), 0.4, 1e-12);

    // Levels are clamped, then scaled to the device's maximum of 1000: 0.25 becomes 250, 1.5
    // becomes 1000 and -0.2 becomes 0.
    const std::pair<double, QString> rows[] = {
        {0.25, QStringLiteral("backlight intel_backlight 250")},
        {1.5, QStringLiteral("backlight intel_backlight 1000")},
        {-0.2, QStringLiteral("backlight intel_backlight 0")},
    };
    QStringList expected;
    for (const auto& [level, call] : rows) {
        // The init capture gives the lambda its own copy of the structured binding.
        EXPECT_TRUE(await<bool>([&, level = level](auto done) { screen.setLevel(level, 4321, done); })) << level;
        expected.append(call);
    }
    EXPECT_FALSE(await<bool>([&](auto done) { screen.setLevel(notANumber, 4321, done); }));
    // Still just the three calls from the table: the refused level reported false without reaching
    // the session.
    EXPECT_EQ(setBrightnessCalls(), expected);

    ScreenBrightness none(sysfs.filePath(QStringLiteral("nothing")), *system);
    EXPECT_FALSE(none.isAvailable());
    EXPECT_FALSE(none.level().has_value());
    // Without a device the callback is still called, with false; otherwise await() would run into
    // its timeout.
    EXPECT_FALSE(await<bool>([&](auto done) { none.setLevel(0.5, 4321, done); }));
}

TEST_F(BrightnessDaemons, KeyboardThroughUPowerClampedWithSysfsAsReadFallback)
{
    // Neither source exists yet: the UPower mock has no keyboard object and there is no leds
    // directory. All three operations must still answer.
    KeyboardBrightness missing(sysfs.filePath(QStringLiteral("leds")), *system);
    EXPECT_FALSE(await<bool>([&](auto r) { missing.isAvailable(r); }));
    EXPECT_FALSE(await<std::optional<double>>([&](auto r) { missing.level(r); }).has_value());
    EXPECT_FALSE(await<bool>([&](auto r) { missing.setLevel(0.5, r); }));

    writeFile(sysfs.filePath(QStringLiteral("leds/smc::kbd_backlight/max_brightness")), "4\n");
    writeFile(sysfs.filePath(QStringLiteral("leds/smc::kbd_backlight/brightness")), "3\n");
    // The object made before the files existed finds them now, and reads 3 / 4 = 0.75 although
    // UPower still offers no keyboard.
    EXPECT_TRUE(await<bool>([&](auto r) { missing.isAvailable(r); }));
    EXPECT_NEAR(*await<std::optional<double>>([&](auto r) { missing.level(r); }), 0.75, 1e-12);

    addKeyboard(3);
    KeyboardBrightness keyboard(sysfs.filePath(QStringLiteral("leds")), *system);
    EXPECT_TRUE(await<bool>([&](auto r) { keyboard.isAvailable(r); }));
    // The files still say 0.75, so 1 / 3, the mock's starting level over its maximum, shows that
    // UPower is preferred once it has a keyboard.
    EXPECT_NEAR(*await<std::optional<double>>([&](auto r) { keyboard.level(r); }), 1.0 / 3, 1e-12);
    // Each level set is paired with the one read back, which is limited to whole steps of 3: 0.7 *
    // 3 = 2.1 becomes step 2 and reads as 2/3, while 1.5 and -0.2 are clamped to steps 3 and 0.
    const std::pair<double, double> rows[] = {{1.5, 1.0}, {-0.2, 0.0}, {0.7, 2.0 / 3}};
    for (const auto& [level, readBack] : rows) {
        EXPECT_TRUE(await<bool>([&, level = level](auto r) { keyboard.setLevel(level, r); })) << level;
        EXPECT_NEAR(*await<std::optional<double>>([&](auto r) { keyboard.level(r); }), readBack, 1e-12) << level;
    }
    EXPECT_FALSE(await<bool>([&](auto r) { keyboard.setLevel(notANumber, r); }));
    // The refused value changed nothing: the level is still the one set by the table's last row.
    EXPECT_NEAR(*await<std::optional<double>>([&](auto r) { keyboard.level(r); }), 2.0 / 3, 1e-12);
}
