#include "app/AppDelegate.h"
#include "shell/AppIcons.h"
#include "shell/DuvivFeatureIcon.h"
#include "shell/FeatureRegistry.h"
#include "shell/Fonts.h"
#include "shell/GlobalShortcutNames.h"
#include "app/NotchWindows.h"
#include "app/OstrelApp.h"
#include "app/ShortcutHandlers.h"
#include "duviv/ContentViewController.h"
#include "hud/BatteryActivityManager.h"
#include "hud/BatteryStatusViewModel.h"
#include "media/MusicManager.h"
#include "platform/DayChangeMonitor.h"
#include "platform/DesktopEntryIndex.h"
#include "tasks/TaskFocusManager.h"
#include "shell/SymbolImageProvider.h"
#include "platform/BackgroundFileWriter.h"
#include "platform/BenchTrace.h"
#include "platform/Diagnostics.h"
#include "platform/FrameAnimationDriver.h"
#include "platform/GraphicsBackend.h"
#include "platform/HeapTrimmer.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/LocalZoneFile.h"
#include "platform/ScreenLockMonitor.h"
#include "platform/Scheduler.h"
#include "platform/Spring.h"
#include "platform/SessionInstance.h"
#include "platform/UnixSignals.h"
#include "settings/SettingsWindowController.h"

#include <QApplication>
#include <QCursor>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <functional>
#include <malloc.h>
#include <memory>
#include <utility>
#include <vector>


using namespace tindral;

namespace {

// How long after the first frame the applications' index is read on a worker (the first
// opening's tasks card looks its hand-off buttons' handlers up in it).
constexpr double kReadApplicationsAheadSeconds = 2;

// Runs `work` once, in the main-loop turn after the first notch window has drawn its first
// frame, or half a second after launch when no window draws (no display, a hidden notch).
void afterFirstFrame(const AppDelegate& delegate, std::function<void()> work)
{
    auto pending = std::make_shared<std::function<void()>>(std::move(work));
    auto run = [pending] {
        if (!*pending)
            return;
        const std::function<void()> once = std::move(*pending);
        *pending = nullptr;
        once();
    };
    QList<QWindow*> windows;
    if (delegate.window())
        windows << delegate.window()->window();
    for (const auto& [uuid, window] : delegate.windows())
        windows << window->window();
    for (QWindow* window : windows)
        if (auto* quick = qobject_cast<QQuickWindow*>(window))
            QObject::connect(quick, &QQuickWindow::frameSwapped, quick, [run] { Scheduler::shared().soon(run); },
                             Qt::SingleShotConnection);
    Scheduler::shared().after(0.5, run);
}

// Holds work back until release(): what a wrapped function is asked to do before then
// runs at release, in the order asked; after it, at once.
class HeldUntilRelease {
public:
    std::function<void()> wrap(std::function<void()> work)
    {
        if (!work)
            return work;
        return [this, work = std::move(work)] {
            if (m_released)
                work();
            else
                m_held.push_back(work);
        };
    }
    void release()
    {
        m_released = true;
        for (const std::function<void()>& work : std::exchange(m_held, {}))
            work();
    }

private:
    bool m_released = false;
    std::vector<std::function<void()>> m_held;
};

} // namespace

int main(int argc, char* argv[])
{
    // Blocks of a megabyte and more (a long note's text, a file's bytes) go back to the
    // system as soon as they are freed, rather than staying in the heap: a note of
    // megabytes, whose text is made anew at each key, keeps one copy resident, not several.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // The notch windows are X11 windows (XWayland under Wayland).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // A window draws in the same turn of the event loop as the change that asked for it,
    // instead of 5 ms later: the small animations (a scrolling title, the level meter)
    // then wake the application once per frame, not twice. Changes made in one turn are
    // still drawn together. A value the user set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    // Drawn by the software renderer, each frame goes to the X server as an image. Through
    // shared memory Qt waits for the server after every frame before painting into the
    // same memory again: a round trip per frame of the small animations, where sending the
    // few changed pixels costs less (the panel's large redraws, its opening, cost the same
    // either way). A value the user set is kept.
    if (softwareRendererWanted() && !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Local times convert without a look at the zone's file each time (see LocalZoneFile.h).
    localzone::pinToSystemFile();
    trace::mark("start-main");

    QApplication app(argc, argv);
    trace::mark("start-qapp");
    QApplication::setApplicationName(QStringLiteral("Tindral"));
    QApplication::setOrganizationName(QStringLiteral("Tindral"));
    QApplication::setApplicationVersion(shortVersion());
    QApplication::setDesktopFileName(QStringLiteral("tindral"));
    // Closing the settings or onboarding window never ends the application.
    QApplication::setQuitOnLastWindowClosed(false);
    UnixSignals::quitOnTermination(&app);
    trace::mark("start-signals");

    chooseSceneGraphBackend();
    trace::mark("start-backend");
    // Transitions started by an event move in the first frame drawn after it.
    FrameAnimationDriver animations;
    if (FrameAnimationDriver::wanted())
        animations.install();

    // The notch's view is read, and its imports resolved, on the engine's loader thread from
    // here on, the first thing after the application: the claim of the session's name and
    // the services below run on this thread meanwhile, and the window's own load finds the
    // view ready (or waits for the rest). A second start drops it unseen.
    QQmlApplicationEngine engine;
    // Qt 6.4 does not look for compiled-in QML modules here by itself.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent notchView(&engine, SkyLightWindowFactory::rootUrl(), QQmlComponent::Asynchronous);
    trace::mark("start-engine");

    // One instance per session: a second start brings the first one's settings forward.
    SessionInstance instance;
    switch (instance.claim()) {
    case SessionInstance::Claim::owned:
        break;
    case SessionInstance::Claim::alreadyRunning:
        if (instance.activateRunning()) {
            diag::plain(QStringLiteral("Tindral is already running in this session: its settings window is shown"));
            return 0;
        }
        diag::plain(QStringLiteral("Tindral is already running in this session, but it did not answer"));
        return 1;
    case SessionInstance::Claim::noBus:
        diag::plain(QStringLiteral("No session bus: a second Tindral in this session cannot be noticed"));
        break;
    }
    registerFeatures();
    trace::mark("start-features");
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
    // The page tiles' program icons (DuvivFeatureIcon::appIconSource).
    engine.addImageProvider(QStringLiteral("featureicon"), new FeatureIconImageProvider);
    SettingsWindowController::setEngine(&engine);
    // Before freed heap goes back to the system, the views released with the pages are
    // collected (their JavaScript objects and the memory behind them).
    HeapTrimmer::shared().addReleaser(&engine, [&engine] { engine.collectGarbage(); });

    // The tray icon, its menu and the update controller come after the notch's first frame.
    std::unique_ptr<OstrelApp> ostrel;
    // The screen lock is followed from the notch's first frame on (below): joining the system
    // bus and asking logind for this session are round trips that frame does not wait for.
    ScreenLockMonitor lockMonitor;
    std::unique_ptr<DBusScreenLockMonitor> lockListener;
    trace::mark("start-lockmonitor");
    shortcuts::declareGlobalShortcuts(KeyboardShortcuts::shared());
    trace::mark("start-shortcuts");

    // The notch's springs are fitted on a worker while this thread waits for the notch's
    // view to compile: its first frame (and first opening) find their curves made.
    Scheduler::shared().background(
        [] {
            for (const SpringParameters& spring :
                 {ContentViewController::animationSpring, ContentViewController::closeSpring,
                  ContentViewController::openSpring, ContentViewController::gestureSpring})
                spring.easingCurve();
        },
        {});

    AppDelegate::Services services = AppDelegate::Services::standard();
    // The closed notch's first frame needs neither now playing (whose self-test starts a
    // helper process) nor the periodic services: they start after it, in the same order.
    HeldUntilRelease afterFirstFrameServices;
    for (auto* service : {&services.startMusic, &services.startActivityTracker, &services.startScreenTimeTracker,
                          &services.startPowerHistory, &services.makeTimersStore, &services.startClipboardPoller})
        *service = afterFirstFrameServices.wrap(std::move(*service));
    // Nor the global shortcuts' key grabs (a round trip to the X server each): the handlers
    // are installed after it too.
    // Nor the drag detection's connection to the display.
    services.afterFirstFrame = [&afterFirstFrameServices](std::function<void()> work) {
        afterFirstFrameServices.wrap(std::move(work))();
    };
    AppDelegate* delegatePtr = nullptr;
    services.installShortcutHandlers = afterFirstFrameServices.wrap([&delegatePtr] {
        installShortcutHandlers(*delegatePtr, KeyboardShortcuts::shared(), [] { return QPointF(QCursor::pos()); });
    });
    AppDelegate delegate(std::make_unique<SkyLightWindowFactory>(&engine), &lockMonitor, &engine, services);
    delegatePtr = &delegate;
    trace::mark("start-delegate");
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] {
        delegate.applicationWillTerminate();
    });
    // While the loader thread finishes the notch's view, this thread makes the shared objects
    // its creation asks for (now playing, the battery, the day's change, the focus mode): the
    // view's creation, on the way to the first frame, then finds them made.
    MusicManager::shared();
    BatteryStatusViewModel::shared();
    BatteryActivityManager::shared();
    DayChangeMonitor::shared();
    TaskFocusManager::shared();
    trace::mark("start-shared");
    delegate.applicationDidFinishLaunching();
    trace::mark("start-launched");
    afterFirstFrame(delegate, [&ostrel, &afterFirstFrameServices, &lockMonitor, &lockListener] {
        lockListener = std::make_unique<DBusScreenLockMonitor>();
        QObject::connect(lockListener.get(), &ScreenLockMonitor::screenLocked, &lockMonitor,
                         [&lockMonitor] { lockMonitor.report(true); });
        QObject::connect(lockListener.get(), &ScreenLockMonitor::screenUnlocked, &lockMonitor,
                         [&lockMonitor] { lockMonitor.report(false); });
        afterFirstFrameServices.release();
        trace::mark("start-services");
        // The closed notch draws no text: the fonts (and the font configuration behind
        // them) are read after its first frame, before the open panel is prepared.
        registerBundledFonts();
        trace::mark("start-fonts");
        ostrel = std::make_unique<OstrelApp>();
        trace::mark("start-tray");
        Scheduler::shared().after(kReadApplicationsAheadSeconds, QCoreApplication::instance(),
                                  [] { DesktopEntryIndex::shared().readAhead(); });
    });
    QObject::connect(&instance, &SessionInstance::activationRequested, &app,
                     [] {
                         registerBundledFonts();
                         SettingsWindowController::shared().showSettings();
                     });

    const int rc = app.exec();
    // The stores' last writes (settings are written in the background) are on disk before the
    // process ends.
    BackgroundFileWriter::shared().wait();
    diag::plain(QStringLiteral("Tindral stopped"));
    return rc;
}
