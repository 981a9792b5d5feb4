// The X error trap on a display of the test's own: it never waits for the server by itself,
// errors of its requests that come after it ended are dropped, and only sync() waits.

#include "TestSupport.h"
#include "support/ServerWaits.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/X11ErrorTrap.h"
#include <X11/Xproto.h>

using namespace tindral;

namespace {

class X11ErrorTrap : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        x11::adoptDisplay(display);
        // A window id of this client that names no window: requests on it fail.
        missing = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(display, missing);
        XSync(display, False);
    }
    void TearDown() override
    {
        if (!display)
            return;
        x11::releaseDisplay(display);
        XCloseDisplay(display);
    }
    int warnings() const { return int(diagnostics.lines.filter(QStringLiteral("X11 request")).size()); }

    test::DiagCapture diagnostics;
    Display* display = nullptr;
    Window missing = 0;
};

} // namespace

TEST_F(X11ErrorTrap, ATrapWaitsOnlyWhenAskedAndDropsTheErrorsThatComeAfterIt)
{
    {
        test::ServerWaits waits;
        {
            x11::ErrorTrap trap(display);
            XMapWindow(display, missing);
        }
        EXPECT_EQ(waits.count(), 0) << "the trap waited for the server";
    }
    XSync(display, False);   // the trap's error comes now, after it ended
    EXPECT_EQ(warnings(), 0);

    // Outside any trap the same error is told.
    XMapWindow(display, missing);
    XSync(display, False);
    EXPECT_EQ(warnings(), 1);

    // Asked, the trap waits and gives its requests' errors, and only theirs: not those of a
    // request sent before it.
    XMapWindow(display, missing);
    {
        x11::ErrorTrap trap(display);
        XUnmapWindow(display, missing);
        XMapWindow(display, missing);
        const QList<XErrorEvent> errors = trap.sync();
        ASSERT_EQ(errors.size(), 2);
        EXPECT_EQ(errors.at(0).request_code, X_UnmapWindow);
        EXPECT_EQ(errors.at(0).error_code, BadWindow);
        EXPECT_EQ(errors.at(1).request_code, X_MapWindow);
        EXPECT_TRUE(trap.sync().isEmpty());
    }
    EXPECT_EQ(warnings(), 2);   // the request before the trap
}

// A trap inside another: the errors of the inner one's requests are never the outer one's,
// even when they come after the inner one ended.
TEST_F(X11ErrorTrap, AnInnerTrapsErrorsAreNotTheOuterOnes)
{
    x11::ErrorTrap outer(display);
    {
        x11::ErrorTrap inner(display);
        XMapWindow(display, missing);
    }
    XUnmapWindow(display, missing);
    const QList<XErrorEvent> errors = outer.sync();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).request_code, X_UnmapWindow);
    EXPECT_EQ(warnings(), 0);
}
