// The notch panel taking the keyboard on a real X server: it answers at once, without waiting
// on the server, and the server's focus and the application's key window follow.

#include "TestSupport.h"
#include "shell/TindralSkyLightWindow.h"
#include "platform/X11Panel.h"
#include "support/ServerWaits.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QTest>
#include "support/QtWaits.h"
#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace tindral;

namespace {

class X11PanelKeyboard : public test::ShellFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11::available())
            GTEST_SKIP() << "needs the xcb platform and an X server";
        test::ShellFixture::SetUp();
    }
};

} // namespace

// Taking the keyboard is one request sent on: the panel (and whatever it was reached from, a
// field gaining the focus as a page appears) never waits for the server's answer, however
// busy the server is. Again after the panel gave the keyboard away.
TEST_F(X11PanelKeyboard, TakingTheKeyboardWaitsOnNoAnswerFromTheServer)
{
    QRasterWindow elsewhere;
    elsewhere.setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    elsewhere.setGeometry(0, 700, 200, 200);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));

    TindralSkyLightWindow panel;
    panel.setNotchRegion(QRegion(227, 0, 186, 32));
    panel.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    for (const char* round : {"first", "after giving the keyboard away"}) {
        SCOPED_TRACE(round);
        ASSERT_FALSE(panel.isActive());
        int waits = 0;
        {
            test::ServerWaits counting;
            panel.makeKey();
            waits = counting.count();
        }
        EXPECT_EQ(waits, 0);
        QTRY_VERIFY(x11::inputFocus() == panel.winId());
        QTRY_VERIFY(QGuiApplication::focusWindow() == &panel);

        // The keyboard goes to another window of the application.
        x11::focusWindow(elsewhere.winId());
        QTRY_VERIFY(QGuiApplication::focusWindow() == &elsewhere);
        QTRY_VERIFY(!panel.isActive());
    }
}

// Who has the keyboard, read before the panel takes it (so that it gets it back): the
// questions go out together and are answered in one round trip, whether a window manager
// names the active window or, without one, the server's own focus tells, also where a window
// manager that has gone left the name of the window it activated last.
TEST_F(X11PanelKeyboard, WhoHasTheKeyboardIsOneRoundTripToTheServer)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window root = DefaultRootWindow(other);
    const Atom activeProperty = XInternAtom(other, "_NET_ACTIVE_WINDOW", False);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window typing = XCreateWindow(other, root, 0, 700, 100, 100, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect, &attributes);
    const Window named = XCreateWindow(other, root, 200, 700, 100, 100, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect, &attributes);
    // The window manager's claim on the screen, as a window manager holds it while it runs.
    const Window manager = XCreateWindow(other, root, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                         CWOverrideRedirect, &attributes);
    const Atom screen = XInternAtom(other, "WM_S0", False);
    ASSERT_EQ(XGetSelectionOwner(other, screen), Window(None)) << "a window manager runs on this display";
    XMapWindow(other, typing);
    XSync(other, False);
    XSetInputFocus(other, typing, RevertToPointerRoot, CurrentTime);
    // What an earlier window manager may have left on the root is put back at the end.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* left = nullptr;
    XGetWindowProperty(other, root, activeProperty, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &left);
    const bool wasSet = left && count == 1 && format == 32;
    const Atom leftType = type;
    const unsigned long leftValue = wasSet ? *reinterpret_cast<unsigned long*>(left) : 0;
    if (left)
        XFree(left);
    x11::activeWindow();   // the names of the properties are asked once

    struct Case {
        const char* what;
        Window active;   // named on the root; None: no property
        bool managed;    // a window manager holds the screen
        Window expected;
    } cases[] = {
        {"without a window manager: the server's focus", None, false, typing},
        {"a window manager names the active window", named, true, named},
        {"a window manager that has gone left its active window named: the server's focus", named, false, typing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XSetSelectionOwner(other, screen, c.managed ? manager : None, CurrentTime);
        if (c.active != None)
            XChangeProperty(other, root, activeProperty, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&c.active), 1);
        else
            XDeleteProperty(other, root, activeProperty);
        XSync(other, False);
        int trips = 0;
        WId active = 0;
        {
            test::ServerWaits counting;
            active = x11::activeWindow();
            trips = counting.count();
        }
        EXPECT_EQ(active, WId(c.expected));
        EXPECT_EQ(trips, 1);
    }

    if (wasSet)
        XChangeProperty(other, root, activeProperty, leftType, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&leftValue), 1);
    else
        XDeleteProperty(other, root, activeProperty);
    XSetSelectionOwner(other, screen, None, CurrentTime);
    XDestroyWindow(other, typing);
    XDestroyWindow(other, named);
    XDestroyWindow(other, manager);
    XCloseDisplay(other);
}
