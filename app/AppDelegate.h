#pragma once

#include "app/NotchWindows.h"
#include "onboarding/OnboardingStep.h"
#include "platform/DragEventSource.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QRectF>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QQmlEngine;

namespace tindral {

class DragDetector;
class OnboardingWindowController;
class ScreenLockMonitor;
class VessaViewCoordinator;
class VessaViewModel;
struct ScreenDescription;

// In-process notifications the window code listens to.
inline const QString kSelectedScreenChanged = QStringLiteral("SelectedScreenChanged");
inline const QString kDuvivDidOpen = QStringLiteral("DuvivDidOpen");
inline const QString kDuvivHeightChanged = QStringLiteral("DuvivHeightChanged");
inline const QString kShowOnAllDisplaysChanged = QStringLiteral("showOnAllDisplaysChanged");
inline const QString kAutomaticallySwitchDisplayChanged = QStringLiteral("automaticallySwitchDisplayChanged");
inline const QString kExpandedDragDetectionChanged = QStringLiteral("expandedDragDetectionChanged");

// Owns every notch window and its view model, starts the periodic services, follows
// display changes, screen locking and the settings that shape the windows, runs the drag
// detectors, and opens the onboarding window on the first run.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // What the launch starts and calls outside the window code; tests replace them.
    struct Services {
        std::function<void()> startActivityTracker, startScreenTimeTracker, startPowerHistory, makeTimersStore,
            startClipboardPoller;
        std::function<void()> installShortcutHandlers;
        std::function<void(const QString& name, const QString& extension)> playSound;
        std::function<void()> startMusic, tearDownMusic, cancelHelperMonitoring;
        std::function<std::unique_ptr<DragDetector>(QRectF region)> makeDragDetector;
        // Drags of other applications, which open the windows' drop areas while they last.
        DragEventSource* dragEvents = nullptr;
        // Runs launch work that the first frame does not need once the first notch window
        // has drawn (the drag detection, whose connection to the display costs round trips);
        // unset, the launch does that work itself.
        std::function<void(std::function<void()>)> afterFirstFrame;
        static Services standard();
    };

    AppDelegate(std::unique_ptr<NotchWindowFactory> factory, ScreenLockMonitor* lockMonitor, QQmlEngine* engine,
                Services services = Services::standard(), QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    void showOnboarding(OnboardingStep step);
    OnboardingWindowController* onboarding() const { return m_onboarding.get(); }

    // Window code.
    NotchWindow* makeWindow(VessaViewModel* vm);
    void positionWindow(NotchWindow* window, const ScreenDescription& display, bool changeAlpha);
    void adjustWindowPosition(bool changeAlpha);
    void cleanupWindows(bool shouldInvert);
    void screenConfigurationDidChange();
    void setupDragDetectors();
    void setupDragDetector(const ScreenDescription& display);
    // The drag detectors and the drop areas' monitors, from the launch on.
    void startDragDetection();
    void stopDragDetectors();
    void openDuvivForDrag(const ScreenDescription& display);
    void moveWindowsToSkyLight();
    void removeWindowsFromSkyLight();
    // Opens or closes every window's drop area (while another application drags).
    void setDropAreasOpen(bool open);
    bool dropAreasOpen() const { return m_dropAreasOpen; }

    // State, for the shortcut handlers and tests.
    VessaViewModel* vm() const { return m_vm; }
    NotchWindow* window() const { return m_window.get(); }
    const std::map<QString, std::unique_ptr<NotchWindow>>& windows() const { return m_windows; }
    const std::map<QString, VessaViewModel*>& viewModels() const { return m_viewModels; }
    const std::map<QString, std::unique_ptr<DragDetector>>& dragDetectors() const { return m_dragDetectors; }
    bool isScreenLocked() const { return m_isScreenLocked; }
    ScheduledWork& closeDuvivTask() { return m_closeDuvivTask; }

    // The display a window is on (the one holding its centre), if any.
    std::optional<ScreenDescription> displayOf(const NotchWindow* window) const;

private:
    struct DisplaySnapshot {
        QString uuid;
        QRectF frame;
    };
    static QList<DisplaySnapshot> snapshot();
    void onLocked();
    void onUnlocked();
    void closeWindow(NotchWindow* window);

    std::unique_ptr<NotchWindowFactory> m_factory;
    ScreenLockMonitor* m_lockMonitor;
    QQmlEngine* m_engine;
    Services m_services;

    std::map<QString, std::unique_ptr<NotchWindow>> m_windows;
    std::map<QString, VessaViewModel*> m_viewModels;
    std::unique_ptr<NotchWindow> m_window;
    VessaViewModel* m_vm;
    VessaViewCoordinator& m_coordinator;
    ScheduledWork m_closeDuvivTask;
    std::optional<QList<DisplaySnapshot>> m_previousScreens;
    std::unique_ptr<OnboardingWindowController> m_onboarding;
    bool m_isScreenLocked = false;
    std::map<QString, std::unique_ptr<DragDetector>> m_dragDetectors;
    QList<ObserverToken> m_tokens;
    QMetaObject::Connection m_screensConnection;
    QList<QMetaObject::Connection> m_lockConnections;
    QList<quint64> m_dragMonitors;
    bool m_dragDetectionStarted = false;
    bool m_dropAreasOpen = false;
};

} // namespace tindral
