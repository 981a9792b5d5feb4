// The idle-time sources: the X server's screen-saver extension against the real display
// (Xvfb in `make test`), and the chain's fallbacks on private buses where nothing answers.
#include "TestSupport.h"
#include "platform/IdleTime.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tindral::test {
namespace {

TEST(X11IdleTime, PointerMotionResetsTheIdleTime)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    X11IdleTime source;
    ASSERT_TRUE(source.isAvailable()) << "the X server lacks the screen-saver extension";
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    int x = 0, y = 0;
    {
        Window root, child;
        int wx, wy;
        unsigned mask;
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    }
    XTestFakeMotionEvent(d, -1, x + 3, y + 3, CurrentTime);
    XSync(d, False);
    const auto idle = source.secondsSinceLastInput();
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    ASSERT_TRUE(idle);
    EXPECT_GE(*idle, 0.0);
    EXPECT_LT(*idle, 1.0);
}

TEST(IdleTimeChain, WithNoSourceThereIsNoReadingAndOneWarning)
{
    // No display and no idle monitor or logind on the test's buses.
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    DiagCapture diagnostics;
    {
        LinuxIdleTime chain;
        if (LinuxIdleTime::mutterIdleSeconds() || LinuxIdleTime::logindIdleSeconds()) {
            qputenv("DISPLAY", display);
            GTEST_SKIP() << "a real idle monitor answers here";
        }
        EXPECT_FALSE(chain.secondsSinceLastInput());
        EXPECT_FALSE(chain.secondsSinceLastInput());
    }
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    EXPECT_EQ(diagnostics.lines.size(), 1);
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("always active")));
}

} // namespace
} // namespace tindral::test
