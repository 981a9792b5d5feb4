/*
 * Checks the settings code against a real X server: how monitors are listed, and how a recorded
 * shortcut is grabbed, refused and released. The fixture opens a second X connection, so faked
 * keys and rival grabs come from another client than the service under test. Requests on that
 * connection are synced, then waitFor runs the Qt event loop until the application has seen their
 * effect. Without the xcb platform or a display, the tests are skipped.
 */
#include "TestSupport.h"
#include "platform/X11KeyboardShortcuts.h"
#include "settings/GeneralSettingsModel.h"
#include "settings/ShortcutStatus.h"
#include "shell/GlobalShortcutNames.h"
#include "shell/ScreenUUIDCache.h"
#include "shell/ShortcutRecorder.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace tindral;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    // The limit is checked between rounds of event handling, so a wait can overrun slightly. The
    // condition runs again for the result, so it must bear being called repeatedly.
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

bool xrandr(const QStringList& args)
{
    QProcess p;
    p.start("xrandr", args);
    // False when the program can't start or is still running after 30 seconds; the exit code is
    // read only once it has finished.
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// The checks on this program's own X server (run under xvfb-run).
class X11SettingsTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "runs with the X11 checks";
        other = XOpenDisplay(nullptr);
        if (!other)
            GTEST_SKIP() << "cannot open the X display";
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when the connection may still be null.
        if (other)
            XCloseDisplay(other);
        ShellFixture::TearDown();
    }
    void press(const QList<KeySym>& keys)
    {
        // Keys go down in list order and up in reverse, so the modifiers are held for the whole
        // stroke of the last key: Ctrl, Alt, J down, then J, Alt, Ctrl up.
        for (KeySym k : keys)
            XTestFakeKeyEvent(other, XKeysymToKeycode(other, k), 1, 0);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            XTestFakeKeyEvent(other, XKeysymToKeycode(other, *it), 0, 0);
        // Returns once the server has handled the fake keys; the handler still needs the event
        // loop to run.
        XSync(other, 0);
    }
    Display* other = nullptr;
};

} // namespace

TEST_F(X11SettingsTest, TwoMonitorsAreOfferedWithTheirIdentities)
{
    if (QStandardPaths::findExecutable("xrandr").isEmpty())
        GTEST_SKIP() << "needs xrandr";
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    const int half = size.width() / 2;
    // Splits the screen into two side-by-side monitors. On a 1280x1024 screen, half is 640: the
    // left is 640/254x1024/286+0+0, the right 640/254x1024/286+640+0. The left takes the output
    // named "screen", the right has none.
    ASSERT_TRUE(xrandr({"--setmonitor", "SettingsLeft", QStringLiteral("%1/254x%2/286+0+0").arg(half).arg(size.height()),
                        "screen"}));
    ASSERT_TRUE(xrandr({"--setmonitor", "SettingsRight",
                        QStringLiteral("%1/254x%2/286+%1+0").arg(half).arg(size.height()), "none"}));
    const bool two = waitFor([] { return QGuiApplication::screens().size() == 2; });
    GeneralSettingsModel model(new LaunchAtLogin("/usr/bin/true", QDir::tempPath() + "/unused", nullptr));
    QStringList names, uuids;
    for (const QVariant& s : model.screens()) {
        names << s.toMap().value("name").toString();
        uuids << s.toMap().value("uuid").toString();
    }
    // The monitors go before anything is asserted on the result, since a failed ASSERT returns at
    // once and would leave the screen split for later tests.
    xrandr({"--delmonitor", "SettingsLeft"});
    xrandr({"--delmonitor", "SettingsRight"});
    waitFor([] { return QGuiApplication::screens().size() == 1; });
    ASSERT_TRUE(two) << "the X server's monitors did not reach the application";
    EXPECT_EQ(names, QStringList({"SettingsLeft", "SettingsRight"}));
    ASSERT_EQ(uuids.size(), 2);
    EXPECT_NE(uuids.at(0), uuids.at(1));
    // Only the name is filled in, so the identity listed for the left monitor must be the one its
    // name alone gives.
    ScreenDescription left;
    left.name = "SettingsLeft";
    EXPECT_EQ(uuids.at(0), *displayUUID(left));
}

TEST_F(X11SettingsTest, ARecordedShortcutIsGrabbedAtOnceAndTheOldOneReleased)
{
    int ev = 0, err = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(other, &ev, &err, &major, &minor))
        GTEST_SKIP() << "no XTest";
    X11KeyboardShortcuts service;
    ASSERT_TRUE(service.isConnected());
    shortcuts::declareGlobalShortcuts(service);
    int runs = 0;
    service.onKeyDown(shortcuts::toggleSneakPeek, [&] { ++runs; });
    ShortcutRecorder recorder(service);
    recorder.setName(shortcuts::toggleSneakPeek);
    ShortcutStatus status(service);
    status.setName(shortcuts::toggleSneakPeek);
    EXPECT_EQ(status.notice(), "");

    // Record Ctrl+Alt+J the way the field hands key presses to the recorder.
    recorder.startRecording();
    EXPECT_FALSE(service.isGrabbed(shortcuts::toggleSneakPeek));   // every key reaches the recorder
    EXPECT_TRUE(recorder.handleKey(Qt::Key_J, int(Qt::ControlModifier | Qt::AltModifier)));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.combinationText(), KeyCombination(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier).text());
    EXPECT_TRUE(service.isGrabbed(shortcuts::toggleSneakPeek));

    press({XK_Control_L, XK_Alt_L, XK_j});
    EXPECT_TRUE(waitFor([&] { return runs == 1; }, 5000));
    // The old combination (Super+Shift+H) no longer reaches the handler.
    press({XK_Super_L, XK_Shift_L, XK_h});
    // The condition is never true, so this just handles events for 400 ms, giving an unwanted key
    // press time to reach the handler before the count is checked.
    waitFor([] { return false; }, 400);
    EXPECT_EQ(runs, 1);

    // A combination another of the shortcuts has is named.
    recorder.startRecording();
    recorder.handleKey(Qt::Key_I, int(Qt::MetaModifier | Qt::ShiftModifier));
    EXPECT_EQ(status.notice(), "Also used by “Toggle Duviv Open”");

    // Held by another client: the row says so.
    const Window root = DefaultRootWindow(other);
    const KeyCode k = XKeysymToKeycode(other, XK_k);
    // A passive grab on the same key, modifiers and window can belong to one client at a time. The
    // sync below puts this one in place before the recorder's combination is tried.
    XGrabKey(other, k, ControlMask | Mod1Mask, root, 0, GrabModeAsync, GrabModeAsync);
    XSync(other, 0);
    recorder.startRecording();
    recorder.handleKey(Qt::Key_K, int(Qt::ControlModifier | Qt::AltModifier));
    EXPECT_FALSE(service.isGrabbed(shortcuts::toggleSneakPeek));
    EXPECT_EQ(status.notice(), "Already taken by another application");
    XUngrabKey(other, k, ControlMask | Mod1Mask, root);
    XSync(other, 0);

    // Cleared: the grab goes and the key does nothing.
    recorder.startRecording();
    // Recording a free combination brings the grab back, so the check after clear() starts from a
    // shortcut that really is held.
    recorder.handleKey(Qt::Key_J, int(Qt::ControlModifier | Qt::AltModifier));
    EXPECT_TRUE(service.isGrabbed(shortcuts::toggleSneakPeek));
    recorder.clear();
    EXPECT_FALSE(service.isGrabbed(shortcuts::toggleSneakPeek));
    press({XK_Control_L, XK_Alt_L, XK_j});
    waitFor([] { return false; }, 400);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(status.notice(), "");
}
