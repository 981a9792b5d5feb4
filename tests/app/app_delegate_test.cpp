/*
 * Drives the application delegate through launch, display changes, mode switches, locking,
 * onboarding and global shortcuts, with fake windows, screens, drag events and services. The fake
 * windows and the service callbacks append to one shared log, so a test can check the order of
 * side effects as well as the final state. Tests run the clock's pending work after a display
 * change or a posted notice before they read the result, while lock reports are checked at once.
 * The shortcut fixture builds on the delegate fixture and swaps the logging shortcut service for
 * the real handlers.
 */
#include "TestSupport.h"
#include "app/AppDelegate.h"
#include "shell/ScreenUUIDCache.h"
#include "shell/DragDetector.h"
#include "shell/DuvivSpace.h"
#include "shell/GlobalShortcutNames.h"
#include "app/ShortcutHandlers.h"
#include "platform/KeyboardShortcuts.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/VessaViewModel.h"
#include "onboarding/OnboardingWindowController.h"
#include "support/FakeScreenProvider.h"
#include "platform/ScreenLockMonitor.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

using namespace tindral;

namespace {

// Manufacturer and model are fixed, so the connector and the serial tell displays apart. A display
// built again with the same two but another frame is still found under the same UUID.
ScreenDescription display(const QString& connector, QRectF frame, const QString& serial)
{
    ScreenDescription s;
    s.name = connector;
    s.frame = frame;
    // Only the top edge moves, down by 28: a display 982 high keeps 954 of visible height.
    s.visibleFrame = frame.adjusted(0, 28, 0, 0);
    s.manufacturer = "Acme";
    s.model = "Panel";
    s.serialNumber = serial;
    return s;
}

// Stands in for a real window by keeping what it is told in plain fields that tests read back.
// Both pointers are borrowed: the log belongs to the fixture, and the view model is the one handed
// to the factory.
struct FakeWindow : NotchWindow {
    explicit FakeWindow(QStringList* log, VessaViewModel* vm) : log(log), vm(vm) { *log << "make"; }
    // Destruction is not logged, so a "close" entry proves that close() itself was called.
    ~FakeWindow() override = default;
    void setAlpha(double a) override { alphaValue = a; }
    double alpha() const override { return alphaValue; }
    void setTopLeft(QPointF p) override { topLeft = p; }
    // The size is fixed at 640 by 620. Half the width, 320, is what the position checks subtract
    // from a display's centre.
    QRectF frame() const override { return QRectF(topLeft, QSizeF(640, 620)); }
    void close() override
    {
        closed = true;
        *log << "close";
    }
    bool isSkyLightEnabled() const override { return skyLight; }
    void setSkyLightEnabled(bool e) override { skyLight = e; }
    void makeKey() override { *log << "key"; }
    QWindow* window() const override { return nullptr; }

    QStringList* log;
    VessaViewModel* vm;
    double alphaValue = 1;
    QPointF topLeft;
    bool closed = false;
    bool skyLight = false;
};

struct FakeFactory : NotchWindowFactory {
    explicit FakeFactory(QStringList* log) : log(log) {}
    std::unique_ptr<NotchWindow> makeWindow(VessaViewModel* vm) override
    {
        return std::make_unique<FakeWindow>(log, vm);
    }
    QStringList* log;
};

// Accepts monitors but drops their handlers, so a detector built on it is real yet never receives
// a drag event.
class FakeDragSource : public DragEventSource {
public:
    // Tokens count up from 1, so each monitor gets its own.
    Token addMonitor(Event, Handler) override { return ++next; }
    void removeMonitor(Token) override {}
    qint64 dragChangeCount() const override { return 0; }
    QStringList dragTypes() const override { return {}; }
    Token next = 0;
};

class AppDelegateTest : public test::ShellFixture {
protected:
    // Shared objects go in before any delegate exists. The fake screens are installed before the
    // UUID cache is reset, so nothing learned from another provider carries over.
    void SetUp() override
    {
        test::ShellFixture::SetUp();
        ScreenProvider::setShared(&screens);
        ScreenUUIDCache::shared().resetForTesting();
        screens.setScreens({display("DP-1", {0, 0, 1512, 982}, "A1")}, 0);
        DuvivSpaceManager::setBackendForTesting(std::make_shared<X11SpaceBackend>());
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
        // Keeps the sound and onboarding out of the other tests; the first-launch test turns this
        // back on before it launches.
        coordinator->setFirstLaunch(false);
    }
    // Undoes SetUp from the user down to what it uses: the delegate goes first, while the
    // coordinator, screens and log still exist. Each shared pointer is cleared before its object
    // can be freed. The log is declared after the delegate, so leaving the delegate to member
    // destruction would have it outlive the log.
    void TearDown() override
    {
        delegate.reset();
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        DuvivSpaceManager::resetForTesting();
        ScreenProvider::setShared(nullptr);
        ScreenUUIDCache::shared().resetForTesting();
        test::ShellFixture::TearDown();
    }
    // Each callback captures the fixture, so the delegate that holds them must not outlive it.
    AppDelegate::Services services()
    {
        AppDelegate::Services s;
        s.startActivityTracker = [this] { log << "activity"; };
        s.startScreenTimeTracker = [this] { log << "screentime"; };
        s.startPowerHistory = [this] { log << "power"; };
        s.makeTimersStore = [this] { log << "timers"; };
        s.startClipboardPoller = [this] { log << "clipboard"; };
        s.installShortcutHandlers = [this] { log << "shortcuts"; };
        s.playSound = [this](const QString& n, const QString&) { log << "sound " + n; };
        s.tearDownMusic = [this] { log << "music down"; };
        s.cancelHelperMonitoring = [this] { log << "helper down"; };
        // Logs the origin of the region and returns a real detector over the fake source. The
        // origin shows where the region was placed: 436,0 on a display 1512 wide, as (1512 - 640)
        // / 2 = 436.
        s.makeDragDetector = [this](QRectF region) {
            log << QString("detector %1,%2").arg(region.x()).arg(region.y());
            return std::make_unique<DragDetector>(region, dragSource);
        };
        return s;
    }
    // Screens, settings and the preferred display have to be set before this call when a test
    // wants them to count at launch. Deferred work is left pending for the test to run.
    void launch()
    {
        // The windows' files import the modules' QML types as the application does.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        delegate = std::make_unique<AppDelegate>(std::make_unique<FakeFactory>(&log), &lock, &engine, services());
        delegate->applicationDidFinishLaunching();
    }
    // The cast holds because the factory makes nothing but FakeWindow. The result is null while
    // there is no single window, so tests check window() before using it after a lock or a mode
    // switch.
    FakeWindow* single() const { return static_cast<FakeWindow*>(delegate->window()); }
    // Dereferences the result unchecked, so the display must be one that displayUUID can identify.
    QString uuid(const ScreenDescription& s) { return *displayUUID(s); }

    FakeScreenProvider screens;
    ScreenLockMonitor lock;
    FakeDragSource dragSource;
    QQmlApplicationEngine engine;
    std::unique_ptr<VessaViewCoordinator> coordinator;
    std::unique_ptr<AppDelegate> delegate;
    QStringList log;
};

} // namespace

TEST_F(AppDelegateTest, LaunchStartsServicesAfterItReturnsInOrder)
{
    launch();
    // This much happens inside the launch call: shortcuts are installed before the window is made,
    // and the detector follows the window.
    EXPECT_EQ(log, (QStringList{"shortcuts", "make", "detector 436,0"}));
    clock.runPending();
    // Skips the three entries checked above; the rest come only once pending work runs.
    EXPECT_EQ(log.mid(3), (QStringList{"activity", "screentime", "power", "timers", "clipboard"}));
    log.clear();
    delegate->applicationWillTerminate();
    // The window is closed between the two service shutdowns, and the order is part of the check.
    EXPECT_EQ(log, (QStringList{"music down", "close", "helper down"}));
    EXPECT_EQ(delegate->window(), nullptr);
    EXPECT_TRUE(delegate->dragDetectors().empty());
}

TEST_F(AppDelegateTest, SingleWindowSitsOnTheTopCentreOfItsDisplay)
{
    const ScreenDescription left = display("DP-1", {0, 0, 1440, 900}, "A1");
    const ScreenDescription right = display("DP-2", {1440, 0, 1512, 982}, "B2");
    screens.setScreens({left, right}, 0);
    // The preference names the second display, so landing there shows that it wins over the first
    // in the list.
    coordinator->setPreferredScreenUUID(uuid(right));
    launch();
    // Left edge plus half the display's width minus half the window's: 1440 + 756 - 320 = 1876.
    EXPECT_EQ(single()->topLeft, QPointF(1440 + 756 - 320, 0));
    EXPECT_EQ(single()->alpha(), 1);
    EXPECT_EQ(coordinator->selectedScreenUUID(), uuid(right));
    EXPECT_EQ(delegate->vm()->screenUUIDText(), uuid(right));

    // The preferred display goes away: the main display takes over, or the window hides.
    screens.setScreens({left}, 0);
    clock.runPending();
    EXPECT_EQ(single()->topLeft, QPointF(720 - 320, 0));
    EXPECT_EQ(coordinator->selectedScreenUUID(), uuid(left));
    // With switching off and the preferred display still absent, the window is hidden through its
    // alpha and not closed, so single() remains usable.
    write(keys::automaticallySwitchDisplay, false);
    delegate->adjustWindowPosition(true);
    EXPECT_EQ(single()->alpha(), 0);
}

TEST_F(AppDelegateTest, AllDisplaysFollowPluggingAndIgnoreUnchangedNotices)
{
    write(keys::showOnAllDisplays, true);
    const ScreenDescription a = display("DP-1", {0, 0, 1440, 900}, "A1");
    const ScreenDescription b = display("DP-2", {1440, 0, 1920, 1080}, "B2");
    screens.setScreens({a}, 0);
    launch();
    ASSERT_EQ(delegate->windows().size(), 1u);

    screens.setScreens({a, b}, 0);   // plugged in
    clock.runPending();
    ASSERT_EQ(delegate->windows().size(), 2u);
    ASSERT_EQ(delegate->viewModels().size(), 2u);
    // Windows and view models are both keyed by display UUID. This pointer is good only until the
    // windows are rebuilt further down.
    auto* second = static_cast<FakeWindow*>(delegate->windows().at(uuid(b)).get());
    EXPECT_EQ(second->topLeft, QPointF(1440 + 960 - 320, 0));
    EXPECT_EQ(second->vm->screenUUIDText(), uuid(b));

    log.clear();
    // Sends the change notice with the same screens. Making or closing a window and making a
    // detector would all be logged, so an empty log shows that nothing was rebuilt.
    screens.announce();              // nothing changed
    clock.runPending();
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();

    const ScreenDescription moved = display("DP-2", {1440, 200, 1920, 1080}, "B2");
    screens.setScreens({a, moved}, 0);   // same displays, one moved
    clock.runPending();
    // One moved display rebuilds the windows of both, including the one that stayed put: two
    // closes and two makes.
    EXPECT_EQ(log.count("close"), 2);
    EXPECT_EQ(log.count("make"), 2);
    // The window is looked up afresh because the move replaced it. Its x is 1440 + 960 - 320 =
    // 2080, and its y follows the display's new top, 200.
    EXPECT_EQ(static_cast<FakeWindow*>(delegate->windows().at(uuid(b)).get())->topLeft, QPointF(2080, 200));

    screens.setScreens({a}, 0);      // unplugged
    clock.runPending();
    EXPECT_EQ(delegate->windows().size(), 1u);
    EXPECT_EQ(delegate->viewModels().count(uuid(b)), 0u);
}

TEST_F(AppDelegateTest, ModeSwitchReplacesTheWindowsOfTheModeLeft)
{
    screens.setScreens({display("DP-1", {0, 0, 1440, 900}, "A1"), display("DP-2", {1440, 0, 1920, 1080}, "B2")}, 0);
    launch();
    // Kept to show at the end that the single view model survives a trip through the other mode,
    // although its window does not.
    VessaViewModel* singleVm = delegate->vm();
    write(keys::showOnAllDisplays, true);
    // The setting is written before the notice goes out, so that whoever reads it in response sees
    // the new value.
    NotificationCenter::shared().post(kShowOnAllDisplaysChanged);
    clock.runPending();
    EXPECT_EQ(delegate->window(), nullptr);
    EXPECT_EQ(delegate->windows().size(), 2u);
    write(keys::showOnAllDisplays, false);
    NotificationCenter::shared().post(kShowOnAllDisplaysChanged);
    clock.runPending();
    EXPECT_TRUE(delegate->windows().empty());
    EXPECT_TRUE(delegate->viewModels().empty());
    ASSERT_NE(delegate->window(), nullptr);
    EXPECT_EQ(delegate->vm(), singleVm);
}

TEST_F(AppDelegateTest, LockingClosesAndUnlockingRebuilds)
{
    launch();
    const int detectors = int(delegate->dragDetectors().size());
    // With the lock-screen setting off, the window is gone as soon as the report returns, with no
    // pending work to run.
    lock.report(true);
    EXPECT_TRUE(delegate->isScreenLocked());
    EXPECT_EQ(delegate->window(), nullptr);
    lock.report(false);
    ASSERT_NE(delegate->window(), nullptr);
    // The rebuilt window is centred again: 1512 / 2 - 320 = 436.
    EXPECT_EQ(single()->topLeft, QPointF(756 - 320, 0));
    EXPECT_EQ(int(delegate->dragDetectors().size()), detectors);   // kept as they were

    // With the lock-screen setting on the windows stay, flagged, and are released 0.15 s
    // after unlocking.
    write(keys::showOnLockScreen, true);
    lock.report(true);
    ASSERT_NE(delegate->window(), nullptr);
    EXPECT_TRUE(single()->isSkyLightEnabled());
    lock.report(false);
    // 0.1 s falls short of the delay, and a further 0.06 s makes 0.16 s, just past it.
    clock.advance(0.1);
    EXPECT_TRUE(single()->isSkyLightEnabled());
    clock.advance(0.06);
    EXPECT_FALSE(single()->isSkyLightEnabled());
}

TEST_F(AppDelegateTest, AWindowMadeWhileLockedJoinsTheLockScreenOnlyWhenAsked)
{
    write(keys::showOnAllDisplays, true);
    launch();
    lock.report(true);   // setting off: windows closed
    screens.setScreens({display("DP-1", {0, 0, 1512, 982}, "A1"), display("DP-2", {1512, 0, 800, 600}, "B2")}, 0);
    clock.runPending();
    for (const auto& [uuid, w] : delegate->windows())
        EXPECT_FALSE(w->isSkyLightEnabled());
    write(keys::showOnLockScreen, true);
    // Removing a display while still locked makes the delegate look at its windows again, this
    // time with the setting on.
    screens.setScreens({display("DP-1", {0, 0, 1512, 982}, "A1")}, 0);
    clock.runPending();
    for (const auto& [uuid, w] : delegate->windows())
        EXPECT_TRUE(w->isSkyLightEnabled());
}

TEST_F(AppDelegateTest, DragDetectorsFollowTheSetting)
{
    write(keys::showOnAllDisplays, true);
    screens.setScreens({display("DP-1", {0, 0, 1440, 900}, "A1"), display("DP-2", {1440, 0, 1920, 1080}, "B2")}, 0);
    launch();
    EXPECT_EQ(delegate->dragDetectors().size(), 2u);
    // The region is as wide as the window but 460 high, where the fake window is 620.
    EXPECT_EQ(delegate->dragDetectors().begin()->second->duvivRegion().size(), QSizeF(640, 460));
    write(keys::expandedDragDetection, false);
    NotificationCenter::shared().post(kExpandedDragDetectionChanged);
    clock.runPending();
    EXPECT_TRUE(delegate->dragDetectors().empty());
}

TEST_F(AppDelegateTest, FirstLaunchPlaysTheSoundAndOnboardingKeepsItsFirstStep)
{
    coordinator->setFirstLaunch(true);
    launch();
    EXPECT_TRUE(log.contains("sound vessa"));
    EXPECT_EQ(delegate->onboarding(), nullptr);   // opened on the next turn
    clock.runPending();
    ASSERT_NE(delegate->onboarding(), nullptr);
    OnboardingWindowController* first = delegate->onboarding();
    // A null window says nothing about its cause, so the captured diagnostic lines are printed
    // with the failure.
    ASSERT_NE(first->window(), nullptr) << diagnostics.lines.join('\n').toStdString();
    EXPECT_EQ(first->window()->size(), QSize(400, 600));
    EXPECT_EQ(first->window()->title(), "Onboarding");
    // Asking for another step while onboarding is open neither replaces the controller nor moves
    // it on from the welcome step.
    delegate->showOnboarding(OnboardingStep::music);
    EXPECT_EQ(delegate->onboarding(), first);
    EXPECT_EQ(first->step(), OnboardingStep::welcome);

    // Closing the window ends the first launch at once, but the controller is released on a later
    // turn. After that turn the saved pointer must not be used.
    first->window()->close();
    EXPECT_FALSE(coordinator->firstLaunch());
    clock.runPending();
    EXPECT_EQ(delegate->onboarding(), nullptr);
}

// ---- global shortcut handlers ----

namespace {
// Adds a shortcut registry and a movable pointer position, so that a test can press a shortcut by
// name and see what the real handlers do to the delegate.
class ShortcutHandlersTest : public AppDelegateTest {
protected:
    void SetUp() override
    {
        AppDelegateTest::SetUp();
        KeyboardShortcuts::setShared(&service);
        // The shortcuts are declared here, before launchWithHandlers() attaches handlers to them.
        shortcuts::declareGlobalShortcuts(service);
    }
    void TearDown() override
    {
        // Only the shared pointer is cleared here. The registry is a member, so it still exists
        // while the base class destroys the delegate.
        KeyboardShortcuts::setShared(nullptr);
        AppDelegateTest::TearDown();
    }
    void launchWithHandlers()
    {
        AppDelegate::Services s = services();
        // Replaces the logging callback with the real installer. It dereferences the delegate,
        // which works because the delegate is assigned before applicationDidFinishLaunching() runs
        // the callback; running it from the constructor would find the pointer still empty.
        s.installShortcutHandlers = [this] {
            // The position is read through a callback, so a test can move the pointer after
            // launch.
            installShortcutHandlers(*delegate, service, [this] { return pointer; });
        };
        delegate = std::make_unique<AppDelegate>(std::make_unique<FakeFactory>(&log), &lock, &engine, s);
        delegate->applicationDidFinishLaunching();
        clock.runPending();
    }
    // Runs pending work after the trigger, so the effect of a press can be checked straight away.
    void press(const QString& name)
    {
        service.trigger(name);
        clock.runPending();
    }
    KeyboardShortcuts service;
    QPointF pointer{10, 10};
};
} // namespace

TEST_F(ShortcutHandlersTest, ToggleOpenClosesAfterThreeSecondsUnlessAnotherShortcutIntervenes)
{
    launchWithHandlers();
    VessaViewModel* vm = delegate->vm();
    press(shortcuts::toggleDuvivOpen);
    EXPECT_TRUE(vm->isOpen());
    clock.advance(2.9);
    EXPECT_TRUE(vm->isOpen());
    // 2.9 + 0.2 = 3.1 s, just past the three-second close.
    clock.advance(0.2);
    EXPECT_FALSE(vm->isOpen());

    press(shortcuts::toggleDuvivOpen);
    press(shortcuts::openQuickLauncher);   // cancels the pending close
    // Five seconds is well past the three, so a close that was not cancelled would show here.
    clock.advance(5);
    EXPECT_TRUE(vm->isOpen());
    press(shortcuts::toggleDuvivOpen);     // open: closes at once
    EXPECT_FALSE(vm->isOpen());

    press(shortcuts::toggleDuvivOpen);
    // With the notch already open, this changes the page and also cancels the pending close.
    press(shortcuts::clipboardHistoryPanel);
    clock.advance(5);
    EXPECT_TRUE(vm->isOpen());
    EXPECT_EQ(coordinator->currentView(), DuvivViews::clipboard);
    press(shortcuts::clipboardHistoryPanel);   // second press on the clipboard page closes
    EXPECT_FALSE(vm->isOpen());
}

TEST_F(ShortcutHandlersTest, SearchShortcutIsLiveOnlyWhileANotchIsOpen)
{
    launchWithHandlers();
    EXPECT_FALSE(service.isEnabled(shortcuts::focusDuvivSearch));
    EXPECT_TRUE(service.isEnabled(shortcuts::toggleDuvivOpen));
    // Opened through the view model and not by a shortcut, so the search shortcut must follow the
    // open state itself.
    delegate->vm()->open();
    EXPECT_TRUE(service.isEnabled(shortcuts::focusDuvivSearch));
    delegate->vm()->close();
    EXPECT_FALSE(service.isEnabled(shortcuts::focusDuvivSearch));
}

TEST_F(ShortcutHandlersTest, ThePointersDisplayIsTheTarget)
{
    write(keys::showOnAllDisplays, true);
    const ScreenDescription a = display("DP-1", {0, 0, 1440, 900}, "A1");
    const ScreenDescription b = display("DP-2", {1440, 0, 1920, 1080}, "B2");
    screens.setScreens({a, b}, 0);
    launchWithHandlers();
    // Display b spans x from 1440 to 3360, so 2000 lies on it and outside a.
    pointer = QPointF(2000, 500);
    press(shortcuts::openQuickLauncher);
    EXPECT_TRUE(delegate->viewModels().at(uuid(b))->isOpen());
    EXPECT_FALSE(delegate->viewModels().at(uuid(a))->isOpen());
    // The target window was also asked to take the keyboard.
    EXPECT_TRUE(log.contains("key"));
}

TEST_F(ShortcutHandlersTest, DisablingKeepsARecordedCombination)
{
    launchWithHandlers();
    const KeyCombination recorded{Qt::Key_O, Qt::MetaModifier | Qt::AltModifier};
    service.setCombination(shortcuts::toggleDuvivOpen, recorded);
    // Disabling and enabling again must bring back the recorded keys, not drop them or return to a
    // default.
    service.disable({shortcuts::toggleDuvivOpen});
    service.enable({shortcuts::toggleDuvivOpen});
    EXPECT_EQ(service.combination(shortcuts::toggleDuvivOpen), recorded);
}
