/*
 * Decides what the notch shows and when it opens or closes. Changes in settings, features, music
 * and the view model lead to one snapshot of inputs, from which the closed notch's activities,
 * widths and paddings are derived; a refresh announces them if they differ from the last set.
 * Hover, popups, sharing and the battery popover arm delayed closes in one shared task, so a later
 * event replaces an earlier one, while the hold-open wait has its own. Opening remembers who had
 * the keyboard and closing hands it back. The drawn outline is followed separately and becomes the
 * window's region.
 */
#include "ContentViewController.h"

#include "shell/ShellSettings.h"
#include "duviv/DuvivSettings.h"
#include "shell/TindralSkyLightWindow.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/VessaViewModel.h"
#include "duviv/DropTarget.h"
#include "duviv/DuvivShape.h"

#include <private/qquickdeliveryagent_p_p.h>
#include <private/qquickwindow_p.h>
#include "duviv/KeyWindowFocus.h"
#include "duviv/PanGestureArea.h"
#include "media/MusicManager.h"
#include "platform/BenchTrace.h"
#include "platform/Diagnostics.h"
#include "platform/HeapTrimmer.h"
#include "shell/ShellServices.h"
#include "shell/FeatureRegistry.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <algorithm>
#include <utility>
#include <cmath>
#include <utility>

namespace tindral {

// ---- the closed notch's rules ---------------------------------------------------------

namespace closednotch {

// Comes first among the live activities: the focus activity gives way to it. An expanding item, an
// open notch or a notch hidden on closing rules it out.
bool showsMessageActivity(const ClosedNotchInputs& in)
{
    return in.hasLiveMessage && !in.open && !in.expandingShow && !in.hideOnClosed;
}

bool showsTaskFocusActivity(const ClosedNotchInputs& in)
{
    return !showsMessageActivity(in) && in.hasFocusSessions && in.showTaskFocusLiveActivity && !in.open &&
           !in.expandingShow && !in.hideOnClosed;
}

// Gives way to the focus activity, and otherwise needs both a live timer and the user's setting.
bool showsTimersActivity(const ClosedNotchInputs& in)
{
    return !showsTaskFocusActivity(in) && in.hasLiveTimers && in.showTimersLiveActivity && !in.open &&
           !in.expandingShow && !in.hideOnClosed;
}

// The face is what remains when nothing else wants the closed notch. It needs the player to be
// idle as well as not playing, so music that was just paused still keeps the face away until the
// player counts as idle.
bool showsQuibPeek(const ClosedNotchInputs& in)
{
    return !in.helloAnimationRunning && !in.expandingShow && !in.open && !in.hideOnClosed &&
           !showsMessageActivity(in) && !showsTaskFocusActivity(in) && !showsTimersActivity(in) && !in.isPlaying &&
           in.isPlayerIdle && in.showNotHumanFace;
}

// False in one case alone: an expanding music item with the inline style. With nothing expanding
// it is true whatever the style.
bool usesStandardMusicSneakPeek(const ClosedNotchInputs& in)
{
    return !(in.expandingShow && in.expandingType == SneakContentType::music && in.inlineSneakPeekStyle);
}

// Adds a square of the notch height less 12 on both sides, and 20 more. With W 200 and H 32 that
// is 200 + 2 * 20 + 20 = 260; at a height of 12 or less the sides vanish and 20 is left.
double idleFaceWidth(const ClosedNotchInputs& in)
{
    return in.W + 2 * std::max(in.H - 12, 0.0) + 20;
}

namespace {

// Unlike the message, focus and timers activities, this one stays while an item is expanding,
// provided that item is music. A paused player counts until it is idle.
bool musicActivityShows(const ClosedNotchInputs& in)
{
    return (!in.expandingShow || in.expandingType == SneakContentType::music) && !in.open &&
           (in.isPlaying || !in.isPlayerIdle) && in.musicLiveActivityEnabled && !in.hideOnClosed;
}

} // namespace

// The order of the table is its meaning: the first rule that applies sets the width. With a live
// message and music playing, both rules apply and the message wins, giving W + 2 *
// messageSideWidth. The last rule applies to every input, so a rule placed after it would not be
// reached.
const std::array<WidthRule, 9>& closedActivityWidthRules()
{
    static const std::array<WidthRule, 9> rules{{
        {"power event",
         [](const ClosedNotchInputs& in) {
             // With the power notifications switched off, a battery item falls through to the
             // "expanding item" rule and keeps the plain width W.
             return in.expandingShow && in.expandingType == SneakContentType::battery && !in.open &&
                    in.showPowerStatusNotifications;
         },
         [](const ClosedNotchInputs&) { return 640.0; }},
        {"message", showsMessageActivity,
         [](const ClosedNotchInputs& in) { return in.W + 2 * messageSideWidth; }},
        {"focus", showsTaskFocusActivity,
         [](const ClosedNotchInputs& in) { return in.W + 2 * taskFocusSideWidth; }},
        {"timers", showsTimersActivity,
         [](const ClosedNotchInputs& in) { return in.W + 2 * timersSideWidth; }},
        {"music", musicActivityShows,
         [](const ClosedNotchInputs& in) {
             // The inline style is given the width of the idle face here, not the music sides.
             return usesStandardMusicSneakPeek(in) ? in.W + 2 * musicSideWidth : idleFaceWidth(in);
         }},
        {"expanding item", [](const ClosedNotchInputs& in) { return in.expandingShow; },
         [](const ClosedNotchInputs& in) { return in.W; }},
        {"open or playing", [](const ClosedNotchInputs& in) { return in.open || in.isPlaying || !in.isPlayerIdle; },
         [](const ClosedNotchInputs& in) { return in.W; }},
        {"no idle face", [](const ClosedNotchInputs& in) { return !in.showNotHumanFace || in.hideOnClosed; },
         [](const ClosedNotchInputs& in) { return in.W; }},
        {"idle face", [](const ClosedNotchInputs&) { return true; }, idleFaceWidth},
    }};
    return rules;
}

// Walks the same table in the same order as closedActivityWidth, so the name returned is that of
// the rule which sets the width.
const char* closedActivityWidthRule(const ClosedNotchInputs& in)
{
    for (const WidthRule& rule : closedActivityWidthRules())
        if (rule.applies(in))
            return rule.name;
    return "";
}

double closedActivityWidth(const ClosedNotchInputs& in)
{
    for (const WidthRule& rule : closedActivityWidthRules())
        if (rule.applies(in))
            return rule.width(in);
    return in.W;
}

} // namespace closednotch

// ---- controller ----------------------------------------------------------------------

namespace {

// Springs settle in seconds while the views take whole milliseconds: 0.4567 s becomes 457.
int durationMs(const SpringParameters& spring)
{
    return int(std::lround(spring.settlingDuration() * 1000.0));
}

constexpr int kBegan = PanGestureArea::Began;
constexpr int kEnded = PanGestureArea::Ended;

} // namespace

ContentViewController::ContentViewController(QObject* parent) : QObject(parent)
{
    // Connected to this object's own slot, so every emission of the signal, whether from a frame
    // or from an unexposed window, ends in the same measurement.
    connect(this, &ContentViewController::outlineWanted, this, &ContentViewController::reportOutline);
    // Any setting may matter to the derived values, so each change refreshes; refresh drops a
    // result equal to the last, which keeps unrelated settings from reaching the views.
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this] { refresh(); });
    VessaViewCoordinator* c = coordinator();
    for (auto signal : {&VessaViewCoordinator::expandingViewChanged, &VessaViewCoordinator::helloAnimationRunningChanged,
                        &VessaViewCoordinator::musicLiveActivityEnabledChanged,
                        &VessaViewCoordinator::protoDarkModeChanged})
        connect(c, signal, this, &ContentViewController::refresh);
    FeatureRegistry::shared().observeActivities(this, [this] { refresh(); });
    connect(&MusicManager::shared(), &MusicManager::playbackChanged, this, &ContentViewController::refresh);

    m_sharingObserver = NotificationCenter::shared().addObserver(
        QStringLiteral("com.tindral.sharingDidFinish"), this, [this](const Notification&) { handleSharingDidFinish(); });
    // Gives the getters values before the first signal arrives. There is no view model yet, so the
    // sizes hold their defaults until setVm.
    m_derived = computeDerived();

    m_popups = new PanelPopups(this);
    m_popups->setDark(c->protoDarkMode());
    connect(c, &VessaViewCoordinator::protoDarkModeChanged, this,
            [this] { m_popups->setDark(coordinator()->protoDarkMode()); });
    connect(m_popups, &PanelPopups::changed, this, &ContentViewController::onPopupsChanged);
    // The open panel's preparation is announced once, after a delay, and the destructor cancels
    // the wait if it is still pending.
    m_prepareWork = Scheduler::shared().after(kPrepareOpenPanelSeconds, this, [this] {
        m_prepareOpenPanel = true;
        emit prepareOpenPanelChanged();
    });
}

ContentViewController::~ContentViewController()
{
    // The window may outlive this object, so its per-frame hover, which a running resize switches
    // off, is switched on again first.
    setOutlineResizing(false);
    m_prepareWork.cancel();
    NotificationCenter::shared().removeObserver(m_sharingObserver);
}

VessaViewCoordinator* ContentViewController::coordinator() const
{
    return &VessaViewCoordinator::shared();
}

// Swaps the view model; null is allowed and leaves no drop target. Everything tied to the old
// model goes first, and the signals come last, when the new values can be read.
void ContentViewController::setVm(VessaViewModel* vm)
{
    if (vm == m_vm)
        return;
    for (const auto& c : m_vmConnections)
        disconnect(c);
    m_vmConnections.clear();
    // The waiting callbacks look at m_vm when they wake, so one armed for the old model would
    // otherwise open or close the new one.
    m_hoverTask.cancel();
    m_holdOpenTask.cancel();
    delete m_dropTarget;
    m_dropTarget = nullptr;

    m_vm = vm;
    if (m_vm) {
        m_dropTarget = new DuvivDropTarget(m_vm, coordinator(), this);
        m_vmConnections.push_back(
            connect(m_vm, &VessaViewModel::duvivStateChanged, this, &ContentViewController::onStateChanged));
        m_vmConnections.push_back(
            connect(m_vm, &VessaViewModel::duvivSizeChanged, this, &ContentViewController::onSizeChanged));
        for (auto signal : {&VessaViewModel::closedDuvivSizeChanged, &VessaViewModel::closedGeometryChanged,
                            &VessaViewModel::hideOnClosedChanged})
            m_vmConnections.push_back(connect(m_vm, signal, this, &ContentViewController::refresh));
        m_vmConnections.push_back(connect(m_vm, &VessaViewModel::isBatteryPopoverActiveChanged, this,
                                          &ContentViewController::handleBatteryPopoverChange));
        // Taken from the model as it stands: a model that is already open must not look like an
        // opening at its next state signal.
        m_lastOpen = m_vm->isOpen();
        m_sizeSpring = m_lastOpen ? openSpring : closeSpring;
    }
    m_derived = computeDerived();
    applyWindowColor();
    emit vmChanged();
    emit sizeSpringChanged();
    emit stateChanged();
}

// Moves the connections, region and resize state from one window to the next; null detaches. The
// window is also handed to the popups, which track it on their own.
void ContentViewController::setWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    // The resize flag is taken off the old window while m_window still points to it, and set again
    // on the new one further down. Changing m_window first would leave the old window without its
    // per-frame hover.
    const bool resizing = m_outlineResizing;
    setOutlineResizing(false);
    disconnect(m_windowConnection);
    m_window = window;
    m_popups->setWindow(window);
    // setNotchGeometry passes on a region when it differs from the last, so a new window has to be
    // given the current one here.
    applyRegionToWindow();
    if (auto* panel = qobject_cast<TindralSkyLightWindow*>(window))
        m_windowConnection = connect(panel, &TindralSkyLightWindow::becameKey, this, [this] {
            // A request for the keyboard that arrives once the panel has closed (a page's
            // delayed focus, a field focused as the page is put away) is handed straight
            // back: the closed notch never keeps the keyboard.
            if (!m_vm || !m_vm->isOpen()) {
                // The state is looked at again when the call runs, since the panel may have opened
                // in the meantime and may then keep the keyboard.
                Scheduler::shared().after(0, this, [this] {
                    if (!m_vm || !m_vm->isOpen())
                        handKeyboardBack();
                });
                return;
            }
            // The panel can get the keyboard some time after it opened, and another window may
            // have been active in between.
            rememberKeyboardOwner();
        });
    disconnect(m_firstFrameConnection);
    const bool wasDrawn = m_windowDrawn;
    // Until its first frame a window counts as not drawn, and sizeSpringDuration answers 0, so the
    // notch appears at its size instead of springing to it. Having no window counts as drawn.
    m_windowDrawn = !window;
    if (window)
        m_firstFrameConnection = connect(window, &QQuickWindow::frameSwapped, this, [this] {
            disconnect(m_firstFrameConnection);
            m_windowDrawn = true;
            emit sizeSpringChanged();
        });
    // The spring itself is the same, but its reported duration depends on this flag.
    if (m_windowDrawn != wasDrawn)
        emit sizeSpringChanged();
    disconnect(m_outlineConnection);
    if (window)
        m_outlineConnection = connect(window, &QQuickWindow::afterAnimating, this, [this] {
            // Moves noted during a frame are reported here once, after the animations have
            // advanced, so several changed properties cost one measurement.
            if (!std::exchange(m_outlinePending, false))
                return;
            emit outlineWanted();
        });
    // A move still waiting for the old window's frame would be left without a report, as that
    // connection has just been cut.
    if (std::exchange(m_outlinePending, false))
        emit outlineWanted();
    setOutlineResizing(resizing);
    disconnect(m_frameTraceConnection);
    // A direct connection makes the mark on the thread that swaps the frame, at that moment; a
    // queued one would record when the main thread got round to it.
    if (window && trace::enabled())
        m_frameTraceConnection = connect(window, &QQuickWindow::frameSwapped, this, [] { trace::mark("frame"); },
                                         Qt::DirectConnection);
    applyWindowColor();
    emit windowChanged();
    emit stateChanged();   // whether the outline cuts the content
}

// ---- derived values -------------------------------------------------------------------

bool ContentViewController::drawsOutsideNotch() const
{
    // A window of another kind, or none, counts as drawing outside the notch.
    const auto* panel = qobject_cast<const TindralSkyLightWindow*>(m_window.data());
    return !panel || !panel->clipsToNotch();
}

bool ContentViewController::outlineCutsContent() const
{
    // With a closed height of 0 the padding below the notch is part of the region too, so the
    // outline alone does not bound the content.
    return !drawsOutsideNotch() && m_derived.hiddenBottomPadding == 0;
}

// A window that clips to the notch takes the notch's background as its own colour; any other
// window keeps the colour it has.
void ContentViewController::applyWindowColor()
{
    auto* panel = qobject_cast<TindralSkyLightWindow*>(m_window.data());
    if (panel && panel->clipsToNotch())
        panel->setColor(m_derived.background);
}

// This getter and the ones after it read the last snapshot, not the view model, so a view sees
// values that were computed together and announced by stateChanged.
bool ContentViewController::isOpen() const
{
    return m_derived.open;
}

double ContentViewController::openWidth() const
{
    return m_derived.openWidth;
}

double ContentViewController::openHeight() const
{
    return m_derived.openHeight;
}

double ContentViewController::closedWidth() const
{
    return m_derived.closedWidth;
}

double ContentViewController::closedHeight() const
{
    return m_derived.closedHeight;
}

double ContentViewController::closedTopOffset() const
{
    return m_derived.closedTopOffset;
}

// Each step of progress is one percent: -20 gives 0.8 and 10 gives 1.1. From -40 down the scale
// stays at 0.6; there is no upper limit here.
double ContentViewController::gestureScale() const
{
    if (m_gestureProgress == 0)
        return 1;
    return std::max(0.6, 1 + 0.01 * m_gestureProgress);
}

QUrl ContentViewController::quibPeekViewUrl() const
{
    // The onboarding draws the face and registers it; the notch does not build on it.
    return FeatureRegistry::shared().viewUrl(QStringLiteral("quibPeek"));
}

int ContentViewController::sizeSpringDuration() const
{
    if (!m_windowDrawn)
        return 0;
    return durationMs(m_sizeSpring);
}

int ContentViewController::animationSpringDuration() const
{
    return durationMs(animationSpring);
}

int ContentViewController::gestureSpringDuration() const
{
    return durationMs(gestureSpring);
}

// Gathers in one place what the closed notch's rules depend on, so that the rules themselves are
// plain functions of this struct. An input added here also needs a signal that leads to refresh,
// or its change goes unnoticed.
ClosedNotchInputs ContentViewController::closedNotchInputs() const
{
    ClosedNotchInputs in;
    const VessaViewCoordinator* c = coordinator();
    // Without a view model the size and the open state keep the struct's defaults.
    if (m_vm) {
        in.W = m_vm->closedDuvivSize().width();
        in.H = m_vm->effectiveClosedDuvivHeight();
        in.open = m_vm->isOpen();
        in.hideOnClosed = m_vm->hideOnClosed();
    }
    in.helloAnimationRunning = c->helloAnimationRunning();
    in.expandingShow = c->expandingView().show;
    in.expandingType = c->expandingView().type;
    const FeatureRegistry& features = FeatureRegistry::shared();
    in.hasLiveMessage = features.isLive(QStringLiteral("message"));
    in.hasFocusSessions = features.isLive(QStringLiteral("taskFocus"));
    in.hasLiveTimers = features.isLive(QStringLiteral("timers"));
    in.isPlaying = MusicManager::shared().isPlaying();
    in.isPlayerIdle = MusicManager::shared().isPlayerIdle();
    in.musicLiveActivityEnabled = c->musicLiveActivityEnabled();
    in.showPowerStatusNotifications = read(keys::showPowerStatusNotifications);
    in.showTaskFocusLiveActivity = read(keys::showTaskFocusLiveActivity);
    in.showTimersLiveActivity = read(keys::showTimersLiveActivity);
    in.showNotHumanFace = read(keys::showNotHumanFace);
    in.inlineSneakPeekStyle = read(keys::sneakPeekStyles) == SneakPeekStyle::inlineStyle;
    return in;
}

// Changes nothing itself, which lets refresh compute a candidate and compare it with the current
// set before touching any state.
ContentViewController::Derived ContentViewController::computeDerived() const
{
    Derived d;
    const ClosedNotchInputs in = closedNotchInputs();
    const bool crs = read(keys::cornerRadiusScaling);
    const bool open = in.open;
    d.open = open;
    d.topRadius = open && crs ? 19 : 6;
    d.bottomRadius = open && crs ? 24 : 14;
    d.horizontalPadding = open ? (crs ? 19 : 24) : 14;
    d.edgePadding = open ? 12 : 0;
    // Uses the open paddings even while closed, so the content has its final width before the
    // panel opens: openWidth less 62 with corner scaling (19 + 12 on both sides), less 72 without.
    d.openContentWidth = VessaViewModel::openWidth - 2 * ((crs ? 19 : 24) + 12);
    // A notch of height 0 gets a strip of 10 below it, which reportOutline adds to the region so
    // that the pointer still has something to meet.
    d.hiddenBottomPadding = in.H == 0 ? 10 : 0;
    d.background = coordinator()->protoDarkMode() ? QColor(Qt::black) : QColor(Qt::white);
    // Depends on the hover flag, which is why setHovering refreshes.
    d.shadowVisible = (open || m_isHovering) && read(keys::enableShadow);
    d.shadowRadius = crs ? 6 : 4;
    const bool gestures = read(keys::enableGestures);
    d.gesturesEnabled = gestures;
    d.closeGestureEnabled = gestures && read(keys::closeGestureEnabled);
    d.showsMessage = closednotch::showsMessageActivity(in);
    d.showsTaskFocus = closednotch::showsTaskFocusActivity(in);
    d.showsTimers = closednotch::showsTimersActivity(in);
    d.showsQuibPeek = closednotch::showsQuibPeek(in);
    d.usesStandardMusic = closednotch::usesStandardMusicSneakPeek(in);
    d.closedActivityWidth = closednotch::closedActivityWidth(in);
    // The same height less 12 that idleFaceWidth reserves on both sides; the two have to change
    // together.
    d.quibPeekOffset = std::max(in.H - 12, 0.0);
    if (m_vm) {
        d.openWidth = m_vm->duvivSize().width();
        d.openHeight = m_vm->duvivSize().height();
        d.closedTopOffset = m_vm->closedTopOffset();
    }
    // The bare notch, without the sides that closedActivityWidth adds for an activity.
    d.closedWidth = in.W;
    d.closedHeight = in.H;
    return d;
}

void ContentViewController::refresh()
{
    Derived d = computeDerived();
    if (d == m_derived)
        return;
    // Stored before the colour and the signal, since both the window colour and the getters read
    // from it.
    m_derived = d;
    applyWindowColor();
    emit stateChanged();
}

void ContentViewController::setSizeSpring(const SpringParameters& spring)
{
    if (spring == m_sizeSpring)
        return;
    m_sizeSpring = spring;
    emit sizeSpringChanged();
}

void ContentViewController::onStateChanged()
{
    if (!m_vm)
        return;
    const bool open = m_vm->isOpen();
    // The spring is published before the change it animates.
    setSizeSpring(open ? openSpring : closeSpring);
    // Compared with the last state seen here, because the signal may come without a change of open
    // or closed. m_lastOpen is updated further down, after the refresh.
    const bool opening = open && !m_lastOpen;
    refresh();
    // An opening's outline starts springing in the view's answer to the refresh, which
    // reports it (setOutlineResizing) before the refresh returns; an opening that takes its
    // size at once has no settling to follow.
    if (opening)
        setOutlineOpening(m_outlineResizing);
    else if (!open)
        setOutlineOpening(false);
    if (open != m_lastOpen) {
        const bool was = m_lastOpen;
        // Written before the handler runs, so that anything the handler sets off finds the new
        // state.
        m_lastOpen = open;
        handleDuvivStateChange(was, open);
    }
}

void ContentViewController::onSizeChanged()
{
    if (!m_vm)
        return;
    // While open, a new size is either the start of a close, seen by the open size being gone, or
    // a page fitting its content. While closed the spring is left as it is.
    if (m_vm->isOpen()) {
        if (!m_vm->hasOpenSize())
            setSizeSpring(closeSpring);   // closing: the state follows
        else
            setSizeSpring(coordinator()->currentView() == DuvivViews::timers ? timersFitSpring : fitSpring);
    }
    refresh();
}

// ---- view state -----------------------------------------------------------------------

void ContentViewController::setHovering(bool hovering)
{
    if (hovering == m_isHovering)
        return;
    m_isHovering = hovering;
    emit isHoveringChanged();
    refresh();
}

void ContentViewController::setGestureProgress(double progress)
{
    // A NaN differs from itself, so without this every call would pass the comparison below and
    // emit again.
    if (!std::isfinite(progress))
        progress = 0;
    if (progress == m_gestureProgress)
        return;
    m_gestureProgress = progress;
    emit gestureProgressChanged();
}

void ContentViewController::performHaptic()
{
    // Shared by all instances, so the note is logged once per process.
    static bool told = false;
    if (!told) {
        told = true;
        diag::component(QStringLiteral("ContentView"),
                        QStringLiteral("Haptic feedback has no device on Linux; feedback requests are skipped"));
    }
    // Counts the request although nothing vibrates, so that listeners can still tell that feedback
    // was asked for.
    ++m_haptics;
    emit hapticsChanged();
}

double ContentViewController::gestureSensitivity() const
{
    const double s = read(keys::gestureSensitivity);
    // A stored sensitivity of zero or less (or not a number) would divide by zero.
    if (!std::isfinite(s) || s <= 0)
        return keys::gestureSensitivity.makeDefault();
    return s;
}

// ---- handlers -------------------------------------------------------------------------

void ContentViewController::handleHover(bool hovering)
{
    if (!m_vm)
        return;
    // Hovering neither opens nor closes the panel during the first launch.
    if (coordinator()->firstLaunch())
        return;
    // Each change of hover drops what the previous one armed: leaving early cancels the opening,
    // and returning within kLeaveDelay cancels the close.
    m_hoverTask.cancel();

    if (hovering) {
        setHovering(true);
        if (!m_vm->isOpen() && read(keys::enableHaptics))
            performHaptic();
        // Hovering does not open the panel over a sneak peek, nor while showSettings holds it back
        // until the pointer has left once.
        if (!m_vm->isOpen() && !coordinator()->sneakPeek().show && read(keys::openDuvivOnHover) && !m_hoverOpenHeld) {
            double delay = read(keys::minimumHoverDuration);
            if (!std::isfinite(delay) || delay < 0)
                delay = 0;
            // What the opening needs to know of memory at rest is read during the wait.
            HeapTrimmer::shared().panelMayOpen(delay);
            m_hoverTask = Scheduler::shared().after(delay, this, [this] {
                // The wait may have outlasted its reason: a tap can have opened the panel, or a
                // sneak peek may have started, so everything is checked again.
                if (m_vm && !m_vm->isOpen() && m_isHovering && !coordinator()->sneakPeek().show) {
                    trace::mark("hover-open");
                    m_vm->open();
                }
            });
        }
        return;
    }

    m_hoverOpenHeld = false;
    // The hover flag stays set during the delay, so a pointer that slips off and comes back causes
    // no flicker of the shadow.
    m_hoverTask = Scheduler::shared().after(kLeaveDelay, this, [this] {
        setHovering(false);
        // The flag is cleared even when something holds the panel open. Whatever held it has to
        // arm a close of its own when it ends.
        if (!m_vm || !m_vm->isOpen() || m_vm->isBatteryPopoverActive() || popupHoldsOpen() ||
            ShellServices::shared().sharingPreventsClose())
            return;
        if (Scheduler::shared().wallNow() < coordinator()->suppressAutoCloseUntil())
            scheduleHoldOpenClose();
        else
            m_vm->close();
    });
}

// Sleeps until the time up to which automatic closing is suppressed. If that time has moved on by
// then, it sleeps again for the rest: with 3 s left it wakes after 3 s, and a deadline pushed back
// by 2 s costs one more sleep.
void ContentViewController::scheduleHoldOpenClose()
{
    // Kept apart from the hover task, so that coming back does not cancel it; every check
    // is made again when it wakes.
    const double left =
        double(Scheduler::shared().wallNow().msecsTo(coordinator()->suppressAutoCloseUntil())) / 1000.0;
    m_holdOpenTask.cancel();
    // The lower bound keeps a deadline that is a moment away, or just past, from waking this over
    // and over with no pause.
    m_holdOpenTask = Scheduler::shared().after(std::max(left, kMinimumHoldOpenSleep), this, [this] {
        if (Scheduler::shared().wallNow() < coordinator()->suppressAutoCloseUntil())
            scheduleHoldOpenClose();
        else
            closeIfIdle();
    });
}

// The last check before a delayed close. The suppression time is not tested here; callers that
// honour it do so first.
void ContentViewController::closeIfIdle()
{
    if (!m_vm || !m_vm->isOpen() || m_isHovering || m_vm->isBatteryPopoverActive() || popupHoldsOpen() ||
        ShellServices::shared().sharingPreventsClose())
        return;
    m_vm->close();
}

void ContentViewController::handleTap()
{
    if (m_vm)
        m_vm->open();
}

// Follows a swipe on the closed notch. Progress is 20 at the full sensitivity distance, so 50 of
// 200 gives 5 and a scale of 1.05.
void ContentViewController::handleOpenSwipe(double distance, int phase)
{
    if (!m_vm || m_vm->isOpen())
        return;
    // The swipe ended without passing the threshold, or the notch would be open by now; it springs
    // back to its plain size.
    if (phase == kEnded) {
        setGestureProgress(0);
        return;
    }
    const double s = gestureSensitivity();
    setGestureProgress(distance / s * 20);
    // Opens as soon as the threshold is passed, without waiting for the fingers to lift. The
    // progress is reset first, so that the panel does not open scaled.
    if (distance > s) {
        if (read(keys::enableHaptics))
            performHaptic();
        setGestureProgress(0);
        m_vm->open();
    }
}

// The counterpart for the open panel, with negative progress: 100 of 200 gives -10 and a scale of
// 0.9. Swipes over the calendar are left alone.
void ContentViewController::handleCloseSwipe(double distance, int phase)
{
    if (!m_vm || !m_vm->isOpen() || m_vm->isHoveringCalendar())
        return;
    const double s = gestureSensitivity();
    setGestureProgress(distance / s * -20);
    if (phase == kEnded)
        setGestureProgress(0);
    if (distance > s) {
        // The hover flag alone would keep the shadow on after the close.
        setHovering(false);
        if (!ShellServices::shared().sharingPreventsClose()) {
            setGestureProgress(0);
            m_vm->close();
        }
        if (read(keys::enableHaptics))
            performHaptic();
    }
}

// While sharing ran, leaving the notch did not close it. If the pointer is still away, the close
// refused then is armed again with the usual delay.
void ContentViewController::handleSharingDidFinish()
{
    if (!m_vm || !m_vm->isOpen() || m_isHovering || m_vm->isBatteryPopoverActive())
        return;
    m_hoverTask.cancel();
    m_hoverTask = Scheduler::shared().after(kLeaveDelay, this, [this] { closeIfIdle(); });
}

// Acts when the popover goes away: the leave that happened while it was shown had been ignored, so
// it is made up for here.
void ContentViewController::handleBatteryPopoverChange()
{
    if (!m_vm || m_vm->isBatteryPopoverActive() || m_isHovering || !m_vm->isOpen() ||
        ShellServices::shared().sharingPreventsClose())
        return;
    m_hoverTask.cancel();
    m_hoverTask = Scheduler::shared().after(kLeaveDelay, this, [this] { closeIfIdle(); });
}

void ContentViewController::rememberKeyboardOwner()
{
    KeyWindowFocus& focus = KeyWindowFocus::shared();
    const WId active = focus.activeWindow();
    // The application's own windows are passed over, so the window remembered from before stays
    // the one to go back to.
    if (active && !focus.isOwnWindow(active))
        m_previousKeyWindow = active;
}

void ContentViewController::handleDuvivStateChange(bool wasOpen, bool nowOpen)
{
    Q_UNUSED(wasOpen);
    if (nowOpen) {
        // Who has the keyboard before the panel can take it.
        rememberKeyboardOwner();
        return;
    }
    // Runs on every close, however it came about: leave, swipe or settings.
    handKeyboardBack();
    if (m_isHovering)
        setHovering(false);
}

void ContentViewController::handKeyboardBack()
{
    KeyWindowFocus& focus = KeyWindowFocus::shared();
    QWindow* panel = focus.keyNotchPanel();
    // The server may have given this window the keyboard before the application heard of it.
    if (!panel && m_window && focus.hasKeyboard(m_window))
        panel = m_window;
    if (panel) {
        // The panel gives up its focus before another window is asked to take it.
        focus.resignFocus(panel);
        // The window that had it may have gone meanwhile (or be a stale report left by a
        // window manager that went): asking for a window that is not there changes nothing.
        if (m_previousKeyWindow && focus.canTakeKeyboard(m_previousKeyWindow)) {
            focus.activateWindow(m_previousKeyWindow);
        } else {
            // Nothing to give it back to: the desktop gets it, so that a closed panel never
            // keeps the keyboard (and every key that follows, shortcuts included).
            focus.releaseKeyboard(panel);
        }
    }
    // Forgotten even when no panel had the keyboard, so that a later close cannot bring forward a
    // window from an earlier opening.
    m_previousKeyWindow = 0;
}

void ContentViewController::showContextMenu(QPointF globalPosition)
{
    // One menu at a time; a second request replaces the first.
    if (m_contextMenu)
        m_contextMenu->close();
    auto* menu = new QMenu;
    // The menu deletes itself once closed, so nothing here frees it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* settings = menu->addAction(QStringLiteral("Settings"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, &ContentViewController::showSettings);
    connect(menu, &QMenu::aboutToShow, this, [this] { setContextMenuShown(true); });
    connect(menu, &QMenu::aboutToHide, this, [this] { setContextMenuShown(false); });
    m_contextMenu = menu;
    if (m_window) {
        // Asking for the id creates the native window. Without it windowHandle could still be
        // null, and the menu would pop up with no tie to the panel.
        menu->winId();
        if (menu->windowHandle())
            menu->windowHandle()->setTransientParent(m_window);
    }
    menu->popup(globalPosition.toPoint());
}

void ContentViewController::setContextMenuShown(bool shown)
{
    if (shown == m_contextMenuShown)
        return;
    m_contextMenuShown = shown;
    if (shown) {
        // The menu is its own window: the pointer leaves the notch to reach it.
        m_hoverTask.cancel();
        return;
    }
    // Back on the notch, the usual hover rules apply again. Otherwise the leave that was set aside
    // while the menu was shown is taken up now.
    if (!m_vm || !m_vm->isOpen() || m_isHovering)
        return;
    scheduleLeaveClose();
}

void ContentViewController::scheduleLeaveClose()
{
    m_hoverTask.cancel();
    m_hoverTask = Scheduler::shared().after(kLeaveDelay, this, [this] {
        // closeIfIdle refuses while the hover flag is set, so the flag has to go first.
        setHovering(false);
        if (Scheduler::shared().wallNow() < coordinator()->suppressAutoCloseUntil())
            scheduleHoldOpenClose();
        else
            closeIfIdle();
    });
}

bool ContentViewController::popupHoldsOpen() const
{
    // A popup in a window of its own holds the panel wherever the pointer is, since using it takes
    // the pointer off the notch.
    if (m_contextMenuShown || m_popups->windowPopupShown())
        return true;
    // A popup in the window covers the notch's hover area: it holds while the pointer is
    // on the notch (a click off the notch never reaches it to close it).
    return m_popups->scenePopupShown() && m_popups->pointerOnNotch();
}

void ContentViewController::onPopupsChanged()
{
    if (popupHoldsOpen()) {
        // The popup takes the pointer: leaving the notch for it is no leave.
        m_popupHeld = true;
        m_hoverTask.cancel();
        return;
    }
    // Read and cleared in one step, before the check for an open panel, so a release counts once
    // and does not linger into the next opening.
    const bool released = std::exchange(m_popupHeld, false);
    if (!m_vm || !m_vm->isOpen())
        return;
    if (m_popups->pointerOnNotch()) {
        // Closed over the notch: the pointer is on it, whatever the hover area last said.
        if (released)
            setHovering(true);
        return;
    }
    // The pointer is off the notch: a released hold, or a leave the hover area did not see
    // (the pointer left over a popup), closes the panel as after leaving it.
    if (released || m_isHovering)
        scheduleLeaveClose();
}

void ContentViewController::showSettings()
{
    // Put off so that the menu's action can return before another window is shown.
    Scheduler::shared().after(0, this, [this] {
        ShellServices::shared().showSettings(std::nullopt);
        // The settings window comes in front: the notch closes as after a leave, and does
        // not open again under a pointer that has not left it since.
        m_hoverOpenHeld = true;
        // Cleared by hand, as the pointer may still rest on the notch and closeIfIdle would then
        // refuse.
        setHovering(false);
        closeIfIdle();
    });
}

// An exposed window is asked for one frame, and moves that follow before it are folded into the
// same report. A window that is not exposed may draw no frame at all, so there the outline is
// reported at once.
void ContentViewController::outlineMoved()
{
    if (m_window && m_window->isExposed()) {
        if (!m_outlinePending) {
            m_outlinePending = true;
            m_window->update();
        }
        return;
    }
    emit outlineWanted();
}

void ContentViewController::setOutlineResizing(bool resizing)
{
    m_outlineResizing = resizing;
    // An opening is a kind of resizing and cannot outlast it.
    if (!resizing)
        setOutlineOpening(false);
    if (!m_window)
        return;
    // The window sends the hover again, once a frame, whenever items changed; a frame after
    // the spring has changed items, so the last one sends it.
    if (QQuickDeliveryAgentPrivate* agent = QQuickWindowPrivate::get(m_window)->deliveryAgentPrivate())
        agent->frameSynchronousHoverEnabled = !resizing;
}

void ContentViewController::setOutlineOpening(bool opening)
{
    if (opening == m_outlineOpening)
        return;
    m_outlineOpening = opening;
    emit outlineOpeningChanged();
}

// Watches every property that can move or reshape the outline. A repeated call replaces the
// earlier set, so each change is still noted once.
void ContentViewController::followOutline(QQuickItem* shape, QQuickItem* notch, QQuickItem* column, QQuickItem* strip,
                                          QQuickItem* view)
{
    for (const QMetaObject::Connection& c : m_outlineFollowers)
        disconnect(c);
    m_outlineFollowers.clear();
    m_outlineItems = {shape, notch, column, strip};
    // Looked up by name at run time: renaming the slot without changing this text would compile
    // and then connect nothing.
    const QMetaMethod moved = staticMetaObject.method(staticMetaObject.indexOfMethod("outlineMoved()"));
    auto follow = [&](QObject* item, const char* property) {
        const QMetaObject* meta = item->metaObject();
        // An item that lacks the property yields an invalid one without a notify signal, and is
        // skipped.
        const QMetaProperty p = meta->property(meta->indexOfProperty(property));
        if (p.hasNotifySignal())
            m_outlineFollowers.push_back(connect(item, p.notifySignal(), this, moved));
    };
    // The view is followed because its movement shifts the others, but it is not kept for
    // measuring.
    for (QQuickItem* item : {shape, notch, strip, view}) {
        if (!item)
            continue;
        for (const char* property : {"x", "y", "width", "height", "visible"})
            follow(item, property);
    }
    if (shape) {
        follow(shape, "topCornerRadius");
        follow(shape, "bottomCornerRadius");
    }
    // The scale leaves the items' own sizes as they are, so it needs a connection of its own.
    if (column)
        follow(column, "gestureScale");
    // The hidden notch's padding.
    m_outlineFollowers.push_back(connect(this, &ContentViewController::stateChanged, this,
                                         &ContentViewController::outlineMoved));
    // Reports the starting outline, before anything has moved.
    outlineMoved();
}

void ContentViewController::reportOutline()
{
    QQuickItem* shape = m_outlineItems.shape;
    if (!shape)
        return;
    const double scale = m_outlineItems.column ? m_outlineItems.column->property("gestureScale").toDouble() : 1.0;
    // Mapping to the scene already includes the gesture scale and the position of every parent.
    const QRectF outline = shape->mapRectToScene(QRectF(0, 0, shape->width(), shape->height()));
    QQuickItem* strip = m_outlineItems.strip;
    // A hidden strip becomes an empty rectangle, which adds nothing to the region.
    const QRectF stripRect = strip && strip->isVisible()
                                 ? strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height()))
                                 : QRectF();
    QQuickItem* notch = m_outlineItems.notch;
    const double padding = hiddenBottomPadding();
    // Lies directly below the shape, in the notch's coordinates, and is there only for a closed
    // height of 0.
    const QRectF pad = notch && padding > 0
                           ? notch->mapRectToScene(QRectF(0, shape->height(), notch->width(), padding))
                           : QRectF();
    const auto* outlineShape = qobject_cast<const DuvivShapeItem*>(shape);
    const double top = outlineShape ? outlineShape->topCornerRadius() : shape->property("topCornerRadius").toDouble();
    const double bottom =
        outlineShape ? outlineShape->bottomCornerRadius() : shape->property("bottomCornerRadius").toDouble();
    // The radii are plain numbers that no mapping has touched, so they are scaled by hand: 14 at a
    // scale of 0.9 becomes 12.6.
    setNotchGeometry(outline, top * scale, bottom * scale, stripRect, pad);
}

void ContentViewController::applyRegionToWindow()
{
    if (auto* panel = qobject_cast<TindralSkyLightWindow*>(m_window))
        panel->setNotchRegion(m_notchRegion);
}

void ContentViewController::setNotchGeometry(const QRectF& outline, double topRadius, double bottomRadius,
                                             const QRectF& strip, const QRectF& hoverPadding)
{
    QRegion region;
    // The outline may be empty while the strip or padding is not; each part joins the region on
    // its own.
    if (outline.width() > 0 && outline.height() > 0)
        region = duvivShapeRegion(outline, topRadius, bottomRadius);
    // Rounded outwards, so a strip from 10.2 to 20.7 covers 10 to 21 and loses no edge.
    if (strip.width() > 0 && strip.height() > 0)
        region += strip.toAlignedRect();
    if (hoverPadding.width() > 0 && hoverPadding.height() > 0)
        region += hoverPadding.toAlignedRect();
    // The popups are told of every report, the window and the listeners only of a region that
    // differs.
    m_popups->setNotchRegion(region);
    if (region == m_notchRegion)
        return;
    m_notchRegion = region;
    applyRegionToWindow();
    emit notchRegionChanged();
}

} // namespace tindral
