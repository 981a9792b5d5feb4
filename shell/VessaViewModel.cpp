/*
 * Drives one notch window between its closed and open shapes and works out whether and where the
 * closed shape is seen. Changes go through setters that ignore an unchanged value, store, then
 * signal, so observers read the new state. The page and the sneak peek live in the shared
 * coordinator, which open() reads and close() updates. Setting, display and full-screen map meet
 * in combineHideInputs(), whose result arrives on a later turn through setHideOnClosed(). The
 * search shortcut is shared by the windows through a process-wide set of owners.
 */
#include "VessaViewModel.h"

#include "platform/HeapTrimmer.h"

#include "shell/ClosedDuvivSize.h"
#include "shell/ScreenUUIDCache.h"
#include "shell/ShellSettings.h"
#include "shell/FullscreenMediaDetector.h"
#include "shell/ShellServices.h"
#include "shell/WebcamManager.h"
#include "platform/Diagnostics.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/ScreenInfo.h"

#include <QSet>
#include <algorithm>

namespace tindral {

namespace {

const QString kSearchShortcut = QStringLiteral("focusDuvivSearch");

// Owners are used as keys and not dereferenced here. Being a set, it counts an owner that claims
// twice once, so a single release is enough.
QSet<const QObject*>& shortcutOwners()
{
    static QSet<const QObject*> owners;
    return owners;
}

} // namespace

// Only the step between no owner and some owner reaches KeyboardShortcuts. With windows A and B: A
// opens and the shortcut is enabled, B opens and nothing happens, A closes and one owner is left,
// B closes and it is disabled. Releasing a claim that was never made changes nothing, which
// close() and the destructor rely on.
void setDuvivShortcutsActive(bool active, const QObject* owner)
{
    QSet<const QObject*>& owners = shortcutOwners();
    const bool wasEmpty = owners.isEmpty();
    if (active)
        owners.insert(owner);
    else
        owners.remove(owner);
    if (owners.isEmpty() == wasEmpty)
        return;
    if (owners.isEmpty())
        KeyboardShortcuts::shared().disable({kSearchShortcut});
    else
        KeyboardShortcuts::shared().enable({kSearchShortcut});
}

int duvivShortcutOwnerCount()
{
    return int(shortcutOwners().size());
}

VessaViewModel::VessaViewModel(const std::optional<QString>& screenUUID, QObject* parent)
    : QObject(parent),
      m_coordinator(&VessaViewCoordinator::shared()),
      m_detector(&FullscreenMediaDetector::shared()),
      m_animationLibrary(new VessaAnimations(this)),
      m_webcamManager(&WebcamManager::shared())
{
    // These members are assigned directly, not through the setters, so construction emits no size
    // or display signals. The display must be set before setupObservers(), which takes it as an
    // input for hiding.
    m_animation = m_animationLibrary->animation();

    m_screenUUID = screenUUID;
    const QSizeF closed = tindral::closedDuvivSize(m_screenUUID);
    m_duvivSize = closed;
    m_closedDuvivSize = m_duvivSize;

    setupObservers();
    // What the open panel freed goes back to the system a while after the last one closed.
    connect(this, &VessaViewModel::duvivStateChanged, this, [this] {
        if (isOpen())
            HeapTrimmer::shared().panelOpened(this);
        else
            HeapTrimmer::shared().panelClosed(this);
    });
}

VessaViewModel::~VessaViewModel()
{
    // Destruction does not pass through close(), so no duvivStateChanged tells the trimmer that
    // this panel has gone; it has to be told here.
    HeapTrimmer::shared().panelGone(this);
    cancelObservers();
    // A window can go away while its panel is open (a display unplugged): its claim on the
    // search shortcut goes with it, or the shortcut would stay grabbed for the whole run.
    setDuvivShortcutsActive(false, this);
}

VessaViewCoordinator* VessaViewModel::coordinator() const
{
    return m_coordinator.data();
}

void VessaViewModel::cancelObservers()
{
    for (const QMetaObject::Connection& c : m_cancellables)
        QObject::disconnect(c);
    m_cancellables.clear();
}

// ---- observers ----------------------------------------------------------------------

void VessaViewModel::setupObservers()
{
    // The drop flags feed anyDropZoneTargeting.
    for (auto signal : {&VessaViewModel::dropZoneTargetingChanged, &VessaViewModel::dragDetectorTargetingChanged,
                        &VessaViewModel::generalDropTargetingChanged})
        m_cancellables.push_back(connect(this, signal, this, &VessaViewModel::updateAnyDropZoneTargeting));
    // The connections report later changes only, so the combined flag is first computed by hand.
    updateAnyDropZoneTargeting();

    // Whether the closed notch hides: the setting, the display and the full-screen map.
    m_cancellables.push_back(observe<HideDuvivOption>(
        keys::hideDuvivOption, this, [this](const HideDuvivOption&, const HideDuvivOption& now) {
            // The option is reduced to "may hide at all". Switching between two options other than
            // never leaves the input as it was and triggers no new calculation.
            const bool hides = now != HideDuvivOption::never;
            if (m_hideSettingInput == hides)
                return;
            m_hideSettingInput = hides;
            combineHideInputs();
        }));
    // Without a display this input stays empty and combineHideInputs() gives no result until
    // setScreenUUID() supplies one.
    if (m_screenUUID) {
        m_hideScreenInput = *m_screenUUID;
        combineHideInputs();
    }
    if (m_detector) {
        auto takeMap = [this] {
            if (!m_detector)
                return;
            const QMap<QString, bool>& map = m_detector->fullscreenStatus();
            if (m_hideFullscreenInput == map)
                return;
            m_hideFullscreenInput = map;
            combineHideInputs();
        };
        m_cancellables.push_back(connect(m_detector, &FullscreenMediaDetector::fullscreenStatusChanged, this, takeMap));
        // Takes the map as it stands now; waiting for the first change signal would miss a display
        // that is already full screen.
        takeMap();
    }

    // The closed shape's height and offset follow the displays and "hideTitleBar".
    m_cancellables.push_back(
        connect(&ScreenProvider::shared(), &ScreenProvider::screensChanged, this, &VessaViewModel::closedGeometryChanged));
    m_cancellables.push_back(observe<bool>(keys::hideTitleBar, this, [this](const bool& old, const bool& now) {
        if (old != now)
            emit closedGeometryChanged();
    }));
}

void VessaViewModel::updateAnyDropZoneTargeting()
{
    // The flags may overlap while a drag moves between zones. If the detector is already targeting
    // when the drop zone joins in, the result stays true and observers see no flicker.
    const bool any = m_dropZoneTargeting || m_dragDetectorTargeting || m_generalDropTargeting;
    if (any == m_anyDropZoneTargeting)
        return;
    m_anyDropZoneTargeting = any;
    emit anyDropZoneTargetingChanged();
}

void VessaViewModel::combineHideInputs()
{
    // Nothing is decided until all three inputs have arrived. After that, an empty map or a
    // display absent from it counts as not full screen: with {A: true} and hiding allowed, a
    // window on A hides and one on B does not.
    if (!m_hideSettingInput || !m_hideScreenInput || !m_hideFullscreenInput)
        return;
    bool result = false;
    if (!m_hideFullscreenInput->isEmpty())
        result = m_hideFullscreenInput->value(*m_hideScreenInput, false) && *m_hideSettingInput;
    // Compares with the last result computed, not with m_hideOnClosed, which lags behind by a
    // turn. If true is followed by false before delivery, m_hideOnClosed is still false, yet the
    // false must be queued to undo the waiting true.
    if (m_lastHideResult == result)
        return;
    m_lastHideResult = result;
    // Delivered on a later turn of the main loop, never inside the change that caused it.
    QPointer<VessaViewModel> self(this);
    // The call is given no owner, so the guarded pointer is what keeps it from touching a window
    // destroyed in the meantime.
    Scheduler::shared().soon([self, result] {
        if (self)
            self->setHideOnClosed(result);
    });
}

void VessaViewModel::setHideOnClosed(bool hide)
{
    if (hide == m_hideOnClosed)
        return;
    m_hideOnClosed = hide;
    emit hideOnClosedChanged();
    emit closedGeometryChanged();
}

// ---- closed shape -------------------------------------------------------------------

double VessaViewModel::effectiveClosedDuvivHeight() const
{
    std::optional<ScreenDescription> screen;
    if (m_screenUUID)
        screen = screenWithUUID(*m_screenUUID);
    // Hiding collapses the height to 0 only on a display without a top inset, or when the display
    // cannot be found. With an inset of, say, 32 the closed shape keeps its height even while
    // m_hideOnClosed is set.
    if (m_hideOnClosed && (!screen || screen->safeAreaTopInset <= 0))
        return 0;
    return m_closedDuvivSize.height();
}

double VessaViewModel::closedTopOffset() const
{
    if (!read(keys::hideTitleBar) || !m_screenUUID || m_duvivState == DuvivState::open)
        return 0;
    const auto screen = screenWithUUID(*m_screenUUID);
    if (!screen)
        return 0;
    // Qt's y grows downward: the menu-bar strip is the gap above the visible area.
    const double menuBar = screen->visibleFrame.top() - screen->frame.top();
    const double h = effectiveClosedDuvivHeight();
    if (h == 0)
        return 0;
    // Places the closed shape at the lower edge of the menu-bar strip. A display whose frame
    // starts at 1080 and visible area at 1110 has a strip of 30, so a height of 24 gives an offset
    // of 6, while a height of 38 would give -8 and is held at 0.
    return std::max(0.0, menuBar - h);
}

// ---- open and close -----------------------------------------------------------------

void VessaViewModel::open()
{
    if (m_duvivState == DuvivState::open)
        return;
    const DuvivViews page = m_coordinator ? m_coordinator->currentView() : DuvivViews(DuvivViews::home);
    const double height = m_fittedHeights.value(page, defaultOpenHeight);
    // The size goes first, so that whoever reacts to duvivStateChanged already finds the open
    // dimensions. The height is the one last fitted for this page, or the default if none was
    // recorded.
    setDuvivSize(QSizeF(openWidth, height));
    setDuvivState(DuvivState::open);
    setDuvivShortcutsActive(true, this);
    NotificationCenter::shared().post(QStringLiteral("DuvivDidOpen"), this);
    Scheduler::shared().soon([] { ShellServices::shared().refreshPlaybackState(); });
}

void VessaViewModel::setFittedHeight(double height)
{
    // A height reported while closed is dropped; applying it would stretch the closed notch to
    // panel size. While open it is remembered for the current page and reused by the next open().
    if (m_duvivState != DuvivState::open)
        return;
    const DuvivViews page = m_coordinator ? m_coordinator->currentView() : DuvivViews(DuvivViews::home);
    m_fittedHeights.insert(page, height);
    setDuvivSize(QSizeF(openWidth, height));
}

std::optional<double> VessaViewModel::fittedHeight(DuvivViews view) const
{
    const auto it = m_fittedHeights.constFind(view);
    if (it == m_fittedHeights.constEnd())
        return std::nullopt;
    return *it;
}

void VessaViewModel::close()
{
    // A refusal comes before any change, leaving size, state and shortcut claim untouched. Callers
    // must not assume the panel is closed afterwards.
    if (ShellServices::shared().sharingPreventsClose())
        return;
    // Measured anew rather than taken from m_closedDuvivSize, then stored as both the current and
    // the closed size.
    const QSizeF closed = tindral::closedDuvivSize(m_screenUUID);
    setDuvivSize(closed);
    setClosedDuvivSize(m_duvivSize);
    setDuvivState(DuvivState::closed);
    setDuvivShortcutsActive(false, this);
    setBatteryPopoverActive(false);
    if (m_coordinator) {
        // Works on a copy so that type, value and icon survive. Going through assignSneakPeek()
        // also runs the peek observer, which cancels a pending dismissal.
        SneakPeek peek = m_coordinator->sneakPeek();
        peek.show = false;
        m_coordinator->assignSneakPeek(peek);
    }
    setEdgeAutoOpenActive(false);

    if (!m_coordinator)
        return;
    // A filled shelf with "openShelfByDefault" wins over "openLastTabByDefault"; with neither, the
    // page returns to home. The state is already closed here, so a height fitted for the new page
    // cannot resize the notch.
    if (ShellServices::shared().shelfHasItems() && read(keys::openShelfByDefault))
        m_coordinator->setCurrentView(DuvivViews::shelf);
    else if (!m_coordinator->openLastTabByDefault())
        m_coordinator->setCurrentView(DuvivViews::home);
}

void VessaViewModel::finishHelloAnimation()
{
    m_animation = m_animationLibrary->animation();
    // Cleared before close(), so the flag falls even when sharing keeps the panel open.
    if (m_coordinator)
        m_coordinator->setHelloAnimationRunning(false);
    close();
}

// ---- camera -------------------------------------------------------------------------

void VessaViewModel::toggleCameraPreview()
{
    if (m_isRequestingAuthorization || !m_webcamManager)
        return;
    switch (m_webcamManager->authorizationStatus()) {
    case CameraAuthorization::restricted:
    case CameraAuthorization::denied: {
        QPointer<VessaViewModel> self(this);
        Scheduler::shared().soon([self] {
            if (self)
                emit self->cameraAccessAlertRequested();
        });
        break;
    }
    case CameraAuthorization::notDetermined: {
        // Raised before the request so that further toggles are ignored meanwhile. It drops after
        // 2 seconds whatever the answer; this branch does not expand the preview itself, and a
        // later toggle acts on the new status.
        setRequestingAuthorization(true);
        m_webcamManager->checkAndRequestVideoAccess();
        Scheduler::shared().after(2.0, this, [this] { setRequestingAuthorization(false); });
        break;
    }
    case CameraAuthorization::authorized:
        // The session itself decides the direction, not m_isCameraExpanded, because the webcam
        // manager is shared. With no session and no camera available, nothing changes.
        if (m_webcamManager->isSessionRunning()) {
            m_webcamManager->stopSession();
            setCameraExpanded(false);
        } else if (m_webcamManager->cameraAvailable()) {
            m_webcamManager->startSession();
            setCameraExpanded(true);
        }
        break;
    }
}

void VessaViewModel::openCameraSettings()
{
    // Linux desktops have no common settings page for camera access; the device's own
    // permissions decide.
    diag::plain(QStringLiteral("Camera access is governed by the camera device's permissions; there is no settings page to open"));
}

// ---- plain setters ------------------------------------------------------------------

#define TINDRAL_SETTER(name, member, signal)  \
    void VessaViewModel::name(bool on)        \
    {                                         \
        if (on == member)                     \
            return;                           \
        member = on;                          \
        emit signal();                        \
    }

// Of these flags, the detector, general drop and drop zone ones also feed
// updateAnyDropZoneTargeting() through their signals.
TINDRAL_SETTER(setDragDetectorTargeting, m_dragDetectorTargeting, dragDetectorTargetingChanged)
TINDRAL_SETTER(setGeneralDropTargeting, m_generalDropTargeting, generalDropTargetingChanged)
TINDRAL_SETTER(setGeneralDropOverShare, m_generalDropOverShare, generalDropOverShareChanged)
TINDRAL_SETTER(setDropZoneTargeting, m_dropZoneTargeting, dropZoneTargetingChanged)
TINDRAL_SETTER(setDropEvent, m_dropEvent, dropEventChanged)
TINDRAL_SETTER(setEdgeAutoOpenActive, m_edgeAutoOpenActive, edgeAutoOpenActiveChanged)
TINDRAL_SETTER(setHoveringCalendar, m_isHoveringCalendar, isHoveringCalendarChanged)
TINDRAL_SETTER(setBatteryPopoverActive, m_isBatteryPopoverActive, isBatteryPopoverActiveChanged)
TINDRAL_SETTER(setCameraExpanded, m_isCameraExpanded, isCameraExpandedChanged)
TINDRAL_SETTER(setRequestingAuthorization, m_isRequestingAuthorization, isRequestingAuthorizationChanged)

#undef TINDRAL_SETTER

void VessaViewModel::setDuvivState(DuvivState state)
{
    if (state == m_duvivState)
        return;
    m_duvivState = state;
    emit duvivStateChanged();
    // closedTopOffset() is 0 while open, so a change of state changes the closed geometry too.
    emit closedGeometryChanged();
}

void VessaViewModel::setScreenUUID(const std::optional<QString>& uuid)
{
    if (uuid == m_screenUUID)
        return;
    m_screenUUID = uuid;
    emit screenUUIDChanged();
    emit closedGeometryChanged();
    // Recombines at once with the map already held, since moving to another display need not bring
    // a full-screen signal.
    if (m_screenUUID && m_hideScreenInput != m_screenUUID) {
        m_hideScreenInput = *m_screenUUID;
        combineHideInputs();
    }
}

void VessaViewModel::setDuvivSize(const QSizeF& size)
{
    // QSizeF compares approximately, so rounding noise in a fitted height raises no signal.
    if (size == m_duvivSize)
        return;
    m_duvivSize = size;
    emit duvivSizeChanged();
}

void VessaViewModel::setClosedDuvivSize(const QSizeF& size)
{
    if (size == m_closedDuvivSize)
        return;
    m_closedDuvivSize = size;
    emit closedDuvivSizeChanged();
    // effectiveClosedDuvivHeight() reads this size, and the top offset is derived from it in turn.
    emit closedGeometryChanged();
}

} // namespace tindral
