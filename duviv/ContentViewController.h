#pragma once

#include "shell/SneakPeek.h"
#include "shell/VessaViewModel.h"
#include "duviv/DropTarget.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Spring.h"

#include <QColor>
#include <QEasingCurve>
#include <QMenu>
#include <QUrl>
#include "shell/PanelPopups.h"
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QRegion>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <vector>



namespace tindral {

class VessaViewCoordinator;

// Everything the closed notch's sizing rules look at, read at one moment.
struct ClosedNotchInputs {
    double W = 0;                 // closed-notch width of the display
    double H = 0;                 // effective closed height
    bool open = false;
    bool helloAnimationRunning = false;
    bool expandingShow = false;
    SneakContentType expandingType = SneakContentType::battery;
    bool hasLiveMessage = false;
    bool hasFocusSessions = false;
    bool hasLiveTimers = false;
    bool isPlaying = false;
    bool isPlayerIdle = true;
    bool musicLiveActivityEnabled = true;
    bool hideOnClosed = false;
    // Settings.
    bool showPowerStatusNotifications = true;
    bool showTaskFocusLiveActivity = true;
    bool showTimersLiveActivity = true;
    bool showNotHumanFace = false;
    bool inlineSneakPeekStyle = false;   // "sneakPeekStyles" is inline
};

// The closed notch's predicates (which live activity it shows) and the width of what it
// shows beside the camera housing.
namespace closednotch {

inline constexpr double messageSideWidth = 140;
inline constexpr double messageExtraHeight = 12;
inline constexpr double musicSideWidth = 140;
inline constexpr double timersSideWidth = 140;
inline constexpr double taskFocusSideWidth = 140;

bool showsMessageActivity(const ClosedNotchInputs& in);
bool showsTaskFocusActivity(const ClosedNotchInputs& in);
bool showsTimersActivity(const ClosedNotchInputs& in);
bool showsQuibPeek(const ClosedNotchInputs& in);
bool usesStandardMusicSneakPeek(const ClosedNotchInputs& in);
// The idle face's width: W + 2 × max(H − 12, 0) + 20.
double idleFaceWidth(const ClosedNotchInputs& in);

// One rule of the closed-activity width: the first rule whose condition holds gives the width.
struct WidthRule {
    const char* name;
    bool (*applies)(const ClosedNotchInputs&);
    double (*width)(const ClosedNotchInputs&);
};
const std::array<WidthRule, 9>& closedActivityWidthRules();
double closedActivityWidth(const ClosedNotchInputs& in);
// The name of the rule that decides the width (tests and diagnostics).
const char* closedActivityWidthRule(const ClosedNotchInputs& in);

} // namespace closednotch

// The state, rules and handlers of a notch window's root view (ContentView.qml): hovering
// opens the panel and leaving closes it again, a click opens it, swipes open and close it,
// the panel closes by itself when nothing holds it open, the context menu leads to the
// settings, and the notch's outline, paddings, shadow and springs follow the view model.
// Every delay goes through the shared scheduler and re-checks its conditions when it
// fires. The view model comes from the view; the coordinator is the shared one.
// Main thread only.
class ContentViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::VessaViewModel* vm READ vm WRITE setVm NOTIFY vmChanged)
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(tindral::DuvivDropTarget* dropTarget READ dropTarget NOTIFY vmChanged)

    // View state.
    Q_PROPERTY(bool isHovering READ isHovering NOTIFY isHoveringChanged)
    Q_PROPERTY(double gestureProgress READ gestureProgress NOTIFY gestureProgressChanged)
    Q_PROPERTY(double gestureScale READ gestureScale NOTIFY gestureProgressChanged)
    Q_PROPERTY(int haptics READ haptics NOTIFY hapticsChanged)

    // The notch's shape, from the view model's state and size (NOTIFY stateChanged).
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY stateChanged)
    Q_PROPERTY(double openWidth READ openWidth NOTIFY stateChanged)
    // The open notch's width (640): `openWidth` while open, kept by what stands where the open
    // panel is while it leaves.
    Q_PROPERTY(double panelWidth READ panelWidth CONSTANT)
    Q_PROPERTY(double openHeight READ openHeight NOTIFY stateChanged)
    Q_PROPERTY(double closedWidth READ closedWidth NOTIFY stateChanged)
    Q_PROPERTY(double closedHeight READ closedHeight NOTIFY stateChanged)
    Q_PROPERTY(double closedTopOffset READ closedTopOffset NOTIFY stateChanged)
    Q_PROPERTY(double topCornerRadius READ topCornerRadius NOTIFY stateChanged)
    Q_PROPERTY(double bottomCornerRadius READ bottomCornerRadius NOTIFY stateChanged)
    Q_PROPERTY(double horizontalPadding READ horizontalPadding NOTIFY stateChanged)
    Q_PROPERTY(double edgePadding READ edgePadding NOTIFY stateChanged)
    Q_PROPERTY(double hiddenBottomPadding READ hiddenBottomPadding NOTIFY stateChanged)
    // Width of the open panel's content: 640 less the open side padding plus 12 on each
    // side (578, or 568 without corner scaling), whether open or not.
    Q_PROPERTY(double openContentWidth READ openContentWidth NOTIFY stateChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY stateChanged)
    Q_PROPERTY(bool shadowVisible READ shadowVisible NOTIFY stateChanged)
    // Whether anything drawn outside the notch's outline can be seen: not in a window cut to
    // the notch (no compositing manager), where the shadow is left undrawn.
    Q_PROPERTY(bool drawsOutsideNotch READ drawsOutsideNotch NOTIFY windowChanged)
    // Whether the window is cut to the outline itself (no hover padding under a hidden notch):
    // the window's shape then cuts the content to the outline, and the window is drawn in
    // the body's colour, so the body needs drawing only where its edges move.
    Q_PROPERTY(bool outlineCutsContent READ outlineCutsContent NOTIFY stateChanged)
    // Whether the outline is still on the spring an opening began (through its last settling,
    // a retarget to the page's fitted height included); false once it is still.
    Q_PROPERTY(bool outlineOpening READ outlineOpening NOTIFY outlineOpeningChanged)
    // Whether the open panel's header row is made ahead of the first opening: a moment after
    // the notch starts, so that the closed notch's first frame does not wait for it and the
    // first opening finds it made.
    Q_PROPERTY(bool prepareOpenPanel READ prepareOpenPanel NOTIFY prepareOpenPanelChanged)
    Q_PROPERTY(double shadowRadius READ shadowRadius NOTIFY stateChanged)
    // The buttons a click on the notch takes: the left opens it, the right shows the menu.
    // (From here: looking them up in the view builds the toolkit's whole table of names at
    // start.)
    Q_PROPERTY(int clickButtons READ clickButtons CONSTANT)
    Q_PROPERTY(bool gesturesEnabled READ gesturesEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool closeGestureEnabled READ closeGestureEnabled NOTIFY stateChanged)

    // What the closed notch shows (NOTIFY stateChanged).
    Q_PROPERTY(bool showsMessageActivity READ showsMessageActivity NOTIFY stateChanged)
    Q_PROPERTY(bool showsTaskFocusActivity READ showsTaskFocusActivity NOTIFY stateChanged)
    Q_PROPERTY(bool showsTimersActivity READ showsTimersActivity NOTIFY stateChanged)
    Q_PROPERTY(bool showsQuibPeek READ showsQuibPeek NOTIFY stateChanged)
    Q_PROPERTY(bool usesStandardMusicSneakPeek READ usesStandardMusicSneakPeek NOTIFY stateChanged)
    Q_PROPERTY(double closedActivityWidth READ closedActivityWidth NOTIFY stateChanged)
    Q_PROPERTY(double quibPeekOffset READ quibPeekOffset NOTIFY stateChanged)
    Q_PROPERTY(bool quibPeekViewAvailable READ quibPeekViewAvailable CONSTANT)
    Q_PROPERTY(QUrl quibPeekViewUrl READ quibPeekViewUrl CONSTANT)

    // The spring of the next change of the notch's size and radii (NOTIFY sizeSpringChanged,
    // always emitted before the change it animates).
    Q_PROPERTY(QEasingCurve sizeSpringEasing READ sizeSpringEasing NOTIFY sizeSpringChanged)
    Q_PROPERTY(int sizeSpringDuration READ sizeSpringDuration NOTIFY sizeSpringChanged)

    // The input region of the window: the drawn outline (QRegion, window coordinates).
    Q_PROPERTY(QRegion notchRegion READ notchRegion NOTIFY notchRegionChanged)

    // Layout constants shared with the closed content, the music activity and the open panel.
    Q_PROPERTY(double messageSideWidth READ messageSideWidth CONSTANT)
    Q_PROPERTY(double messageExtraHeight READ messageExtraHeight CONSTANT)
    Q_PROPERTY(double musicSideWidth READ musicSideWidth CONSTANT)
    Q_PROPERTY(double timersSideWidth READ timersSideWidth CONSTANT)
    Q_PROPERTY(double taskFocusSideWidth READ taskFocusSideWidth CONSTANT)
    Q_PROPERTY(double protoDockHeight READ protoDockHeight CONSTANT)
    Q_PROPERTY(double protoRailWidth READ protoRailWidth CONSTANT)
    Q_PROPERTY(double openHeaderSpacing READ openHeaderSpacing CONSTANT)
    // The interaction spring (hover, tap, swipe) and the gesture spring, for QML animations.
    Q_PROPERTY(QEasingCurve animationSpringEasing READ animationSpringEasing CONSTANT)
    Q_PROPERTY(int animationSpringDuration READ animationSpringDuration CONSTANT)
    Q_PROPERTY(QEasingCurve gestureSpringEasing READ gestureSpringEasing CONSTANT)
    Q_PROPERTY(int gestureSpringDuration READ gestureSpringDuration CONSTANT)

public:
    // Springs (response, damping fraction).
    static constexpr SpringParameters animationSpring{0.38, 0.8};
    static constexpr SpringParameters openSpring{0.42, 0.8};
    static constexpr SpringParameters closeSpring{0.45, 1.0};
    static constexpr SpringParameters gestureSpring{0.5, 1.0};
    static constexpr SpringParameters fitSpring{0.25, 1.0};
    static constexpr SpringParameters timersFitSpring{0.42, 0.86};

    static constexpr double kLeaveDelay = 0.1;      // leaving → close
    static constexpr double kMinimumHoldOpenSleep = 0.05;
    static constexpr double kSwipeThreshold = 4;
    static constexpr double kProtoDockHeight = 58;
    static constexpr double kProtoRailWidth = 48;
    static constexpr double kOpenHeaderSpacing = 8;

    explicit ContentViewController(QObject* parent = nullptr);
    ~ContentViewController() override;

    VessaViewModel* vm() const { return m_vm; }
    void setVm(VessaViewModel* vm);
    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* window);
    DuvivDropTarget* dropTarget() const { return m_dropTarget; }

    bool isHovering() const { return m_isHovering; }
    double gestureProgress() const { return m_gestureProgress; }
    // 1 at rest, else max(0.6, 1 + 0.01 × gestureProgress).
    double gestureScale() const;
    int haptics() const { return m_haptics; }

    bool isOpen() const;
    double openWidth() const;
    static double panelWidth() { return VessaViewModel::openWidth; }
    double openHeight() const;
    double closedWidth() const;
    double closedHeight() const;
    double closedTopOffset() const;
    double topCornerRadius() const { return m_derived.topRadius; }
    double bottomCornerRadius() const { return m_derived.bottomRadius; }
    double horizontalPadding() const { return m_derived.horizontalPadding; }
    double edgePadding() const { return m_derived.edgePadding; }
    double hiddenBottomPadding() const { return m_derived.hiddenBottomPadding; }
    double openContentWidth() const { return m_derived.openContentWidth; }
    QColor backgroundColor() const { return m_derived.background; }
    bool shadowVisible() const { return m_derived.shadowVisible; }
    bool drawsOutsideNotch() const;
    bool outlineCutsContent() const;
    bool prepareOpenPanel() const { return m_prepareOpenPanel; }
    static constexpr double kPrepareOpenPanelSeconds = 1;
    double shadowRadius() const { return m_derived.shadowRadius; }
    bool gesturesEnabled() const { return m_derived.gesturesEnabled; }
    bool closeGestureEnabled() const { return m_derived.closeGestureEnabled; }

    bool showsMessageActivity() const { return m_derived.showsMessage; }
    bool showsTaskFocusActivity() const { return m_derived.showsTaskFocus; }
    bool showsTimersActivity() const { return m_derived.showsTimers; }
    bool showsQuibPeek() const { return m_derived.showsQuibPeek; }
    bool usesStandardMusicSneakPeek() const { return m_derived.usesStandardMusic; }
    double closedActivityWidth() const { return m_derived.closedActivityWidth; }
    double quibPeekOffset() const { return m_derived.quibPeekOffset; }
    bool quibPeekViewAvailable() const { return !quibPeekViewUrl().isEmpty(); }
    QUrl quibPeekViewUrl() const;

    QEasingCurve sizeSpringEasing() const { return m_sizeSpring.easingCurve(); }
    int sizeSpringDuration() const;
    static int clickButtons() { return int(Qt::LeftButton | Qt::RightButton); }
    SpringParameters sizeSpring() const { return m_sizeSpring; }

    QRegion notchRegion() const { return m_notchRegion; }

    double messageSideWidth() const { return closednotch::messageSideWidth; }
    double messageExtraHeight() const { return closednotch::messageExtraHeight; }
    double musicSideWidth() const { return closednotch::musicSideWidth; }
    double timersSideWidth() const { return closednotch::timersSideWidth; }
    double taskFocusSideWidth() const { return closednotch::taskFocusSideWidth; }
    double protoDockHeight() const { return kProtoDockHeight; }
    double protoRailWidth() const { return kProtoRailWidth; }
    double openHeaderSpacing() const { return kOpenHeaderSpacing; }
    QEasingCurve animationSpringEasing() const { return animationSpring.easingCurve(); }
    int animationSpringDuration() const;
    QEasingCurve gestureSpringEasing() const { return gestureSpring.easingCurve(); }
    int gestureSpringDuration() const;

    // The inputs of the closed notch's rules as they are now.
    ClosedNotchInputs closedNotchInputs() const;

    // ---- handlers ----
    // The pointer entered (true) or left (false) the notch.
    Q_INVOKABLE void handleHover(bool hovering);
    // Closes the panel when it is open and neither the pointer, the battery popover nor a
    // share session holds it.
    Q_INVOKABLE void closeIfIdle();
    // A click on the notch.
    Q_INVOKABLE void handleTap();
    // Swipe reports (phase: PanGestureArea.Began / Changed / Ended).
    Q_INVOKABLE void handleOpenSwipe(double distance, int phase);
    Q_INVOKABLE void handleCloseSwipe(double distance, int phase);
    // The last share session ended ("com.tindral.sharingDidFinish").
    void handleSharingDidFinish();
    void handleBatteryPopoverChange();
    void handleDuvivStateChange(bool wasOpen, bool isOpen);
    // The context menu at a global position ("Settings", Ctrl+,).
    Q_INVOKABLE void showContextMenu(QPointF globalPosition);
    // The context menu's action: the settings window, on the next turn of the main loop.
    Q_INVOKABLE void showSettings();
    // A shown context menu holds the panel open; when it goes away with the pointer
    // outside the notch, the panel closes as after leaving it.
    void setContextMenuShown(bool shown);
    bool contextMenuShown() const { return m_contextMenuShown; }
    QMenu* contextMenu() const { return m_contextMenu; }
    // Every popup of the window (menus, boxes' lists, popovers): while one is shown the
    // panel stays open, a popup drawn in the window only while the pointer is on the notch.
    // When the last goes away with the pointer off the notch, the panel closes as after
    // leaving it.
    PanelPopups* popups() const { return m_popups; }
    bool popupHoldsOpen() const;

    // The view reports where the outline is drawn (window coordinates, after scaling) and
    // with which radii; `strip` is the nearly invisible strip under the closed notch and
    // `hoverPadding` the padded area below a hidden notch (both may be empty).
    Q_INVOKABLE void setNotchGeometry(const QRectF& outline, double topRadius, double bottomRadius,
                                      const QRectF& strip = {}, const QRectF& hoverPadding = {});
    // Something the outline depends on changed (the view calls this for each): in a window
    // that draws, `outlineWanted` follows once, just before its next frame, however many
    // changed (the notch's size and radii move separately at every step of a spring); with
    // no such window, at once. The view answers it with setNotchGeometry.
    Q_INVOKABLE void outlineMoved();
    // The items the outline is read from: the drawn outline (`shape`, its size and corner
    // radii), the rectangle around it with the hidden notch's padding (`notch`), the column
    // scaled by its `gestureScale` while a swipe runs, the strip under the closed notch and
    // the view itself. Their changes are followed here, and each `outlineWanted` reports the
    // outline from them (setNotchGeometry): no script runs at the frames of a spring.
    Q_INVOKABLE void followOutline(QQuickItem* shape, QQuickItem* notch, QQuickItem* column, QQuickItem* strip,
                                   QQuickItem* view);
    // Whether the outline's size spring runs (the view reports it). Meanwhile the window does
    // not send the hover again at every frame to the items under a still pointer, which all
    // move at every step: the pointer's own moves are delivered as ever, and the frame that
    // ends the spring sends it once more, to the items where they then stand.
    Q_INVOKABLE void setOutlineResizing(bool resizing);
    bool outlineResizing() const { return m_outlineResizing; }
    bool outlineOpening() const { return m_outlineOpening; }

    // Haptic feedback has no Linux device; each request is counted (a documented no-op).
    void performHaptic();

signals:
    void vmChanged();
    void windowChanged();
    void isHoveringChanged();
    void gestureProgressChanged();
    void hapticsChanged();
    void stateChanged();
    void sizeSpringChanged();
    void outlineOpeningChanged();
    void notchRegionChanged();
    void outlineWanted();
    void prepareOpenPanelChanged();

private:
    struct Derived {
        double topRadius = 6;
        double bottomRadius = 14;
        double horizontalPadding = 14;
        double edgePadding = 0;
        double hiddenBottomPadding = 0;
        double openContentWidth = 578;
        QColor background = Qt::black;
        bool shadowVisible = false;
        double shadowRadius = 6;
        bool gesturesEnabled = true;
        bool closeGestureEnabled = true;
        bool showsMessage = false;
        bool showsTaskFocus = false;
        bool showsTimers = false;
        bool showsQuibPeek = false;
        bool usesStandardMusic = true;
        double closedActivityWidth = 0;
        double quibPeekOffset = 0;
        double openWidth = 0;
        double openHeight = 0;
        double closedWidth = 0;
        double closedHeight = 0;
        double closedTopOffset = 0;
        bool open = false;
        bool operator==(const Derived&) const = default;
    };

    Derived computeDerived() const;
    void refresh();
    void setHovering(bool hovering);
    void setGestureProgress(double progress);
    void setSizeSpring(const SpringParameters& spring);
    void onStateChanged();
    void onSizeChanged();
    void scheduleHoldOpenClose();
    void scheduleLeaveClose();
    void onPopupsChanged();
    // The panel lets go of the keyboard: to the window that had it before, else to none.
    void handKeyboardBack();
    void rememberKeyboardOwner();
    double gestureSensitivity() const;
    VessaViewCoordinator* coordinator() const;

    QPointer<VessaViewModel> m_vm;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frameTraceConnection;
    QMetaObject::Connection m_outlineConnection;
    struct OutlineItems {
        QPointer<QQuickItem> shape, notch, column, strip;
    } m_outlineItems;
    std::vector<QMetaObject::Connection> m_outlineFollowers;
    void reportOutline();
    // Hands the input region to the window the view is in.
    void applyRegionToWindow();
    // A window cut to the outline is drawn in the body's colour (see outlineCutsContent).
    void applyWindowColor();
    bool m_outlinePending = false;
    bool m_outlineResizing = false;
    bool m_outlineOpening = false;
    void setOutlineOpening(bool opening);
    // Until the window has drawn its first frame the notch takes its size at once: it
    // appears at its settled closed size instead of growing in from nothing.
    QMetaObject::Connection m_firstFrameConnection;
    bool m_windowDrawn = true;
    DuvivDropTarget* m_dropTarget = nullptr;
    std::vector<QMetaObject::Connection> m_vmConnections;
    QMetaObject::Connection m_windowConnection;
    ObserverToken m_sharingObserver;

    ScheduledWork m_hoverTask;
    ScheduledWork m_prepareWork;
    bool m_prepareOpenPanel = false;
    ScheduledWork m_holdOpenTask;
    bool m_isHovering = false;
    bool m_contextMenuShown = false;
    PanelPopups* m_popups = nullptr;
    bool m_popupHeld = false;
    bool m_hoverOpenHeld = false;   // after Settings was chosen, until the pointer leaves
    QPointer<QMenu> m_contextMenu;
    double m_gestureProgress = 0;
    int m_haptics = 0;
    bool m_lastOpen = false;
    WId m_previousKeyWindow = 0;

    Derived m_derived;
    SpringParameters m_sizeSpring = closeSpring;
    QRegion m_notchRegion;
};

} // namespace tindral
