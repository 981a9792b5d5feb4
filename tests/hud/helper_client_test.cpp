/*
 * Exercises the D-Bus client of the helper program on private buses, apart from the desktop's
 * session. The HelperActivation fixture lets the bus start the built helper on the first call and
 * covers answers, authorization, energy rows and rebinding after the helper dies. Further tests
 * put a foreign object, a silent one or nothing at all behind the helper's name and check what the
 * client falls back to. The last test covers writing the activation file, using temporary folders
 * only. Answers arrive through callbacks, so the tests wait with waitUntil before they read the
 * captured variables.
 */
#include "hud/XPCHelperClient.h"
#include "platform/NotificationCenter.h"
#include "support/PrivateServices.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QCoreApplication>
#include <csignal>
#include <gtest/gtest.h>

using namespace tindral;
using tindral::test::PrivateBus;
using tindral::test::waitUntil;

namespace {

// The session the bus starts the helper in: no X display, so the helper is not trusted.
QProcessEnvironment helperEnvironment()
{
    // Starts from the test's own environment and drops both display variables, so the outcome does
    // not depend on the desktop the tests run in.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("TINDRAL_TESTING"), QStringLiteral("1"));
    return env;
}

// A program that took the helper's name and answers the energy list itself.
class ImpostorHelper : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& call, const QDBusConnection& connection) override
    {
        QDBusArgument a;
        a.beginStructure();
        // The row has the same five keys that the real helper's rows carry, so the content gives
        // no reason to reject it; what differs is who answers.
        a << true << QByteArray(R"([{"name":"Pay here","path":"/tmp/x.app","pid":1,"watts":99,"cpu":99}])");
        a.endStructure();
        connection.send(call.createReply(QVariant::fromValue(a)));
        // True tells Qt that the call was dealt with; with false Qt would send an error reply of
        // its own.
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

// An object that takes every call and never answers (a hung helper).
class SilentHelper : public QDBusVirtualObject {
public:
    // Returning true without sending a reply keeps Qt from answering with an error, so the caller
    // waits until its own time limit runs out.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
    QString introspect(const QString&) const override { return {}; }
};

} // namespace

// The built helper, started by D-Bus activation from its .service file on a private bus.
class HelperActivation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bus finds the service file in this build folder, and the helper it starts inherits
        // the environment given here.
        bus = std::make_unique<PrivateBus>(QStringLiteral(TINDRAL_BUILD_DIR "/share/dbus-1/services"), helperEnvironment());
        ASSERT_TRUE(bus->isRunning());
        // Qt keeps a named connection in a process-wide registry until disconnectFromBus, so
        // TearDown has to release the name before the next test uses it again.
        connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus->address(), QStringLiteral("client-test")));
        ASSERT_TRUE(connection->isConnected());
        client = std::make_unique<XPCHelperClient>(*connection);
        // The client takes answers only from a program at one of these paths, here the helper of
        // this build.
        client->setTrustedHelperPaths({QStringLiteral(TINDRAL_BUILD_DIR "/bin/TindralXPCHelper")});
        client->setDisplayEnvironment({});   // a client on no display gives the helper none
        token = NotificationCenter::shared().addObserver(QStringLiteral("accessibilityAuthorizationChanged"), nullptr,
                                                         [this](const Notification& n) {
                                                             posted.append(n.userInfo.value(QStringLiteral("granted")).toBool());
                                                         });
    }
    void TearDown() override
    {
        // The observer goes first: its callback captures the fixture and appends to posted, while
        // the notification centre outlives both.
        NotificationCenter::shared().removeObserver(token);
        // The client works on the connection, so it is destroyed before that connection is closed.
        client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client-test"));
    }
    // Asks the bus which process owns the helper's name. Without an owner the reply is invalid and
    // the result is 0, which tests must rule out before using it as a process number.
    uint helperPid()
    {
        const QDBusReply<uint> pid = connection->interface()->servicePid(XPCHelperClient::serviceName);
        return pid.isValid() ? pid.value() : 0;
    }

    // Declared first and therefore destroyed last, after the client and the connection that depend
    // on it.
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<XPCHelperClient> client;
    // Kept so that TearDown can remove the observer.
    ObserverToken token;
    // Collects the granted flag of each announcement in order, so a test can check both the values
    // and how many were posted.
    QList<bool> posted;
};

TEST_F(HelperActivation, EveryMethodAnswersExactlyOnce)
{
    // Creating the client binds nothing; the first call does, and isBound() is true right after
    // it, before an answer has arrived.
    EXPECT_FALSE(client->isBound());
    // Counts answers by method. Six entries mean that each method with a callback has answered at
    // least once; the later loop rejects a second answer.
    std::map<std::string, int> replies;
    std::optional<QByteArray> energy;
    client->isAccessibilityAuthorized([&](bool trusted) {
        ++replies["trust"];
        EXPECT_FALSE(trusted);   // no X display in the helper's session
    });
    EXPECT_TRUE(client->isBound());
    client->requestAccessibilityAuthorization();   // no answer; later calls are still served
    client->topEnergyConsumers(6, [&](std::optional<QByteArray> json) {
        ++replies["energy"];
        energy = json;
    });
    client->currentKeyboardBrightness([&](std::optional<float>) { ++replies["keyboard"]; });
    client->setKeyboardBrightness(0.5f, [&](bool) { ++replies["setKeyboard"]; });
    client->currentScreenBrightness([&](std::optional<float> level) {
        ++replies["screen"];
        // Without a backlight device the level must be empty, because 0 would be a real reading.
        if (QDir(QStringLiteral("/sys/class/backlight")).isEmpty())
            EXPECT_FALSE(level.has_value());   // nothing, not 0
    });
    client->setScreenBrightness(0.5f, [&](bool) { ++replies["setScreen"]; });
    ASSERT_TRUE(waitUntil([&] { return replies.size() == 6; }, 20));
    // The condition cannot become true, so this waits out its full time while a surplus reply
    // could still be delivered.
    waitUntil([] { return false; }, 0.3);   // nothing more arrives
    for (const auto& [name, count] : replies)
        EXPECT_EQ(count, 1) << name;
    ASSERT_TRUE(energy.has_value());
    EXPECT_TRUE(QJsonDocument::fromJson(*energy).isArray());
    // The recorded value is optional: false means the helper answered no, and an empty value would
    // mean that no answer was recorded.
    EXPECT_EQ(client->recordedAuthorization(), std::optional<bool>(false));
}

// A session whose bus was started without DISPLAY (a bare window manager, many minimal
// sessions): the helper the bus starts judges trust on the client's display all the same.
TEST_F(HelperActivation, TrustFollowsTheClientsDisplayOnABusWithoutOne)
{
    // The bus itself was started without a display, so a positive answer below depends on what the
    // client passes on.
    const QMap<QString, QString> display = XPCHelperClient::programDisplayEnvironment();
    if (!display.contains(QStringLiteral("DISPLAY")))
        GTEST_SKIP() << "needs an X server";
    // Replaces the empty set from SetUp before the first call is made.
    client->setDisplayEnvironment(display);
    std::optional<bool> trusted;
    client->isAccessibilityAuthorized([&](bool t) { trusted = t; });
    ASSERT_TRUE(waitUntil([&] { return trusted.has_value(); }, 20));
    EXPECT_TRUE(*trusted);
    EXPECT_EQ(client->recordedAuthorization(), std::optional<bool>(true));
    // Nothing was recorded before, so the first answer counts as a change and is posted once.
    EXPECT_EQ(posted, QList<bool>{true});
}

TEST_F(HelperActivation, EnergyRowsCarryTheFiveKeys)
{
    // The outer optional tells whether the callback has run, the inner one whether it brought
    // data; a single optional could not tell an empty answer from one still pending.
    std::optional<std::optional<QByteArray>> energy;
    client->topEnergyConsumers(6, [&](std::optional<QByteArray> json) { energy = json; });
    ASSERT_TRUE(waitUntil([&] { return energy.has_value(); }, 20));
    ASSERT_TRUE(energy->has_value());   // the helper the bus started is ours
    // A second request measures over the interval since the first, and burns some time to list.
    volatile double sink = 0;
    // sink is volatile, so the compiler must carry out each addition and cannot drop the loop.
    for (int i = 0; i < 30'000'000; ++i)
        sink = sink + i * 0.5;
    // Emptied again, or the next wait would end at once on the first request's answer.
    energy.reset();
    client->topEnergyConsumers(6, [&](std::optional<QByteArray> json) { energy = json; });
    ASSERT_TRUE(waitUntil([&] { return energy.has_value(); }, 20));
    ASSERT_TRUE(energy->has_value());
    const QJsonArray rows = QJsonDocument::fromJson(**energy).array();
    // Six is the limit passed with the request; fewer rows are accepted.
    EXPECT_LE(rows.size(), 6);
    for (const QJsonValue& row : rows) {
        const QJsonObject o = row.toObject();
        const QStringList keys = o.keys();
        // Compared as sets: the order of keys is free, but a missing or additional key fails.
        EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()),
                  (QSet<QString>{"name", "path", "pid", "watts", "cpu"}));
        EXPECT_TRUE(o.value("name").isString());
        EXPECT_TRUE(o.value("pid").isDouble());
        EXPECT_TRUE(o.value("cpu").isDouble());
    }
}

TEST(HelperClientOwner, AForeignOwnerOfTheNameIsRefused)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection impostor = QDBusConnection::connectToBus(bus.address(), QStringLiteral("impostor"));
    ImpostorHelper object;
    // The object is registered before the name, so a call reaching the new owner already finds
    // something to answer it.
    ASSERT_TRUE(impostor.registerVirtualObject(XPCHelperClient::objectPath, &object));
    ASSERT_TRUE(impostor.registerService(XPCHelperClient::serviceName));
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("owner-client"));
    {
        // The inner scope destroys the client before its connection is closed further down.
        XPCHelperClient client(connection);
        client.setTrustedHelperPaths({QStringLiteral(TINDRAL_BUILD_DIR "/bin/TindralXPCHelper")});
        std::optional<std::optional<QByteArray>> energy;
        client.topEnergyConsumers(6, [&](std::optional<QByteArray> json) { energy = json; });
        ASSERT_TRUE(waitUntil([&] { return energy.has_value(); }, 20));
        EXPECT_FALSE(energy->has_value());   // answered, but not by our helper: nothing taken
    }
    // The check itself: this test program is not the helper; the helper's own file is.
    EXPECT_FALSE(XPCHelperClient::runsTrustedProgram(QCoreApplication::applicationPid(),
                                                     {QStringLiteral(TINDRAL_BUILD_DIR "/bin/TindralXPCHelper")}));
    // With this program's own file in the list the same process passes, so the outcome depends on
    // the process's executable and the list together.
    EXPECT_TRUE(XPCHelperClient::runsTrustedProgram(QCoreApplication::applicationPid(),
                                                    {QCoreApplication::applicationFilePath()}));
    // Numbers that belong to no ordinary process are refused, even with a matching path in the
    // list.
    EXPECT_FALSE(XPCHelperClient::runsTrustedProgram(0, {QCoreApplication::applicationFilePath()}));
    EXPECT_FALSE(XPCHelperClient::runsTrustedProgram(-1, {QCoreApplication::applicationFilePath()}));
    impostor.unregisterService(XPCHelperClient::serviceName);
    QDBusConnection::disconnectFromBus(QStringLiteral("owner-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

TEST_F(HelperActivation, EnsureAnswersHalfASecondLaterAndTrustIsAnnouncedOnChangeOnly)
{
    std::optional<bool> answer;
    QElapsedTimer elapsed;
    // Started before the call, so the measured time covers the whole delay.
    elapsed.start();
    client->ensureAccessibilityAuthorization(false, [&](bool granted) { answer = granted; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    // The bound is 450 ms and not 500, which leaves room for a timer that fires slightly early.
    EXPECT_GE(elapsed.elapsed(), 450);   // the one re-check, 0.5 s after the call
    EXPECT_FALSE(*answer);
    EXPECT_EQ(posted, QList<bool>{false});   // the first answer is a change

    int more = 0;
    // Both answers are false, as already recorded, so posted must keep its single entry.
    client->isAccessibilityAuthorized([&](bool) { ++more; });
    client->isAccessibilityAuthorized([&](bool) { ++more; });
    ASSERT_TRUE(waitUntil([&] { return more == 2; }));
    EXPECT_EQ(posted, QList<bool>{false});   // equal answers post nothing
}

TEST_F(HelperActivation, RebindsAfterTheHelperIsKilledAndTheHelperEndsWithTheBus)
{
    bool first = false;
    client->isAccessibilityAuthorized([&](bool) { first = true; });
    ASSERT_TRUE(waitUntil([&] { return first; }));
    const uint pid = helperPid();
    // The test must stop on 0, because kill() with process 0 signals the whole process group of
    // the caller, this test included.
    ASSERT_NE(pid, 0u);
    ::kill(pid_t(pid), SIGKILL);   // the helper this test's bus started
    // Waits until the client has noticed the loss, so that the next call has to bind anew instead
    // of going to the dead process.
    ASSERT_TRUE(waitUntil([&] { return !client->isBound(); }));

    int answers = 0;
    client->isAccessibilityAuthorized([&](bool) { ++answers; });
    ASSERT_TRUE(waitUntil([&] { return answers == 1; }));
    const uint second = helperPid();
    EXPECT_NE(second, 0u);
    // A different process number shows that the bus started a new helper.
    EXPECT_NE(second, pid);
    EXPECT_TRUE(client->isBound());

    // The session ends: the helper goes with its bus.
    bus->stop();
    // The process ends some time after the bus does, so this polls until its /proc folder is gone
    // or its stat file can no longer be opened.
    EXPECT_TRUE(waitUntil([&] { return !QDir(QStringLiteral("/proc/%1").arg(second)).exists()
                                       || QFile(QStringLiteral("/proc/%1/stat").arg(second)).open(QIODevice::ReadOnly) == false; }));
}

TEST(HelperClientFallback, AHungHelperTimesOutToTheFallbacks)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("silent-service"));
    SilentHelper silent;
    ASSERT_TRUE(service.registerVirtualObject(XPCHelperClient::objectPath, &silent));
    ASSERT_TRUE(service.registerService(XPCHelperClient::serviceName));
    {
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("silent-client"));
        XPCHelperClient client(connection);
        // 200 ms is far below the usual D-Bus limit of about 25 seconds, so fallbacks arriving
        // within the wait below show that this setting is applied.
        client.setCallTimeout(200);
        std::optional<bool> trusted;
        std::optional<std::optional<float>> level;
        std::optional<std::optional<QByteArray>> energy;
        client.isAccessibilityAuthorized([&](bool t) { trusted = t; });
        client.currentScreenBrightness([&](std::optional<float> l) { level = l; });
        client.topEnergyConsumers(6, [&](std::optional<QByteArray> j) { energy = j; });
        // Tests whether each optional holds a value, not the value itself; a trusted of false
        // still counts as an answer.
        ASSERT_TRUE(waitUntil([&] { return trusted && level && energy; }, 5));
        EXPECT_FALSE(*trusted);
        EXPECT_FALSE(level->has_value());
        EXPECT_FALSE(energy->has_value());
        EXPECT_FALSE(client.recordedAuthorization().has_value());   // a failure records nothing
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("silent-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("silent-service"));
}

TEST(HelperClientFallback, NoHelperGivesTheFallbacksAtOnce)
{
    PrivateBus bus;   // no service folder: nothing to start
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("nohelper-client"));
    {
        XPCHelperClient client(connection);
        std::optional<bool> set;
        client.setScreenBrightness(0.3f, [&](bool ok) { set = ok; });
        // No call timeout is set in this test, so the answer has to come from the bus reporting
        // that the name has no owner.
        ASSERT_TRUE(waitUntil([&] { return set.has_value(); }, 5));
        EXPECT_FALSE(*set);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("nohelper-client"));
}

TEST(HelperActivationFile, WrittenForTheHelperBesideTheProgramUnlessInstalled)
{
    // Three separate folders take the place of the build tree, the user's data folder and a system
    // data folder, so no real activation file is touched.
    QTemporaryDir build, home, system;
    const QString program = build.path() + QStringLiteral("/bin");
    QDir().mkpath(program);
    const QString file = home.path() + QStringLiteral("/dbus-1/services/com.tindral.app.TindralXPCHelper.service");
    // An empty result means that nothing was written; a path is returned only when the file was
    // created.
    EXPECT_EQ(XPCHelperClient::ensureActivationFile(program, home.path(), {system.path()}), QString());   // no helper

    // An empty executable file is enough here, since this test does not start it.
    QFile helper(program + QStringLiteral("/TindralXPCHelper"));
    ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
    helper.close();
    helper.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // An installed copy (no build folder around it) writes nothing: it has its installed file.
    EXPECT_EQ(XPCHelperClient::ensureActivationFile(program, home.path(), {system.path()}), QString());
    EXPECT_FALSE(QFile::exists(file));

    QFile cache(build.path() + QStringLiteral("/CMakeCache.txt"));   // a build folder
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.close();
    // The build folder is recognized by the CMakeCache.txt one level above the program's folder,
    // the single thing that changed since the previous call.
    EXPECT_EQ(XPCHelperClient::ensureActivationFile(program, home.path(), {system.path()}), file);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Exec=\"" + program.toUtf8() + "/TindralXPCHelper\""));
    // The file already has the wanted content, so the result is empty although the file exists.
    EXPECT_EQ(XPCHelperClient::ensureActivationFile(program, home.path(), {system.path()}), QString());   // as it is

    QDir().mkpath(system.path() + QStringLiteral("/dbus-1/services"));
    // The installed file is empty too: its presence under the same name is what stops the writing.
    QFile installed(system.path() + QStringLiteral("/dbus-1/services/com.tindral.app.TindralXPCHelper.service"));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.close();
    // Without this removal the empty result below could also come from the user's file being up to
    // date.
    QFile::remove(file);
    EXPECT_EQ(XPCHelperClient::ensureActivationFile(program, home.path(), {system.path()}), QString());
    EXPECT_FALSE(QFile::exists(file));
}
