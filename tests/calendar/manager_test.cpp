/*
 * Runs a CalendarManager against a scripted service and checks what it saves, reads, publishes,
 * announces and logs, then checks the display filter and the relative day titles on their own. A
 * test sets the service's calendars and its answer function, makes a manager, and requests access,
 * which makes the manager read its calendars and events. The manager's reads go through a runner
 * with two halves, work and done: normally both run at once, but a deferred manager leaves the
 * done halves in a queue that the test empties in an order of its choice. Settings are written to
 * the fixture's store and read back from it, so they reach the manager by the same keys the
 * program uses. The manager's clock stands at 14:20 on 10 January 2024, and the dates in the tests
 * are chosen around it.
 */
#include "CalendarFixture.h"
#include "calendar/CalendarDisplay.h"
#include "calendar/CalendarManager.h"
#include "calendar/CalendarSettings.h"
#include "platform/HeapTrimmer.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <algorithm>
#include <deque>

namespace tindral::test {
namespace {

// The id fills a second text field as well, so a failed comparison shows at once which calendar is
// meant. Every call gives a separate but equal value.
CalendarModel calendar(const char* id, const char* colour = "#ff0000", bool reminder = false)
{
    return CalendarModel{QLatin1String(id), QStringLiteral("Other"), QLatin1String(id), QColor(QLatin1String(colour)), false,
                         reminder};
}

// The title is also the id, so items made with the same title, such as the default "x", share an
// id. Pass different titles where a test must tell items apart.
EventModel item(const CalendarModel& cal, QDateTime start, QDateTime end, EventType type = EventType::event(AttendanceStatus::unknown),
                bool allDay = false, const char* title = "x")
{
    EventModel e;
    e.id = QLatin1String(title);
    e.title = QLatin1String(title);
    e.start = start;
    e.end = end;
    // Taken from the start as given: a copy whose start is moved afterwards keeps the old
    // originalStart.
    e.originalStart = start;
    e.type = type;
    e.isAllDay = allDay;
    e.calendar = cal;
    return e;
}

// A service that answers from lists the test sets, over the fixture's store.
class ScriptedService : public CalendarService {
public:
    using CalendarService::CalendarService;
    QList<CalendarModel> cals;
    // The default gives an empty list because calling an empty std::function would throw in tests
    // that never set an answer.
    std::function<QList<EventModel>(const QDateTime&, const QDateTime&, const QStringList&)> answer =
        [](const QDateTime&, const QDateTime&, const QStringList&) { return QList<EventModel>(); };
    QList<CalendarModel> calendars() const override { return cals; }
    QList<CalendarModel> writableEventCalendars() const override { return cals; }
    // Nothing is filtered here: items outside the asked span or from calendars not asked for are
    // passed on as they are, so leaving them out is up to the manager.
    QList<EventModel> events(const QDateTime& s, const QDateTime& e, const QStringList& ids) const override
    {
        return answer(s, e, ids);
    }
};

class CalendarManagerTest : public CalendarFixture {
protected:
    // The order of the calendars matters to SelectionTable, which uses the first few of them. The
    // reminder list r stands last, so a prefix of up to four holds event calendars only.
    void SetUp() override
    {
        CalendarFixture::SetUp();
        open();
        service = std::make_shared<ScriptedService>(fake.get());
        service->cals = {calendar("a", "#ff0000"), calendar("b", "#00ff00"), calendar("c", "#0000ff"),
                         calendar("d", "#ffff00"), calendar("r", "#888888", true)};
    }
    // A manager whose reads finish at once, or when the test says (`deferred`).
    std::unique_ptr<CalendarManager> make(bool deferred = false)
    {
        CalendarManager::Runner runner;
        if (deferred)
            runner = [this](std::function<void()> work, std::function<void()> done) {
                work();   // read at once, in request order; published when the test says
                // The work has already run, so the first half of the pair is empty; finish() can
                // then treat every job alike.
                pending.push_back({[] {}, std::move(done)});
            };
        else
            runner = [](std::function<void()> work, std::function<void()> done) { work(); done(); };
        auto m = std::make_unique<CalendarManager>(service, runner, false);
        // The clock is set after the constructor returns and before the test's first call on the
        // manager, so reads set off by the test see the fixed time.
        m->now = [] { return QDateTime(QDate(2024, 1, 10), QTime(14, 20)); };
        return m;
    }
    // The index counts within the queue as it is now: after finish(1) on two jobs, the older one
    // is still at 0. The job is taken out before it runs, so a done half that starts another load
    // can append to the queue without mixing with the job in hand. An index past the end throws
    // from at().
    void finish(size_t index)
    {
        auto job = std::move(pending.at(index));
        pending.erase(pending.begin() + long(index));
        job.first();
        job.second();
    }
    // Publishes oldest first and goes on until the queue is empty, so loads started by a done half
    // are finished too.
    void finishAll()
    {
        while (!pending.empty())
            finish(0);
    }

    // Shared with the managers made from it, so a change to its calendars or answer after make()
    // shows in the next read.
    std::shared_ptr<ScriptedService> service;
    // Kept in request order. Only managers made with deferred set put anything here.
    std::deque<std::pair<std::function<void()>, std::function<void()>>> pending;
};

QSet<QString> ids(std::initializer_list<const char*> list)
{
    QSet<QString> out;
    for (const char* s : list)
        out.insert(QLatin1String(s));
    return out;
}

// The saved choice has two forms, all calendars or a set of ids, and a toggle may switch between
// them. With a, b and c present, turning b off saves {a, c}; turning it on again covers every
// current calendar and goes back to "all". Turning off the one chosen calendar among several also
// gives "all", but turning off the only calendar there is saves an empty set. The stale row has
// two calendars and ends with two ids, yet must not become "all", since "gone" is not one of the
// two.
TEST_F(CalendarManagerTest, SelectionTable)
{
    struct Row {
        const char* name;
        // No value and an empty set are opposites here: the first stands for all calendars, the
        // second for none.
        std::optional<QSet<QString>> stored;   // none: all
        int calendars;                         // how many of a, b, c, d, r exist
        const char* toggled;
        bool on;
        std::optional<QSet<QString>> expected;   // none: all
    } rows[] = {
        {"all, one off", std::nullopt, 3, "b", false, ids({"a", "c"})},
        {"all but one, on again", ids({"a", "c"}), 3, "b", true, std::nullopt},
        {"single calendar off", std::nullopt, 1, "a", false, QSet<QString>()},
        {"single calendar on again", QSet<QString>(), 1, "a", true, std::nullopt},
        {"the one chosen, off", ids({"a"}), 3, "a", false, std::nullopt},
        {"stale ids do not count", ids({"gone"}), 2, "a", true, ids({"gone", "a"})},
        {"every current one chosen", ids({"gone", "a"}), 2, "b", true, std::nullopt},
    };
    // Kept aside because each row cuts service->cals down, and the next row needs the full list
    // again.
    const QList<CalendarModel> all = service->cals;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        service->cals = all.mid(0, r.calendars);
        write(keys::calendarSelectionState,
              r.stored ? CalendarSelectionState::selected(*r.stored) : CalendarSelectionState::all());
        auto m = make();
        m->requestCalendarAccess();
        // The calendar passed in has the default red, while the service lists b as green, so the
        // rows for b pass only if the manager goes by id and not by the whole value.
        m->setCalendarSelected(calendar(r.toggled), r.on);
        // Read from the settings rather than asked of the manager, so the row also shows that the
        // toggle was saved.
        const CalendarSelectionState now = read(keys::calendarSelectionState);
        EXPECT_EQ(now.isAll(), !r.expected.has_value());
        if (r.expected)
            EXPECT_EQ(now.identifiers(), *r.expected);
        // An empty choice must really select nothing and not fall back to all calendars.
        if (r.expected && r.expected->isEmpty())
            EXPECT_TRUE(m->selectedCalendars().isEmpty());
    }
}

// An id without a calendar stays in the saved choice, but only ids that exist now go into a query:
// {gone, b} is kept whole, and the service is asked for b alone.
TEST_F(CalendarManagerTest, SelectionKeepsStaleIdsButQueriesOnlyCurrentCalendars)
{
    write(keys::calendarSelectionState, CalendarSelectionState::selected(ids({"gone", "b"})));
    QStringList asked;
    service->answer = [&](const QDateTime&, const QDateTime&, const QStringList& list) {
        // Each read overwrites the list, so the check below sees the last query only.
        asked = list;
        return QList<EventModel>();
    };
    auto m = make();
    m->requestCalendarAccess();
    EXPECT_EQ(m->selectedCalendarIDs(), ids({"gone", "b"}));
    EXPECT_EQ(asked, QStringList{QStringLiteral("b")});
    EXPECT_EQ(m->reminderLists().size(), 1);
    EXPECT_EQ(m->eventCalendars().size(), 4);
}

// Markers map a day to the distinct colours of its items, three at most. The end is exclusive: an
// item from the 10th at 10:00 to the 12th at 00:00 marks the 10th and 11th. A zero-length item
// still marks its day, and one that began on 20 December marks only 1 January, the first day of
// the range asked for.
TEST_F(CalendarManagerTest, MarkerTable)
{
    // a2 is a different calendar with the same red as a, for the row where two calendars must give
    // a single dot.
    const CalendarModel a = calendar("a", "#ff0000"), b = calendar("b", "#00ff00"), c = calendar("c", "#0000ff"),
                        d = calendar("d", "#ffff00"), a2 = calendar("c2", "#ff0000"), r = calendar("r", "#888888", true);
    struct Row {
        const char* name;
        QList<EventModel> items;
        // A day without dots has no entry at all, so the hidden all-day row expects an empty map
        // and not a day with an empty list.
        QMap<QDate, QList<QColor>> expected;
        bool hideAllDay = false;
    } rows[] = {
        {"10:00 to midnight two days later marks two days",
         {item(a, local(2024, 1, 10, 10), local(2024, 1, 12))},
         {{QDate(2024, 1, 10), {a.color}}, {QDate(2024, 1, 11), {a.color}}}},
        {"zero length marks its day", {item(a, local(2024, 1, 10, 10), local(2024, 1, 10, 10))}, {{QDate(2024, 1, 10), {a.color}}}},
        {"starts before the span", {item(b, local(2023, 12, 20), local(2024, 1, 1, 12))}, {{QDate(2024, 1, 1), {b.color}}}},
        {"three colours at most, first seen first",
         {item(a, local(2024, 1, 5, 9), local(2024, 1, 5, 10)), item(b, local(2024, 1, 5, 9), local(2024, 1, 5, 10)),
          item(c, local(2024, 1, 5, 11), local(2024, 1, 5, 12)), item(d, local(2024, 1, 5, 13), local(2024, 1, 5, 14))},
         {{QDate(2024, 1, 5), {a.color, b.color, c.color}}}},
        {"equal colours give one dot",
         {item(a, local(2024, 1, 5, 9), local(2024, 1, 5, 10)), item(a2, local(2024, 1, 5, 9), local(2024, 1, 5, 10))},
         {{QDate(2024, 1, 5), {a.color}}}},
        {"reminders never, birthdays do",
         {item(r, local(2024, 1, 6), local(2024, 1, 7), EventType::reminder(false)),
          item(b, local(2024, 1, 7), local(2024, 1, 7, 23, 59, 59), EventType::birthday(), true)},
         {{QDate(2024, 1, 7), {b.color}}}},
        {"all-day hidden by the setting",
         {item(b, local(2024, 1, 7), local(2024, 1, 7, 23, 59, 59), EventType::event(AttendanceStatus::unknown), true)},
         {},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Written for every row, false included, so no row depends on the setting another one
        // left.
        write(keys::hideAllDayEvents, row.hideAllDay);
        const QList<EventModel> items = row.items;
        // The items are captured by value because the service belongs to the fixture and keeps
        // this function after the loop's row is gone.
        service->answer = [items](const QDateTime&, const QDateTime&, const QStringList&) { return items; };
        auto m = make();
        m->requestCalendarAccess();
        m->setMarkerRange(local(2024, 1, 1), local(2024, 2, 1));
        EXPECT_EQ(m->eventMarkers(), row.expected);
    }
}

// A range that ends before it starts is cut to an empty one at its start: 1 February to 1 January
// becomes 1 February to 1 February.
TEST_F(CalendarManagerTest, MarkerRangeOrderAndRepeats)
{
    int loads = 0;
    service->answer = [&](const QDateTime&, const QDateTime&, const QStringList&) {
        ++loads;
        return QList<EventModel>();
    };
    auto m = make();
    m->requestCalendarAccess();
    // Requesting access already reads events, so the count is taken from here.
    const int before = loads;
    m->setMarkerRange(local(2024, 2, 1), local(2024, 1, 1));
    EXPECT_EQ(m->markerRange()->first, local(2024, 2, 1));
    EXPECT_EQ(m->markerRange()->second, local(2024, 2, 1));
    m->setMarkerRange(local(2024, 2, 1), local(2024, 1, 1));
    // The first call reads once although its range is empty. The repeat passes the same reversed
    // dates, and must be recognised as the range already held.
    EXPECT_EQ(loads, before + 1);
}

// With deferred publishing the reads happen in request order, while the test picks the order in
// which their results arrive. A result is to be published only if no newer request has replaced
// it.
TEST_F(CalendarManagerTest, StaleLoadsAreDropped)
{
    const CalendarModel a = calendar("a");
    int answer = 0;
    service->answer = [&](const QDateTime& s, const QDateTime&, const QStringList&) {
        // Even calls give "first" and odd ones "second", so the title tells which request a
        // published item came from.
        return QList<EventModel>{item(a, s, s.addSecs(60), EventType::event(AttendanceStatus::unknown), false,
                                      answer++ % 2 ? "second" : "first")};
    };
    auto m = make(true);
    m->requestCalendarAccess();
    finishAll();
    // The reads made on access moved the counter on, so it starts again to make the next two loads
    // "first" and "second".
    answer = 0;
    // Two loads of the coming week: the older one ends last and is dropped.
    m->loadUpcomingEvents();
    m->loadUpcomingEvents();
    ASSERT_EQ(pending.size(), 2u);
    finish(1);
    finish(0);
    ASSERT_EQ(m->upcomingEvents().size(), 1);
    EXPECT_EQ(m->upcomingEvents()[0].title, QStringLiteral("second"));
    // The displayed day moved on meanwhile: the old day's items are dropped.
    m->setWeekStart(local(2024, 1, 11, 15));
    m->setWeekStart(local(2024, 1, 12, 8));
    EXPECT_EQ(m->currentWeekStartDate(), local(2024, 1, 12));
    ASSERT_EQ(pending.size(), 2u);
    finish(1);   // the 12th
    finishAll();  // the 11th, late
    ASSERT_EQ(m->events().size(), 1);
    // The item starts where its read was asked to start, so this date shows that the late answer
    // for the 11th did not replace the 12th.
    EXPECT_EQ(m->events()[0].start, local(2024, 1, 12));
}

TEST_F(CalendarManagerTest, CombinedEventsListEachOccurrenceOnce)
{
    const CalendarModel a = calendar("a");
    const EventModel shared = item(a, local(2024, 1, 10, 9), local(2024, 1, 10, 10));
    EventModel moved = shared;
    // The copy keeps the id and originalStart of shared and differs only in start and end. It must
    // still count as an occurrence of its own, which is why two items are expected below and not
    // one.
    moved.start = moved.start.addDays(7);
    moved.end = moved.end.addDays(7);
    service->answer = [&](const QDateTime& s, const QDateTime& e, const QStringList&) {
        // Tells the reads apart by length: more than 86400 seconds is the coming week, anything
        // else the displayed day.
        return e.toSecsSinceEpoch() - s.toSecsSinceEpoch() > 86400 ? QList<EventModel>{shared, moved} : QList<EventModel>{shared};
    };
    HeapTrimmer trimmer;
    // An empty trim leaves the test's own heap alone; trimNow() is called for what the manager
    // does in response.
    trimmer.setTrim([] {});
    HeapTrimmer::setShared(&trimmer);
    // The shared trimmer is a global pointer to a local object. Locals go in reverse order, so the
    // manager is destroyed first, then the pointer is cleared, and only then does the trimmer go.
    // Keep the declarations in this order.
    auto unset = qScopeGuard([] { HeapTrimmer::setShared(nullptr); });
    auto m = make();
    m->requestCalendarAccess();
    m->setWeekStart(local(2024, 1, 10));
    EXPECT_EQ(m->combinedEvents().size(), 2);
    // Kept for the views while they ask; once the panels have closed and the heap is trimmed,
    // it goes, and is made again as before.
    EXPECT_TRUE(m->combinedKept());
    trimmer.trimNow();
    EXPECT_FALSE(m->combinedKept());
    EXPECT_EQ(m->combinedEvents().size(), 2);

    // By start whatever order each list came in, the displayed day's item first among equal
    // starts, each occurrence once; asked again, the same.
    const auto ev = EventType::event(AttendanceStatus::unknown);
    // late is in both answers, early only in the day's, tie and next only in the week's. Both
    // answers are out of order by start, so the right result can't come from simply joining them.
    const EventModel late = item(a, local(2024, 1, 10, 10), local(2024, 1, 10, 11), ev, false, "late");
    const EventModel early = item(a, local(2024, 1, 10, 8), local(2024, 1, 10, 9), ev, false, "early");
    const EventModel tie = item(a, local(2024, 1, 10, 8), local(2024, 1, 10, 8, 30), ev, false, "tie");
    const EventModel next = item(a, local(2024, 1, 11, 7), local(2024, 1, 11, 8), ev, false, "next");
    service->answer = [&](const QDateTime& s, const QDateTime& e, const QStringList&) {
        return e.toSecsSinceEpoch() - s.toSecsSinceEpoch() > 86400 ? QList<EventModel>{next, late, tie}
                                                                   : QList<EventModel>{late, early};
    };
    // The displayed day stays the 10th, but the call must still bring the new answers into the
    // combined list.
    m->setWeekStart(local(2024, 1, 10, 12));
    auto titles = [&m] {
        QStringList out;
        for (const EventModel& e : m->combinedEvents())
            out << e.title;
        return out;
    };
    // early and tie both start at 08:00. early comes first because it is in the displayed day's
    // list, although tie ends sooner.
    EXPECT_EQ(titles(), (QStringList{"early", "tie", "late", "next"}));
    EXPECT_EQ(titles(), (QStringList{"early", "tie", "late", "next"}));
}

TEST_F(CalendarManagerTest, TheTrimMakesThePublishedListsAgainWithEachTextOnce)
{
    const CalendarModel a = calendar("a");
    const auto made = [&a](int hour, const QString& title) {
        EventModel e = item(a, local(2024, 1, 10, hour), local(2024, 1, 10, hour + 1));
        e.title = title;
        // Joining strings makes new buffers on every call, so equal texts from two reads, or from
        // two items, start out at different addresses. The address checks below rest on this.
        e.id = QStringLiteral("uid-") + title;
        e.location = QStringLiteral("Room ") + title;
        e.participants = {Participant{QStringLiteral("Ann ") + title, AttendanceStatus::accepted, true, false}};
        e.timeZone = QTimeZone("Europe/Berlin");
        return e;
    };
    // Each read answers with texts of its own, as a read on a worker makes them.
    service->answer = [&](const QDateTime&, const QDateTime&, const QStringList&) {
        // The items at 9 and 11 get the equal title "9" from two separate conversions; they are
        // the pair that must share one buffer after the trim.
        return QList<EventModel>{made(9, QString::number(9)), made(11, QString::number(9)), made(13, QString::number(13))};
    };
    HeapTrimmer trimmer;
    trimmer.setTrim([] {});
    HeapTrimmer::setShared(&trimmer);
    auto unset = qScopeGuard([] { HeapTrimmer::setShared(nullptr); });
    auto m = make();
    m->requestCalendarAccess();
    m->setWeekStart(local(2024, 1, 10));
    m->setMarkerRange(local(2024, 1, 1), local(2024, 2, 1));
    // These copies share their data with the manager's lists and keep the old buffers alive
    // through the trim. Without them a freed address could be used again, and the address checks
    // would mean nothing.
    const QList<EventModel> events = m->events(), upcoming = m->upcomingEvents();
    const QList<CalendarModel> calendars = m->allCalendars();
    const auto markers = m->eventMarkers();
    ASSERT_EQ(events.size(), 3);
    ASSERT_EQ(upcoming.size(), 3);
    // Made after the loads, so it counts only what the trim announces.
    QSignalSpy changed(m.get(), &CalendarManager::eventsChanged);
    trimmer.trimNow();

    // The same lists, announced to nobody, sharing nothing with what the reads made.
    EXPECT_EQ(m->events(), events);
    EXPECT_EQ(m->upcomingEvents(), upcoming);
    EXPECT_EQ(m->allCalendars(), calendars);
    EXPECT_EQ(m->eventMarkers(), markers);
    EXPECT_EQ(changed.count(), 0);
    // Equal content was checked above; this part compares addresses, first of the list's array and
    // then of each text within its items.
    for (const auto& [now, before] : {std::pair{&m->events(), &events}, std::pair{&m->upcomingEvents(), &upcoming}}) {
        EXPECT_NE(now->constData(), before->constData());
        for (qsizetype i = 0; i < now->size(); ++i) {
            const EventModel &e = now->at(i), &old = before->at(i);
            for (const auto& [text, was] : {std::pair{&e.id, &old.id}, std::pair{&e.title, &old.title},
                                            std::pair{&*e.location, &*old.location},
                                            std::pair{&e.participants.at(0).name, &old.participants.at(0).name},
                                            std::pair{&e.calendar.title, &old.calendar.title}})
                EXPECT_NE(text->constData(), was->constData()) << qPrintable(*text);
        }
    }
    EXPECT_NE(m->allCalendars().at(0).id.constData(), calendars.at(0).id.constData());
    // Equal texts are kept once, in both lists alike.
    EXPECT_EQ(m->events().at(0).title.constData(), m->events().at(1).title.constData());
    EXPECT_EQ(m->events().at(0).title.constData(), m->upcomingEvents().at(0).title.constData());
    // Both lists hold the same three items, so the combined list made from the new copies must
    // still find the duplicates.
    EXPECT_EQ(m->combinedEvents().size(), 3);
}

TEST_F(CalendarManagerTest, DeniedStoreEmptiesTheLists)
{
    const CalendarModel a = calendar("a");
    service->answer = [&](const QDateTime& s, const QDateTime&, const QStringList&) {
        return QList<EventModel>{item(a, s, s.addSecs(60))};
    };
    auto m = make();
    m->requestCalendarAccess();
    EXPECT_EQ(m->events().size(), 1);
    // The service would go on answering with an item, so the empty lists below come from the
    // refused access and not from an empty answer.
    fake->forcedAccess = CalendarAccess::denied;
    m->requestCalendarAccess();
    EXPECT_EQ(m->calendarAuthorizationStatus(), CalendarAccess::denied);
    EXPECT_TRUE(m->events().isEmpty());
    EXPECT_TRUE(m->upcomingEvents().isEmpty());
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("Calendar access denied or restricted")));
}

TEST_F(CalendarManagerTest, AccessIsLoggedOnceForEachChangeOfState)
{
    const auto countLines = [this](const QString& part) {
        return int(std::count_if(diagnostics.lines.cbegin(), diagnostics.lines.cend(),
                                 [&](const QString& l) { return l.contains(part); }));
    };
    auto m = make();
    // Every page that shows the calendar asks again: the same state is written once.
    for (int page = 0; page < 4; ++page) {
        m->requestCalendarAccess();
        m->requestReminderAccess();
    }
    EXPECT_EQ(countLines(QStringLiteral("Current calendar authorization status")), 1);
    EXPECT_EQ(countLines(QStringLiteral("Current reminder authorization status")), 1);
    // One line for calendars and one for reminders, whose states are logged separately.
    EXPECT_EQ(countLines(QStringLiteral("Full access")), 2);

    // A change is logged, and so is the way back.
    fake->forcedAccess = CalendarAccess::denied;
    m->requestCalendarAccess();
    m->requestCalendarAccess();
    m->requestReminderAccess();
    EXPECT_EQ(countLines(QStringLiteral("Calendar access denied or restricted")), 1);
    EXPECT_EQ(countLines(QStringLiteral("Reminder access denied or restricted")), 1);
    fake->forcedAccess.reset();
    m->requestCalendarAccess();
    m->requestCalendarAccess();
    // The status line is written for full access, for denied and for full access again: three
    // lines from eight calls.
    EXPECT_EQ(countLines(QStringLiteral("Current calendar authorization status")), 3);
    EXPECT_EQ(m->calendarAuthorizationStatus(), CalendarAccess::fullAccess);
}

TEST_F(CalendarManagerTest, PagesAskingAgainAnnounceOnlyWhatChanged)
{
    // The answer function refers to this list, so an item appended later is part of the next read
    // without setting a new answer.
    QList<EventModel> items{item(calendar("a"), local(2024, 1, 10, 15), local(2024, 1, 10, 16))};
    QList<QStringList> asked;
    service->answer = [&](const QDateTime&, const QDateTime&, const QStringList& ids) {
        asked.append(ids);
        return items;
    };
    auto m = make();
    m->requestCalendarAccess();
    m->requestReminderAccess();
    m->setWeekStart(local(2024, 1, 10, 9));
    ASSERT_EQ(m->events().size(), 1);
    // The spies come after the first loads, whose signals are expected and not counted.
    QSignalSpy access(m.get(), &CalendarManager::accessChanged);
    QSignalSpy events(m.get(), &CalendarManager::eventsChanged);
    QSignalSpy upcoming(m.get(), &CalendarManager::upcomingEventsChanged);
    // Every page that shows the calendar asks again, and the day is read again.
    for (int page = 0; page < 3; ++page) {
        m->requestCalendarAccess();
        m->requestReminderAccess();
        m->setWeekStart(local(2024, 1, 10, 9));
    }
    EXPECT_EQ(access.count(), 0);
    EXPECT_EQ(events.count(), 0);
    EXPECT_EQ(upcoming.count(), 0);
    EXPECT_FALSE(m->eventsLoading());

    // A changed answer is announced, once per list.
    items.append(item(calendar("b"), local(2024, 1, 10, 17), local(2024, 1, 10, 18), EventType::event(AttendanceStatus::unknown), false, "y"));
    // The new item is on the 10th at 17:00, inside both the displayed day and the coming week, so
    // each list announces itself once. The access state is the same as before and stays silent.
    m->requestCalendarAccess();
    EXPECT_EQ(events.count(), 1);
    EXPECT_EQ(upcoming.count(), 1);
    EXPECT_EQ(m->events().size(), 2);
    EXPECT_EQ(access.count(), 0);

    // The month's markers read the event calendars, not the reminder lists.
    asked.clear();
    m->setMarkerRange(local(2024, 1, 1), local(2024, 2, 1));
    // Stops the test if no query was made, because first() on an empty list is undefined.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked.first().contains(QStringLiteral("r")));
    EXPECT_TRUE(asked.first().contains(QStringLiteral("a")));
}

// A page that appears reads what is older than the store's last change, once: the day and
// the coming days, and the markers only when the display filter changed since they were read.
TEST_F(CalendarManagerTest, APageAppearingReadsOnlyWhatTheStoreChangedSince)
{
    QStringList reads;
    service->answer = [&](const QDateTime& s, const QDateTime& e, const QStringList&) {
        const qint64 days = s.daysTo(e);
        // Names a read by the days between its dates: 1 for the displayed day, 7 for the coming
        // days. The marker range set below, 1 January to 5 February, is 35 days and falls to the
        // last case.
        reads << (days == 1 ? QStringLiteral("day") : days == 7 ? QStringLiteral("upcoming") : QStringLiteral("markers"));
        return QList<EventModel>{item(calendar("a"), s, s.addSecs(3600))};
    };
    auto m = make();
    m->requestCalendarAccess();
    m->setWeekStart(local(2024, 1, 10));
    m->setMarkerRange(local(2024, 1, 1), local(2024, 2, 5));
    struct Step {
        const char* name;
        std::function<void()> before;
        QDateTime day;
        QStringList expected;
    } steps[] = {
        {"nothing changed", [] {}, local(2024, 1, 10, 9), {}},
        {"another day shown last", [&] { m->setWeekStart(local(2024, 1, 12)); }, local(2024, 1, 10, 9), {"day"}},
        {"the store changed, and the manager read it again", [&] { emit fake->changed(); }, local(2024, 1, 10, 9), {}},
        {"the display filter changed", [&] { write(keys::hideAllDayEvents, true); }, local(2024, 1, 10, 9), {"markers"}},
    };
    // The steps share one manager and build on each other, so their order matters.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        // Cleared after the step's own action, so only reads made by appear() count. When the
        // store reports a change, the manager reads again during that action, and appear() then
        // finds nothing old.
        reads.clear();
        bool done = false;
        m->appear(step.day, [&] { done = true; });
        // The callback must come even when there was nothing to read.
        EXPECT_TRUE(done);
        EXPECT_EQ(reads, step.expected);
        EXPECT_EQ(m->currentWeekStartDate(), local(2024, 1, 10));
        EXPECT_EQ(m->events().size(), 1);
    }
}

// Hiding all-day items takes out all-day events and birthdays but leaves reminders: "open" is
// marked all-day and stays in every row. Hiding completed reminders takes out only "done".
TEST_F(CalendarManagerTest, FilterTable)
{
    const CalendarModel a = calendar("a");
    const EventModel open = item(a, local(2024, 1, 1), local(2024, 1, 2), EventType::reminder(false), true, "open");
    const EventModel done = item(a, local(2024, 1, 1), local(2024, 1, 2), EventType::reminder(true), false, "done");
    const EventModel allDay = item(a, local(2024, 1, 1), local(2024, 1, 2), EventType::event(AttendanceStatus::unknown), true, "allday");
    const EventModel birthday = item(a, local(2024, 1, 1), local(2024, 1, 2), EventType::birthday(), true, "birthday");
    const EventModel timed = item(a, local(2024, 1, 1, 9), local(2024, 1, 1, 10), EventType::event(AttendanceStatus::unknown), false, "timed");
    const QList<EventModel> all{open, done, allDay, birthday, timed};
    struct Row {
        bool hideAllDay, hideCompleted;
        QStringList kept;
    } rows[] = {
        {false, true, {"open", "allday", "birthday", "timed"}},
        {true, true, {"open", "timed"}},
        {true, false, {"open", "done", "timed"}},
        {false, false, {"open", "done", "allday", "birthday", "timed"}},
    };
    for (const Row& r : rows) {
        write(keys::hideAllDayEvents, r.hideAllDay);
        write(keys::hideCompletedReminders, r.hideCompleted);
        QStringList kept;
        for (const EventModel& e : filterEventsForDisplay(all))
            kept.append(e.title);
        EXPECT_EQ(kept, r.kept);
    }
    EXPECT_TRUE(filterEventsForDisplay({}).isEmpty());

    // Nothing to leave out: the list itself comes back, not a copy of a day's hundreds.
    write(keys::hideAllDayEvents, true);
    write(keys::hideCompletedReminders, true);
    const QList<EventModel> shown{open, timed};
    // isSharedWith() is true only when both lists use the same data, so an equal copy would fail
    // here.
    EXPECT_TRUE(filterEventsForDisplay(shown).isSharedWith(shown));
    // The given settings, away from the main thread, follow the same rule.
    QStringList kept;
    // The saved settings are both true at this point, while the second argument is false. That
    // "allday" and "birthday" are kept shows that the arguments count and not the saved values.
    for (const EventModel& e : filterEventsForDisplay(all, /*hideCompletedReminders*/ true, /*hideAllDayEvents*/ false))
        kept.append(e.title);
    EXPECT_EQ(kept, QStringList({"open", "allday", "birthday", "timed"}));
}

// Days are told apart by date, not by hours passed: the 11th at 23:59 is more than 33 hours after
// now and still "Tomorrow", and the 9th at 08:00 is over 30 hours back and still "Yesterday". Two
// days ahead, the title becomes weekday and date.
TEST(RelativeDayTitle, NearDaysHaveNames)
{
    const QDateTime now(QDate(2024, 1, 10), QTime(14, 20));
    // A fixed locale keeps the expected texts independent of the machine's language.
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(relativeDayTitle(QDateTime(QDate(2024, 1, 10), QTime(0, 0)), now, en), QStringLiteral("Today"));
    EXPECT_EQ(relativeDayTitle(QDateTime(QDate(2024, 1, 11), QTime(23, 59)), now, en), QStringLiteral("Tomorrow"));
    EXPECT_EQ(relativeDayTitle(QDateTime(QDate(2024, 1, 9), QTime(8, 0)), now, en), QStringLiteral("Yesterday"));
    EXPECT_EQ(relativeDayTitle(QDateTime(QDate(2024, 1, 12), QTime(8, 0)), now, en), QStringLiteral("Friday, Jan 12"));
}

} // namespace
} // namespace tindral::test
