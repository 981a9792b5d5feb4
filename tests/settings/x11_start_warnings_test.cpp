// The application started as a user starts it, under the tests' X server and bus: its
// windows (the notch, the onboarding of a first start, the settings window) come up without
// one QML warning.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "support/X11Windows.h"

using namespace tindral;
using tindral::test::viewableWindowTitled;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(X11AppStart, TheWindowsComeUpWithoutAQmlWarning)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the xcb platform and an X server";
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a session bus";
    const QString app = QStringLiteral(TINDRAL_BUILD_DIR "/bin/Tindral");
    if (!QFileInfo::exists(app))
        GTEST_SKIP() << "the application is not built";
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(var), home.path() + QLatin1Char('/') + QLatin1String(var));
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("TINDRAL_TESTING"));
    // The timing marks say when the rows made ahead have been made.
    env.insert(QStringLiteral("TINDRAL_BENCH_TRACE"), QStringLiteral("1"));
    // The level row with its percentage (the row is made a few seconds after start).
    const QString config = home.path() + QStringLiteral("/XDG_CONFIG_HOME/Tindral");
    QDir().mkpath(config);
    QFile settingsFile(config + QStringLiteral("/settings.json"));
    ASSERT_TRUE(settingsFile.open(QIODevice::WriteOnly));
    settingsFile.write(R"({"values": {"showClosedDuvivHUDPercentage": {"bool": true}}, "version": 1})");
    settingsFile.close();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(app, {});
    ASSERT_TRUE(first.waitForStarted());
    QByteArray said;
    auto read = [&] { said += first.readAll(); };
    // A first start: the notch and the onboarding.
    const bool onboarding = waitFor([&] {
        read();
        return viewableWindowTitled(display, DefaultRootWindow(display), "Onboarding");
    });
    // A second start asks the first for its settings window, which builds every pane.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(app, {});
    second.waitForFinished(30000);
    const bool settings = waitFor([&] {
        read();
        return viewableWindowTitled(display, DefaultRootWindow(display), "Tindral Settings");
    });
    // Every pane built, and the closed notch's level row made ahead.
    const bool prepared = waitFor([&] {
        read();
        return said.contains("trace settings-panes-prepared") && said.contains("trace closed-indicator-made");
    });
    // Then quit, and read what the start logged to its end.
    first.terminate();
    if (!first.waitForFinished(20000))
        first.kill();
    first.waitForFinished(5000);
    read();
    XCloseDisplay(display);
    ASSERT_TRUE(onboarding) << said.toStdString();
    ASSERT_TRUE(settings) << said.toStdString();
    ASSERT_TRUE(prepared) << said.toStdString();

    const QRegularExpression warning(QStringLiteral("\\.qml:\\d+|QML |qml: |Binding loop|ReferenceError|TypeError"));
    QStringList warnings;
    for (const QString& line : QString::fromUtf8(said).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("trace ")) && warning.match(line).hasMatch())
            warnings << line;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}
