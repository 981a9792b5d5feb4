// What every calendar back end must do alike, run against the iCalendar folders and the
// desktop's calendar database: series with removed and moved occurrences, one occurrence
// changed or deleted by its id and original start, all-day spans, half-open ranges, and the
// reminders the tasks keep there.
#include "StoreBackends.h"
#include "calendar/CalendarService.h"

namespace tindral::test {
namespace {

// Every test below runs once for each type in Backends, and each run gets its own back end,
// calendars, store and service. The tests drive the service and check the result either through
// it, through the fake that wraps the real store, or in the back end's raw text.
template<typename Backend>
class StoreConformance : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The skip leaves SetUp at once and the test body does not run, but TearDown still does.
        // It then meets a null service and a null fake, so its steps have to work with both.
        if (const QString why = backend.skipReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        // Tuesdays at 10:00 in Berlin, five times; the second one removed, the third moved.
        work = backend.makeCalendar(
            QStringLiteral("Work"), false,
            {{"BEGIN:VEVENT", "UID:weekly", "SUMMARY:Standup", "DTSTART;TZID=Europe/Berlin:20240102T100000",
              "DTEND;TZID=Europe/Berlin:20240102T103000", "RRULE:FREQ=WEEKLY;COUNT=5",
              "EXDATE;TZID=Europe/Berlin:20240109T100000", "END:VEVENT", "BEGIN:VEVENT", "UID:weekly",
              "RECURRENCE-ID;TZID=Europe/Berlin:20240116T100000", "SUMMARY:Standup (moved)",
              "DTSTART;TZID=Europe/Berlin:20240117T140000", "DTEND;TZID=Europe/Berlin:20240117T143000", "END:VEVENT"},
             {"BEGIN:VEVENT", "UID:offsite", "SUMMARY:Offsite", "DTSTART;VALUE=DATE:20240108", "DTEND;VALUE=DATE:20240111",
              "END:VEVENT"},
             {"BEGIN:VEVENT", "UID:call", "SUMMARY:Call", "DTSTART:20240103T120000Z", "DTEND:20240103T130000Z", "END:VEVENT"}});
        // Titled anew for each test: the database keeps the lists of the tests before.
        errands = QStringLiteral("Errands ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        // The items are chosen around 3 January 2024, the day the later tests take as today: one
        // due on it, one the day after, one overdue, one undated and one two days later at a set
        // time. All creation dates differ, so that sorting by them has one right answer. The last
        // item has no due date and three alarms: a relative one, then 18:00, then 09:00, so the
        // later moment stands first in the text.
        todo = backend.makeCalendar(
            errands, true,
            {{"BEGIN:VTODO", "UID:r-same", "SUMMARY:Same start", "DUE:20240103T090000Z", "CREATED:20231210T000000Z",
              "END:VTODO"},
             {"BEGIN:VTODO", "UID:r-tomorrow", "SUMMARY:Tomorrow", "DUE;VALUE=DATE:20240104",
              "CREATED:20231211T000000Z", "END:VTODO"},
             {"BEGIN:VTODO", "UID:old", "SUMMARY:Overdue", "DUE;VALUE=DATE:20231220", "CREATED:20231201T000000Z",
              "END:VTODO"},
             {"BEGIN:VTODO", "UID:open", "SUMMARY:No date", "CREATED:20231215T000000Z", "END:VTODO"},
             {"BEGIN:VTODO", "UID:timed", "SUMMARY:Report", "DUE:20240105T153000Z", "CREATED:20231212T000000Z",
              "END:VTODO"},
             {"BEGIN:VTODO", "UID:alarms", "SUMMARY:Call mum", "CREATED:20231101T000000Z", "BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER:-PT15M",
              "END:VALARM", "BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER;VALUE=DATE-TIME:20240103T180000Z", "END:VALARM",
              "BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER;VALUE=DATE-TIME:20240103T090000Z", "END:VALARM", "END:VTODO"}});
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty calendar id.
        ASSERT_FALSE(work.isEmpty());
        ASSERT_FALSE(todo.isEmpty());
        // Opened only after both calendars are made, so that the store finds them on its first
        // read.
        CalendarStore* store = backend.open();
        ASSERT_NE(store, nullptr);
        fake = std::make_unique<FakeCalendarStore>(store);
        // The service is built without a store argument, so the shared store has to be in place
        // before the next line.
        CalendarStore::setShared(fake.get());
        service = std::make_unique<CalendarService>();
    }
    // Takes SetUp apart in reverse. Background work ends first because it may still use the
    // service. The service goes before its store, and the shared pointer is cleared before the
    // fake is destroyed, so that it never points at a dead object.
    void TearDown() override
    {
        waitForBackgroundWork();
        service.reset();
        CalendarStore::setShared(nullptr);
        fake.reset();
        ShellFixture::TearDown();
    }

    // Collects the occurrences of the weekly series in January, in the order the service returns
    // them. The tests index into this list, so that order is part of what they check. The moved
    // occurrence keeps the id of its series and is included.
    QList<EventModel> standups()
    {
        QList<EventModel> out;
        for (const EventModel& e : service->events(utc(2024, 1, 1), utc(2024, 2, 1), {work}))
            if (e.id == QLatin1String("weekly"))
                out.append(e);
        return out;
    }
    // Returns the first event with that id, which is enough for events that happen once. For the
    // series it would give only the first occurrence; standups() is the one to use there.
    std::optional<EventModel> find(const QString& id)
    {
        for (const EventModel& e : service->events(utc(2024, 1, 1), utc(2024, 2, 1), {work}))
            if (e.id == id)
                return e;
        return std::nullopt;
    }

    // Declared first and therefore destroyed last, after the fake that wraps the store it opened.
    Backend backend;
    QString work;
    QString todo;
    QString errands;
    std::unique_ptr<FakeCalendarStore> fake;
    std::unique_ptr<CalendarService> service;
};

using Backends = ::testing::Types<VdirBackend, EdsBackend>;
// GoogleTest calls GetName for each type and puts the result into the suite name, giving
// StoreConformance/Vdir and StoreConformance/Eds in place of bare numbers.
class BackendNames {
public:
    template<typename T>
    static std::string GetName(int)
    {
        // Every type other than VdirBackend is called Eds, so a third back end needs a branch of
        // its own here.
        return std::is_same_v<T, VdirBackend> ? "Vdir" : "Eds";
    }
};
TYPED_TEST_SUITE(StoreConformance, Backends, BackendNames);

TYPED_TEST(StoreConformance, WeeklySeriesSkipsItsRemovedOccurrenceAndMovesItsChangedOne)
{
    // Members are reached through this-> because the fixture is a template: the compiler does not
    // look up plain names in a base class that depends on the type parameter.
    const QList<EventModel> s = this->standups();
    // Five occurrences less the removed one. The moved one still counts. The check is fatal
    // because the lines below index into the list.
    ASSERT_EQ(s.size(), 4);
    // Berlin is an hour ahead of UTC in winter.
    EXPECT_EQ(s[0].start, utc(2024, 1, 2, 9));
    EXPECT_EQ(s[0].end, utc(2024, 1, 2, 9, 30));
    // The moved occurrence is on Wednesday the 17th at 14:00 in Berlin, which is 13:00 UTC. It
    // stays second, since it still falls between the 2nd and the 23rd.
    EXPECT_EQ(s[1].start, utc(2024, 1, 17, 13));
    // The original start is the slot the rule produced, 16 January at 10:00 in Berlin, and not the
    // new time. Together with the id it names this one occurrence.
    EXPECT_EQ(s[1].originalStart, utc(2024, 1, 16, 9));
    EXPECT_EQ(s[1].title, QStringLiteral("Standup (moved)"));
    EXPECT_EQ(s[2].start, utc(2024, 1, 23, 9));
    EXPECT_EQ(s[3].start, utc(2024, 1, 30, 9));
    // The moved occurrence has to count as repeating too, although its own VEVENT carries no
    // RRULE.
    for (const EventModel& e : s)
        EXPECT_TRUE(e.hasRecurrenceRules);
}

TYPED_TEST(StoreConformance, OneOccurrenceIsDeletedByItsOriginalStart)
{
    const QList<EventModel> before = this->standups();
    ASSERT_EQ(before.size(), 4);
    // The call returns an error or nothing, so false means success. The occurrence at index 2 is
    // the one on 23 January.
    ASSERT_FALSE(this->service->deleteEvent(before[2].id, before[2].originalStart));
    const QList<EventModel> after = this->standups();
    ASSERT_EQ(after.size(), 3);
    // Whole models are compared, so a change to any field that the comparison covers in a
    // neighbouring occurrence would fail here as well.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[3]);
    EXPECT_TRUE(this->backend.rawText(this->work, QStringLiteral("weekly")).contains("EXDATE"));
    // The moved one, by where it stood in the series.
    ASSERT_FALSE(this->service->deleteEvent(before[1].id, before[1].originalStart));
    // With the 16 January slot gone too, only 2 and 30 January are left.
    const QList<EventModel> last = this->standups();
    ASSERT_EQ(last.size(), 2);
    EXPECT_EQ(last[0], before[0]);
    EXPECT_EQ(last[1], before[3]);
}

TYPED_TEST(StoreConformance, OneOccurrenceIsChangedAlone)
{
    const QList<EventModel> before = this->standups();
    ASSERT_EQ(before.size(), 4);
    // The id and the original start pick the occurrence; the new times only say where it goes.
    // Here the one on 23 January moves from 09:00 to 10:00 UTC.
    EventSave save{before[2].id, before[2].originalStart, QStringLiteral("Planning"), before[2].start.addSecs(3600),
                   before[2].end.addSecs(3600), false, QString(), QString(), this->work};
    ASSERT_FALSE(this->service->saveEvent(save));
    const QList<EventModel> after = this->standups();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2].title, QStringLiteral("Planning"));
    EXPECT_EQ(after[2].start, before[2].start.addSecs(3600));
    // The original start stays at 09:00 UTC while the start moves to 10:00. If it moved along, the
    // occurrence could no longer be matched to its slot in the series.
    EXPECT_EQ(after[2].originalStart, before[2].originalStart);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_TRUE(this->backend.rawText(this->work, QStringLiteral("weekly")).contains("RECURRENCE-ID"));
}

TYPED_TEST(StoreConformance, AllDaySpanSurvivesReadEditSave)
{
    const auto read = this->find(QStringLiteral("offsite"));
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->isAllDay);
    // A date without a time has no zone, so the span begins at midnight local time and not at
    // midnight UTC.
    EXPECT_EQ(read->start, local(2024, 1, 8));
    EventSave save{read->id, read->originalStart, QStringLiteral("Offsite!"), read->start, read->end, true, QString(),
                   QString(), this->work};
    // The times go back exactly as they were read. DTEND names the first day after the span, so 8
    // to 10 January is stored as 20240111, and reading followed by saving must not shift that by a
    // day in either direction.
    ASSERT_FALSE(this->service->saveEvent(save));
    const auto again = this->find(QStringLiteral("offsite"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->title, QStringLiteral("Offsite!"));
    EXPECT_EQ(again->start, read->start);
    EXPECT_EQ(again->end, read->end);
    const QByteArray text = this->backend.rawText(this->work, QStringLiteral("offsite"));
    EXPECT_TRUE(text.contains("DTSTART;VALUE=DATE:20240108"));
    EXPECT_TRUE(text.contains("DTEND;VALUE=DATE:20240111"));
}

TYPED_TEST(StoreConformance, NewEventIsReadBackAndDeletedWhole)
{
    // No id and no original start make this a new event. The spaces around the title are there to
    // be trimmed, as the check on the title shows.
    EventSave save{std::nullopt, std::nullopt, QStringLiteral("  Lunch  "), utc(2024, 1, 5, 11), utc(2024, 1, 5, 12), false,
                   QStringLiteral("Canteen"), QString(), this->work};
    ASSERT_FALSE(this->service->saveEvent(save));
    const QList<EventModel> day = this->service->events(utc(2024, 1, 5), utc(2024, 1, 6), {this->work});
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day[0].title, QStringLiteral("Lunch"));
    EXPECT_EQ(day[0].start, utc(2024, 1, 5, 11));
    EXPECT_EQ(day[0].location, QStringLiteral("Canteen"));
    // Without an original start the deletion applies to the whole event.
    ASSERT_FALSE(this->service->deleteEvent(day[0].id));
    EXPECT_TRUE(this->service->events(utc(2024, 1, 5), utc(2024, 1, 6), {this->work}).isEmpty());
    EXPECT_EQ(this->service->deleteEvent(QStringLiteral("gone"))->kind, CalendarEventMutationError::eventNotFound);
}

TYPED_TEST(StoreConformance, SpansAreHalfOpen)
{
    struct Row {
        QDateTime from, to;
        bool found;
    } rows[] = {
        {utc(2024, 1, 3, 13), utc(2024, 1, 3, 14), false},   // ends exactly at the span's start
        {utc(2024, 1, 3, 11), utc(2024, 1, 3, 12), false},   // starts exactly at the span's end
        {utc(2024, 1, 3, 12, 59), utc(2024, 1, 3, 13), true},
        {utc(2024, 1, 3, 11), utc(2024, 1, 3, 12, 0, 1), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.from.toString(Qt::ISODate).toStdString());
        bool found = false;
        // Only whether the call is there matters, since other events of the same calendar may fall
        // into the span.
        for (const EventModel& e : this->service->events(r.from, r.to, {this->work}))
            found = found || e.id == QLatin1String("call");
        EXPECT_EQ(found, r.found);
    }
    // A date-only reminder due tomorrow stays out of today.
    QStringList today;
    // The bounds are local because a date-only due day starts at local midnight. The reminder for
    // the 4th therefore stands exactly on the end of the span, which is excluded.
    for (const EventModel& e : this->service->events(local(2024, 1, 3), local(2024, 1, 4), {this->todo}))
        today.append(e.id);
    EXPECT_TRUE(today.contains(QStringLiteral("r-same")));
    EXPECT_FALSE(today.contains(QStringLiteral("r-tomorrow")));
}

// An invitation's rule that never matches or matches every second is skipped alone: the
// read answers, and the other events of both calendars are all there.
TYPED_TEST(StoreConformance, HostileRulesLeaveTheOtherEventsInPlace)
{
    // Builds an event of half an hour on 1 January that differs only in its id and rule. Its start
    // lies inside the month read below, so an invitation that was not skipped could show up in the
    // result.
    auto hostile = [](const char* uid, const char* rule) {
        return QStringList{"BEGIN:VEVENT", QStringLiteral("UID:") + QLatin1String(uid), "SUMMARY:Invitation",
                           "DTSTART:20240101T090000Z", "DTEND:20240101T093000Z", QStringLiteral("RRULE:") + QLatin1String(rule),
                           "END:VEVENT"};
    };
    // There is no 30 February, so two of the rules could be searched forever without a hit. The
    // endless one would give 2,646,000 occurrences from 1 January 09:00 to the end of the month.
    const QString inbox = this->backend.makeCalendar(
        QStringLiteral("Invitations"), false,
        {hostile("never", "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30"), hostile("endless", "FREQ=SECONDLY"),
         hostile("never-yearly", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30"),
         {"BEGIN:VEVENT", "UID:lunch", "SUMMARY:Lunch", "DTSTART:20240110T120000Z", "DTEND:20240110T130000Z", "END:VEVENT"}});
    ASSERT_FALSE(inbox.isEmpty());
    // The store was opened before this calendar existed, so it is closed and opened again. The
    // steps follow TearDown and then SetUp: the service goes before its store, and the shared
    // pointer is cleared before the old fake dies and set again before the new service is built.
    waitForBackgroundWork();
    this->service.reset();
    CalendarStore::setShared(nullptr);
    this->fake.reset();
    this->fake = std::make_unique<FakeCalendarStore>(this->backend.open());
    CalendarStore::setShared(this->fake.get());
    this->service = std::make_unique<CalendarService>();

    QStringList ids;
    for (const EventModel& e : this->service->events(utc(2024, 1, 1), utc(2024, 2, 1), {this->work, inbox}))
        ids.append(e.id);
    ids.sort();
    // The ids are sorted first, so the order of the answer does not matter here. The four weekly
    // entries are the series without its removed occurrence.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("call"), QStringLiteral("lunch"), QStringLiteral("offsite"),
                                QStringLiteral("weekly"), QStringLiteral("weekly"), QStringLiteral("weekly"),
                                QStringLiteral("weekly")}));
    EXPECT_TRUE(this->diagnostics.contains(QStringLiteral("Repeating event \"endless\" skipped")));
}

TYPED_TEST(StoreConformance, RemindAtIsTriState)
{
    FakeCalendarStore& store = *this->fake;
    // Reads the item from the store again on each call, so every check sees what was saved and not
    // an older copy.
    auto task = [&] { return CalendarService::makeTaskItem(*store.item(QStringLiteral("alarms"))); };
    // The 09:00 alarm is reported although 18:00 comes before it in the text. The relative alarm
    // has no due date to count from.
    EXPECT_EQ(task().remindAt, utc(2024, 1, 3, 9));
    // Absent: every alarm stays, the relative one included.
    ASSERT_TRUE(this->service->saveTask(TaskSave{QStringLiteral("alarms"), QStringLiteral("Call mum"), {}, {}, {}, {}}).ok());
    // In the saves of this test, empty braces in the fourth place mean that the reminder is not
    // mentioned, while an empty std::optional<QDateTime> written out there means that it is to be
    // removed. Swapping the two would wipe alarms on every plain edit.
    EXPECT_TRUE(store.item(QStringLiteral("alarms"))->hasRelativeAlarms);
    EXPECT_EQ(task().remindAt, utc(2024, 1, 3, 9));
    // A moment: one alarm at it.
    ASSERT_TRUE(this->service->saveTask(TaskSave{QStringLiteral("alarms"), QStringLiteral("Call mum"), {},
                                                 std::optional<QDateTime>(utc(2024, 1, 4, 8)), {}, {}}).ok());
    // Setting a moment replaces the whole set of alarms, the relative one included.
    EXPECT_FALSE(store.item(QStringLiteral("alarms"))->hasRelativeAlarms);
    EXPECT_EQ(task().remindAt, utc(2024, 1, 4, 8));
    // None: no alarm left.
    ASSERT_TRUE(this->service->saveTask(TaskSave{QStringLiteral("alarms"), QStringLiteral("Call mum"), {},
                                                 std::optional<QDateTime>(), {}, {}}).ok());
    EXPECT_EQ(task().remindAt, std::nullopt);
}

TYPED_TEST(StoreConformance, DueTimeSurvivesWhileItsDayStays)
{
    FakeCalendarStore& store = *this->fake;
    const QDateTime due = *store.item(QStringLiteral("timed"))->due;
    // Only the title changes here. The due value has the same day as the stored one, so the stored
    // 15:30 has to survive.
    ASSERT_TRUE(this->service->saveTask(TaskSave{QStringLiteral("timed"), QStringLiteral("Report v2"), due, {}, {}, {}}).ok());
    EXPECT_EQ(*store.item(QStringLiteral("timed"))->due, utc(2024, 1, 5, 15, 30));
    // A different day makes the task date-only, even though the value passed in still carries a
    // time.
    ASSERT_TRUE(this->service->saveTask(TaskSave{QStringLiteral("timed"), QStringLiteral("Report v2"), due.addDays(1), {}, {}, {}}).ok());
    const StoredItem moved = *store.item(QStringLiteral("timed"));
    EXPECT_FALSE(moved.dueHasTime);
    // The day is worked out from the due time in the local zone, because 15:30 UTC already falls
    // on the next day in zones 8:30 or more ahead of UTC.
    EXPECT_EQ(*moved.due, QDateTime(due.toLocalTime().date().addDays(1), QTime(0, 0)));
}

TYPED_TEST(StoreConformance, EnsureReminderListOrderAndRefusal)
{
    CalendarService& service = *this->service;
    // The remembered id first, then a writable list of that title, then a new one.
    EXPECT_EQ(*service.ensureReminderList(QStringLiteral("Duviv Tasks"), this->todo).value, this->todo);
    // No list has the remembered id, so the title decides. That title is unique to this test run;
    // with a fixed one, a list left in the database by an earlier test could be found instead.
    EXPECT_EQ(*service.ensureReminderList(this->errands, QStringLiteral("gone")).value, this->todo);
    // Makes the fake refuse to create lists. The refusal is reached only while no writable list
    // has the requested title, because otherwise nothing needs creating. The store's own message
    // has to arrive unchanged in the error.
    this->fake->createError = QStringLiteral("read-only");
    const auto refused = service.ensureReminderList(QStringLiteral("Duviv Tasks"), std::nullopt);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error->storeMessage, QStringLiteral("read-only"));
    this->fake->createError.clear();
    const auto made = service.ensureReminderList(QStringLiteral("Duviv Tasks"), std::nullopt);
    ASSERT_TRUE(made.ok()) << made.error->description().toStdString();
    // The second call finds the list just made by its title and returns the same id, so repeated
    // calls do not pile up lists.
    EXPECT_EQ(*service.ensureReminderList(QStringLiteral("Duviv Tasks"), std::nullopt).value, *made.value);
    bool found = false;
    for (const CalendarModel& c : service.writableReminderLists())
        found = found || (c.id == *made.value && c.title == QStringLiteral("Duviv Tasks"));
    EXPECT_TRUE(found);
    // A task goes into the new list.
    const auto task = service.saveTask(TaskSave{{}, QStringLiteral("Water plants"), {}, {}, {}, *made.value});
    ASSERT_TRUE(task.ok());
    EXPECT_EQ(this->fake->item(*task.value)->calendarId, *made.value);
}

TYPED_TEST(StoreConformance, TodayTasksBounds)
{
    CalendarService& service = *this->service;
    // Fixes the service's idea of today at noon local time on 3 January, so that the result does
    // not depend on the day the test runs.
    service.now = [] { return QDateTime(QDate(2024, 1, 3), QTime(12, 0)); };
    QStringList ids;
    // Tasks created on 15, 10 and 1 December and 1 November come out in that order. The tasks due
    // on the 4th and the 5th are left out.
    for (const TaskItem& t : service.todayTasks(this->todo))
        ids.append(t.id);
    // Due by the end of today (overdue included) or undated, newest created first; those due
    // later stay out.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("open"), QStringLiteral("r-same"), QStringLiteral("old"),
                                QStringLiteral("alarms")}));

    // The real clock is put back before anything is completed, so that the completion and the
    // question about what was done today refer to the present day.
    service.now = [] { return QDateTime::currentDateTime(); };
    service.setReminderCompleted(QStringLiteral("open"), true);
    const QList<TaskItem> done = service.completedTodayTasks(this->todo);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].id, QStringLiteral("open"));
    service.setReminderCompleted(QStringLiteral("open"), false);
    EXPECT_TRUE(service.completedTodayTasks(this->todo).isEmpty());
}

} // namespace
} // namespace tindral::test
