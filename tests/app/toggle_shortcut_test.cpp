// The open/close shortcut toggles on every press, also when the panel had the keyboard
// and nothing earlier is known to take it back.

#include "duviv/ContentViewFixture.h"

#include "app/AppDelegate.h"
#include "shell/DragDetector.h"
#include "shell/DuvivSpace.h"
#include "shell/GlobalShortcutNames.h"
#include "app/ShortcutHandlers.h"
#include "shell/TindralSkyLightWindow.h"
#include "platform/ScreenLockMonitor.h"
#include "platform/X11KeyboardShortcuts.h"
#include "platform/X11Panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QStandardPaths>

#include <X11/Xlib.h>
#include "support/OpenboxReady.h"

using namespace tindral;

namespace {

// A window that only remembers its alpha and position. makeKey() does nothing, so taking the
// keyboard is left to each test. `native` is not owned and may be null.
struct QuietWindow : NotchWindow {
    explicit QuietWindow(QWindow* native) : native(native) {}
    void setAlpha(double a) override { alphaValue = a; }
    double alpha() const override { return alphaValue; }
    void setTopLeft(QPointF p) override { topLeft = p; }
    QRectF frame() const override { return QRectF(topLeft, QSizeF(640, 620)); }
    void close() override {}
    bool isSkyLightEnabled() const override { return false; }
    void setSkyLightEnabled(bool) override {}
    void makeKey() override {}
    QWindow* window() const override { return native; }
    QWindow* native;
    double alphaValue = 1;
    QPointF topLeft;
};

// Each window made wraps the same `native` pointer, and the view model is ignored.
struct QuietFactory : NotchWindowFactory {
    explicit QuietFactory(QWindow* native) : native(native) {}
    std::unique_ptr<NotchWindow> makeWindow(VessaViewModel*) override { return std::make_unique<QuietWindow>(native); }
    QWindow* native;
};

class ToggleShortcutTest : public test::ContentViewFixture {
protected:
    void SetUp() override
    {
        ContentViewFixture::SetUp();
        DuvivSpaceManager::setBackendForTesting(std::make_shared<X11SpaceBackend>());
        write(keys::expandedDragDetection, false);
    }
    void TearDown() override
    {
        // The delegate goes first, while the space manager and the base fixture it was launched
        // under are still in place.
        delegate.reset();
        DuvivSpaceManager::resetForTesting();
        ContentViewFixture::TearDown();
    }
    // Starts the delegate with its handlers bound to `service`. The callers declare the shortcuts
    // on the service beforehand.
    void launch(KeyboardShortcuts& service, QWindow* native = nullptr)
    {
        AppDelegate::Services s;
        // The callback dereferences `delegate`, which is null until the assignment below, so it
        // must not run during construction.
        s.installShortcutHandlers = [this, &service] {
            installShortcutHandlers(*delegate, service, [] { return QPointF(700, 10); });
        };
        delegate = std::make_unique<AppDelegate>(std::make_unique<QuietFactory>(native), &lock, &engine, s);
        delegate->applicationDidFinishLaunching();
        clock.runPending();
        // The root view of the single window follows the delegate's view model.
        controller->setVm(delegate->vm());
    }

    // The delegate receives pointers to the lock monitor and the engine, so both are declared
    // before it and destroyed after it.
    ScreenLockMonitor lock;
    QQmlApplicationEngine engine;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(ToggleShortcutTest, TwentyPressesAlternateAndTheKeyboardIsAlwaysHandedBack)
{
    KeyboardShortcuts service;
    shortcuts::declareGlobalShortcuts(service);
    launch(service);
    VessaViewModel* vm = delegate->vm();
    ASSERT_FALSE(vm->isOpen());

    // The panel takes the keyboard each time it opens; no other window had it before.
    keyboard.active = keyboard.own;
    // Left set for the whole loop, so even the first press finds the panel holding the keyboard
    // and no earlier window to return to.
    keyboard.panelIsKey = true;
    for (int i = 1; i <= 20; ++i) {
        service.trigger(shortcuts::toggleDuvivOpen);
        // The test clock only moves on request, so pending work is run after each press, before
        // the state is read.
        clock.runPending();
        // Starting closed, odd presses open and even ones close: 20 presses make ten closes.
        EXPECT_EQ(vm->isOpen(), i % 2 == 1) << "press " << i;
    }
    // Ten closes, each giving the keyboard back to the desktop.
    EXPECT_EQ(keyboard.released, 10);
    EXPECT_TRUE(keyboard.activated.empty());
}

TEST_F(ToggleShortcutTest, AnEarlierWindowGetsTheKeyboardBackInsteadOfTheDesktop)
{
    KeyboardShortcuts service;
    shortcuts::declareGlobalShortcuts(service);
    launch(service);
    keyboard.active = 42;   // another application's window has the keyboard
    service.trigger(shortcuts::toggleDuvivOpen);
    clock.runPending();
    // Window 42 was active at the opening press. Now the panel holds the keyboard, so the closing
    // press can learn of 42 only from what was remembered on opening.
    keyboard.active = keyboard.own;
    keyboard.panelIsKey = true;
    service.trigger(shortcuts::toggleDuvivOpen);
    clock.runPending();
    EXPECT_FALSE(delegate->vm()->isOpen());
    ASSERT_EQ(keyboard.activated.size(), 1u);
    EXPECT_EQ(keyboard.activated[0], WId(42));
}

// ---- through the X server: xdotool presses the real combination ------------------------

namespace {

class X11ToggleShortcutTest : public ToggleShortcutTest {
protected:
    void SetUp() override
    {
        // The base set-up comes before the skips because googletest calls TearDown() even for a
        // skipped test, and that undoes the base set-up.
        ToggleShortcutTest::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11::available())
            GTEST_SKIP() << "needs the xcb platform and an X server";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool";
        KeyWindowFocus::setShared(nullptr);   // the X11 one
    }
    void TearDown() override
    {
        // The process was never started if the test was skipped or openbox is not installed.
        if (wm.state() != QProcess::NotRunning) {
            wm.terminate();
            wm.waitForFinished(3000);
        }
        ToggleShortcutTest::TearDown();
    }
    // Turns both the Qt event loop, which delivers X events, and the test clock, which holds
    // deferred work. The final done() gives a condition met just at the time limit its chance.
    bool waitFor(const std::function<bool()>& done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.runPending();
        }
        return done();
    }
    // Openbox, when installed, so that focus moves the way a desktop moves it.
    void startWindowManager()
    {
        // Without openbox the test goes on with no window manager.
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return;
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        wm.waitForStarted();
        Display* d = XOpenDisplay(nullptr);
        {
            // The probe uses the display, so the inner block ends its life before XCloseDisplay().
            test::OpenboxProbe probe(d);
            waitFor([&] { return probe.ready(); });
        }
        XCloseDisplay(d);
    }
    QProcess wm;
};

} // namespace

TEST_F(X11ToggleShortcutTest, TwentyKeyPressesGiveTwentyAlternatingStates)
{
    // Started before the panel is shown, so that the window manager handles it from the moment it
    // appears.
    startWindowManager();
    TindralSkyLightWindow panel;
    panel.setNotchRegion(QRegion(0, 0, 640, 40));
    panel.present();
    ASSERT_TRUE(waitFor([&] { return panel.isExposed(); }));
    controller->setWindow(&panel);

    X11KeyboardShortcuts service;
    ASSERT_TRUE(service.isConnected());
    shortcuts::declareGlobalShortcuts(service);
    launch(service, &panel);
    // Without the grab the key presses would not reach the service, and each of the 20 waits would
    // run to its limit.
    ASSERT_TRUE(service.isGrabbed(shortcuts::toggleDuvivOpen));
    VessaViewModel* vm = delegate->vm();
    // The open panel takes the keyboard, as it does for its search field.
    QObject::connect(vm, &VessaViewModel::duvivStateChanged, &panel, [&] {
        // The delegate's own QuietWindow ignores makeKey(), so the real panel is made key here, on
        // opening only.
        if (vm->isOpen())
            panel.makeKey();
    });

    for (int i = 1; i <= 20; ++i) {
        const bool want = i % 2 == 1;
        // execute() blocks until xdotool has exited; the key event is then handled once waitFor()
        // turns the event loop.
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+i")});
        EXPECT_TRUE(waitFor([&] { return vm->isOpen() == want; })) << "press " << i;
        // The result is deliberately not checked: this only gives focus up to 500 ms to settle.
        if (want)   // let the panel take the keyboard before the next press
            waitFor([&] { return panel.isActive(); }, 500);
    }
}
