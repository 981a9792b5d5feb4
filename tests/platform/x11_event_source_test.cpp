#include "platform/FrontmostApplication.h"
#include "platform/X11FullscreenWindows.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "support/DesktopSession.h"

using namespace tindral;

// The two watchers of the window manager's properties read their X server on connections of
// their own: when that server stops, each closes its connection, and the frontmost
// application's watcher says the active window changed (there is none any more).
TEST(X11EventSource, TheWatchersLetGoWhenTheirServerStops)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "needs Xvfb";
    test::DesktopSession session;
    ASSERT_TRUE(session.startServer(QSize(640, 480)));
    X11FrontmostApplication frontmost(session.display().toLatin1());
    X11FullscreenWindows fullscreen(session.display().toLatin1());
    ASSERT_TRUE(frontmost.isWatching());
    ASSERT_TRUE(fullscreen.isConnected());
    QSignalSpy activeChanged(&frontmost, &FrontmostApplication::changed);
    QSignalSpy windowsChanged(&fullscreen, &FullscreenWindows::changed);

    session.stop();
    EXPECT_TRUE(test::DesktopSession::waitFor([&] { return !frontmost.isWatching() && !fullscreen.isConnected(); }));
    EXPECT_EQ(activeChanged.count(), 1);
    EXPECT_EQ(windowsChanged.count(), 0);   // there was no full-screen window to lose
    EXPECT_TRUE(fullscreen.windows().isEmpty());
}
