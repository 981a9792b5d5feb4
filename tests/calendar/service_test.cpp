/*
 * Checks how CalendarService turns stored items into events and tasks, and what its saves and
 * deletes leave in the .ics files. The value tests at the top need no calendar; the others start
 * from a small calendar and task list that SetUp writes and opens. A typical test reads through
 * the service, changes something, then reads again through the service, through `fake` or from the
 * file's text. `fake` is also where a test forces denied access or a failing write. Tests that add
 * files of their own call open() again before they read.
 */
#include "CalendarFixture.h"
#include "calendar/CalendarService.h"

namespace tindral::test {
namespace {

// The enumerators are compared by their declared order, which therefore is the ranking: accepted,
// maybe, declined, pending, unknown. Moving one changes every sort by attendance.
TEST(CalendarValues, AttendanceRanks)
{
    EXPECT_LT(AttendanceStatus::declined, AttendanceStatus::pending);
    EXPECT_LT(AttendanceStatus::accepted, AttendanceStatus::maybe);
    EXPECT_GT(AttendanceStatus::unknown, AttendanceStatus::pending);
    QList<AttendanceStatus> all{AttendanceStatus::unknown, AttendanceStatus::pending, AttendanceStatus::declined,
                                AttendanceStatus::maybe, AttendanceStatus::accepted};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (QList<AttendanceStatus>{AttendanceStatus::accepted, AttendanceStatus::maybe, AttendanceStatus::declined,
                                            AttendanceStatus::pending, AttendanceStatus::unknown}));
}

TEST(CalendarValues, EqualityAndCodes)
{
    // A type compares together with what it carries, so a finished reminder differs from an open
    // one, and a birthday equals any other birthday.
    EXPECT_NE(EventType::reminder(true), EventType::reminder(false));
    EXPECT_EQ(EventType::birthday(), EventType::birthday());
    EXPECT_NE(EventType::birthday(), EventType::event(AttendanceStatus::unknown));
    EventModel a;
    a.id = QStringLiteral("x");
    a.start = QDateTime(QDate(2024, 1, 1), QTime(9, 0));
    EventModel b = a;
    b.originalStart = a.start.addDays(-1);   // where it stood in its series is not compared
    EXPECT_EQ(a, b);
    b.priority = Priority::low;
    EXPECT_NE(a, b);
    // The numbers behind the error kinds are fixed here: an entry added before invalidTitle would
    // shift its 4, and the text for calendarReadOnly has to contain a 3.
    EXPECT_EQ(int(CalendarEventMutationError::invalidTitle), 4);
    const CalendarError readOnly{CalendarEventMutationError::calendarReadOnly, {}};
    EXPECT_TRUE(readOnly.description().contains(QStringLiteral("3")));
}

// A whole number keeps one decimal, large values do not turn into an exponent, and a quarter is
// not rounded to one place. The fractions chosen are exact in binary, so the expected text is
// exact too.
TEST(CalendarValues, SecondsText)
{
    struct Row {
        double seconds;
        const char* text;
    } rows[] = {{1700000000.0, "1700000000.0"}, {1700000000.5, "1700000000.5"}, {0.0, "0.0"}, {-86400.0, "-86400.0"},
                {1700000000.25, "1700000000.25"}};
    for (const Row& r : rows)
        EXPECT_EQ(secondsText(r.seconds), QLatin1String(r.text));
}

// Tests both sides of the step from high to medium, 4 and 5, and the last low value, 9. Zero,
// which iCalendar defines as no priority, and 12, which is beyond its scale, both give no value.
TEST(CalendarValues, PriorityScale)
{
    EXPECT_EQ(CalendarService::priority(1), Priority::high);
    EXPECT_EQ(CalendarService::priority(4), Priority::high);
    EXPECT_EQ(CalendarService::priority(5), Priority::medium);
    EXPECT_EQ(CalendarService::priority(9), Priority::low);
    EXPECT_EQ(CalendarService::priority(0), std::nullopt);
    EXPECT_EQ(CalendarService::priority(12), std::nullopt);
}

// Holds a small set of items that the tests rely on by id, date and count. A new item dated in
// January 2024 can upset tests that expect an exact number or position, so tests with special
// needs write their own files instead.
class CalendarServiceTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        // This address marks which attendee is the user, and so whose reply becomes the event's
        // own attendance.
        SettingsStore::shared().setObject(QStringLiteral("calendarUserAddresses"), QStringLiteral("me@example.org"));
        makeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
        // Four Tuesdays, 2, 9, 16 and 23 January, at 10:00 in Berlin, which is 09:00 UTC in
        // winter. The X- line stands for a property the service does not know and has to keep when
        // it edits the event.
        writeItem(QStringLiteral("work"), QStringLiteral("weekly.ics"),
                  {"BEGIN:VEVENT", "UID:weekly", "SUMMARY:Standup", "DTSTART;TZID=Europe/Berlin:20240102T100000",
                   "DTEND;TZID=Europe/Berlin:20240102T103000", "RRULE:FREQ=WEEKLY;COUNT=4", "X-CUSTOM-THING:keep me",
                   "END:VEVENT"});
        // The organizer is also an attendee, but only the ORGANIZER line carries a display name
        // for that address.
        writeItem(QStringLiteral("work"), QStringLiteral("meeting.ics"),
                  {"BEGIN:VEVENT", "UID:meeting", "SUMMARY:Review", "DTSTART:20240103T090000Z", "DTEND:20240103T100000Z",
                   "ORGANIZER;CN=Boss:mailto:boss@example.org", "ATTENDEE;PARTSTAT=ACCEPTED:mailto:boss@example.org",
                   "ATTENDEE;PARTSTAT=TENTATIVE:mailto:me@example.org", "ATTENDEE;CN=Ann;PARTSTAT=DECLINED:mailto:ann@example.org",
                   "END:VEVENT"});
        // A date-only DTEND is the day after the last one, so this runs for three days, 8 to 10
        // January.
        writeItem(QStringLiteral("work"), QStringLiteral("offsite.ics"),
                  {"BEGIN:VEVENT", "UID:offsite", "SUMMARY:Offsite", "DTSTART;VALUE=DATE:20240108", "DTEND;VALUE=DATE:20240111",
                   "END:VEVENT"});
        makeCalendar(QStringLiteral("todo"), QStringLiteral("Errands"), QStringLiteral("VTODO"));
        // Due at the very moment the meeting starts, so the order of the two in a day's list
        // depends on their kind and not on their time.
        writeItem(QStringLiteral("todo"), QStringLiteral("r1.ics"),
                  {"BEGIN:VTODO", "UID:r-same", "SUMMARY:Same start", "DUE:20240103T090000Z", "PRIORITY:5", "END:VTODO"});
        writeItem(QStringLiteral("todo"), QStringLiteral("r2.ics"),
                  {"BEGIN:VTODO", "UID:r-tomorrow", "SUMMARY:Tomorrow", "DUE;VALUE=DATE:20240104", "END:VTODO"});
        open();
    }

    // From local midnight to the next local midnight. addDays() on the date, rather than adding 24
    // hours, keeps the span right on days when the clocks change.
    QList<EventModel> day(const QDate& d, const QStringList& ids = {QStringLiteral("work"), QStringLiteral("todo")})
    {
        return service.events(QDateTime(d, QTime(0, 0)), QDateTime(d.addDays(1), QTime(0, 0)), ids);
    }
    // Reads afresh on each call, so a test can compare the series before and after a change. The
    // span covers all four occurrences, and fewer than four means that one was removed.
    QList<EventModel> standups()
    {
        QList<EventModel> out;
        for (const EventModel& e : service.events(utc(2024, 1, 1), utc(2024, 2, 1), {QStringLiteral("work")}))
            if (e.id == QLatin1String("weekly"))
                out.append(e);
        return out;
    }

    CalendarService service;
};

TEST_F(CalendarServiceTest, ParticipantsOrganizerAndOwnAttendance)
{
    const QList<EventModel> items = day(QDate(2024, 1, 3));
    // Stops the test before items[0] and items[1] are indexed below.
    ASSERT_GE(items.size(), 2);
    const EventModel& review = items[0];
    EXPECT_EQ(review.title, QStringLiteral("Review"));
    // The user's own TENTATIVE reply becomes the attendance carried by the event's type; the other
    // two replies do not affect it.
    EXPECT_EQ(review.type, EventType::event(AttendanceStatus::maybe));
    ASSERT_EQ(review.participants.size(), 3);   // the organizer is listed once, as an attendee
    // The name is the address because the ATTENDEE line has no CN; the "Boss" of the ORGANIZER
    // line is not carried over. Ann's line does have one, so her name is shown.
    EXPECT_EQ(review.participants[0], (Participant{QStringLiteral("boss@example.org"), AttendanceStatus::accepted, true, false}));
    EXPECT_EQ(review.participants[1], (Participant{QStringLiteral("me@example.org"), AttendanceStatus::maybe, false, true}));
    EXPECT_EQ(review.participants[2], (Participant{QStringLiteral("Ann"), AttendanceStatus::declined, false, false}));
    // The reminder with the same start comes after the event.
    EXPECT_EQ(items[1].type, EventType::reminder(false));
    EXPECT_EQ(items[1].priority, Priority::medium);
    EXPECT_EQ(items[0].calendar.account, QStringLiteral("Other"));
}

TEST_F(CalendarServiceTest, ItemsInOneZoneHoldOneZone)
{
    // A zone is one pointer to what describes it; items in the same zone point to the same.
    static_assert(sizeof(QTimeZone) == sizeof(void*));
    // Reads the pointer inside the QTimeZone, which the size check above makes possible. Comparing
    // the zones with == would not do, since two equal zones can still hold separate copies of
    // their data.
    const auto held = [](const EventModel& e) { return *reinterpret_cast<const void* const*>(&*e.timeZone); };
    QList<EventModel> items = standups();
    // A second read is added so that sharing is checked between reads as well as within one: 4 + 4
    // = 8 items.
    items += standups();
    ASSERT_EQ(items.size(), 8);
    for (const EventModel& e : items) {
        ASSERT_TRUE(e.timeZone);
        EXPECT_EQ(e.timeZone->id(), "Europe/Berlin");
        EXPECT_EQ(held(e), held(items[0]));
    }
}

TEST_F(CalendarServiceTest, OrganizerMissingFromAttendeesComesLast)
{
    StoredItem item;
    // Upper-case MAILTO: has to be stripped just like the lower-case form, and with no name given
    // the bare address is shown.
    item.attendees = {StoredParticipant{QString(), QStringLiteral("MAILTO:ann@example.org"), StoredParticipantStatus::pending}};
    item.organizer = StoredParticipant{QStringLiteral("Boss"), QStringLiteral("mailto:boss@example.org"), StoredParticipantStatus::unknown};
    const QList<Participant> people = service.makeParticipants(item);
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(people[0].name, QStringLiteral("ann@example.org"));
    EXPECT_FALSE(people[0].isOrganizer);
    // No attendee has the organizer's address, so the organizer is added after them instead of
    // being marked in the list.
    EXPECT_EQ(people[1].name, QStringLiteral("Boss"));
    EXPECT_TRUE(people[1].isOrganizer);
}

TEST_F(CalendarServiceTest, DateOnlyReminderDueTomorrowStaysOutOfToday)
{
    // The span ends at 00:00 on 4 January, exactly where the date-only task begins, so the end of
    // a span has to be exclusive. On its own day the task runs from midnight to midnight as an
    // all-day item.
    const QList<EventModel> today = day(QDate(2024, 1, 3), {QStringLiteral("todo")});
    ASSERT_EQ(today.size(), 1);
    EXPECT_EQ(today[0].id, QStringLiteral("r-same"));
    const QList<EventModel> tomorrow = day(QDate(2024, 1, 4), {QStringLiteral("todo")});
    ASSERT_EQ(tomorrow.size(), 1);
    EXPECT_TRUE(tomorrow[0].isAllDay);
    EXPECT_EQ(tomorrow[0].start, local(2024, 1, 4));
    EXPECT_EQ(tomorrow[0].end, local(2024, 1, 5));
}

TEST_F(CalendarServiceTest, NoCalendarsGiveNoItemsAndStrangeIdsAreSkipped)
{
    // An empty list of ids means no calendars, not all of them. An id that looks like a path
    // matches no calendar, even though a "work" folder exists.
    EXPECT_TRUE(service.events(utc(2024, 1, 1), utc(2024, 2, 1), {}).isEmpty());
    EXPECT_TRUE(service.events(utc(2024, 1, 1), utc(2024, 2, 1), {QStringLiteral("../work")}).isEmpty());
}

TEST_F(CalendarServiceTest, DeniedAccessGivesNothingAndRefusesChanges)
{
    fake->forcedAccess = CalendarAccess::denied;
    EXPECT_TRUE(service.calendars().isEmpty());
    EXPECT_TRUE(service.events(utc(2024, 1, 1), utc(2024, 2, 1), {QStringLiteral("work")}).isEmpty());
    // The event and the list named here both exist, so only the access check can refuse these two
    // calls.
    EXPECT_EQ(service.deleteEvent(QStringLiteral("meeting"))->kind, CalendarEventMutationError::accessDenied);
    EXPECT_EQ(service.saveTask(TaskSave{{}, QStringLiteral("x"), {}, {}, {}, QStringLiteral("todo")}).error->kind,
              CalendarEventMutationError::accessDenied);
}

TEST_F(CalendarServiceTest, DeletingOneOccurrenceKeepsTheOthers)
{
    const QList<EventModel> before = standups();
    ASSERT_EQ(before.size(), 4);
    // originalStart limits the delete to the occurrence of 9 January. The series stays in one
    // piece, with that date listed as an exception.
    ASSERT_FALSE(service.deleteEvent(before[1].id, before[1].originalStart));
    const QList<EventModel> after = standups();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0].start, before[0].start);
    EXPECT_EQ(after[1].start, before[2].start);
    EXPECT_EQ(after[2].start, before[3].start);
    EXPECT_TRUE(readItem(QStringLiteral("work"), QStringLiteral("weekly.ics")).contains("EXDATE"));
}

TEST_F(CalendarServiceTest, EditingOneOccurrenceWritesAnOverride)
{
    const QList<EventModel> before = standups();
    ASSERT_EQ(before.size(), 4);
    // Names the occurrence of 16 January by its original start and moves it from 10:00 to 11:00
    // Berlin time. The new version is written beside the series under a RECURRENCE-ID, so the
    // other three compare equal to what they were.
    EventSave save{before[2].id, before[2].originalStart, QStringLiteral("Planning"), before[2].start.addSecs(3600),
                   before[2].end.addSecs(3600), false, QString(), QString(), QStringLiteral("work")};
    ASSERT_FALSE(service.saveEvent(save));
    const QList<EventModel> after = standups();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2].title, QStringLiteral("Planning"));
    EXPECT_EQ(after[2].start, before[2].start.addSecs(3600));
    // The changed occurrence still counts as part of a repeating event.
    EXPECT_TRUE(after[2].hasRecurrenceRules);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_TRUE(readItem(QStringLiteral("work"), QStringLiteral("weekly.ics")).contains("RECURRENCE-ID"));
}

TEST_F(CalendarServiceTest, EditingKeepsUnknownPropertiesAndTheZone)
{
    const EventModel first = standups().first();
    // With no original start the edit applies to the series as a whole: the title changes, while
    // the rule and all four occurrences stay.
    EventSave save{first.id, std::nullopt, QStringLiteral("Daily"), first.start, first.end, false, QString(), QString(),
                   QStringLiteral("work")};
    ASSERT_FALSE(service.saveEvent(save));
    const QByteArray text = readItem(QStringLiteral("work"), QStringLiteral("weekly.ics"));
    EXPECT_TRUE(text.contains("X-CUSTOM-THING:keep me"));
    EXPECT_TRUE(text.contains("RRULE:FREQ=WEEKLY;COUNT=4"));
    // The start has to keep its zone rather than be rewritten in UTC, which would move later
    // occurrences by an hour once summer time changes.
    EXPECT_TRUE(text.contains("DTSTART;TZID=Europe/Berlin:20240102T100000"));
    EXPECT_EQ(standups().size(), 4);
    EXPECT_EQ(standups().first().title, QStringLiteral("Daily"));
}

TEST_F(CalendarServiceTest, AllDaySpanSurvivesReadEditSave)
{
    const auto find = [this] {
        for (const EventModel& e : service.events(utc(2024, 1, 1), utc(2024, 2, 1), {QStringLiteral("work")}))
            if (e.id == QLatin1String("offsite"))
                return e;
        return EventModel();
    };
    const EventModel read = find();
    ASSERT_TRUE(read.isAllDay);
    // Passes back exactly what was read, apart from the title. If reading and writing treated the
    // exclusive end date differently, each save would make the event a day longer or shorter.
    EventSave save{read.id, read.originalStart, QStringLiteral("Offsite!"), read.start, read.end, true, QString(), QString(),
                   QStringLiteral("work")};
    ASSERT_FALSE(service.saveEvent(save));
    const EventModel again = find();
    EXPECT_EQ(again.start, read.start);
    EXPECT_EQ(again.end, read.end);
    const QByteArray text = readItem(QStringLiteral("work"), QStringLiteral("offsite.ics"));
    EXPECT_TRUE(text.contains("DTSTART;VALUE=DATE:20240108"));
    EXPECT_TRUE(text.contains("DTEND;VALUE=DATE:20240111"));
}

TEST_F(CalendarServiceTest, SaveChecksInOrderAndLastsAMinute)
{
    // Wrong in several ways at once: unknown calendar, blank title and no length. Each step below
    // mends one thing, so the error that comes next shows the order of the checks: access,
    // calendar, title, then the write itself.
    EventSave save{std::nullopt, std::nullopt, QStringLiteral("   "), utc(2024, 1, 5, 10), utc(2024, 1, 5, 10), false,
                   QStringLiteral("  "), QString(), QStringLiteral("nowhere")};
    fake->forcedAccess = CalendarAccess::denied;
    EXPECT_EQ(service.saveEvent(save)->kind, CalendarEventMutationError::accessDenied);
    fake->forcedAccess.reset();
    EXPECT_EQ(service.saveEvent(save)->kind, CalendarEventMutationError::calendarReadOnly);
    save.calendarID = QStringLiteral("todo");   // a reminders list takes no events
    EXPECT_EQ(service.saveEvent(save)->kind, CalendarEventMutationError::calendarReadOnly);
    save.calendarID = QStringLiteral("work");
    EXPECT_EQ(service.saveEvent(save)->kind, CalendarEventMutationError::invalidTitle);
    save.title = QStringLiteral("  Lunch  ");
    fake->writeError = QStringLiteral("disk full");
    EXPECT_EQ(service.saveEvent(save)->storeMessage, QStringLiteral("disk full"));
    fake->writeError.clear();
    ASSERT_FALSE(service.saveEvent(save));
    const QList<EventModel> items = service.events(utc(2024, 1, 5), utc(2024, 1, 6), {QStringLiteral("work")});
    // Exactly one item also shows that the refused saves left nothing behind.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, QStringLiteral("Lunch"));
    // Start and end were both 10:00, so the end is moved to 10:01. The blank location is stored as
    // none, and the title has lost its outer spaces.
    EXPECT_EQ(items[0].end, items[0].start.addSecs(60));
    EXPECT_EQ(items[0].location, std::nullopt);
}

TEST_F(CalendarServiceTest, DeleteOfAnUnknownIdIsEventNotFound)
{
    EXPECT_EQ(service.deleteEvent(QStringLiteral("gone"))->kind, CalendarEventMutationError::eventNotFound);
    // The id exists but belongs to a task, and "meeting" below belongs to an event. Each delete
    // has to refuse the other kind instead of removing it.
    EXPECT_EQ(service.deleteEvent(QStringLiteral("r-same"))->kind, CalendarEventMutationError::eventNotFound);
    EXPECT_EQ(service.deleteTask(QStringLiteral("meeting"))->kind, CalendarEventMutationError::eventNotFound);
}

TEST_F(CalendarServiceTest, RemindAtIsTriState)
{
    writeItem(QStringLiteral("todo"), QStringLiteral("alarms.ics"),
              {"BEGIN:VTODO", "UID:alarms", "SUMMARY:Call mum", "BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER:-PT15M",
               "END:VALARM", "BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER;VALUE=DATE-TIME:20240103T180000Z", "END:VALARM",
               "BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER;VALUE=DATE-TIME:20240103T090000Z", "END:VALARM", "END:VTODO"});
    open();
    auto task = [this] { return CalendarService::makeTaskItem(*fake->item(QStringLiteral("alarms"))); };
    // The reminder is the earliest alarm with a fixed time: 09:00, although the file lists 18:00
    // first. The relative alarm has no due date to count from.
    EXPECT_EQ(task().remindAt, utc(2024, 1, 3, 9));
    // Absent: every alarm stays, the relative one included.
    ASSERT_TRUE(service.saveTask(TaskSave{QStringLiteral("alarms"), QStringLiteral("Call mum"), {}, {}, {}, {}}).ok());
    EXPECT_TRUE(fake->item(QStringLiteral("alarms"))->hasRelativeAlarms);
    EXPECT_EQ(task().remindAt, utc(2024, 1, 3, 9));
    // A moment: one alarm at it.
    ASSERT_TRUE(service.saveTask(TaskSave{QStringLiteral("alarms"), QStringLiteral("Call mum"), {},
                                          std::optional<QDateTime>(utc(2024, 1, 4, 8)), {}, {}}).ok());
    EXPECT_FALSE(fake->item(QStringLiteral("alarms"))->hasRelativeAlarms);
    EXPECT_EQ(task().remindAt, utc(2024, 1, 4, 8));
    // None: no alarm left.
    ASSERT_TRUE(service.saveTask(TaskSave{QStringLiteral("alarms"), QStringLiteral("Call mum"), {},
                                          std::optional<QDateTime>(), {}, {}}).ok());
    EXPECT_EQ(task().remindAt, std::nullopt);
}

TEST_F(CalendarServiceTest, DueTimeSurvivesWhileItsDayStays)
{
    writeItem(QStringLiteral("todo"), QStringLiteral("timed.ics"),
              {"BEGIN:VTODO", "UID:timed", "SUMMARY:Report", "DUE:20240105T153000Z", "END:VTODO"});
    open();
    const QDateTime due = *fake->item(QStringLiteral("timed"))->due;
    // The due date passed is on the stored day, so 15:30 UTC is kept. Below, a day later, the time
    // is dropped even though the value passed still has one, and the task becomes date-only.
    ASSERT_TRUE(service.saveTask(TaskSave{QStringLiteral("timed"), QStringLiteral("Report v2"), due, {}, {}, {}}).ok());
    EXPECT_EQ(*fake->item(QStringLiteral("timed"))->due, utc(2024, 1, 5, 15, 30));
    ASSERT_TRUE(service.saveTask(TaskSave{QStringLiteral("timed"), QStringLiteral("Report v2"), due.addDays(1), {}, {}, {}}).ok());
    const StoredItem moved = *fake->item(QStringLiteral("timed"));
    EXPECT_FALSE(moved.dueHasTime);
    // The day is taken in local time, because 15:30 UTC on 5 January is already the 6th in a zone
    // nine hours ahead.
    EXPECT_EQ(*moved.due, QDateTime(due.toLocalTime().date().addDays(1), QTime(0, 0)));
}

TEST_F(CalendarServiceTest, TasksOfTodayAndCompletedToday)
{
    // Fixes "today" at 3 January 2024, so an overdue task and one with no date both belong to the
    // list while the one due on the 4th does not.
    service.now = [] { return QDateTime(QDate(2024, 1, 3), QTime(12, 0)); };
    writeItem(QStringLiteral("todo"), QStringLiteral("old.ics"),
              {"BEGIN:VTODO", "UID:old", "SUMMARY:Overdue", "DUE;VALUE=DATE:20231220", "CREATED:20231201T000000Z", "END:VTODO"});
    writeItem(QStringLiteral("todo"), QStringLiteral("open.ics"),
              {"BEGIN:VTODO", "UID:open", "SUMMARY:No date", "CREATED:20231215T000000Z", "END:VTODO"});
    open();
    QStringList ids;
    for (const TaskItem& t : service.todayTasks(QStringLiteral("todo")))
        ids.append(t.id);
    // Newest created first, those without a creation date last; tomorrow's stays out.
    EXPECT_EQ(ids.mid(0, 2), (QStringList{QStringLiteral("open"), QStringLiteral("old")}));
    EXPECT_FALSE(ids.contains(QStringLiteral("r-tomorrow")));
    EXPECT_TRUE(ids.contains(QStringLiteral("r-same")));

    // Back to the real clock, so that completing the task and asking for today's completed ones
    // fall on the same day.
    service.now = [] { return QDateTime::currentDateTime(); };
    service.setReminderCompleted(QStringLiteral("open"), true);
    const QList<TaskItem> done = service.completedTodayTasks(QStringLiteral("todo"));
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].id, QStringLiteral("open"));
    EXPECT_TRUE(done[0].isCompleted);
    service.setReminderCompleted(QStringLiteral("open"), false);
    EXPECT_TRUE(service.completedTodayTasks(QStringLiteral("todo")).isEmpty());
}

TEST_F(CalendarServiceTest, EnsureReminderListOrderAndRefusal)
{
    // The remembered id first, then a writable list of that title, then a new one.
    EXPECT_EQ(*service.ensureReminderList(QStringLiteral("Duviv Tasks"), QStringLiteral("todo")).value, QStringLiteral("todo"));
    EXPECT_EQ(*service.ensureReminderList(QStringLiteral("Errands"), QStringLiteral("gone")).value, QStringLiteral("todo"));
    fake->createError = QStringLiteral("read-only file system");
    // No list has this title yet, so one has to be created, and the store's own message comes back
    // with the refusal.
    const auto refused = service.ensureReminderList(QStringLiteral("Duviv Tasks"), std::nullopt);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error->storeMessage, QStringLiteral("read-only file system"));
    fake->createError.clear();
    const auto made = service.ensureReminderList(QStringLiteral("Duviv Tasks"), std::nullopt);
    ASSERT_TRUE(made.ok());
    // The same request again finds the new list by its title and returns its id rather than making
    // a second one.
    EXPECT_EQ(*service.ensureReminderList(QStringLiteral("Duviv Tasks"), std::nullopt).value, *made.value);
    bool found = false;
    for (const CalendarModel& c : service.writableReminderLists())
        found = found || (c.id == *made.value && c.title == QStringLiteral("Duviv Tasks"));
    EXPECT_TRUE(found);
    // The list exists by now, yet access is checked before it is looked up.
    fake->forcedAccess = CalendarAccess::denied;
    EXPECT_EQ(service.ensureReminderList(QStringLiteral("Duviv Tasks"), std::nullopt).error->kind,
              CalendarEventMutationError::accessDenied);
}

TEST_F(CalendarServiceTest, NewTaskNeedsAKnownList)
{
    EXPECT_EQ(service.saveTask(TaskSave{{}, QStringLiteral("x"), {}, {}, {}, QStringLiteral("../todo")}).error->kind,
              CalendarEventMutationError::calendarNotFound);
    EXPECT_EQ(service.saveTask(TaskSave{{}, QStringLiteral(" \n "), {}, {}, {}, QStringLiteral("todo")}).error->kind,
              CalendarEventMutationError::invalidTitle);
    // A new task keeps only the day of its due date, so 15:00 is dropped and local midnight is
    // stored. An edit that stays on the same day behaves differently and keeps a stored time.
    const auto made = service.saveTask(TaskSave{{}, QStringLiteral("  Buy bread "), QDateTime(QDate(2024, 1, 3), QTime(15, 0)),
                                                {}, {}, QStringLiteral("todo")});
    ASSERT_TRUE(made.ok());
    const StoredItem item = *fake->item(*made.value);
    EXPECT_EQ(item.title, QStringLiteral("Buy bread"));
    EXPECT_FALSE(item.dueHasTime);
    EXPECT_EQ(*item.due, local(2024, 1, 3));
}

} // namespace
} // namespace tindral::test
