// The settings window opens centred on the display under the pointer, in front.

#include "TestSupport.h"

#include "shell/ShellSettings.h"
#include "duviv/DuvivSettings.h"

#include <QGuiApplication>

// Xlib last: its macros clash with other headers.
#include "support/DesktopSession.h"

using namespace tindral;
using test::DesktopSession;

namespace {
class X11SettingsWindowTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "runs with the X11 checks";
        if (const QString why = DesktopSession::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(session.startServer());
        ASSERT_TRUE(session.addMonitors());
    }
    DesktopSession session;
};
} // namespace

TEST_F(X11SettingsWindowTest, OpensCentredOnThePointersDisplayInFront)
{
    const bool managed = session.startWindowManager();
    session.settings().setObject(QStringLiteral("firstLaunch"), false);
    session.startApp();
    ASSERT_TRUE(DesktopSession::waitFor([&] { return session.anyViewable("Tindral"); }))
        << session.app().readAll().toStdString();

    // The pointer on monitor B, away from the notch; a second start asks for the settings.
    session.warpPointer(1920 + 300, 700);
    QProcess second;
    session.startApp(second);
    ASSERT_TRUE(DesktopSession::waitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(DesktopSession::waitFor([&] { return session.anyViewable("Tindral Settings"); }));

    const auto windows = session.windowsTitled("Tindral Settings");
    QRect frame;
    for (const auto& w : windows)
        if (w.viewable)
            frame = w.geometry;
    // Centred on B (a window manager may add its frame around the content).
    EXPECT_NEAR(frame.x() + frame.width() / 2, 1920 + 960, 12) << frame.x() << "," << frame.y();
    EXPECT_NEAR(frame.y() + frame.height() / 2, 540, 30) << frame.x() << "," << frame.y();
    if (managed) {
        // In front: the window manager made it the active window.
        EXPECT_TRUE(DesktopSession::waitFor([&] {
            const unsigned long active = session.rootWindowProperty("_NET_ACTIVE_WINDOW");
            for (const auto& w : session.windowsTitled("Tindral Settings"))
                if (w.id == active)
                    return true;
            return false;
        }, 5000));
    }
}

TEST_F(X11SettingsWindowTest, ARequestBringsTheOpenWindowToThePointersDisplay)
{
    const bool managed = session.startWindowManager();
    session.settings().setObject(QStringLiteral("firstLaunch"), false);
    session.startApp();
    ASSERT_TRUE(DesktopSession::waitFor([&] { return session.anyViewable("Tindral"); }))
        << session.app().readAll().toStdString();
    auto ask = [&] {
        QProcess again;
        session.startApp(again);
        return DesktopSession::waitFor([&] { return again.state() == QProcess::NotRunning; }) && again.exitCode() == 0;
    };
    auto centre = [&] {
        for (const auto& w : session.windowsTitled("Tindral Settings"))
            if (w.viewable)
                return w.geometry.center();
        return QPoint(-1, -1);
    };

    // Open on B, then asked for again while the pointer is on A: it comes over to A.
    session.warpPointer(1920 + 300, 700);
    ASSERT_TRUE(ask());
    ASSERT_TRUE(DesktopSession::waitFor([&] { return session.anyViewable("Tindral Settings"); }));
    ASSERT_TRUE(DesktopSession::waitFor([&] { return centre().x() > 1920; }));
    session.warpPointer(300, 700);
    ASSERT_TRUE(ask());
    EXPECT_TRUE(DesktopSession::waitFor([&] { return std::abs(centre().x() - 960) <= 12; }))
        << centre().x() << "," << centre().y();
    if (managed) {
        EXPECT_TRUE(DesktopSession::waitFor([&] {
            const unsigned long active = session.rootWindowProperty("_NET_ACTIVE_WINDOW");
            for (const auto& w : session.windowsTitled("Tindral Settings"))
                if (w.id == active)
                    return true;
            return false;
        }, 5000));
    }
}
