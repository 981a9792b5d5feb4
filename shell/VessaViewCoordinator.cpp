/*
 * Holds the state that notch views share: the current page, the selected display, search focus
 * requests and the times that steer closing and drops. Setters of plain state compare first and
 * signal only a real change. Stored preferences are not cached here: a setter writes to the store,
 * and the store's change signal comes back through emitPreferenceChanged, so writes from elsewhere
 * reach QML the same way. Media key interception follows its setting and the accessibility
 * authorization through deferred work, which checks that the coordinator still exists before it
 * acts.
 */
#include "VessaViewCoordinator.h"

#include "shell/ScreenUUIDCache.h"
#include "shell/ShellSettings.h"
#include "platform/Diagnostics.h"
#include "platform/ScreenInfo.h"
#include "platform/SettingsStore.h"
#include "shell/ShellServices.h"

#include <QJSEngine>
#include <QPointer>
#include <QThread>

namespace tindral {

namespace {


const QString kSelectedScreenChanged = QStringLiteral("SelectedScreenChanged");

std::optional<QString> mainDisplayUUID()
{
    const auto main = ScreenProvider::shared().mainScreen();
    if (!main)
        return std::nullopt;
    return displayUUID(*main);
}

// A point inside a rectangle, edges at the far sides excluded; an empty rectangle holds nothing.
bool rectContains(const QRectF& r, QPointF p)
{
    if (r.width() <= 0 || r.height() <= 0)
        return false;
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

// A start value for times that have not happened yet: compared with the present it lies far in the
// past, so nothing counts as held open or recently seen.
QDateTime VessaViewCoordinator::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// The order of the steps matters. The migration may store the preference that step 3 reads, and
// the store's signal is connected only afterwards, so the migration's own writes do not come back
// through emitPreferenceChanged.
VessaViewCoordinator::VessaViewCoordinator(QObject* parent)
    : QObject(parent), m_suppressAutoCloseUntil(distantPast()), m_filesLastVisible(distantPast())
{
    // 1. The selected display starts as the main display.
    m_selectedScreenUUID = mainDisplayUUID().value_or(QString());

    // 2. The display preference of earlier versions, by name.
    migrateDisplayPreference();

    // 3. The selected display follows the preference.
    if (auto preferred = preferredScreenUUID())
        setSelectedScreenUUID(*preferred);
    else
        setSelectedScreenUUID(mainDisplayUUID().value_or(QString()));

    // Keep QML in step with the stored preferences and the shelf setting, whoever writes them.
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this,
            [this](const QString& key) { emitPreferenceChanged(key); });

    // 4. Follow "hudReplacement" and the trust notification.
    installHudReplacementFollowers();

    // 5. The start-up task.
    QPointer<VessaViewCoordinator> self(this);
    // The guarded pointer turns null when the coordinator is destroyed, so a task that runs late
    // does nothing.
    Scheduler::shared().soon([self] {
        if (self)
            self->runStartupTask();
    });
}

// Work still waiting is cancelled and the observer removed, because their callbacks refer to this
// object.
VessaViewCoordinator::~VessaViewCoordinator()
{
    if (m_hudEnableTask)
        m_hudEnableTask->cancel();
    m_sneakPeekTask.cancel();
    m_expandingViewTask.cancel();
    NotificationCenter::shared().removeObserver(m_accessibilityObserver);
}

VessaViewCoordinator* VessaViewCoordinatorForeign::create(QQmlEngine*, QJSEngine*)
{
    VessaViewCoordinator* c = &VessaViewCoordinator::shared();
    // A QML engine may delete an object handed to it without a parent. This one is the shared
    // instance that C++ code uses too, so ownership stays with C++.
    QJSEngine::setObjectOwnership(c, QJSEngine::CppOwnership);
    return c;
}

// ---- creation -----------------------------------------------------------------------

void VessaViewCoordinator::migrateDisplayPreference()
{
    SettingsStore& store = SettingsStore::shared();
    // A stored UUID wins, and an old name is then neither read nor removed.
    if (preferredScreenUUID())
        return;
    const QVariant legacy = store.object(QString::fromLatin1(legacyPreferredScreenNameKey));
    if (legacy.typeId() == QMetaType::QString) {
        const QString name = legacy.toString();
        std::optional<QString> found;
        bool matched = false;
        for (const ScreenDescription& screen : ScreenProvider::shared().screens()) {
            if (screen.name == name) {
                matched = true;
                found = displayUUID(screen);
                // Among displays of the same name, the first one listed is taken.
                break;
            }
        }
        // A display that matches by name but gives no UUID counts as not found.
        if (matched && found) {
            setPreferredScreenUUID(found);
            diag::success(QStringLiteral("Migrated display preference from name '") + name +
                          QStringLiteral("' to UUID '") + *found + QStringLiteral("'"));
        } else {
            // Without a main display this passes none, which clears the preference instead of
            // storing an empty one.
            setPreferredScreenUUID(mainDisplayUUID());
            diag::warning(QStringLiteral("Could not find display named '") + name +
                          QStringLiteral("', falling back to main screen"));
        }
        // Removed whether or not the name was found, so the old name is tried only once.
        store.removeObject(QString::fromLatin1(legacyPreferredScreenNameKey));
        return;
    }
    // With neither a UUID nor an old name, the present main display is stored. Later starts then
    // keep to that display even if another has become the main one.
    if (auto main = mainDisplayUUID())
        setPreferredScreenUUID(main);
}

// Both callbacks go through runOnMain, so neither acts inside the notification or the settings
// change that caused it.
void VessaViewCoordinator::installHudReplacementFollowers()
{
    m_accessibilityObserver = NotificationCenter::shared().addObserver(
        QStringLiteral("accessibilityAuthorizationChanged"), this, [this](const Notification&) {
            runOnMain([this] {
                // Read when the work runs, not when the notification came, so a setting switched
                // off in between starts nothing.
                if (read(keys::hudReplacement))
                    ShellServices::shared().startMediaKeyInterception();
            });
        });
    m_hudReplacementSubscription = observe<bool>(keys::hudReplacement, this, [this](const bool&, const bool& now) {
        runOnMain([this, now] { followHudReplacement(now); });
    });
}

// Handles one change of the setting. A request still waiting from an earlier change is cancelled
// first: on, then quickly off, must not end with a late answer starting the interception.
void VessaViewCoordinator::followHudReplacement(bool on)
{
    if (m_hudEnableTask) {
        m_hudEnableTask->cancel();
        m_hudEnableTask.reset();
    }
    if (!on) {
        ShellServices::shared().stopMediaKeyInterception();
        return;
    }
    PendingTask task;
    // The callbacks keep this flag themselves, since the member holding the task may be reset or
    // replaced before they run.
    auto cancelled = task.cancelled;
    QPointer<VessaViewCoordinator> self(this);
    task.work = Scheduler::shared().soon([self, cancelled] {
        if (!self || *cancelled)
            return;
        ShellServices::shared().ensureAccessibilityAuthorization(true, [self, cancelled](bool granted) {
            // Checked a second time, because the setting may have changed or the coordinator gone
            // while the authorization was being answered.
            if (!self || *cancelled)
                return;
            if (granted)
                ShellServices::shared().startMediaKeyInterception();
            else
                write(keys::hudReplacement, false);
        });
    });
    // Kept so that the next change, or the destructor, can cancel it.
    m_hudEnableTask = task;
}

void VessaViewCoordinator::runStartupTask()
{
    setHelloAnimationRunning(false);
    if (!read(keys::hudReplacement))
        return;
    QPointer<VessaViewCoordinator> self(this);
    // Only asks whether the authorization is there, while followHudReplacement goes through the
    // call that ensures it. If it is missing at start-up, the setting is turned off.
    ShellServices::shared().isAccessibilityAuthorized([self](bool trusted) {
        if (!self)
            return;
        if (trusted)
            ShellServices::shared().startMediaKeyInterception();
        else
            write(keys::hudReplacement, false);
    });
}

// Runs the work later on this object's thread, whichever thread calls. Even a call from that
// thread is deferred, so callers must not expect the work to be done on return.
void VessaViewCoordinator::runOnMain(std::function<void()> work)
{
    QPointer<VessaViewCoordinator> self(this);
    auto guarded = [self, work = std::move(work)] {
        if (self)
            work();
    };
    // From another thread a queued call first crosses to this object's thread, and the scheduler
    // is used from there.
    if (QThread::currentThread() == thread())
        Scheduler::shared().soon(std::move(guarded));
    else
        QMetaObject::invokeMethod(this, [guarded] { Scheduler::shared().soon(guarded); }, Qt::QueuedConnection);
}

// ---- page ---------------------------------------------------------------------------

void VessaViewCoordinator::setCurrentView(DuvivViews view)
{
    if (view == m_currentView)
        return;
    m_currentView = view;
    emit currentViewChanged();
    // What acceptsShelfDrops answers depends on the page. It is announced at every page change,
    // even between files and shelf, where the answer stays true.
    emit acceptsShelfDropsChanged();
}

// A raw value that names no page is ignored and the current page stays.
void VessaViewCoordinator::setCurrentViewRaw(const QString& raw)
{
    if (auto v = DuvivViews::fromRawValue(raw))
        setCurrentView(*v);
}

// Turns to a page and holds off automatic closing for the given seconds.
void VessaViewCoordinator::showView(DuvivViews view, double seconds)
{
    // These two pages are refused before anything changes: no hold is set and no use is recorded.
    if (view == DuvivViews::revenue || view == DuvivViews::analytics)
        return;
    // This replaces the hold instead of extending it: 1 s asked for while 2.5 s are still running
    // brings the end forward.
    setSuppressAutoCloseUntil(Scheduler::shared().wallNow().addMSecs(qint64(seconds * 1000.0)));
    // Compared before the page is set, as afterwards the two would always be equal. Showing home,
    // or the page already shown, is not recorded as a use.
    if (view != DuvivViews::home && view != m_currentView)
        ShellServices::shared().recordPageUse(view);
    setCurrentView(view);
}

void VessaViewCoordinator::showView(const QString& raw, double seconds)
{
    if (auto v = DuvivViews::fromRawValue(raw))
        showView(*v, seconds);
}

void VessaViewCoordinator::setSuppressAutoCloseUntil(const QDateTime& until)
{
    if (until == m_suppressAutoCloseUntil)
        return;
    m_suppressAutoCloseUntil = until;
    emit suppressAutoCloseUntilChanged();
}

// The page a drop should turn to, or none to stay on the current one. An open notch stays on home
// and files and turns to the shelf from any other page.
std::optional<DuvivViews> VessaViewCoordinator::dropTargetView(bool duvivIsOpen) const
{
    if (duvivIsOpen) {
        if (m_currentView == DuvivViews::home || m_currentView == DuvivViews::files)
            return std::nullopt;
        return DuvivViews(DuvivViews::shelf);
    }
    // A closed notch goes by when files was last visible: 60 s ago gives files, 90 s or more gives
    // the shelf, and so does the distant past it starts with. If the clock was set back, the
    // elapsed time is negative and counts as recent.
    const double elapsed = double(m_filesLastVisible.msecsTo(Scheduler::shared().wallNow())) / 1000.0;
    if (elapsed < 90)
        return DuvivViews(DuvivViews::files);
    return DuvivViews(DuvivViews::shelf);
}

bool VessaViewCoordinator::acceptsShelfDrops() const
{
    switch (m_currentView.value()) {
    case DuvivViews::files:
    case DuvivViews::shelf:
        return true;
    case DuvivViews::home:
        // Home takes drops only while this setting is on, which is why emitPreferenceChanged
        // announces acceptsShelfDrops for its key too.
        return read(keys::vessaShelf);
    default:
        return false;
    }
}

// Hands a drop to whatever the current page stands for and returns whether it was taken. The cases
// have to agree with acceptsShelfDrops, which tells beforehand which pages take drops.
bool VessaViewCoordinator::routeShelfDrop(const QList<ItemProvider>& providers, QPointF point)
{
    switch (m_currentView.value()) {
    case DuvivViews::home: {
        const bool taken = ShellServices::shared().addShelfItems(providers);
        // Sent with the number of items offered, whether or not the shelf took them.
        emit homeShelfDropped(int(providers.size()));
        return taken;
    }
    case DuvivViews::files: {
        // One file among the items is enough, and the whole list is then passed on, items that are
        // not files included.
        bool files = false;
        for (const ItemProvider& p : providers)
            files = files || p.isFile();
        if (!files)
            return false;
        QPointer<VessaViewCoordinator> self(this);
        // The drop is answered as taken before the files are added, so a failure while adding
        // cannot be seen in the result.
        Scheduler::shared().soon([self, providers] {
            if (self)
                ShellServices::shared().addPressFiles(providers);
        });
        return true;
    }
    case DuvivViews::shelf:
        // A drop inside the share frame is only signalled and does not enter the shelf. While the
        // frame is empty no point lies in it, and every drop goes to the shelf.
        if (rectContains(m_shelfShareFrame, point)) {
            if (providers.isEmpty())
                return false;
            emit shelfShareDropped(providers);
            return true;
        }
        return ShellServices::shared().addShelfItems(providers);
    default:
        return false;
    }
}

bool VessaViewCoordinator::routeShelfDrop(const QList<QUrl>& urls, const QString& text, QPointF point)
{
    QList<ItemProvider> providers;
    for (const QUrl& url : urls)
        if (url.isValid())
            providers.append(ItemProvider{url, {}});
    // Text counts only when no valid URL came with it: a link dropped together with its title
    // gives one item, the link.
    if (providers.isEmpty() && !text.isEmpty())
        providers.append(ItemProvider{{}, text});
    return routeShelfDrop(providers, point);
}

// ---- search focus -------------------------------------------------------------------

void VessaViewCoordinator::requestSearchFocus(const std::function<void()>& change)
{
    // The hold and the pending flag are set before the change, so that a search field appearing
    // because of it already finds the request. The token comes last, for fields that are there
    // already.
    setSuppressAutoCloseUntil(Scheduler::shared().wallNow().addMSecs(2500));
    setPendingSearchFocus(true);
    // On home the change is skipped and only the focus is asked for, so openHeaderSearch leaves
    // the header search as it is there.
    if (m_currentView != DuvivViews::home)
        change();
    // A new value at each request, so that asking twice in a row is seen as two requests.
    m_focusSearchToken = QUuid::createUuid();
    emit focusSearchTokenChanged();
}

void VessaViewCoordinator::openHeaderSearch()
{
    requestSearchFocus([this] { setHeaderSearchOpen(true); });
}

void VessaViewCoordinator::focusHomeSearch()
{
    requestSearchFocus([this] { setCurrentView(DuvivViews::home); });
}

void VessaViewCoordinator::setPendingSearchFocus(bool pending)
{
    if (pending == m_pendingSearchFocus)
        return;
    m_pendingSearchFocus = pending;
    emit pendingSearchFocusChanged();
}

void VessaViewCoordinator::renewClipboardFocusToken()
{
    m_clipboardFocusToken = QUuid::createUuid();
    emit clipboardFocusTokenChanged();
}

void VessaViewCoordinator::setHeaderSearchOpen(bool open)
{
    if (open == m_headerSearchOpen)
        return;
    m_headerSearchOpen = open;
    emit headerSearchOpenChanged();
}

// ---- flags --------------------------------------------------------------------------

void VessaViewCoordinator::setHelloAnimationRunning(bool running)
{
    if (running == m_helloAnimationRunning)
        return;
    m_helloAnimationRunning = running;
    emit helloAnimationRunningChanged();
}

void VessaViewCoordinator::setHomeInnerScrollActive(bool active)
{
    if (active == m_homeInnerScrollActive)
        return;
    m_homeInnerScrollActive = active;
    emit homeInnerScrollActiveChanged();
}

void VessaViewCoordinator::setFilesLastVisible(const QDateTime& when)
{
    if (when == m_filesLastVisible)
        return;
    m_filesLastVisible = when;
    emit filesLastVisibleChanged();
}

// Starts the 90 s during which dropTargetView sends a drop on a closed notch to files.
void VessaViewCoordinator::noteFilesVisible()
{
    setFilesLastVisible(Scheduler::shared().wallNow());
}

void VessaViewCoordinator::setShelfShareFrame(const QRectF& frame)
{
    if (frame == m_shelfShareFrame)
        return;
    m_shelfShareFrame = frame;
    emit shelfShareFrameChanged();
}

// ---- stored preferences -------------------------------------------------------------

void VessaViewCoordinator::setBoolPreference(const char* key, bool value)
{
    // The store's change signal republishes the property.
    SettingsStore::shared().setObject(QString::fromLatin1(key), value);
}

void VessaViewCoordinator::emitPreferenceChanged(const QString& key)
{
    // Keys not listed here are ignored, so a new stored preference needs a branch of its own
    // before QML sees its changes.
    if (key == QLatin1String(firstLaunchKey))
        emit firstLaunchChanged();
    else if (key == QLatin1String(musicLiveActivityEnabledKey))
        emit musicLiveActivityEnabledChanged();
    else if (key == QLatin1String(protoDockVerticalKey))
        emit protoDockVerticalChanged();
    else if (key == QLatin1String(protoDarkModeKey))
        emit protoDarkModeChanged();
    else if (key == QLatin1String(alwaysShowTabsKey))
        emit alwaysShowTabsChanged();
    else if (key == QLatin1String(openLastTabByDefaultKey))
        emit openLastTabByDefaultChanged();
    else if (key == QLatin1String(preferredScreenUUIDKey))
        emit preferredScreenUUIDChanged();
    else if (key == keys::vessaShelf.name)
        emit acceptsShelfDropsChanged();
}

bool VessaViewCoordinator::firstLaunch() const
{
    return SettingsStore::shared().boolPreference(QString::fromLatin1(firstLaunchKey), true);
}

void VessaViewCoordinator::setFirstLaunch(bool value)
{
    setBoolPreference(firstLaunchKey, value);
}

bool VessaViewCoordinator::musicLiveActivityEnabled() const
{
    return SettingsStore::shared().boolPreference(QString::fromLatin1(musicLiveActivityEnabledKey), true);
}

void VessaViewCoordinator::setMusicLiveActivityEnabled(bool value)
{
    setBoolPreference(musicLiveActivityEnabledKey, value);
}

bool VessaViewCoordinator::protoDockVertical() const
{
    return SettingsStore::shared().boolPreference(QString::fromLatin1(protoDockVerticalKey), false);
}

void VessaViewCoordinator::setProtoDockVertical(bool value)
{
    setBoolPreference(protoDockVerticalKey, value);
}

bool VessaViewCoordinator::protoDarkMode() const
{
    return SettingsStore::shared().boolPreference(QString::fromLatin1(protoDarkModeKey), true);
}

void VessaViewCoordinator::setProtoDarkMode(bool value)
{
    setBoolPreference(protoDarkModeKey, value);
}

bool VessaViewCoordinator::alwaysShowTabs() const
{
    return SettingsStore::shared().boolPreference(QString::fromLatin1(alwaysShowTabsKey), true);
}

// Keeps the rule that opening the last tab needs the tabs shown: hiding the tabs switches that
// preference off, and switching it on shows them. The two setters call each other only with the
// value at which the other returns, so the calls end after one step.
void VessaViewCoordinator::setAlwaysShowTabs(bool value)
{
    setBoolPreference(alwaysShowTabsKey, value);
    if (value)
        return;
    setOpenLastTabByDefault(false);
    // A shelf that holds items and is set to open by default keeps the current page; otherwise
    // hiding the tabs leads back to home.
    if (ShellServices::shared().shelfHasItems() && read(keys::openShelfByDefault))
        return;
    setCurrentView(DuvivViews::home);
}

bool VessaViewCoordinator::openLastTabByDefault() const
{
    return SettingsStore::shared().boolPreference(QString::fromLatin1(openLastTabByDefaultKey), false);
}

void VessaViewCoordinator::setOpenLastTabByDefault(bool value)
{
    setBoolPreference(openLastTabByDefaultKey, value);
    if (value)
        setAlwaysShowTabs(true);
}

std::optional<QString> VessaViewCoordinator::preferredScreenUUID() const
{
    const QVariant v = SettingsStore::shared().object(QString::fromLatin1(preferredScreenUUIDKey));
    // A stored value of another type counts as no preference, while an empty string is returned as
    // it is.
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

void VessaViewCoordinator::setPreferredScreenUUID(const std::optional<QString>& uuid)
{
    SettingsStore& store = SettingsStore::shared();
    const QString key = QString::fromLatin1(preferredScreenUUIDKey);
    if (uuid)
        store.setObject(key, *uuid);
    else
        store.removeObject(key);
    // Clearing the preference leaves the selected display as it was, since there is no stored
    // value to follow.
    if (auto stored = preferredScreenUUID())
        setSelectedScreenUUID(*stored);
    // Posted at every call, even if the display stays the same, unlike selectedScreenUUIDChanged.
    NotificationCenter::shared().post(kSelectedScreenChanged);
}

void VessaViewCoordinator::setPreferredScreenUUIDText(const QString& uuid)
{
    // Empty text stands for no preference, so the key is removed and no empty UUID is stored.
    setPreferredScreenUUID(uuid.isEmpty() ? std::nullopt : std::optional<QString>(uuid));
}

void VessaViewCoordinator::setSelectedScreenUUID(const QString& uuid)
{
    if (uuid == m_selectedScreenUUID)
        return;
    m_selectedScreenUUID = uuid;
    emit selectedScreenUUIDChanged();
}

} // namespace tindral
