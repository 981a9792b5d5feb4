/*
 * Turns changes of the application in front into seconds per hour and application. Time is
 * measured as a segment from m_segmentStart to now: tick() credits it and starts the next one, so
 * an event that changes who is credited, or whether anything is, must tick first and change the
 * state afterwards. start() hands the reading of the stored days to a worker and connects the
 * events, while new time already goes into the history in memory. finishLoad() joins the two, and
 * a save asked for before that is only noted and made then.
 */
#include "ScreenTimeTracker.h"

#include "ScreenTimeCategories.h"

#include "platform/ApplicationRegistry.h"
#include "platform/FrontmostApplication.h"
#include "platform/IdleTime.h"
#include "platform/SessionEvents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace tindral {

namespace {

// Screen lockers and login greeters: while one is in front nothing is credited.
bool isLocker(const FrontmostApp& app)
{
    // The entries must be in lower case, because the names are lowered before the look-up.
    static const QSet<QString> names = {
        QStringLiteral("xscreensaver"), QStringLiteral("light-locker"), QStringLiteral("i3lock"),
        QStringLiteral("xsecurelock"), QStringLiteral("slock"), QStringLiteral("xlock"),
        QStringLiteral("lightdm"), QStringLiteral("lightdm-gtk-greeter"), QStringLiteral("lightdm-slick-greeter"),
        QStringLiteral("slick-greeter"), QStringLiteral("unity-greeter"), QStringLiteral("lightdm-webkit2-greeter"),
        QStringLiteral("lightdm-kde-greeter"), QStringLiteral("pantheon-greeter"), QStringLiteral("io.elementary.greeter")};
    for (const QString& n : {app.windowClass, app.windowInstance, app.id}) {
        const QString lower = n.toLower();
        if (lower.isEmpty())
            continue;
        // The second test takes in greeters that are not listed: lightdm-foo-greeter matches,
        // lightdm-settings does not.
        if (names.contains(lower) || (lower.contains(QLatin1String("lightdm")) && lower.contains(QLatin1String("greeter"))))
            return true;
    }
    return false;
}

} // namespace

// The worker's outcome, handed over to the main thread.
struct ScreenTimeTracker::PendingLoad {
    // Held by shared pointers in the tracker and in the worker's job, so whichever ends first
    // leaves it valid for the other.
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<screentime::History::Read> read;

    void put(screentime::History::Read outcome)
    {
        {
            // The lock ends before the notification, so a woken waiter does not run straight into
            // a held mutex.
            std::lock_guard lock(mutex);
            read = std::move(outcome);
        }
        ready.notify_all();
    }
    screentime::History::Read take()
    {
        std::unique_lock lock(mutex);
        // The condition is tested before waiting, so an outcome put earlier is taken at once and
        // no notification can be missed.
        ready.wait(lock, [this] { return read.has_value(); });
        // Good for one call: the optional stays engaged after the move, so a second take() would
        // return a moved-from value without waiting.
        return std::move(*read);
    }
};

QString ScreenTimeTracker::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Tindral/ScreenTime/history.json");
}

ScreenTimeTracker* ScreenTimeTracker::createShared()
{
    return new ScreenTimeTracker();
}

ScreenTimeTracker::ScreenTimeTracker(Sources sources, QObject* parent)
    : QObject(parent),
      m_sources(std::move(sources)),
      m_history(m_sources.filePath.isEmpty() ? defaultFilePath() : m_sources.filePath, m_sources.zone)
{
    m_segmentStart = now();
    // So far back that the first tick that credits time finds saveEvery exceeded and saves at
    // once.
    m_lastSave = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    QDir().mkpath(QFileInfo(m_history.path()).absolutePath());
}

// Waits but records nothing: the time since the last tick is credited by aboutToQuit(), not here.
ScreenTimeTracker::~ScreenTimeTracker()
{
    // QObject's own destructor drops the connections too, but only after the members the handlers
    // use are gone.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_timer.cancel();
    // The worker's read (and a damaged file's move aside) ends before the tracker does.
    if (m_load)
        m_load->take();
    m_history.waitForSaves();
}

FrontmostApplication& ScreenTimeTracker::front() const
{
    return m_sources.front ? *m_sources.front : FrontmostApplication::shared();
}

IdleTime& ScreenTimeTracker::idle() const
{
    return m_sources.idle ? *m_sources.idle : IdleTime::shared();
}

ApplicationRegistry& ScreenTimeTracker::registry() const
{
    return m_sources.registry ? *m_sources.registry : ApplicationRegistry::shared();
}

SessionEvents& ScreenTimeTracker::session() const
{
    return m_sources.session ? *m_sources.session : SessionEvents::shared();
}

QDateTime ScreenTimeTracker::now() const
{
    return Scheduler::shared().wallNow();
}

void ScreenTimeTracker::setDays(QList<ScreenTimeDay> days)
{
    m_history.setDays(std::move(days));
    emit daysChanged();
}

ScreenTimeDay ScreenTimeTracker::currentDay() const
{
    return m_history.currentDay(now());
}

void ScreenTimeTracker::start()
{
    // The running timer is the mark of having started, so a second call adds no second set of
    // connections.
    if (m_timer.isActive())
        return;
    // A year of days, or a file of any size another program wrote, is read and decoded by a
    // worker; the days land on the next turns of the loop.
    auto pending = std::make_shared<PendingLoad>();
    m_load = pending;
    QPointer<ScreenTimeTracker> self(this);
    // The reader is made here, on the main thread, and the worker gets only it and the shared
    // outcome, never the tracker. The closing step may come after the tracker's end, hence the
    // guarded pointer, or after aboutToQuit() has already taken the outcome, hence the comparison.
    Scheduler::shared().background([pending, read = m_history.reader()] { pending->put(read()); },
                                   [self, pending] {
                                       if (self && self->m_load == pending)
                                           self->finishLoad();
                                   });
    // Time between construction and start belongs to nobody and is left out.
    m_segmentStart = now();
    // The application in front at start is credited, this one included; only a later
    // activation of this application is passed over.
    m_foreground = foregroundFor(front().current());
    FrontmostApplication* f = &front();
    SessionEvents* s = &session();
    m_connections << connect(f, &FrontmostApplication::changed, this, &ScreenTimeTracker::appDidActivate);
    m_connections << connect(s, &SessionEvents::sleeping, this, &ScreenTimeTracker::pause);
    m_connections << connect(s, &SessionEvents::sessionInactive, this, &ScreenTimeTracker::pause);
    m_connections << connect(s, &SessionEvents::locked, this, &ScreenTimeTracker::pause);
    m_connections << connect(s, &SessionEvents::woke, this, &ScreenTimeTracker::resume);
    m_connections << connect(s, &SessionEvents::sessionActive, this, &ScreenTimeTracker::resume);
    m_connections << connect(s, &SessionEvents::unlocked, this, &ScreenTimeTracker::resume);
    if (QCoreApplication::instance())
        m_connections << connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                                 &ScreenTimeTracker::aboutToQuit);
    scheduleTimer();
}

void ScreenTimeTracker::finishLoad()
{
    if (!m_load)
        return;
    // m_load is emptied first: it marks loading, and the save() below would otherwise put itself
    // off again.
    const std::shared_ptr<PendingLoad> pending = std::exchange(m_load, nullptr);
    m_history.adopt(pending->take());
    emit daysChanged();
    if (std::exchange(m_saveWanted, false))
        save();
}

void ScreenTimeTracker::scheduleTimer()
{
    m_timer.cancel();
    const double every = currentInterval();
    // The tolerance is a fifth of the interval: 6 s for 30 s, 1 s for the 5 s of a shown page.
    m_timer = Scheduler::shared().every(every, every * toleranceFraction, this, [this] { tick(now()); });
}

void ScreenTimeTracker::pageShown()
{
    start();
    m_liveViewers = std::max<qint64>(0, m_liveViewers + 1);
    if (m_timer.isActive()) {
        tick(now());
        scheduleTimer();
    }
}

void ScreenTimeTracker::pageHidden()
{
    // Without the floor a surplus call would leave -1, and the next page shown would only bring
    // the count to 0 and stay on the long interval.
    m_liveViewers = std::max<qint64>(0, m_liveViewers - 1);
    if (m_timer.isActive()) {
        tick(now());
        scheduleTimer();
    }
}

ScreenTimeCategory ScreenTimeTracker::category(const QString& id)
{
    // The first answer holds for the tracker's life, so later changes to an entry's categories are
    // not seen.
    if (auto it = m_categoryCache.constFind(id); it != m_categoryCache.constEnd())
        return it.value();
    QStringList desktopCategories;
    if (auto app = registry().application(id))
        desktopCategories = app->categories;
    const ScreenTimeCategory c = screentime::categoryFor(id, desktopCategories);
    m_categoryCache.insert(id, c);
    return c;
}

// An empty result means nobody is credited: no window, a locker, or a window with neither id nor
// class. This application is tested first and takes its id and name from the sources.
std::optional<ScreenTimeTracker::Foreground> ScreenTimeTracker::foregroundFor(const std::optional<FrontmostApp>& app)
{
    if (!app)
        return std::nullopt;
    Foreground fg;
    if (app->isSelf) {
        fg.bundleID = m_sources.selfId;
        fg.name = m_sources.selfName;
        fg.category = category(fg.bundleID);
        return fg;
    }
    if (isLocker(*app))
        return std::nullopt;
    if (!app->id.isEmpty()) {
        fg.bundleID = app->id;
        // A stored path is the entry's own file, never one named by the window.
        if (!app->path.isEmpty())
            fg.path = app->path;
    } else if (!app->windowClass.isEmpty()) {
        // No entry is named like the window: the one it belongs to by its class (the entry's
        // StartupWMClass, its program, its id), or the class name itself.
        if (const std::optional<DesktopApplication> entry = registry().applicationForWindowClass(app->windowClass)) {
            fg.bundleID = entry->id;
            fg.path = entry->path;
            fg.name = entry->name.isEmpty() ? app->windowClass : entry->name;
            fg.category = category(fg.bundleID);
            return fg;
        }
        fg.bundleID = app->windowClass;
    } else {
        return std::nullopt;
    }
    fg.name = !app->name.isEmpty() ? app->name : fg.bundleID;
    // A bare class name is classified without desktop categories and kept out of the cache, where
    // an application of the same id would later find that answer.
    fg.category = app->id.isEmpty() ? screentime::categoryFor(fg.bundleID, {}) : category(fg.bundleID);
    return fg;
}

void ScreenTimeTracker::tick(const QDateTime& now)
{
    // When the clock was set back, now lies before the segment's start; nothing is credited and
    // the segment starts again from the new time.
    if (!m_paused && m_foreground && now > m_segmentStart) {
        // An unknown idle time counts as 0, so the user is taken to be present.
        const double idleSeconds = std::max(0.0, idle().secondsSinceLastInput().value_or(0.0));
        const double limit = m_foreground->category == ScreenTimeCategory::entertainment ? entertainmentIdleLimit : idleLimit;
        QDateTime end = now;
        const bool away = idleSeconds >= limit;
        if (away) {
            // The segment ends at the last input but never before its own start. With a start at
            // 12:00:00, a tick at 12:10:00 and 400 s idle, the last input was at 12:03:20 and 200
            // s are credited. If the last input lies before the start, nothing is.
            const QDateTime lastInput = now.addMSecs(-qint64(std::llround(idleSeconds * 1000)));
            end = std::max(lastInput, m_segmentStart);
            m_run = 0;
        }
        if (end > m_segmentStart) {
            // A copy, because credit() emits daysChanged() and the name is still needed after its
            // listeners have run.
            const Foreground fg = *m_foreground;
            credit(fg, m_segmentStart, end);
            if (!away)
                m_run += double(m_segmentStart.msecsTo(end)) / 1000.0;
            // The run is not cut at midnight: one lasting from 23:30 to 00:30 is compared as 3600
            // s with the new day's longest.
            if (m_run > m_history.currentDay(now).longestRun) {
                if (auto i = m_history.dayIndex(now)) {
                    ScreenTimeDay& day = m_history.days()[*i];
                    day.longestRun = m_run;
                    day.longestRunApp = fg.name;
                    emit daysChanged();
                }
            }
            // Saved after any tick that credited time once a minute has passed, so a crash
            // loses at most about a minute.
            if (m_lastSave.secsTo(now) >= saveEvery)
                save();
        }
    }
    // Moved on even when nothing was credited, or paused and idle time would go to whoever is
    // credited next.
    m_segmentStart = now;
}

void ScreenTimeTracker::credit(const Foreground& fg, const QDateTime& from, const QDateTime& to)
{
    // The work is done on a copy that replaces the history only at the end, so a return halfway
    // leaves no part of the span behind.
    screentime::History copy = m_history;
    const QTimeZone& zone = m_history.zone();
    QDateTime cursor = from;
    while (cursor < to) {
        const QDateTime local = cursor.toTimeZone(zone);
        // The span is split at local hours: 10:50 to 11:20 gives 600 s to hour 10 and 1200 s to
        // hour 11. Each piece looks up its own day, so a span across midnight feeds both.
        const QDateTime hourStart(local.date(), QTime(local.time().hour(), 0), zone);
        QDateTime hourEnd = hourStart.addSecs(3600);
        // An hour end at or before the cursor, as can come up when a clock change repeats an hour,
        // would keep the loop from ever moving forward.
        if (!hourStart.isValid() || hourEnd <= cursor)
            return;   // no hour to put it in: the span is dropped whole
        const QDateTime spanEnd = std::min(hourEnd, to);
        const auto index = copy.dayIndex(cursor);
        if (!index)
            return;
        ScreenTimeDay& day = copy.days()[*index];
        auto it = day.apps.find(fg.bundleID);
        if (it == day.apps.end()) {
            ScreenTimeApp app;
            app.bundleID = fg.bundleID;
            app.name = fg.name;
            app.path = fg.path;
            app.category = fg.category;
            it = day.apps.insert(fg.bundleID, app);
        }
        const int h = local.time().hour();
        if (h < it->hourly.size())
            it->hourly[h] += double(cursor.msecsTo(spanEnd)) / 1000.0;
        if (!day.firstUse)
            day.firstUse = cursor;
        cursor = spanEnd;
    }
    m_history = std::move(copy);
    emit daysChanged();
}

void ScreenTimeTracker::appDidActivate()
{
    const std::optional<FrontmostApp> app = front().current();
    // This application's own windows neither end the previous one's time nor count.
    if (app && app->isSelf)
        return;
    const QDateTime t = now();
    // Credits the former application up to this moment, before m_foreground is replaced.
    tick(t);
    const std::optional<Foreground> next = foregroundFor(app);
    // Foregrounds are equal when their ids are, so another window of the same application neither
    // ends the run nor counts as a switch.
    if (next == m_foreground)
        return;
    m_foreground = next;
    m_run = 0;
    // While paused the new application is remembered, so resume() goes on with the right one, but
    // it is not counted.
    if (!next || m_paused)
        return;
    if (auto i = m_history.dayIndex(t)) {
        ScreenTimeDay& day = m_history.days()[*i];
        // Returning from a locker counts too, even to the same application, since m_foreground was
        // empty in between.
        day.switches += 1;
        auto it = day.apps.find(next->bundleID);
        if (it == day.apps.end()) {
            ScreenTimeApp record;
            record.bundleID = next->bundleID;
            record.name = next->name;
            record.path = next->path;
            record.category = next->category;
            it = day.apps.insert(next->bundleID, record);
        }
        it->opens += 1;
        emit daysChanged();
    }
}

void ScreenTimeTracker::pause()
{
    if (m_paused)
        return;
    // Must come before m_paused is set, as a paused tick credits nothing.
    tick(now());
    m_paused = true;
    m_run = 0;
    save();
}

void ScreenTimeTracker::resume()
{
    const QDateTime t = now();
    if (m_paused) {
        m_paused = false;
        // Leaves the pause out of the next segment. Without a pause the start stays, so a stray
        // event does not discard running time.
        m_segmentStart = t;
    }
    // Several events can announce one return: woke at 0 s and unlocked at 8 s count as one unlock.
    // The gap runs from the last one counted, as the ignored ones do not move m_lastUnlock.
    if (m_lastUnlock && m_lastUnlock->msecsTo(t) < qint64(unlockGap * 1000))
        return;
    m_lastUnlock = t;
    if (auto i = m_history.dayIndex(t)) {
        m_history.days()[*i].unlocks += 1;
        emit daysChanged();
    }
}

void ScreenTimeTracker::aboutToQuit()
{
    // The stored days come first, waiting for the worker if need be; otherwise the save below
    // would only be noted and the wait would have nothing of it to wait for.
    finishLoad();
    tick(now());
    save();
    // Nothing is lost at quit: the last save lands before the application goes on.
    m_history.waitForSaves();
}

void ScreenTimeTracker::save()
{
    // Set even when the save is put off, so ticks during loading do not ask again each time.
    m_lastSave = now();
    if (m_load) {
        m_saveWanted = true;
        return;
    }
    ++m_saves;
    // Encoded and written by a worker from a shared copy of the days.
    m_history.saveInBackground();
}

} // namespace tindral
