// A full-screen window does not cover the notch, under a window manager that puts focused
// full-screen windows above every layer (openbox).

#include "TestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

// Xlib last: its macros clash with other headers.
#include "support/DesktopSession.h"

using namespace tindral;
using test::DesktopSession;

namespace {
class RedWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(200, 0, 0)); }
};
} // namespace

// The full-screen window: a child process of this binary on the test's desktop.
TEST(FullscreenChild, ShowsARedFullScreenWindow)
{
    if (qEnvironmentVariableIsEmpty("TINDRAL_FULLSCREEN_CHILD"))
        GTEST_SKIP() << "started by X11FullscreenTest";
    RedWindow window;
    window.setScreen(QGuiApplication::primaryScreen());
    window.setGeometry(QRect(200, 200, 400, 300));
    window.showFullScreen();
    printf("shown\n");
    fflush(stdout);
    QCoreApplication::exec();
}

TEST(X11FullscreenTest, AFullScreenWindowDoesNotCoverTheNotch)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs with the X11 checks";
    if (const QString why = DesktopSession::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    DesktopSession session;
    ASSERT_TRUE(session.startServer(QSize(1920, 1080)));
    if (!session.startWindowManager())
        GTEST_SKIP() << "needs openbox";
    session.settings().setObject(QStringLiteral("firstLaunch"), false);
    session.startApp();
    ASSERT_TRUE(DesktopSession::waitFor([&] { return session.pixel(960, 5) == 0; }))
        << "no closed notch: " << session.app().readAll().toStdString();

    QProcess fullscreen;
    QProcessEnvironment env = session.environment();
    env.insert(QStringLiteral("TINDRAL_FULLSCREEN_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    fullscreen.setProcessEnvironment(env);
    fullscreen.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=FullscreenChild.ShowsARedFullScreenWindow")});
    // The full-screen window covers the screen (red in the middle and at the top corners)…
    EXPECT_TRUE(DesktopSession::waitFor([&] {
        return session.pixel(960, 540) == 0xc80000u && session.pixel(5, 5) == 0xc80000u;
    })) << "the full-screen window did not show";
    // …but not the notch, also once the window manager has settled.
    DesktopSession::waitFor([] { return false; }, 1000);
    EXPECT_EQ(session.pixel(960, 5), 0u) << "the notch is covered";
    fullscreen.kill();
    fullscreen.waitForFinished(3000);
}
