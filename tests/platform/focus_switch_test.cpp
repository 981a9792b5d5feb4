/*
 * Checks three ways of turning focus on and off: running a named program with on or off, changing
 * GNOME's banner setting, and holding an inhibition on a notification server. Each is observed
 * from outside the code under test: by a script that records its arguments, by the gsettings tool,
 * and by the call log of a mock server on a private bus. The mock has to be taught Inhibit again
 * after each restart.
 */
#include "TestSupport.h"
#include "platform/FocusSwitch.h"
#include "support/PrivateServices.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QThread>

namespace tindral::test {
namespace {

// A script that writes its arguments, one a line, to `record`.
QString recordingScript(const QString& dir, const QString& name, const QString& record)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Appends, so a second run adds its lines after those of the first.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n").arg(record).toUtf8());
    // Closed before it is run: Linux refuses to execute a file that is still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Polls because the program may still be running when run() returns. Gives up after 250 tries of
// 20 ms, about 5 seconds, and returns whatever was read, so the caller's comparison shows what did
// arrive.
QString readWhenWritten(const QString& path, int lines)
{
    QString text;
    for (int i = 0; i < 250 && text.count(QLatin1Char('\n')) < lines; ++i) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(f.readAll());
        QThread::msleep(20);
    }
    return text;
}

TEST(FocusSwitchCommand, NamedProgramGetsOnOrOffAlone)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("argv"));
    recordingScript(dir.path(), QStringLiteral("Toggle Focus"), record);
    // The name is trimmed at its ends, but the space inside it is part of the file name.
    EXPECT_TRUE(CommandFocusSwitch::program(QStringLiteral("  Toggle Focus\n"), dir.path()));
    ASSERT_TRUE(CommandFocusSwitch::run(QStringLiteral("Toggle Focus"), true, dir.path()));
    EXPECT_EQ(readWhenWritten(record, 1), QStringLiteral("on\n"));
    ASSERT_TRUE(CommandFocusSwitch::run(QStringLiteral("Toggle Focus"), false, dir.path()));
    EXPECT_EQ(readWhenWritten(record, 2), QStringLiteral("on\noff\n"));

    // A name is a file name, never a command line or a path.
    const QString marker = dir.filePath(QStringLiteral("x"));
    QFile(marker).open(QIODevice::WriteOnly);
    for (const QString& name : {QStringLiteral("Toggle Focus; rm x"), QStringLiteral("../Toggle Focus"),
                                QStringLiteral("/bin/sh"), QStringLiteral(".."), QStringLiteral("  ")})
        EXPECT_FALSE(CommandFocusSwitch::run(name, true, dir.path())) << name.toStdString();
    EXPECT_TRUE(QFile::exists(marker));
    // On PATH as well.
    EXPECT_TRUE(CommandFocusSwitch::program(QStringLiteral("true"), dir.path()));
}

// GNOME's banners through GSettings, read back by the gsettings tool from a key file.
TEST(FocusSwitchGnome, BannersOffForOnAndBackForOff)
{
    if (!QFile::exists(QStringLiteral("/usr/share/glib-2.0/schemas/org.gnome.desktop.notifications.gschema.xml")))
        GTEST_SKIP() << "gsettings-desktop-schemas is not installed";
    // The key-file back end in this test program's own configuration folder (set before the
    // first use of GSettings in the process).
    qputenv("GSETTINGS_BACKEND", "keyfile");
    ASSERT_TRUE(GnomeFocusSwitch::available());
    ASSERT_TRUE(GnomeFocusSwitch::set(true));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    const QStringList get{QStringLiteral("get"), QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners")};
    // A separate process reads the value, so it must have reached the key file and not just this
    // process's memory. The setting is the reverse of the switch: focus on means show-banners is
    // false.
    EXPECT_EQ(run(QStringLiteral("gsettings"), get, env), QStringLiteral("false"));
    ASSERT_TRUE(GnomeFocusSwitch::set(false));
    EXPECT_EQ(run(QStringLiteral("gsettings"), get, env), QStringLiteral("true"));
}

// A notification server started by python3-dbusmock on a private session bus, with
// Inhibit and UnInhibit added to its template.
class NotificationServer {
public:
    explicit NotificationServer(const QString& address) : m_address(address) { start(); }
    ~NotificationServer() { stop(); }
    void start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                         QStringLiteral("notification_daemon")});
        // Only waits for the process to start; the bus name appears later, which is why
        // addMethods() polls for it.
        m_process.waitForStarted(5000);
    }
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }

private:
    QString m_address;
    QProcess m_process;
};

// Gives each test a private bus with a mock server and two connections: ours for the code under
// test, test for setting up the mock and reading its log.
class FocusSwitchNotifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!DBusMock::installed())
            GTEST_SKIP() << "python3-dbusmock is not installed";
        ASSERT_TRUE(bus.isRunning());
        test = QDBusConnection::connectToBus(bus.address(), QStringLiteral("notify-test"));
        ours = QDBusConnection::connectToBus(bus.address(), QStringLiteral("notify-ours"));
        server = std::make_unique<NotificationServer>(bus.address());
        ASSERT_TRUE(addMethods());
    }
    void TearDown() override
    {
        server.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("notify-test"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notify-ours"));
    }
    QDBusMessage mock(const QString& method)
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                                              QStringLiteral("org.freedesktop.DBus.Mock"), method);
    }
    // Waits (without running our loop) for the server, then teaches it Inhibit.
    bool addMethods()
    {
        // At most 250 tries of 20 ms. Sleeping rather than processing events leaves notices of the
        // server's return queued until Inhibit exists.
        for (int i = 0; i < 250 && !test.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value(); ++i)
            QThread::msleep(20);
        // AddMethod takes the interface, the name, the input and output signatures and the Python
        // body. Here Inhibit takes two strings and a dictionary and returns the unsigned integer
        // 42, which the test expects as the cookie.
        QDBusMessage inhibit = mock(QStringLiteral("AddMethod"));
        inhibit << QStringLiteral("org.freedesktop.Notifications") << QStringLiteral("Inhibit") << QStringLiteral("ssa{sv}")
                << QStringLiteral("u") << QStringLiteral("ret = 42");
        QDBusMessage uninhibit = mock(QStringLiteral("AddMethod"));
        uninhibit << QStringLiteral("org.freedesktop.Notifications") << QStringLiteral("UnInhibit") << QStringLiteral("u")
                  << QString() << QString();
        return test.call(inhibit).type() == QDBusMessage::ReplyMessage && test.call(uninhibit).type() == QDBusMessage::ReplyMessage;
    }
    // The names of the methods called on the server, in order.
    QStringList calls()
    {
        // Each entry of the log is a time, a method name and a list of arguments, and has to be
        // read in that order, though only the name is kept. A failed call gives an empty list, the
        // same as a log with no calls.
        const QDBusMessage reply = test.call(mock(QStringLiteral("GetCalls")));
        QStringList out;
        if (reply.type() != QDBusMessage::ReplyMessage)
            return out;
        const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            arg.beginStructure();
            quint64 time = 0;
            QString method;
            arg >> time >> method;
            QVariantList args;
            arg >> args;
            arg.endStructure();
            out << method;
        }
        arg.endArray();
        return out;
    }

    // Declared first, so it is destroyed last and outlives the server and connections that use it.
    PrivateBus bus;
    QDBusConnection test{QString()};
    QDBusConnection ours{QString()};
    std::unique_ptr<NotificationServer> server;
};

TEST_F(FocusSwitchNotifications, InhibitKeptReleasedAndRenewedAfterARestart)
{
    NotificationInhibitFocusSwitch inhibit(ours);
    ASSERT_TRUE(inhibit.set(true));
    EXPECT_EQ(inhibit.cookie(), 42u);
    EXPECT_TRUE(inhibit.set(true));   // held: not taken twice
    EXPECT_EQ(calls(), QStringList{QStringLiteral("Inhibit")});

    // The server restarts: the inhibition is taken again from the new one.
    server->stop();
    server->start();
    ASSERT_TRUE(addMethods());
    // The new process starts with an empty log, so an Inhibit here can only come from the switch
    // taking it again. waitUntil lets the switch react in the meantime.
    ASSERT_TRUE(waitUntil([&] { return calls().contains(QStringLiteral("Inhibit")); }));
    EXPECT_TRUE(inhibit.isHeld());

    ASSERT_TRUE(inhibit.set(false));
    EXPECT_FALSE(inhibit.isHeld());
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("Inhibit"), QStringLiteral("UnInhibit")}));

    // Off: a restart takes nothing.
    server->stop();
    server->start();
    ASSERT_TRUE(addMethods());
    // There is no event to wait for, so up to 20 rounds of at most 20 ms each give an unwanted
    // renewal the chance to show in the log.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(FocusSwitchNotifications, ServerWithoutInhibitDoesNothing)
{
    // Stopped first: make_unique starts the new server before the assignment destroys the old one,
    // which would still own the bus name.
    server->stop();
    server = std::make_unique<NotificationServer>(bus.address());   // without the added methods
    for (int i = 0; i < 250 && !test.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value(); ++i)
        QThread::msleep(20);
    NotificationInhibitFocusSwitch inhibit(ours);
    EXPECT_FALSE(inhibit.set(true));
    EXPECT_FALSE(inhibit.isHeld());
}

} // namespace
} // namespace tindral::test
