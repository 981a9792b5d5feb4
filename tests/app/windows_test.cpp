/*
 * Checks the window side of the application: the space that holds the notch windows, the panel
 * window's focus and capture traits, lock reports, the settings window, update checks and the tray
 * menu. Several of these live behind process-wide shared objects, so a test installs its backend
 * or engine first, then resets the shared object, and resets it again before its locals go away.
 * Some effects follow a settings write at once, while the settings-tab notification arrives only
 * after pending work is run.
 */
#include "TestSupport.h"
#include "shell/DuvivSpace.h"
#include "app/OstrelApp.h"
#include "shell/ShellSettings.h"
#include "shell/TindralSkyLightWindow.h"
#include "platform/NotificationCenter.h"
#include "platform/ScreenLockMonitor.h"
#include "settings/ActivationPolicy.h"
#include "settings/SettingsViewState.h"
#include "settings/SettingsWindowController.h"
#include "settings/UpdateController.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QSignalSpy>

using namespace tindral;

namespace {

// Performs nothing and writes each call down as text, so a test can compare the exact sequence.
// Windows appear under the names a test registers for them.
class RecordingSpaceBackend : public SpaceBackend {
public:
    QStringList calls;
    QHash<QWindow*, QString> names;
    QString list(const QList<QWindow*>& ws)
    {
        QStringList n;
        for (QWindow* w : ws)
            n << names.value(w);
        // Sorted so that the text does not depend on the order in which the windows were handed
        // over.
        n.sort();
        return n.join(',');
    }
    // The fixed id makes the recorded strings predictable: it comes back as the 7 in the level,
    // add and remove entries.
    quint64 createSpace() override { calls << "create"; return 7; }
    void setAbsoluteLevel(quint64 s, qint64 level) override { calls << QString("level %1 %2").arg(s).arg(level); }
    void showSpaces(const QList<quint64>&) override { calls << "show"; }
    void hideSpaces(const QList<quint64>&) override { calls << "hide"; }
    void destroySpace(quint64) override { calls << "destroy"; }
    void addWindows(const QList<QWindow*>& ws, const QList<quint64>& s) override
    {
        // Only the first space id is recorded; an empty list would show as 0.
        calls << QString("add [%1] %2").arg(list(ws)).arg(s.value(0));
    }
    void removeWindows(const QList<QWindow*>& ws, const QList<quint64>& s) override
    {
        calls << QString("remove [%1] %2").arg(list(ws)).arg(s.value(0));
    }
};

class Windows : public test::ShellFixture {};

} // namespace

TEST_F(Windows, SpaceKeepsSetSemantics)
{
    auto backend = std::make_shared<RecordingSpaceBackend>();
    QWindow a, b;
    backend->names = {{&a, "A"}, {&b, "B"}};
    // The backend must be in place before shared() is called, because creating the space already
    // produces calls.
    DuvivSpaceManager::setBackendForTesting(backend);
    DuvivSpace& space = DuvivSpaceManager::shared().duvivSpace();
    EXPECT_EQ(backend->calls, (QStringList{"create", "level 7 2147483647", "show"}));
    backend->calls.clear();

    space.insert(&a);
    space.insert(&a);              // already there: both calls, with empty lists
    // Each of the four changes makes one remove and one add call, eight in all, even when one side
    // has nothing to do. Replacing {A} by {B} gives "remove [A] 7" and then "add [B] 7".
    space.setWindows({&b});        // A leaves before B joins
    space.remove(&b);
    EXPECT_EQ(backend->calls, (QStringList{"remove [] 7", "add [A] 7", "remove [] 7", "add [] 7", "remove [A] 7",
                                           "add [B] 7", "remove [B] 7", "add [] 7"}));
    DuvivSpaceManager::resetForTesting();
    // Skips the eight calls compared above, leaving just the teardown: the space is hidden before
    // it is destroyed.
    EXPECT_EQ(backend->calls.mid(8), (QStringList{"hide", "destroy"}));
}

TEST_F(Windows, PanelWindowTraits)
{
    TindralSkyLightWindow window;
    EXPECT_EQ(window.size(), QSize(640, 620));
    EXPECT_TRUE(window.flags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(window.flags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.flags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window.canBecomeMainWindow());
    EXPECT_TRUE(window.canBecomeKeyWindow());
    window.setSkyLightEnabled(true);
    // The same window could become key a moment ago; enabling sky light takes that away.
    EXPECT_FALSE(window.canBecomeKeyWindow());

    // The capture setting is followed live, without rebuilding the window.
    EXPECT_FALSE(window.excludedFromCapture());
    write(keys::hideFromScreenRecording, true);
    EXPECT_TRUE(window.excludedFromCapture());
    write(keys::hideFromScreenRecording, false);
    EXPECT_FALSE(window.excludedFromCapture());
}

TEST_F(Windows, OnlyTextInputsNeedTheKeyboard)
{
    QQmlEngine engine;
    QQmlComponent c(&engine);
    c.setData("import QtQuick\nItem { Rectangle { objectName: 'button' } TextInput { objectName: 'field'; "
              "Item { objectName: 'inside' } } }",
              QUrl());
    std::unique_ptr<QObject> root(c.create());
    ASSERT_TRUE(root) << c.errorString().toStdString();
    EXPECT_FALSE(TindralSkyLightWindow::needsKeyboard(root->findChild<QQuickItem*>("button")));
    EXPECT_TRUE(TindralSkyLightWindow::needsKeyboard(root->findChild<QQuickItem*>("field")));
    // The plain Item is no text input itself but sits inside one, so the answer must take an
    // item's ancestors into account.
    EXPECT_TRUE(TindralSkyLightWindow::needsKeyboard(root->findChild<QQuickItem*>("inside")));
}

TEST_F(Windows, ScreenLockReportsFoldRepeats)
{
    ScreenLockMonitor monitor;
    QSignalSpy locked(&monitor, &ScreenLockMonitor::screenLocked);
    QSignalSpy unlocked(&monitor, &ScreenLockMonitor::screenUnlocked);
    // The first true counts as a lock and its repeat is dropped; false gives one unlock and its
    // repeat is dropped; the last true is a new lock. That makes two locks and one unlock from
    // five reports.
    for (bool state : {true, true, false, false, true})
        monitor.report(state);
    EXPECT_EQ(locked.count(), 2);
    EXPECT_EQ(unlocked.count(), 1);
}

TEST_F(Windows, SettingsWindowIsReusedAndOpensOnATab)
{
    QQmlApplicationEngine engine;
    SettingsWindowController::setEngine(&engine);
    // Drops a controller left by an earlier test, so that shared() works with the engine just set.
    SettingsWindowController::resetForTesting();
    SettingsWindowController& controller = SettingsWindowController::shared();
    ASSERT_NE(controller.window(), nullptr) << diagnostics.lines.join('\n').toStdString();
    QQuickWindow* window = controller.window();
    EXPECT_EQ(window->title(), "Tindral Settings");
    EXPECT_EQ(window->size(), QSize(700, 600));
    EXPECT_FALSE(window->isVisible());

    QStringList tabs;
    NotificationCenter::shared().addObserver(kSettingsOpenTab, window, [&](const Notification& n) {
        tabs << n.objectValue.toString();
    });
    // The tab travels in two ways: as a pending value the view takes when it appears, and as a
    // notification for a view already on screen.
    controller.showSettings(SettingsPane::analytics);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ActivationPolicy::shared().isRegular());
    auto* view = window->findChild<SettingsViewState*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->selectedTab(), "Analytics");   // taken from the pending tab on appearing
    EXPECT_FALSE(SettingsWindowController::pendingTab.has_value());
    EXPECT_TRUE(tabs.isEmpty());                   // posted on the next turn
    clock.runPending();
    EXPECT_EQ(tabs, QStringList{"Analytics"});

    // Already shown: the notification switches the tab; an unknown tab shows the general pane.
    NotificationCenter::shared().post(Notification{kSettingsOpenTab, nullptr, QStringLiteral("Nonsense"), {}});
    clock.runPending();
    EXPECT_EQ(view->pane(), "General");
    // The window is already visible, so the view switches only when the notification is delivered.
    controller.showSettings(SettingsPane::shortcuts);
    clock.runPending();
    EXPECT_EQ(view->pane(), "Shortcuts");

    // Closing only hides it; the same window comes back.
    window->close();
    EXPECT_FALSE(window->isVisible());
    // The application counts as regular only while the settings window is shown.
    EXPECT_FALSE(ActivationPolicy::shared().isRegular());
    controller.showSettings();
    EXPECT_EQ(controller.window(), window);
    EXPECT_TRUE(window->isVisible());
    // The engine is a local, so the controller is reset while the engine still exists.
    SettingsWindowController::resetForTesting();
}

// Runs without the window fixture and therefore sets up its own capture of diagnostics.
TEST(UpdateController, ComparesVersionsAndOnlyStartsWithAnHttpsFeed)
{
    test::DiagCapture diag;
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    // Components are compared as numbers: 1.10 is newer than 1.9 because 10 > 9, where comparing
    // text would say the opposite. An extra component also counts, so 1.0.1 is newer than 1.0.
    for (const Case& c : {Case{"1.2.3", "1.2.3", 0}, Case{"1.10", "1.9", 1}, Case{"0.9", "1.0", -1},
                          Case{"1.0.1", "1.0", 1}})
        EXPECT_EQ(UpdateController::compareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
    EXPECT_FALSE(UpdateController("", "0.1.0").isStarted());
    // A plain http feed leaves the updater unstarted; the same address over https is accepted.
    EXPECT_FALSE(UpdateController("http://example.org/feed.json", "0.1.0").isStarted());
    EXPECT_TRUE(UpdateController("https://example.org/feed.json", "0.1.0").canCheckForUpdates());
}

TEST_F(Windows, TrayMenuFollowsTheSetting)
{
    QQmlApplicationEngine engine;
    SettingsWindowController::setEngine(&engine);
    SettingsWindowController::resetForTesting();
    // Written before the application object is built, so the tray icon starts out hidden.
    write(keys::menubarIcon, false);
    OstrelApp app;
    QStringList items;
    // Each action becomes one string, its text followed by its shortcut if it has one, so a single
    // comparison covers order, labels and keys.
    for (QAction* a : app.menu()->actions())
        items << (a->isSeparator() ? QString("—") : a->text() + (a->shortcut().isEmpty() ? "" : " " + a->shortcut().toString()));
    EXPECT_EQ(items, (QStringList{"Settings Ctrl+,", "Check for Updates…", "—", "Restart Tindral", "Quit Ctrl+Q"}));
    EXPECT_FALSE(app.menu()->actions().at(1)->isEnabled());   // no feed in this build
    // The settings window is made when it is first shown, and its views get the updater.
    EXPECT_EQ(SettingsWindowController::shared().updaterController(), app.updaterController());
    EXPECT_FALSE(app.trayIcon()->isVisible());
    // The tray icon follows the setting as soon as it is written, with no pending work to run.
    write(keys::menubarIcon, true);
    EXPECT_TRUE(app.trayIcon()->isVisible());
    SettingsWindowController::resetForTesting();
}
