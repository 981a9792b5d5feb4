/*
 * Holds the calendar lists, the shown day's events, the upcoming events and the day markers for
 * the views, and announces them by signals. A load copies what it needs, reads the service on a
 * worker through run() and publishes in the callback, where a generation counter lets only the
 * newest event or marker load through. Calendars have to be in before events, because
 * applySelection() turns them into the ids that the event loads ask for; the steps are therefore
 * chained by Then callbacks. Store changes, access answers and selection changes all feed that
 * chain.
 */
#include "CalendarManager.h"

#include "calendar/CalendarDisplay.h"
#include "calendar/CalendarSettings.h"
#include "platform/BenchTrace.h"
#include "platform/Diagnostics.h"
#include "platform/FreshTexts.h"
#include "platform/HeapTrimmer.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <unordered_set>

namespace tindral {

namespace {

QString statusText(CalendarAccess a)
{
    switch (a) {
    case CalendarAccess::notDetermined: return QStringLiteral("notDetermined");
    case CalendarAccess::restricted: return QStringLiteral("restricted");
    case CalendarAccess::denied: return QStringLiteral("denied");
    case CalendarAccess::fullAccess: return QStringLiteral("fullAccess");
    case CalendarAccess::writeOnly: return QStringLiteral("writeOnly");
    }
    // Reached by a value that matches no case above.
    return QStringLiteral("unknown");
}

// Callers may leave out the continuation, and an empty std::function throws when it is called, so
// optional continuations go through this check.
void call(const CalendarManager::Then& then)
{
    if (then)
        then();
}

// Makes published lists again on the calling thread, each equal text and zone once, so that
// the worker's heap pages they lay among go back with the trim.
class Remade {
public:
    QString text(const QString& s) { return m_texts.once(s); }
    std::optional<QString> text(const std::optional<QString>& s) { return s ? std::optional(text(*s)) : std::nullopt; }
    QTimeZone zone(const QTimeZone& z)
    {
        // Zones are told apart by id, and the first use of an id builds the one copy that the
        // later uses share. Ten events in one zone thus lead to one new QTimeZone.
        auto it = m_zones.constFind(z.id());
        if (it == m_zones.cend())
            it = m_zones.insert(z.id(), QTimeZone(z.id()));
        return *it;
    }
    CalendarModel calendar(const CalendarModel& c)
    {
        // The copy carries over the colour and flags as they are; the texts still share the old
        // data until each is replaced below. A text field added to CalendarModel needs its own
        // line here, or its old memory stays held.
        CalendarModel out = c;
        out.id = text(c.id);
        out.account = text(c.account);
        out.title = text(c.title);
        return out;
    }
    QList<CalendarModel> calendars(const QList<CalendarModel>& list)
    {
        QList<CalendarModel> out;
        out.reserve(list.size());
        for (const CalendarModel& c : list)
            out.append(calendar(c));
        return out;
    }
    EventModel event(const EventModel& e)
    {
        // As in calendar(), this starts from a full copy, so a field not remade below keeps its
        // value but also its old shared data.
        EventModel out = e;
        out.id = text(e.id);
        out.title = text(e.title);
        out.location = text(e.location);
        out.notes = text(e.notes);
        // A QUrl shares its data when copied, so it is rebuilt from its string to let go of the
        // old one.
        if (e.url)
            out.url = QUrl(e.url->toString());
        out.calendar = calendar(e.calendar);
        // The participants go into a new list, as writing into the copied one would leave the
        // sizing of its block to the detach.
        QList<Participant> people;
        people.reserve(e.participants.size());
        for (const Participant& p : e.participants) {
            people.append(p);
            people.last().name = text(p.name);
        }
        out.participants = std::move(people);
        if (e.timeZone)
            out.timeZone = zone(*e.timeZone);
        return out;
    }
    QList<EventModel> events(const QList<EventModel>& list)
    {
        QList<EventModel> out;
        out.reserve(list.size());
        for (const EventModel& e : list)
            out.append(event(e));
        return out;
    }
private:
    FreshTexts m_texts;
    QHash<QByteArray, QTimeZone> m_zones;
};

} // namespace

// Both service and runner may be left empty: a null service gets a default CalendarService, and an
// empty runner gets the scheduler's workers below. A runner passed in has to finish work before it
// calls done, since run() hands the result over between the two. With start false nothing is read
// until a caller or a store change asks.
CalendarManager::CalendarManager(std::shared_ptr<CalendarService> service, Runner runner, bool start, QObject* parent)
    : QObject(parent)
    , m_service(service ? std::move(service) : std::make_shared<CalendarService>())
    , m_runner(std::move(runner))
{
    m_weekStart = CalendarService::startOfDay(now());
    if (!m_runner) {
        m_runner = [this](std::function<void()> work, std::function<void()> done) {
            // The work runs on a worker, but done is posted back as a queued call to the manager's
            // own thread, where the members may be touched. The manager can go while that call
            // waits, so it is checked again just before done runs.
            QPointer<CalendarManager> self(this);
            // The scheduler's workers: a long read never holds up Qt's shared pool, which the
            // main thread waits on to scale a picture as it draws.
            Scheduler::startOnWorker([self, work = std::move(work), done = std::move(done)]() mutable {
                work();
                if (self)
                    QMetaObject::invokeMethod(self.data(), [self, done] { if (self) done(); }, Qt::QueuedConnection);
            });
        };
    }
    // Store changes, ours and others', reload everything.
    connect(&m_service->store(), &CalendarStore::changed, this, [this] {
        // Counted before the reload starts, so that a read begun earlier carries the older number
        // and appear() does not take it for current. The loads then run one after the other,
        // calendars first, because the event loads use the selection made from them.
        ++m_storeChanges;
        reloadCalendars([this] { loadWeekEvents([this] { loadUpcomingEvents([this] { loadEventMarkers(); }); }); });
    });
    // What the store keeps only to answer the same spans again sooner goes once every panel
    // has stayed closed a while; what was published stays, and the next read works it out anew.
    // So does the two lists joined for the views, made again when a view next asks for it.
    // The lists read on a worker are made again here (the same lists, announced to nobody).
    HeapTrimmer::shared().addReleaser(this, [this, service = m_service] {
        service->store().releaseKeptReads();
        m_combined.reset();
        remakeLists();
    });
    if (start) {
        // The first load waits for a later turn instead of running inside the constructor. The
        // weak pointer tells whether the manager still exists by then. Calendar access is asked
        // after the lists are read, and reminder access after the event loads that full access
        // brings.
        Scheduler::shared().soon([this, alive = std::weak_ptr<bool>(m_alive)] {
            if (alive.expired())
                return;
            reloadCalendars([this] { requestCalendarAccess([this] { requestReminderAccess(); }); });
        });
    }
}

CalendarManager::~CalendarManager()
{
    *m_alive = false;
}

// Runs work through the runner and gives its result to done. The result sits in a shared block
// that both closures own, so it outlives whichever ends first, and T needs a default constructor
// because the block is made before the work runs. Work must not use the manager's members: it may
// run on another thread and after the manager is gone, which is why callers capture the service
// and plain copies. If the manager has gone, done is dropped.
template<typename T>
void CalendarManager::run(std::function<T()> work, std::function<void(T)> done)
{
    auto result = std::make_shared<T>();
    std::weak_ptr<bool> alive = m_alive;
    m_runner([result, work = std::move(work)] { *result = work(); },
             [result, done = std::move(done), alive] {
                 if (!alive.expired())
                     done(std::move(*result));
             });
}

// For changes that return nothing. The closure owns a share of the service, so a change under way
// can finish even if the manager goes first. Nothing is reloaded here: the store's changed signal
// brings that about.
void CalendarManager::runChange(std::function<void(CalendarService&)> work, Then done)
{
    auto service = m_service;
    m_runner([service, work = std::move(work)] { work(*service); }, [done = std::move(done)] { call(done); });
}

QStringList CalendarManager::selectedIdList() const
{
    QStringList ids;
    for (const CalendarModel& c : m_selected)
        ids.append(c.id);
    return ids;
}

// Both lists are read in one worker run and taken together, so the views never see a new full list
// beside an old writable one. The continuation runs after the selection has been applied, and
// event loads may start from it.
void CalendarManager::reloadCalendars(Then then)
{
    auto service = m_service;
    run<CalendarLists>([service] { return CalendarLists{service->calendars(), service->writableEventCalendars()}; },
                       [this, then](CalendarLists lists) {
                           takeCalendars(std::move(lists));
                           call(then);
                       });
}

void CalendarManager::takeCalendars(CalendarLists lists)
{
    // Every page that shows the calendar reads them again: after the first answer, only a
    // change is announced.
    const bool same = m_calendarsAnswered && lists.all == m_all && lists.writable == m_writable;
    m_calendarsAnswered = true;
    m_eventCalendars.clear();
    m_reminderLists.clear();
    for (const CalendarModel& c : lists.all)
        (c.isReminder ? m_reminderLists : m_eventCalendars).append(c);
    m_all = lists.all;
    m_writable = lists.writable;
    // The selection comes from the settings and can change while the lists stay the same, so the
    // old ids are kept for comparison and a difference is announced too.
    const QSet<QString> selected = m_selectedIDs;
    applySelection();
    if (!same || selected != m_selectedIDs)
        emit calendarsChanged();
}

// Strictly in sequence: each load starts from the end of the one before, and then runs once, after
// the markers. Starting them side by side with the calendars would make them ask for the old
// selection.
void CalendarManager::reloadAll(Then then)
{
    reloadCalendars([this, then] {
        loadWeekEvents([this, then] { loadUpcomingEvents([this, then] { loadEventMarkers(then); }); });
    });
}

void CalendarManager::requestCalendarAccess(Then then)
{
    auto service = m_service;
    // The store makes its folder (and first calendars) when asked; it never prompts.
    run<std::pair<CalendarAccess, QString>>(
        [service] {
            // The diagnostic is read in the same run, straight after the request, so that the
            // status and its text are kept as a pair.
            const CalendarAccess a = service->store().requestAccess();
            return std::make_pair(a, service->store().diagnostic());
        },
        [this, then](std::pair<CalendarAccess, QString> result) {
            takeCalendarAccess(result);
            // Full access reads everything again, as the lists may have been empty without it.
            // With denied or restricted, loadWeekEvents() empties the day and the upcoming list
            // and loadEventMarkers() the markers. The remaining states leave the data alone and
            // just go on.
            switch (result.first) {
            case CalendarAccess::fullAccess:
                reloadAll(then);
                return;
            case CalendarAccess::denied:
            case CalendarAccess::restricted:
                // What was shown before goes at once.
                loadWeekEvents([this, then] { loadEventMarkers(then); });
                return;
            default:
                break;
            }
            call(then);
        });
}

void CalendarManager::takeCalendarAccess(const std::pair<CalendarAccess, QString>& result)
{
    // Every page that shows the calendar asks again; the log hears of a state once.
    const bool logIt = m_loggedCalendarAccess != result;
    m_loggedCalendarAccess = result;
    const auto log = [logIt](const QString& line) {
        if (logIt)
            diag::plain(line);
    };
    log(QStringLiteral("📅 Current calendar authorization status: ") + statusText(result.first));
    // Every page that shows the calendar asks again: only a change is announced.
    const bool changed = m_calendarAccess != result.first || m_diagnostic != result.second;
    m_calendarAccess = result.first;
    m_diagnostic = result.second;
    if (changed)
        emit accessChanged();
    switch (result.first) {
    case CalendarAccess::fullAccess:
        log(QStringLiteral("Full access"));
        break;
    case CalendarAccess::writeOnly:
        log(QStringLiteral("Write only"));
        break;
    case CalendarAccess::denied:
    case CalendarAccess::restricted:
        log(QStringLiteral("Calendar access denied or restricted") +
            (result.second.isEmpty() ? QString() : QStringLiteral(": ") + result.second));
        break;
    default:
        log(QStringLiteral("Unknown authorization status"));
        break;
    }
}

// Asks the same store as calendar access does. Only full access makes the lists worth reading
// again; otherwise the continuation runs straight away.
void CalendarManager::requestReminderAccess(Then then)
{
    auto service = m_service;
    run<CalendarAccess>([service] { return service->store().requestAccess(); },
                        [this, then](CalendarAccess a) {
                            if (takeReminderAccess(a)) {
                                reloadCalendars(then);
                                return;
                            }
                            call(then);
                        });
}

// Returns true for full access alone, which is how requestReminderAccess() decides whether to read
// the lists again. appear() ignores the result, as it has already read them in the same run.
bool CalendarManager::takeReminderAccess(CalendarAccess a)
{
    const bool logIt = m_loggedReminderAccess != a;
    m_loggedReminderAccess = a;
    if (logIt)
        diag::plain(QStringLiteral("📅 Current reminder authorization status: ") + statusText(a));
    const bool changed = m_reminderAccess != a;
    m_reminderAccess = a;
    if (changed)
        emit accessChanged();
    if (a == CalendarAccess::fullAccess) {
        if (logIt)
            diag::plain(QStringLiteral("Full access"));
        return true;
    }
    if (logIt)
        diag::plain(a == CalendarAccess::writeOnly ? QStringLiteral("Write only")
                                                   : QStringLiteral("Reminder access denied or restricted"));
    return false;
}

// Brings a page up to date for the given day with as few reads as it can. Access, diagnostic and
// lists come from a single worker run; then the day, the upcoming events and the markers are each
// read only if what is held is out of date. Access is taken before the lists, and the lists before
// the events, since each step relies on the one before.
void CalendarManager::appear(const QDateTime& day, Then then)
{
    struct Answer {
        std::pair<CalendarAccess, QString> access;
        CalendarLists lists;
    };
    auto service = m_service;
    run<Answer>(
        [service] {
            const CalendarAccess a = service->store().requestAccess();
            return Answer{{a, service->store().diagnostic()},
                          {service->calendars(), service->writableEventCalendars()}};
        },
        [this, day, then](Answer answer) {
            // Has to be read before takeCalendarAccess() replaces the state. If access has only
            // now become full, what is held dates from the time without it, so none of it counts
            // as current.
            const bool wasFull = fullEventAccess();
            takeCalendarAccess(answer.access);
            takeReminderAccess(answer.access.first);
            takeCalendars(std::move(answer.lists));
            switch (m_calendarAccess) {
            case CalendarAccess::fullAccess: {
                const QDateTime start = CalendarService::startOfDay(day);
                // A read is current if it began at the same instant and no store change has come
                // since. A read stamped with 4 changes is out of date once m_storeChanges is 5.
                // For the upcoming events the start is today's, so passing midnight also makes
                // them stale.
                const auto current = [this](const std::optional<ReadOf>& read, const QDateTime& from) {
                    return read && read->start == from && read->storeChanges == m_storeChanges;
                };
                const bool dayCurrent = wasFull && m_eventsAnswered && start == m_weekStart && current(m_eventsRead, start);
                const bool upcomingCurrent = wasFull && m_upcomingAnswered &&
                                             current(m_upcomingRead, CalendarService::startOfDay(now()));
                // Markers are made with the two hide settings already applied, so changing either
                // means working them out again. The event lists hold unfiltered items and need no
                // such test.
                const bool markersCurrent =
                    wasFull && m_markerFilter == std::make_pair(bool(read(keys::hideCompletedReminders)),
                                                                bool(read(keys::hideAllDayEvents)));
                // The continuations are built from last to first because each captures the next by
                // value. A step that is current is passed over, but the chain still reaches then.
                Then markers = [this, then, markersCurrent] {
                    if (markersCurrent)
                        call(then);
                    else
                        loadEventMarkers(then);
                };
                Then upcoming = [this, markers, upcomingCurrent] {
                    if (upcomingCurrent)
                        markers();
                    else
                        loadUpcomingEvents(markers);
                };
                if (dayCurrent) {
                    // What is shown of the day is its answer.
                    trace::mark("calendar-events");
                    upcoming();
                } else {
                    moveToDay(start);
                    // Here moveToDay() comes first, since loadWeekEvents() takes the day to read
                    // from m_weekStart.
                    loadWeekEvents(upcoming);
                }
                return;
            }
            case CalendarAccess::denied:
            case CalendarAccess::restricted:
                loadWeekEvents([this, then] { loadEventMarkers(then); });
                return;
            default:
                call(then);
                return;
            }
        });
}

// Works out the selection from the stored setting and the present m_all, so m_all has to be set
// before the call. The stored ids may name calendars that are gone; these stay in m_selectedIDs,
// but m_selected holds only calendars that exist, in the order of m_all.
void CalendarManager::applySelection()
{
    const CalendarSelectionState state = read(keys::calendarSelectionState);
    QSet<QString> ids;
    if (state.isAll()) {
        for (const CalendarModel& c : m_all)
            ids.insert(c.id);
    } else {
        ids = state.identifiers();
    }
    m_selectedIDs = ids;
    m_selected.clear();
    for (const CalendarModel& c : m_all)
        if (m_selectedIDs.contains(c.id))
            m_selected.append(c);
}

void CalendarManager::setCalendarSelected(const CalendarModel& calendar, bool selected, Then then)
{
    const CalendarSelectionState state = read(keys::calendarSelectionState);
    CalendarSelectionState next = state;
    if (state.isAll()) {
        // "All" holds no ids, so leaving one out means writing down the others: with A, B and C,
        // deselecting B stores A and C. Selecting a calendar while all are selected changes
        // nothing in the state.
        if (!selected) {
            QSet<QString> ids;
            for (const CalendarModel& c : m_all)
                if (c.id != calendar.id)
                    ids.insert(c.id);
            next = CalendarSelectionState::selected(ids);
        }
    } else {
        QSet<QString> ids = state.identifiers();
        if (selected)
            ids.insert(calendar.id);
        else
            ids.remove(calendar.id);
        // Back to all only when every calendar there is now is chosen; ids of calendars
        // that are gone do not count.
        const bool everyCurrent = !m_all.isEmpty() && std::all_of(m_all.cbegin(), m_all.cend(), [&](const CalendarModel& c) {
            return ids.contains(c.id);
        });
        // With A and C stored and just A, B and C present, selecting B stores "all" again, so a
        // calendar added later is included too. An emptied set is stored as "all" as well.
        next = (ids.isEmpty() || everyCurrent) ? CalendarSelectionState::all() : CalendarSelectionState::selected(ids);
    }
    // The setting is written first because applySelection() reads it back. The loads that follow
    // take their ids from the new m_selected.
    write(keys::calendarSelectionState, next);
    applySelection();
    emit calendarsChanged();
    loadWeekEvents([this, then] { loadUpcomingEvents([this, then] { loadEventMarkers(then); }); });
}

// The markers are not loaded again, as they depend on the marker range and not on the shown day.
void CalendarManager::setWeekStart(const QDateTime& date, Then then)
{
    moveToDay(CalendarService::startOfDay(date));
    loadWeekEvents([this, then] { loadUpcomingEvents(then); });
}

void CalendarManager::moveToDay(const QDateTime& start)
{
    if (start != m_weekStart && m_eventsAnswered) {
        // Another day: loading until its first answer.
        m_eventsAnswered = false;
        emit eventsChanged();
    }
    m_weekStart = start;
}

// Loads the one day that starts at m_weekStart. The continuation is called in each outcome while
// the manager lives, even when the result is dropped, so a chain of loads does not stop halfway.
void CalendarManager::loadWeekEvents(Then then)
{
    const quint64 generation = ++m_weekGeneration;
    // Without access, the upcoming events are emptied here too, so callers need not load them
    // separately. Raising both generations keeps a read still under way from putting its events
    // back. The read stamps are cleared so that appear() reads again once access returns.
    if (!fullEventAccess()) {
        setEvents({});
        m_eventsRead.reset();
        m_upcomingRead.reset();
        m_eventsAnswered = true;
        setUpcoming({});
        ++m_upcomingGeneration;
        emit eventsChanged();
        emit upcomingEventsChanged();
        call(then);
        return;
    }
    const QDateTime start = m_weekStart;
    // The next day's midnight by date, not 24 hours on, so a day of 23 or 25 hours at a clock
    // change is covered exactly.
    const QDateTime end = QDateTime(start.date().addDays(1), QTime(0, 0));
    const QStringList ids = selectedIdList();
    auto service = m_service;
    // Taken before the read starts: a change arriving meanwhile leaves this number behind
    // m_storeChanges, and the result then counts as out of date.
    const quint64 changes = m_storeChanges;
    run<KeyedEvents>([service, start, end, ids] { return keyed(service->events(start, end, ids)); },
                           [this, then, start, generation, changes](KeyedEvents items) {
                               // A result for a day no longer shown, or overtaken by a newer load, is dropped.
                               if (start == m_weekStart && generation == m_weekGeneration) {
                                   // Stamped even if the items turn out the same, since it is the
                                   // read that makes the day current, not a difference in it.
                                   m_eventsRead = ReadOf{start, changes};
                                   // The same day read again (each page that shows it asks): an
                                   // answer that changes nothing is not announced.
                                   const bool same = m_eventsAnswered && items.items == m_events;
                                   if (!same)
                                       setEvents(std::move(items));
                                   m_eventsAnswered = true;
                                   trace::mark("calendar-events");
                                   if (!same)
                                       emit eventsChanged();
                               }
                               call(then);
                           });
}

void CalendarManager::loadUpcomingEvents(Then then)
{
    // Upcoming loads have their own counter, so a newer load of the day does not discard one of
    // these.
    const quint64 generation = ++m_upcomingGeneration;
    if (!fullEventAccess()) {
        setUpcoming({});
        m_upcomingRead.reset();
        emit upcomingEventsChanged();
        call(then);
        return;
    }
    // Always counted from today, whatever day is shown, and ending at a midnight
    // upcomingHorizonDays() dates later.
    const QDateTime start = CalendarService::startOfDay(now());
    const QDateTime end = QDateTime(start.date().addDays(upcomingHorizonDays()), QTime(0, 0));
    const QStringList ids = selectedIdList();
    auto service = m_service;
    const quint64 changes = m_storeChanges;
    run<KeyedEvents>([service, start, end, ids] { return keyed(service->events(start, end, ids)); },
                           [this, then, generation, start, changes](KeyedEvents items) {
                               // The stamp is renewed apart from publishing: an unchanged answer
                               // is still a fresh read, and without the stamp appear() would read
                               // again each time.
                               if (generation == m_upcomingGeneration)
                                   m_upcomingRead = ReadOf{start, changes};
                               // Only the newest load publishes.
                               if (generation == m_upcomingGeneration && !(m_upcomingAnswered && items.items == m_upcoming)) {
                                   setUpcoming(std::move(items));
                                   m_upcomingAnswered = true;
                                   emit upcomingEventsChanged();
                               }
                               call(then);
                           });
}

void CalendarManager::setMarkerRange(const QDateTime& from, const QDateTime& to, Then then)
{
    // A range given the wrong way round becomes an empty one: from 10 June to 1 June is kept as 10
    // June to 10 June.
    const std::pair<QDateTime, QDateTime> span{from, std::max(from, to)};
    // The same range asks for nothing new. Changes in the store, the selection or access reach the
    // markers through loadEventMarkers() directly.
    if (m_markerRange && *m_markerRange == span) {
        call(then);
        return;
    }
    m_markerRange = span;
    loadEventMarkers(then);
}

void CalendarManager::loadEventMarkers(Then then)
{
    const quint64 generation = ++m_markerGeneration;
    const auto span = m_markerRange;
    // With no range set yet or no access there is nothing to mark. The filter is cleared too, so
    // that appear() does not take the empty markers for current.
    if (!span || !fullEventAccess()) {
        m_markerFilter.reset();
        m_markers.clear();
        emit markersChanged();
        call(then);
        return;
    }
    // Reminders leave no marker: their lists are not read.
    QStringList ids;
    for (const CalendarModel& c : m_selected)
        if (!c.isReminder)
            ids.append(c.id);
    auto service = m_service;
    // The settings are read here, on the calling thread, and passed to the worker as plain values.
    const bool hideCompleted = read(keys::hideCompletedReminders);
    const bool hideAllDay = read(keys::hideAllDayEvents);
    // The newest load is what will show: its filter is the markers'.
    m_markerFilter = std::make_pair(hideCompleted, hideAllDay);
    using Markers = QMap<QDate, QList<QColor>>;
    // The days' colours are worked out on the worker: a month of a busy calendar is thousands
    // of items, each day of each a local date.
    run<Markers>([service, span, ids, hideCompleted, hideAllDay] {
                     Markers markers;
                     const QList<EventModel> items = service->events(span->first, span->second, ids);
                     for (const EventModel& e : filterEventsForDisplay(items, hideCompleted, hideAllDay)) {
                         if (e.type.isReminder())
                             continue;
                         // An item ending exactly at midnight does not reach the next day.
                         const QDateTime last = e.end > e.start ? e.end.addSecs(-1) : e.start;
                         // The item is cut to the span before its days are taken, so a year-long
                         // item costs no more steps than the range has days. From 10 June 23:00 to
                         // 11 June 01:00 marks both days; ending at 00:00 on the 11th, its last
                         // second is 23:59:59 and only the 10th is marked.
                         const QDate first = std::max(span->first, e.start).toLocalTime().date();
                         const QDate lastDay = std::min(span->second, last).toLocalTime().date();
                         for (QDate d = first; d.isValid() && d <= lastDay; d = d.addDays(1)) {
                             QList<QColor>& colours = markers[d];
                             // A day shows up to three different colours, those met first in the
                             // order of the items. A day enters the map only with a colour, so
                             // days without events are absent.
                             if (colours.size() < 3 && !colours.contains(e.calendar.color))
                                 colours.append(e.calendar.color);
                         }
                     }
                     return markers;
                 },
                 [this, then, span, generation](Markers markers) {
                     // The range may have been changed, or a newer load begun, while the worker
                     // ran; such a result is dropped.
                     if (m_markerRange == span && generation == m_markerGeneration) {
                         m_markers = std::move(markers);
                         emit markersChanged();
                     }
                     call(then);
                 });
}

// Prepares the sort keys on the worker, so that combinedEvents() can merge on the main thread
// without comparing dates. The items keep the order the service gave; byStart lists their
// positions by start time. Starts of 30, 10 and 20 give byStart 1, 2, 0. The three key lists have
// one entry for each item.
CalendarManager::KeyedEvents CalendarManager::keyed(QList<EventModel> items)
{
    KeyedEvents out;
    out.keys.starts.reserve(items.size());
    out.keys.ends.reserve(items.size());
    out.keys.byStart.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        out.keys.starts.append(items.at(i).start.toMSecsSinceEpoch());
        out.keys.ends.append(items.at(i).end.toMSecsSinceEpoch());
        out.keys.byStart.append(i);
    }
    const QList<qint64>& starts = out.keys.starts;
    // Only the start is compared, and the stable sort leaves items that start together in the
    // service's order.
    std::stable_sort(out.keys.byStart.begin(), out.keys.byStart.end(),
                     [&starts](int a, int b) { return starts.at(a) < starts.at(b); });
    out.items = std::move(items);
    return out;
}

// Items and keys have to be replaced together, since the keys are positions in that very list. The
// joined list is built from both and is dropped with them.
void CalendarManager::setEvents(KeyedEvents events)
{
    m_events = std::move(events.items);
    m_eventKeys = std::move(events.keys);
    m_combined.reset();
}

void CalendarManager::remakeLists()
{
    // One Remade serves all the lists, so a title or id that occurs in several of them ends up as
    // one shared text.
    Remade made;
    m_events = made.events(m_events);
    m_upcoming = made.events(m_upcoming);
    // The keys stay valid because events() keeps the number and order of the items.
    for (EventKeys* keys : {&m_eventKeys, &m_upcomingKeys}) {
        keys->starts = FreshTexts::copy(keys->starts);
        keys->ends = FreshTexts::copy(keys->ends);
        keys->byStart = FreshTexts::copy(keys->byStart);
    }
    m_all = made.calendars(m_all);
    m_eventCalendars = made.calendars(m_eventCalendars);
    m_reminderLists = made.calendars(m_reminderLists);
    m_selected = made.calendars(m_selected);
    m_writable = made.calendars(m_writable);
    QMap<QDate, QList<QColor>> markers;
    for (auto it = m_markers.cbegin(); it != m_markers.cend(); ++it)
        markers.insert(it.key(), FreshTexts::copy(it.value()));
    m_markers = std::move(markers);
}

// The counterpart of setEvents() for the upcoming events. It leaves the signal and the answered
// flag to its callers.
void CalendarManager::setUpcoming(KeyedEvents events)
{
    m_upcoming = std::move(events.items);
    m_upcomingKeys = std::move(events.keys);
    m_combined.reset();
}

// Merges the two lists by their byStart order in one pass and keeps the result until either list
// is replaced or memory is released.
QList<EventModel> CalendarManager::combinedEvents() const
{
    if (m_combined)
        return *m_combined;
    // Both lists by start, the displayed day's first where they start together (as a stable
    // sort of the two one after the other), each occurrence (id, instants, title) once.
    std::unordered_set<OccurrenceKey, OccurrenceKeyHash> seen;
    QList<EventModel> out;
    out.reserve(m_events.size() + m_upcoming.size());
    // The argument is a place in the sorted order; byStart turns it into a position in the list.
    // insert() reports false for an occurrence already taken, which drops today's events when they
    // are also among the upcoming. Repeats of one event share an id but differ in start, so each
    // stays.
    auto take = [&](const QList<EventModel>& list, const EventKeys& keys, int at) {
        const int i = keys.byStart.at(at);
        if (seen.insert(OccurrenceKey{list.at(i).id, keys.starts.at(i), keys.ends.at(i), list.at(i).title}).second)
            out.append(list.at(i));
    };
    qsizetype a = 0, b = 0;
    const qsizetype na = m_eventKeys.byStart.size(), nb = m_upcomingKeys.byStart.size();
    while (a < na || b < nb) {
        // Takes from the day's list when the other is used up or when its start is no later.
        // Testing the ends first keeps at() within range. Day starts 9 and 11 with upcoming starts
        // 9 and 10 give 9 (day), 9 (upcoming), 10, 11.
        const bool fromEvents =
            b >= nb || (a < na && m_eventKeys.starts.at(m_eventKeys.byStart.at(a)) <=
                                      m_upcomingKeys.starts.at(m_upcomingKeys.byStart.at(b)));
        if (fromEvents)
            take(m_events, m_eventKeys, int(a++));
        else
            take(m_upcoming, m_upcomingKeys, int(b++));
    }
    // QList shares its data, so keeping the result and returning it costs no second copy of the
    // events.
    m_combined = out;
    return out;
}

} // namespace tindral
