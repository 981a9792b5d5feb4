// A hidden notch is hidden for real: with "automaticallySwitchDisplay" off and the preferred
// display gone, no notch window is mapped (opacity alone means nothing without a
// compositor). The application runs on a desktop of its own with two RandR monitors.

#include "TestSupport.h"

#include "shell/ScreenUUIDCache.h"
#include "shell/ShellSettings.h"
#include "duviv/DuvivSettings.h"

#include <QGuiApplication>

// Xlib last: its macros clash with other headers.
#include "support/DesktopSession.h"

using namespace tindral;
using test::DesktopSession;

namespace {

// The identity the application gives an Xvfb monitor (no EDID: the connector name).
QString monitorUUID(const QString& name)
{
    ScreenDescription s;
    s.name = name;
    return displayUUID(s).value_or(QString());
}

class X11HiddenNotchTest : public test::ShellFixture {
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
    void startOn(const QString& preferredMonitor)
    {
        SettingsStore& s = session.settings();
        s.setObject(QStringLiteral("firstLaunch"), false);
        s.setObject(QStringLiteral("preferred_screen_uuid"), monitorUUID(preferredMonitor));
        write(keys::automaticallySwitchDisplay, false, s);
        session.startApp();
    }
    std::vector<DesktopSession::TopLevel> shownNotches() const
    {
        std::vector<DesktopSession::TopLevel> out;
        for (const auto& n : session.windowsTitled("Tindral"))
            if (n.viewable)
                out.push_back(n);
        return out;
    }
    DesktopSession session;
};

} // namespace

TEST_F(X11HiddenNotchTest, RemovingThePreferredMonitorLeavesNoVisibleWindow)
{
    startOn(QStringLiteral("B"));
    ASSERT_TRUE(DesktopSession::waitFor([&] { return !shownNotches().empty(); }))
        << session.app().readAll().toStdString();
    const auto shown = shownNotches();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].geometry.x() + shown[0].geometry.width() / 2, 1920 + 960) << "on monitor B";
    EXPECT_EQ(shown[0].geometry.top(), 0);

    ASSERT_TRUE(session.removeMonitor(QStringLiteral("B")));
    EXPECT_TRUE(DesktopSession::waitFor([&] { return shownNotches().empty(); })) << "the hidden notch is still mapped";
    // Nothing drawn at the top of the remaining monitor either.
    EXPECT_EQ(session.pixel(960, 5), 0x3a6ea5u);
}

TEST_F(X11HiddenNotchTest, StartedWithoutThePreferredMonitorNoWindowShows)
{
    startOn(QStringLiteral("C"));
    // The single window is made at launch but never mapped (nor even created on the
    // server). Give the launch time to finish, then look.
    ASSERT_TRUE(DesktopSession::waitFor([&] { return session.app().canReadLine(); }));
    DesktopSession::waitFor([] { return false; }, 3000);
    EXPECT_EQ(session.app().state(), QProcess::Running);
    EXPECT_TRUE(shownNotches().empty());
    EXPECT_EQ(session.pixel(960, 5), 0x3a6ea5u);
    EXPECT_EQ(session.pixel(1920 + 960, 5), 0x3a6ea5u);
}
