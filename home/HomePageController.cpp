/*
 * Drives the home page's work while it is on screen and turns drops into shelf items with a toast.
 * Showing the page runs the appear steps, then a chain of callbacks: calendar access, reminder
 * access, reading the day, refreshing suggestions, and a repeating calendar reload. A generation
 * number ties each chain to the appearance that began it, so late answers after hiding do nothing.
 * Drops go to the shelf at once, but the toast waits for the shelf's report, matched through a
 * count of pending loads. Outside work goes through the functions in `HomePageWork`, and most may
 * be left empty.
 */
#include "home/HomePageController.h"

#include "calendar/CalendarManager.h"
#include "home/ActivityTracker.h"
#include "home/HomeSettings.h"
#include "home/HomeSuggestionEngine.h"
#include "home/QuickAccessStore.h"
#include "home/WellnessNudgeEngine.h"
#include "shell/DragEventContent.h"
#include "media/MusicManager.h"
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"
#include "shelf/ShelfStateViewModel.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "tools/stats/SystemStatsMonitor.h"

#include <QFile>
#include <QHash>

namespace tindral {

namespace {

// Takes the date in the zone `t` carries, then that day's first instant in local time, which is
// not midnight where a clock change skips it.
QDateTime startOfDay(const QDateTime& t)
{
    return t.date().startOfDay();
}

} // namespace

// The functions look up the shared objects when they are called, not here, so building this struct
// starts none of them.
HomePageWork HomePageWork::standard()
{
    HomePageWork w;
    w.refreshPlayback = [] {
        // On the next turn, and only while the manager is still there.
        QPointer<MusicManager> music(&MusicManager::shared());
        Scheduler::shared().soon([music] {
            if (music)
                music->refreshPlaybackState();
        });
    };
    w.recomputeQuickAccess = [] { QuickAccessStore::shared().recomputeSlots(); };
    w.startStats = [] { SystemStatsMonitor::shared().start(); };
    w.stopStats = [] { SystemStatsMonitor::shared().stop(); };
    w.startActivity = [] { ActivityTracker::shared().start(); };
    w.evaluateWellness = [](const QDateTime& now) { WellnessNudgeEngine::shared().evaluate(now); };
    w.requestCalendarAccess = [](Then then) { CalendarManager::shared().requestCalendarAccess(std::move(then)); };
    w.requestReminderAccess = [](Then then) { CalendarManager::shared().requestReminderAccess(std::move(then)); };
    w.readDay = [](const QDateTime& now, Then then) { CalendarManager::shared().appear(now, std::move(then)); };
    // Reads the calendar's events at the moment of the call, so it has to run after `readDay` has
    // reported back; earlier it would judge by whatever was held before.
    w.refreshSuggestions = [](const QDateTime& now) {
        HomeSuggestionEngine::shared().refresh(CalendarManager::shared().combinedEvents(),
                                               int(ShelfStateViewModel::shared().items().size()), now);
    };
    // The week from the start of today, then the coming days, one after the other.
    w.reloadCalendar = [](const QDateTime& now, Then then) {
        CalendarManager::shared().setWeekStart(startOfDay(now), std::move(then));
    };
    w.shelfEnabled = [] { return read(keys::vessaShelf); };
    w.addToShelf = [](const QList<ItemProvider>& providers) { return ShelfStateViewModel::shared().addItems(providers); };
    w.onShelfLoaded = [](QObject* receiver, std::function<void(int)> loaded) {
        return QObject::connect(&ShelfStateViewModel::shared(), &ShelfStateViewModel::providersLoaded, receiver,
                                [loaded = std::move(loaded)](int added) { loaded(added); });
    };
    return w;
}

HomePageController::HomePageController(QObject* parent)
    : HomePageController(HomePageWork::standard(), parent)
{
}

HomePageController::HomePageController(HomePageWork work, QObject* parent)
    : QObject(parent)
    , m_work(std::move(work))
{
    // The shelf reports its loads without saying where they came from; `shelfLoaded` sorts out
    // which ones deserve a toast.
    if (m_work.onShelfLoaded)
        m_shelfConnection = m_work.onShelfLoaded(this, [this](int added) { shelfLoaded(added); });
    // Items dropped on the notch while home is current: the shelf's load says how many landed.
    m_homeDropConnection = connect(&VessaViewCoordinator::shared(), &VessaViewCoordinator::homeShelfDropped, this,
                                   [this](int count) {
                                       // This drop reached the shelf by another way than
                                       // `dropProviders`, so its load is counted here; otherwise
                                       // its report would be ignored.
                                       if (count > 0)
                                           ++m_pendingLoads;
                                   });
    m_settingsConnection = connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this,
                                   [this](const QString& name) {
                                       // One signal serves all five properties, so a change to one
                                       // key makes QML read them all again. A new property
                                       // notified by `settingsChanged` needs its key in this list,
                                       // or its bindings keep the old value.
                                       if (name == keys::vessaShelf.name || name == keys::homeShowStatusChips.name ||
                                           name == keys::homeShowThought.name || name == keys::homeShowTasks.name ||
                                           name == keys::homeShowCPU.name)
                                           emit settingsChanged();
                                   });
}

// Calls `disappear` directly rather than `setShown(false)`, so the statistics viewer is balanced
// but no `shownChanged` goes out from an object being destroyed.
HomePageController::~HomePageController()
{
    // The page (or its window) went while shown: the same as disappearing.
    if (m_shown)
        disappear();
    m_reload.cancel();
    m_toastTimer.cancel();
    disconnect(m_shelfConnection);
}

bool HomePageController::shelfEnabled() const
{
    // Without a function to ask, the shelf counts as off and drops are refused.
    return m_work.shelfEnabled ? m_work.shelfEnabled() : false;
}

bool HomePageController::showStatusChips() const { return read(keys::homeShowStatusChips); }
bool HomePageController::showThought() const { return read(keys::homeShowThought); }
bool HomePageController::showTasks() const { return read(keys::homeShowTasks); }
bool HomePageController::showCPU() const { return read(keys::homeShowCPU); }

// Checks the resource file system for the type's file and returns its address. "Tindral/Tasks"
// with "HomeTasksCard" is looked for at ":/qt/qml/Tindral/Tasks/HomeTasksCard.qml" and returned as
// the same path under "qrc:". A missing type is remembered too, as an empty address. The map is
// shared by all controllers and has no lock, so call this from one thread.
QUrl HomePageController::componentUrl(const QString& module, const QString& type)
{
    // What is built in does not change while the program runs: each type is looked up once
    // (the page asks for five at every opening).
    static QHash<QString, QUrl> known;
    const QString path = QStringLiteral("/qt/qml/%1/%2.qml").arg(module, type);
    if (const auto it = known.constFind(path); it != known.constEnd())
        return it.value();
    const QUrl url = QFile::exists(QLatin1Char(':') + path) ? QUrl(QStringLiteral("qrc:") + path) : QUrl();
    known.insert(path, url);
    return url;
}

void HomePageController::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    // Set before the work runs: `scheduleReload` consults it, and a nested call with the same
    // value returns early. The signal comes last, when the work has been started or stopped.
    m_shown = shown;
    if (shown)
        appear();
    else
        disappear();
    emit shownChanged();
}

// The steps run in a fixed order, and each is skipped if its function is empty. The background
// chain comes last because its callbacks may run at once.
void HomePageController::appear()
{
    const QDateTime now = Scheduler::shared().wallNow();
    if (m_work.refreshPlayback)
        m_work.refreshPlayback();
    if (m_work.recomputeQuickAccess)
        m_work.recomputeQuickAccess();
    // The flag pairs each start with one stop, so the sampler's count of viewers stays balanced.
    if (!m_statsRunning && m_work.startStats) {
        m_work.startStats();
        m_statsRunning = true;
    }
    if (m_work.startActivity)
        m_work.startActivity();
    if (m_work.evaluateWellness)
        m_work.evaluateWellness(now);
    startBackground();
}

void HomePageController::disappear()
{
    if (m_statsRunning && m_work.stopStats)
        m_work.stopStats();
    m_statsRunning = false;
    // Ends the running chain: callbacks still waiting for an answer hold the old number and return
    // when they compare it.
    ++m_generation;
    // A five-minute wait cut short still reloads once; then the loop ends.
    if (m_reload.isActive()) {
        // Cancelled before reloading, so the timer cannot fire afterwards and reload a second
        // time.
        m_reload.cancel();
        reload();
    }
    m_inReloadLoop = false;
}

// Each step starts the next from its callback, whether the answer comes at once or much later.
// Every callback first asks `alive`, which checks that the controller exists and that its
// generation is unchanged. For example, a first showing takes number 1, hiding makes it 2 and
// showing again 3; a late answer to the first access request still holds 1 and stops there.
void HomePageController::startBackground()
{
    const quint64 generation = ++m_generation;
    QPointer<HomePageController> self(this);
    auto alive = [self, generation] { return self && self->m_generation == generation; };
    // An empty function counts as a finished step, so the chain goes on without it.
    auto step = [](const std::function<void(HomePageWork::Then)>& f, HomePageWork::Then then) {
        if (f)
            f(std::move(then));
        else
            then();
    };
    step(m_work.requestCalendarAccess, [this, alive, step] {
        if (!alive())
            return;
        step(m_work.requestReminderAccess, [this, alive] {
            if (!alive())
                return;
            auto afterDay = [this, alive] {
                if (!alive())
                    return;
                // The time is read afresh, since the access requests may have taken long to
                // answer.
                if (m_work.refreshSuggestions)
                    m_work.refreshSuggestions(Scheduler::shared().wallNow());
                m_inReloadLoop = true;
                scheduleReload();
            };
            if (m_work.readDay)
                m_work.readDay(Scheduler::shared().wallNow(), afterDay);
            else
                afterDay();
        });
    });
}

// Arms a single wait and renews it after each reload. The check follows `reload` because that work
// could hide the page, or hide and show it again; the newer appearance then has its own loop, and
// renewing here would make two.
void HomePageController::scheduleReload()
{
    const quint64 generation = m_generation;
    m_reload = Scheduler::shared().after(kReloadInterval, this, [this, generation] {
        reload();
        if (m_shown && m_generation == generation)
            scheduleReload();
    });
}

// Nothing here waits for the result, hence the empty callback. `disappear` also calls this, when
// the page already counts as hidden.
void HomePageController::reload()
{
    if (m_work.reloadCalendar)
        m_work.reloadCalendar(Scheduler::shared().wallNow(), [] {});
}

QString HomePageController::toastText(int count)
{
    if (count == 1)
        return QStringLiteral("Added to Shelf");
    return QStringLiteral("Added %1 items to Shelf").arg(count);
}

void HomePageController::setDropHover(bool hovering)
{
    // With the shelf off, even an entering drag gives false, so the page is not marked as a target
    // for a drop it would refuse.
    const bool targeted = hovering && shelfEnabled();
    if (targeted == m_dropTargeted)
        return;
    m_dropTargeted = targeted;
    emit dropTargetedChanged();
}

bool HomePageController::drop(const QList<QUrl>& urls, const QString& text)
{
    QList<ItemProvider> providers;
    for (const QUrl& url : urls)
        if (url.isValid())
            providers.append(ItemProvider{url, {}});
    // Text counts only when no valid address came with it: a link dragged along with its title
    // becomes one item, not two.
    if (providers.isEmpty() && !text.isEmpty())
        providers.append(ItemProvider{{}, text});
    return dropProviders(providers);
}

bool HomePageController::dropEvent(QObject* dragEvent)
{
    return dropProviders(ItemProvider::fromContent(readDragEvent(dragEvent)));
}

bool HomePageController::dropProviders(const QList<ItemProvider>& providers)
{
    // Cleared before any return, so a refused drop also ends the highlight.
    setDropHover(false);
    if (!shelfEnabled())
        return false;
    // Handed over as they are; the toast waits for what the shelf actually added.
    // A drop the shelf refuses (nothing in it can become an item) is refused to the source.
    if (!m_work.addToShelf || !m_work.addToShelf(providers))
        return false;
    // Counted only once the shelf has accepted, so a refused drop leaves no load to wait for. The
    // shelf's report has to come after this line to be matched with this drop.
    ++m_pendingLoads;
    return true;
}

void HomePageController::shelfLoaded(int added)
{
    // No home drop is waiting, so this load came from elsewhere and gets no toast.
    if (m_pendingLoads <= 0)
        return;
    // Lowered even when nothing was added; otherwise the next load from elsewhere would be taken
    // for this drop.
    --m_pendingLoads;
    if (added > 0)
        showShelfToast(added);
}

void HomePageController::showShelfToast(int count)
{
    // The panel is kept from closing itself for 3 s, half a second longer than the toast's 2.5 s.
    VessaViewCoordinator::shared().setSuppressAutoCloseUntil(
        Scheduler::shared().wallNow().addMSecs(qint64(kToastHoldSeconds * 1000)));
    // Without this, the timer of an earlier toast would clear the new one: with a second toast 2 s
    // after the first, it would go after half a second.
    m_toastTimer.cancel();
    setToast(toastText(count));
    m_toastTimer = Scheduler::shared().after(kToastSeconds, this, [this] { setToast({}); });
}

void HomePageController::viewShelf()
{
    m_toastTimer.cancel();
    setToast({});
    VessaViewCoordinator::shared().showView(DuvivViews::shelf, kViewHoldSeconds);
}

// An empty text means no toast. Two single-item drops in a row give the same text, so no signal is
// sent and only the timer starts again.
void HomePageController::setToast(const QString& text)
{
    if (text == m_toast)
        return;
    m_toast = text;
    emit shelfToastChanged();
}

} // namespace tindral
