#include "TestSupport.h"

#include "shell/GlobalShortcutNames.h"
#include "shell/ShortcutRecorder.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/X11KeyboardShortcuts.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace tindral;

namespace {

// Logs the hot-key registrations the service asks for.
class RecordingShortcuts : public KeyboardShortcuts {
public:
    QStringList calls;

protected:
    void activate(const QString& name, const KeyCombination& c) override
    {
        calls << QStringLiteral("+") + name + QLatin1Char(' ') + c.text();
    }
    void deactivate(const QString& name, const KeyCombination& c) override
    {
        calls << QStringLiteral("-") + name + QLatin1Char(' ') + c.text();
    }
};

const KeyCombination superShiftJ(Qt::Key_J, Qt::MetaModifier | Qt::ShiftModifier);

class ShortcutsTest : public test::ShellFixture {};

} // namespace

TEST_F(ShortcutsTest, DefaultsAndTheirLinuxNames)
{
    RecordingShortcuts service;
    shortcuts::declareGlobalShortcuts(service);
    const QList<std::pair<QString, QString>> expected = {
        {shortcuts::clipboardHistoryPanel, "Super+Shift+C"}, {shortcuts::toggleSneakPeek, "Super+Shift+H"},
        {shortcuts::openQuickLauncher, "Alt+Space"},         {shortcuts::focusDuvivSearch, "Super+K"},
        {shortcuts::toggleDuvivOpen, "Super+Shift+I"},
    };
    ASSERT_EQ(shortcuts::allNames().size(), expected.size());
    for (const auto& [name, text] : expected)
        EXPECT_EQ(service.combination(name).text(), text) << name.toStdString();
    EXPECT_FALSE(shortcuts::isRecordable(shortcuts::focusDuvivSearch));
    EXPECT_EQ(shortcuts::recorderLabel(shortcuts::toggleDuvivOpen), "Toggle Duviv Open:");
    EXPECT_TRUE(service.calls.isEmpty());   // declaring registers nothing
}

TEST_F(ShortcutsTest, EnablingAndDisablingAreIdempotentAndKeepTheRecordedCombination)
{
    RecordingShortcuts service;
    shortcuts::declareGlobalShortcuts(service);
    const QString name = shortcuts::toggleDuvivOpen;
    service.onKeyDown(name, [] {});
    service.enable({name});
    service.setCombination(name, superShiftJ);
    service.disable({name});
    service.disable({name});
    service.enable({name});
    service.enable({name});
    EXPECT_EQ(service.calls, QStringList({"+toggleDuvivOpen Super+Shift+I", "-toggleDuvivOpen Super+Shift+I",
                                          "+toggleDuvivOpen Super+Shift+J", "-toggleDuvivOpen Super+Shift+J",
                                          "+toggleDuvivOpen Super+Shift+J"}));
    EXPECT_TRUE(service.isEnabled(name));
}

TEST_F(ShortcutsTest, RecordedAndClearedCombinationsSurviveANewService)
{
    {
        RecordingShortcuts service;
        shortcuts::declareGlobalShortcuts(service);
        service.setCombination(shortcuts::toggleDuvivOpen, superShiftJ);
        service.setCombination(shortcuts::toggleSneakPeek, KeyCombination{});
    }
    RecordingShortcuts next;
    shortcuts::declareGlobalShortcuts(next);
    EXPECT_EQ(next.combination(shortcuts::toggleDuvivOpen), superShiftJ);
    EXPECT_TRUE(next.combination(shortcuts::toggleSneakPeek).isEmpty());
    next.onKeyDown(shortcuts::toggleSneakPeek, [] {});   // cleared: enabled, yet no hot key
    EXPECT_TRUE(next.calls.isEmpty());

    next.resetCombination(shortcuts::toggleSneakPeek);
    EXPECT_EQ(next.calls, QStringList({"+toggleSneakPeek Super+Shift+H"}));
    EXPECT_FALSE(store->storedObject(KeyboardShortcuts::storageKey(shortcuts::toggleSneakPeek)).isValid());
}

TEST_F(ShortcutsTest, SuspendingReleasesEveryHotKeyUntilResumed)
{
    RecordingShortcuts service;
    shortcuts::declareGlobalShortcuts(service);
    service.onKeyDown(shortcuts::openQuickLauncher, [] {});
    service.setSuspended(true);
    service.disable({shortcuts::openQuickLauncher});
    service.enable({shortcuts::openQuickLauncher});
    service.setSuspended(false);
    EXPECT_EQ(service.calls, QStringList({"+openQuickLauncher Alt+Space", "-openQuickLauncher Alt+Space",
                                          "+openQuickLauncher Alt+Space"}));
}

TEST_F(ShortcutsTest, RecorderTakesTheNextKeyPress)
{
    struct Case {
        const char* what;
        QList<std::pair<int, int>> keys;   // key, modifiers
        QString combination;               // afterwards
        bool stillRecording;
    };
    const int superShift = int(Qt::MetaModifier | Qt::ShiftModifier);
    const QList<Case> cases = {
        {"a combination with Super", {{Qt::Key_Shift, int(Qt::ShiftModifier)}, {Qt::Key_J, superShift}}, "Super+Shift+J", false},
        {"a function key alone", {{Qt::Key_F5, 0}}, "F5", false},
        {"Escape cancels", {{Qt::Key_Escape, 0}}, "Super+Shift+I", false},
        {"Backspace clears", {{Qt::Key_Backspace, 0}}, "", false},
        {"Shift alone is not enough", {{Qt::Key_J, int(Qt::ShiftModifier)}}, "Super+Shift+I", true},
        {"modifier keys wait for the key", {{Qt::Key_Meta, int(Qt::MetaModifier)}}, "Super+Shift+I", true},
    };
    for (const Case& c : cases) {
        SettingsStore caseStore;
        RecordingShortcuts service;
        service.setStore(&caseStore);
        shortcuts::declareGlobalShortcuts(service);
        service.onKeyDown(shortcuts::toggleDuvivOpen, [] {});
        ShortcutRecorder recorder(service);
        recorder.setName(shortcuts::toggleDuvivOpen);
        EXPECT_FALSE(recorder.handleKey(Qt::Key_J, superShift)) << c.what;   // not recording yet
        recorder.startRecording();
        EXPECT_TRUE(service.isSuspended());
        for (const auto& [key, mods] : c.keys)
            EXPECT_TRUE(recorder.handleKey(key, mods)) << c.what;
        EXPECT_EQ(recorder.combinationText(), c.combination) << c.what;
        EXPECT_EQ(recorder.isRecording(), c.stillRecording) << c.what;
        EXPECT_EQ(service.isSuspended(), c.stillRecording) << c.what;
        if (!c.stillRecording)
            EXPECT_EQ(recorder.displayText(), c.combination.isEmpty() ? "Record Shortcut" : c.combination) << c.what;
    }
}

// ---- a real X server (run the tests under xvfb-run; skipped without $DISPLAY) --------

namespace {

class X11ShortcutsTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X display";
        other = XOpenDisplay(nullptr);
        if (!other)
            GTEST_SKIP() << "cannot open the X display";
        int ev = 0, err = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(other, &ev, &err, &major, &minor))
            GTEST_SKIP() << "no XTest";
    }
    void TearDown() override
    {
        if (other)
            XCloseDisplay(other);
        ShellFixture::TearDown();
    }
    void press(const QList<KeySym>& keys)
    {
        for (KeySym k : keys)
            XTestFakeKeyEvent(other, XKeysymToKeycode(other, k), 1, 0);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            XTestFakeKeyEvent(other, XKeysymToKeycode(other, *it), 0, 0);
        XSync(other, 0);
    }
    static bool waitFor(const std::function<bool()>& done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    Display* other = nullptr;
};

} // namespace

TEST_F(X11ShortcutsTest, AGrabbedCombinationRunsItsHandler)
{
    X11KeyboardShortcuts service;
    ASSERT_TRUE(service.isConnected());
    shortcuts::declareGlobalShortcuts(service);
    int runs = 0;
    service.onKeyDown(shortcuts::toggleDuvivOpen, [&] { ++runs; });
    EXPECT_TRUE(service.isGrabbed(shortcuts::toggleDuvivOpen));

    press({XK_Super_L, XK_Shift_L, XK_i});
    EXPECT_TRUE(waitFor([&] { return runs == 1; }));

    // Disabled: the key goes back to the other applications.
    service.disable({shortcuts::toggleDuvivOpen});
    EXPECT_FALSE(service.isGrabbed(shortcuts::toggleDuvivOpen));
    press({XK_Super_L, XK_Shift_L, XK_i});
    waitFor([] { return false; }, 300);   // let anything that would arrive arrive
    EXPECT_EQ(runs, 1);
}

TEST_F(X11ShortcutsTest, ACombinationHeldByAnotherClientIsReported)
{
    const Window root = DefaultRootWindow(other);
    const KeyCode h = XKeysymToKeycode(other, XK_h);
    XGrabKey(other, h, ShiftMask | Mod4Mask, root, 0, GrabModeAsync, GrabModeAsync);
    XSync(other, 0);

    X11KeyboardShortcuts service;
    shortcuts::declareGlobalShortcuts(service);
    service.onKeyDown(shortcuts::toggleSneakPeek, [] {});
    EXPECT_FALSE(service.isGrabbed(shortcuts::toggleSneakPeek));
    EXPECT_TRUE(diagnostics.contains("⚠️ Global shortcut Super+Shift+H for toggleSneakPeek is already taken"))
        << diagnostics.lines.join('\n').toStdString();

    // Once the other client lets go, enabling again registers it.
    XUngrabKey(other, h, ShiftMask | Mod4Mask, root);
    XSync(other, 0);
    service.disable({shortcuts::toggleSneakPeek});
    service.enable({shortcuts::toggleSneakPeek});
    EXPECT_TRUE(service.isGrabbed(shortcuts::toggleSneakPeek));
}
