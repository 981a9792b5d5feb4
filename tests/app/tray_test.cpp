// The menu-bar item on a StatusNotifierItem host: a watcher stand-in (python3-dbusmock)
// on the tests' private session bus receives the registration, and the item's menu
// (com.canonical.dbusmenu) holds the entries.
//
// Qt decides once per process whether a StatusNotifierItem host exists, so the checks run
// in a child process of this test binary, started after the watcher is up.

#include "TestSupport.h"

#include "app/OstrelApp.h"
#include "shell/ShellSettings.h"
#include "duviv/DuvivSettings.h"
#include "settings/SettingsWindowController.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>

using namespace tindral;

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");
const QString kPython = QStringLiteral("/usr/bin/python3");

bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The service names that called RegisterStatusNotifierItem on the stand-in, in order.
QStringList registrations()
{
    QDBusInterface mock(kWatcher, kWatcherPath, kMock);
    QDBusMessage reply = mock.call(QStringLiteral("GetMethodCalls"), QStringLiteral("RegisterStatusNotifierItem"));
    QStringList out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    // a(tav): time stamp and arguments.
    const QDBusArgument calls = reply.arguments().at(0).value<QDBusArgument>();
    calls.beginArray();
    while (!calls.atEnd()) {
        qulonglong stamp = 0;
        QVariantList args;
        calls.beginStructure();
        calls >> stamp;
        calls.beginArray();
        while (!calls.atEnd()) {
            QDBusVariant v;
            calls >> v;
            args << v.variant();
        }
        calls.endArray();
        calls.endStructure();
        if (!args.isEmpty())
            out << args.at(0).toString();
    }
    calls.endArray();
    return out;
}

// The item's menu as one line per entry: "label|enabled" or "—" for a divider, read with
// the python D-Bus binding (the menu's layout is a deeply nested variant).
const char* kReadMenu = R"(
import sys, dbus
bus = dbus.SessionBus()
menu = dbus.Interface(bus.get_object(sys.argv[1], "/MenuBar"), "com.canonical.dbusmenu")
revision, layout = menu.GetLayout(0, -1, [])
for child in layout[2]:
    props = child[1]
    if props.get("type", "") == "separator":
        print("\u2014")
    else:
        print("%s|%s" % (props.get("label", ""), "on" if props.get("enabled", True) else "off"))
)";

} // namespace

// ---- the child: runs only when the parent below starts it -------------------------------

TEST(TrayChild, RegistersWithTheWatcherAndExportsTheMenu)
{
    if (qEnvironmentVariableIsEmpty("TINDRAL_TRAY_CHILD"))
        GTEST_SKIP() << "started by X11TrayTest";
    auto store = std::make_unique<SettingsStore>();
    SettingsStore::setShared(store.get());
    QQmlApplicationEngine engine;
    SettingsWindowController::setEngine(&engine);
    {
        OstrelApp app;
        ASSERT_TRUE(waitFor([] { return !registrations().isEmpty(); })) << "no RegisterStatusNotifierItem";
        const QString item = registrations().last();
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        EXPECT_TRUE(bus->isServiceRegistered(item).value()) << item.toStdString();

        QProcess reader;
        reader.start(kPython, {QStringLiteral("-c"), QString::fromUtf8(kReadMenu), item});
        ASSERT_TRUE(waitFor([&] { return reader.state() == QProcess::NotRunning; }));
        const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines, (QStringList{"Settings|on", "Check for Updates…|off", "—", "Restart Tindral|on", "Quit|on"}))
            << reader.readAllStandardError().toStdString();

        // Off removes the item from the host; on brings it back.
        write(keys::menubarIcon, false);
        EXPECT_TRUE(waitFor([&] { return !bus->isServiceRegistered(item).value(); }));
        const int before = int(registrations().size());
        write(keys::menubarIcon, true);
        EXPECT_TRUE(waitFor([&] { return registrations().size() > before; }));
    }
    SettingsWindowController::resetForTesting();
    SettingsStore::setShared(nullptr);
}

// ---- the parent: the watcher stand-in on the tests' bus ---------------------------------

namespace {

class X11TrayTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the xcb platform";
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs a session bus";
        if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import dbusmock, dbus")}) != 0)
            GTEST_SKIP() << "needs python3-dbusmock";
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(kWatcher).value())
            GTEST_SKIP() << "a StatusNotifierWatcher already runs on this bus";
        watcher.start(kPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"), kWatcher, kWatcherPath, kWatcher});
        ASSERT_TRUE(waitFor([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(kWatcher).value();
        }));
        QDBusInterface mock(kWatcher, kWatcherPath, kMock);
        // The watcher's methods and properties that Qt's item uses.
        for (const char* method : {"RegisterStatusNotifierItem", "RegisterStatusNotifierHost"})
            ASSERT_EQ(mock.call(QStringLiteral("AddMethod"), kWatcher, QString::fromLatin1(method),
                                QStringLiteral("s"), QString(), QString())
                          .type(),
                      QDBusMessage::ReplyMessage);
        QVariantMap props{{"IsStatusNotifierHostRegistered", QVariant::fromValue(QDBusVariant(true))},
                          {"ProtocolVersion", QVariant::fromValue(QDBusVariant(0))},
                          {"RegisteredStatusNotifierItems", QVariant::fromValue(QDBusVariant(QStringList()))}};
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            ASSERT_EQ(mock.call(QStringLiteral("AddProperty"), kWatcher, it.key(), it.value()).type(),
                      QDBusMessage::ReplyMessage);
    }
    void TearDown() override
    {
        if (watcher.state() != QProcess::NotRunning) {
            watcher.terminate();
            watcher.waitForFinished(3000);
        }
        ShellFixture::TearDown();
    }
    QProcess watcher;
};

} // namespace

TEST_F(X11TrayTest, AStatusNotifierHostReceivesTheItemAndItsMenu)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TINDRAL_TRAY_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TrayChild.RegistersWithTheWatcherAndExportsTheMenu")});
    ASSERT_TRUE(waitFor([&] { return child.state() == QProcess::NotRunning; }, 60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
