#include "AppDelegate.h"

#include "shell/ClosedDuvivSize.h"
#include "shell/Fonts.h"
#include "shell/ScreenUUIDCache.h"
#include "shell/DragDetector.h"
#include "shell/DuvivSpace.h"
#include "shell/ShellSettings.h"
#include "media/MediaSettings.h"
#include "shell/SoundPlayer.h"
#include "shell/TindralSkyLightWindow.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/VessaViewModel.h"
#include "home/ActivityTracker.h"
#include "hud/FullscreenMediaWatcher.h"
#include "home/HomeSuggestionEngine.h"
#include "hud/XPCHelperClient.h"
#include "media/MusicManager.h"
#include "onboarding/OnboardingServices.h"
#include "onboarding/OnboardingWindowController.h"
#include "platform/BenchTrace.h"
#include "platform/Diagnostics.h"
#include "platform/ScreenInfo.h"
#include "platform/ScreenLockMonitor.h"
#include "shelf/QuickShareService.h"
#include "shelf/ShelfStateViewModel.h"
#include "tools/clipboard/ClipboardStore.h"
#include "tools/screentime/ScreenTimeTracker.h"
#include "tools/stats/PowerHistory.h"
#include "tools/timers/TimersStore.h"
#include "platform/DayChangeMonitor.h"

#include <QPointer>
#include <QSet>
#include <QWindow>

namespace tindral {

namespace {
constexpr double kPanelWidth = 640;

QSet<QString> uuidSet(const QList<ScreenDescription>& screens)
{
    QSet<QString> out;
    for (const ScreenDescription& s : screens)
        if (auto uuid = displayUUID(s))
            out.insert(*uuid);
    return out;
}
} // namespace

AppDelegate::Services AppDelegate::Services::standard()
{
    Services s;
    s.startActivityTracker = [] { ActivityTracker::shared().start(); };
    s.startScreenTimeTracker = [] { ScreenTimeTracker::shared().start(); };
    s.startPowerHistory = [] { PowerHistory::shared().start(); };
    s.makeTimersStore = [] {
        // Timers wait on the main loop's timers, which stand still in a suspend and know
        // nothing of clock steps: every running timer waits again from its end time then.
        QObject::connect(&DayChangeMonitor::shared(), &DayChangeMonitor::clockChanged, &TimersStore::shared(),
                         &TimersStore::rearmAll, Qt::UniqueConnection);
    };
    s.startClipboardPoller = [] { ClipboardStore::shared().start(); };
    s.installShortcutHandlers = [] {};
    s.playSound = [](const QString& name, const QString& ext) { AudioPlayer::play(name, ext); };
    s.startMusic = [] {
        // The full-screen rule "nowPlayingOnly" asks which application is playing.
        FullscreenMediaWatcher::shared().nowPlayingApplication = [] { return MusicManager::shared().bundleIdentifier(); };
        MusicManager::shared().start();
    };
    s.tearDownMusic = [] { MusicManager::shared().tearDown(); };
    s.cancelHelperMonitoring = [] {
        XPCHelperClient::shared().monitoringTask.cancel();
        XPCHelperClient::shared().monitoringTask = ScheduledWork();
    };
    s.makeDragDetector = [](QRectF region) { return std::make_unique<DragDetector>(region); };
    s.dragEvents = &DragEventSource::shared();
    return s;
}

AppDelegate::AppDelegate(std::unique_ptr<NotchWindowFactory> factory, ScreenLockMonitor* lockMonitor,
                         QQmlEngine* engine, Services services, QObject* parent)
    : QObject(parent),
      m_factory(std::move(factory)),
      m_lockMonitor(lockMonitor),
      m_engine(engine),
      m_services(std::move(services)),
      m_vm(new VessaViewModel(std::nullopt, this)),
      m_coordinator(VessaViewCoordinator::shared())
{
    // The share service exists from start-up on.
    QuickShareService::shared();
}

AppDelegate::~AppDelegate()
{
    if (m_services.dragEvents)
        for (quint64 token : m_dragMonitors)
            if (token)
                m_services.dragEvents->removeMonitor(token);
    for (const ObserverToken& t : m_tokens)
        NotificationCenter::shared().removeObserver(t);
    stopDragDetectors();
    m_window.reset();
    m_windows.clear();
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The home suggestions measure the first water hint from here.
    HomeSuggestionEngine::recordAppLaunch(Scheduler::shared().wallNow());

    // Now playing: the system route's self-test, then the chosen back end.
    if (m_services.startMusic)
        m_services.startMusic();
    trace::mark("launch-music");

    // 1. Periodic services, each after launch has returned, in this order.
    Scheduler& scheduler = Scheduler::shared();
    for (auto* start : {&m_services.startActivityTracker, &m_services.startScreenTimeTracker,
                        &m_services.startPowerHistory, &m_services.makeTimersStore, &m_services.startClipboardPoller}) {
        scheduler.soon([fn = *start] {
            if (fn)
                fn();
        });
    }

    // 2. Display changes.
    m_screensConnection = connect(&ScreenProvider::shared(), &ScreenProvider::screensChanged, this,
                                  [this] { screenConfigurationDidChange(); });

    // 3. The application's own notifications; the work happens in a main-thread turn.
    QPointer<AppDelegate> self(this);
    auto later = [self](std::function<void(AppDelegate*)> work) {
        return [self, work](const Notification&) {
            Scheduler::shared().soon([self, work] {
                if (self)
                    work(self);
            });
        };
    };
    NotificationCenter& centre = NotificationCenter::shared();
    m_tokens << centre.addObserver(kSelectedScreenChanged, nullptr, later([](AppDelegate* d) {
                                       d->adjustWindowPosition(true);
                                       d->setupDragDetectors();
                                   }));
    m_tokens << centre.addObserver(kDuvivHeightChanged, nullptr, later([](AppDelegate* d) {
                                       d->adjustWindowPosition(false);
                                       d->setupDragDetectors();
                                   }));
    m_tokens << centre.addObserver(kAutomaticallySwitchDisplayChanged, nullptr, later([](AppDelegate* d) {
                                       if (!d->m_window)
                                           return;
                                       const auto preferred = d->m_coordinator.preferredScreenUUID();
                                       d->m_window->setAlpha(
                                           preferred && *preferred == d->m_coordinator.selectedScreenUUID() ? 1 : 0);
                                   }));
    m_tokens << centre.addObserver(kShowOnAllDisplaysChanged, nullptr, later([](AppDelegate* d) {
                                       d->cleanupWindows(true);
                                       d->adjustWindowPosition(true);
                                       d->setupDragDetectors();
                                   }));
    m_tokens << centre.addObserver(kExpandedDragDetectionChanged, nullptr,
                                   later([](AppDelegate* d) { d->setupDragDetectors(); }));

    // 4. Screen lock.
    if (m_lockMonitor) {
        m_lockConnections << connect(m_lockMonitor, &ScreenLockMonitor::screenLocked, this, [this] { onLocked(); });
        m_lockConnections << connect(m_lockMonitor, &ScreenLockMonitor::screenUnlocked, this,
                                     [this] { onUnlocked(); });
    }

    // 5. Global shortcuts.
    if (m_services.installShortcutHandlers)
        m_services.installShortcutHandlers();
    trace::mark("launch-shortcuts");

    // 6. Windows.
    if (read(keys::showOnAllDisplays)) {
        adjustWindowPosition(true);
    } else {
        m_window = std::unique_ptr<NotchWindow>(makeWindow(m_vm));
        adjustWindowPosition(true);
    }

    // 7. Drag detectors, and the drop areas that open while another application drags.
    trace::mark("launch-windows");
    auto startDragDetection = [self] {
        if (self)
            self->startDragDetection();
    };
    if (m_services.afterFirstFrame)
        m_services.afterFirstFrame(startDragDetection);
    else
        startDragDetection();

    // 8. First run: onboarding and the start sound.
    trace::mark("launch-drag");
    if (m_coordinator.firstLaunch()) {
        scheduler.soon([self] {
            if (self)
                self->showOnboarding(OnboardingStep::welcome);
        });
        if (m_services.playSound)
            m_services.playSound(QStringLiteral("vessa"), QStringLiteral("wav"));
    } else if (MusicManager::shared().isNowPlayingDeprecated() &&
               read(keys::mediaController) == MediaControllerType::nowPlaying) {
        scheduler.soon([self] {
            if (self)
                self->showOnboarding(OnboardingStep::music);
        });
    }

    // 9. The displays as they are now.
    m_previousScreens = snapshot();
}

void AppDelegate::startDragDetection()
{
    if (m_dragDetectionStarted)
        return;
    m_dragDetectionStarted = true;
    setupDragDetectors();
    QPointer<AppDelegate> self(this);
    if (m_services.dragEvents) {
        m_dragMonitors << m_services.dragEvents->addMonitor(DragEventSource::Event::DragBegan, [self](QPointF) {
            if (self)
                self->setDropAreasOpen(true);
        });
        m_dragMonitors << m_services.dragEvents->addMonitor(DragEventSource::Event::DragEnded, [self](QPointF) {
            if (self)
                self->setDropAreasOpen(false);
        });
        m_dragMonitors << m_services.dragEvents->addMonitor(DragEventSource::Event::LeftMouseDragged,
                                                            [self](QPointF at) {
                                                                if (!self || !self->m_dropAreasOpen)
                                                                    return;
                                                                if (self->m_window)
                                                                    self->m_window->followDragPointer(at);
                                                                for (auto& [uuid, w] : self->m_windows)
                                                                    w->followDragPointer(at);
                                                            });
    }
}

void AppDelegate::setDropAreasOpen(bool open)
{
    m_dropAreasOpen = open;
    if (m_window)
        m_window->setDropAreaOpen(open);
    for (auto& [uuid, w] : m_windows)
        w->setDropAreaOpen(open);
}

void AppDelegate::applicationWillTerminate()
{
    if (m_services.dragEvents) {
        for (quint64 token : m_dragMonitors)
            if (token)
                m_services.dragEvents->removeMonitor(token);
    }
    m_dragMonitors.clear();
    QObject::disconnect(m_screensConnection);
    for (const auto& c : m_lockConnections)
        QObject::disconnect(c);
    m_lockConnections.clear();
    if (m_services.tearDownMusic)
        m_services.tearDownMusic();
    stopDragDetectors();
    cleanupWindows(false);
    if (m_services.cancelHelperMonitoring)
        m_services.cancelHelperMonitoring();
}

void AppDelegate::onLocked()
{
    m_isScreenLocked = true;
    if (read(keys::showOnLockScreen))
        moveWindowsToSkyLight();
    else
        cleanupWindows(false);
}

void AppDelegate::onUnlocked()
{
    m_isScreenLocked = false;
    if (read(keys::showOnLockScreen)) {
        QPointer<AppDelegate> self(this);
        Scheduler::shared().after(0.15, [self] {
            if (self)
                self->removeWindowsFromSkyLight();
        });
    } else {
        if (!read(keys::showOnAllDisplays) && !m_window)
            m_window = std::unique_ptr<NotchWindow>(makeWindow(m_vm));
        adjustWindowPosition(true);
    }
}

void AppDelegate::moveWindowsToSkyLight()
{
    auto move = [](NotchWindow* w) {
        if (w && !w->isSkyLightEnabled()) {
            LockScreenSpaceOperator::shared().delegateWindow(w->window());
            w->setSkyLightEnabled(true);
        }
    };
    if (read(keys::showOnAllDisplays)) {
        for (auto& [uuid, w] : m_windows)
            move(w.get());
    } else {
        move(m_window.get());
    }
}

void AppDelegate::removeWindowsFromSkyLight()
{
    auto remove = [](NotchWindow* w) {
        if (w && w->isSkyLightEnabled()) {
            LockScreenSpaceOperator::shared().removeWindow(w->window());
            w->setSkyLightEnabled(false);
        }
    };
    if (read(keys::showOnAllDisplays)) {
        for (auto& [uuid, w] : m_windows)
            remove(w.get());
    } else {
        remove(m_window.get());
    }
}

void AppDelegate::showOnboarding(OnboardingStep step)
{
    if (!m_onboarding) {
        // Its texts are drawn in the bundled faces, which may not be read yet this early.
        registerBundledFonts();
        // The try-it page follows the shelf's item count.
        OnboardingServices& onboarding = OnboardingServices::shared();
        onboarding.shelfCount = [] { return ShelfStateViewModel::shared().count(); };
        onboarding.observeShelf = [](QObject* context, std::function<void()> changed) {
            return QObject::connect(&ShelfStateViewModel::shared(), &ShelfStateViewModel::itemsChanged, context,
                                    std::move(changed));
        };
        m_onboarding = std::make_unique<OnboardingWindowController>(m_engine, step);
        QPointer<AppDelegate> self(this);
        connect(m_onboarding.get(), &OnboardingWindowController::closed, this, [self] {
            if (!self)
                return;
            Scheduler::shared().soon([self] {
                if (self)
                    self->m_onboarding.reset();
            });
        });
    }
    m_onboarding->bringForward();
}

// ---- windows ----

NotchWindow* AppDelegate::makeWindow(VessaViewModel* vm)
{
    std::unique_ptr<NotchWindow> window = m_factory->makeWindow(vm);
    // A window made while the screen is locked joins the lock screen only when the
    // notch is meant to show there.
    if (m_isScreenLocked && read(keys::showOnLockScreen)) {
        LockScreenSpaceOperator::shared().delegateWindow(window->window());
        window->setSkyLightEnabled(true);
    }
    if (QWindow* w = window->window())
        DuvivSpaceManager::shared().duvivSpace().insert(w);
    if (m_dropAreasOpen)
        window->setDropAreaOpen(true);
    return window.release();
}

void AppDelegate::positionWindow(NotchWindow* window, const ScreenDescription& display, bool changeAlpha)
{
    if (changeAlpha)
        window->setAlpha(0);
    const QRectF frame = display.frame;
    const double width = window->frame().width() > 0 ? window->frame().width() : kPanelWidth;
    window->setTopLeft(QPointF(frame.x() + frame.width() / 2 - width / 2, frame.top()));
    window->setAlpha(1);
}

void AppDelegate::adjustWindowPosition(bool changeAlpha)
{
    if (!read(keys::showOnAllDisplays)) {
        const QString preferred = m_coordinator.preferredScreenUUID().value_or(QString());
        std::optional<ScreenDescription> display = screenWithUUID(preferred);
        QString uuid = preferred;
        if (!display) {
            std::optional<ScreenDescription> main = ScreenProvider::shared().mainScreen();
            std::optional<QString> mainUUID = main ? displayUUID(*main) : std::nullopt;
            if (read(keys::automaticallySwitchDisplay) && mainUUID) {
                m_coordinator.setSelectedScreenUUID(*mainUUID);
                display = main;
                uuid = *mainUUID;
            } else {
                if (m_window)
                    m_window->setAlpha(0);
                return;
            }
        } else {
            m_coordinator.setSelectedScreenUUID(preferred);
        }
        m_vm->setScreenUUID(uuid);
        m_vm->setDuvivSize(closedDuvivSize(uuid));
        if (!m_window)
            m_window = std::unique_ptr<NotchWindow>(makeWindow(m_vm));
        positionWindow(m_window.get(), *display, changeAlpha);
        if (!m_vm->isOpen())
            m_vm->close();
        return;
    }

    const QList<ScreenDescription> screens = ScreenProvider::shared().screens();
    const QSet<QString> current = uuidSet(screens);
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (current.contains(it->first)) {
            ++it;
            continue;
        }
        closeWindow(it->second.get());
        if (VessaViewModel* vm = m_viewModels[it->first])
            vm->deleteLater();
        m_viewModels.erase(it->first);
        it = m_windows.erase(it);
    }
    for (const ScreenDescription& display : screens) {
        const std::optional<QString> uuid = displayUUID(display);
        if (!uuid)
            continue;
        if (m_windows.find(*uuid) == m_windows.end()) {
            auto* vm = new VessaViewModel(*uuid, this);
            m_viewModels[*uuid] = vm;
            m_windows[*uuid] = std::unique_ptr<NotchWindow>(makeWindow(vm));
        }
        NotchWindow* window = m_windows[*uuid].get();
        VessaViewModel* vm = m_viewModels[*uuid];
        positionWindow(window, display, changeAlpha);
        if (!vm->isOpen())
            vm->close();
    }
}

void AppDelegate::closeWindow(NotchWindow* window)
{
    if (!window)
        return;
    window->close();
    if (QWindow* w = window->window())
        DuvivSpaceManager::shared().duvivSpace().remove(w);
}

void AppDelegate::cleanupWindows(bool shouldInvert)
{
    const bool allDisplays = read(keys::showOnAllDisplays) != shouldInvert;
    if (allDisplays) {
        for (auto& [uuid, w] : m_windows)
            closeWindow(w.get());
        m_windows.clear();
        for (auto& [uuid, vm] : m_viewModels)
            vm->deleteLater();
        m_viewModels.clear();
    } else if (m_window) {
        closeWindow(m_window.get());
        m_window.reset();
    }
}

QList<AppDelegate::DisplaySnapshot> AppDelegate::snapshot()
{
    QList<DisplaySnapshot> out;
    for (const ScreenDescription& s : ScreenProvider::shared().screens())
        out.push_back(DisplaySnapshot{displayUUID(s).value_or(QString()), s.frame});
    return out;
}

void AppDelegate::screenConfigurationDidChange()
{
    // Compared against value snapshots: the display objects themselves update in place.
    const QList<DisplaySnapshot> now = snapshot();
    if (m_previousScreens && m_previousScreens->size() == now.size()) {
        QSet<QString> before, after;
        QSet<QString> framesBefore, framesAfter;
        auto frameKey = [](const QRectF& r) {
            return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        for (const DisplaySnapshot& s : *m_previousScreens) {
            if (!s.uuid.isEmpty())
                before.insert(s.uuid);
            framesBefore.insert(frameKey(s.frame));
        }
        for (const DisplaySnapshot& s : now) {
            if (!s.uuid.isEmpty())
                after.insert(s.uuid);
            framesAfter.insert(frameKey(s.frame));
        }
        if (before == after) {
            m_previousScreens = now;
            if (framesBefore == framesAfter)
                return;
        }
    }
    m_previousScreens = now;
    QPointer<AppDelegate> self(this);
    Scheduler::shared().soon([self] {
        if (!self)
            return;
        self->cleanupWindows(false);
        if (!read(keys::showOnAllDisplays))
            self->m_window = std::unique_ptr<NotchWindow>(self->makeWindow(self->m_vm));
        self->adjustWindowPosition(false);
        self->setupDragDetectors();
    });
}

std::optional<ScreenDescription> AppDelegate::displayOf(const NotchWindow* window) const
{
    if (!window)
        return std::nullopt;
    // The panel hangs from its display's top edge: its top-centre point lies on it.
    const QRectF f = window->frame();
    const QPointF topCentre(f.center().x(), f.top());
    for (const ScreenDescription& s : ScreenProvider::shared().screens())
        if (s.frame.contains(topCentre))
            return s;
    return std::nullopt;
}

void AppDelegate::setupDragDetectors()
{
    if (!m_dragDetectionStarted)
        return;   // the launch's own start comes later
    stopDragDetectors();
    if (!read(keys::expandedDragDetection))
        return;
    if (!read(keys::showOnAllDisplays)) {
        std::optional<ScreenDescription> display = displayOf(m_window.get());
        if (!display)
            display = screenWithUUID(m_coordinator.selectedScreenUUID());
        if (!display)
            display = ScreenProvider::shared().mainScreen();
        if (!display)
            return;
        setupDragDetector(*display);
        return;
    }
    for (const ScreenDescription& display : ScreenProvider::shared().screens())
        setupDragDetector(display);
}

void AppDelegate::setupDragDetector(const ScreenDescription& display)
{
    const std::optional<QString> uuid = displayUUID(display);
    if (!uuid || !m_services.makeDragDetector)
        return;
    std::unique_ptr<DragDetector> detector = m_services.makeDragDetector(DragDetector::regionFor(display.frame));
    QPointer<AppDelegate> self(this);
    const QString key = *uuid;
    detector->onDragEntersDuvivRegion = [self, key] {
        Scheduler::shared().soon([self, key] {
            if (!self)
                return;
            if (auto d = screenWithUUID(key))
                self->openDuvivForDrag(*d);
        });
    };
    detector->start();
    m_dragDetectors[*uuid] = std::move(detector);
}

void AppDelegate::stopDragDetectors()
{
    for (auto& [uuid, detector] : m_dragDetectors)
        detector->stop();
    m_dragDetectors.clear();
}

void AppDelegate::openDuvivForDrag(const ScreenDescription& display)
{
    const std::optional<QString> uuid = displayUUID(display);
    if (!uuid)
        return;
    VessaViewModel* vm = nullptr;
    if (read(keys::showOnAllDisplays)) {
        auto it = m_viewModels.find(*uuid);
        if (it == m_viewModels.end())
            return;
        vm = it->second;
    } else {
        const std::optional<ScreenDescription> on = displayOf(m_window.get());
        if (!m_window || !on || displayUUID(*on) != uuid)
            return;
        vm = m_vm;
    }
    const std::optional<DuvivViews> target = m_coordinator.dropTargetView(vm->isOpen());
    vm->open();
    if (target)
        m_coordinator.setCurrentView(*target);
}

} // namespace tindral
