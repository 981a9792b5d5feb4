/*
 * Checks the folder-based calendar store on its own, with small iCalendar files written into a
 * temporary root. The fixture lays out the folders and opens the store, and the tests then compare
 * what it reads, or change files and ask again. Writes go both through the store and past it, to
 * show which files are parsed again and when a change is announced. Announcements are timed by a
 * test clock that moves only when a test advances it, so a test has to advance it before it can
 * expect a signal.
 */
#include "CalendarFixture.h"
#include "calendar/CalendarService.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimeZone>

namespace tindral::test {
namespace {

// The shared layout is an event calendar with one file for each kind of time plus a broken one, a
// folder that only holds another calendar, and a reminder list. Tests that need more write it
// themselves and, where the store must start afresh, call open() again.
class VdirStoreTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        makeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
        // Tuesdays at 10:00 in Berlin, five times; the second one dropped, the third moved.
        writeItem(QStringLiteral("work"), QStringLiteral("weekly.ics"),
                  {"BEGIN:VEVENT", "UID:weekly", "SUMMARY:Standup", "DTSTART;TZID=Europe/Berlin:20240102T100000",
                   "DTEND;TZID=Europe/Berlin:20240102T103000", "RRULE:FREQ=WEEKLY;COUNT=5",
                   "EXDATE;TZID=Europe/Berlin:20240109T100000", "END:VEVENT", "BEGIN:VEVENT", "UID:weekly",
                   "RECURRENCE-ID;TZID=Europe/Berlin:20240116T100000", "SUMMARY:Standup (moved)",
                   "DTSTART;TZID=Europe/Berlin:20240117T140000", "DTEND;TZID=Europe/Berlin:20240117T143000",
                   "END:VEVENT"});
        // DTEND is the first day after the event, so this one covers three days, the 8th, 9th and
        // 10th.
        writeItem(QStringLiteral("work"), QStringLiteral("allday.ics"),
                  {"BEGIN:VEVENT", "UID:allday", "SUMMARY:Offsite", "DTSTART;VALUE=DATE:20240108",
                   "DTEND;VALUE=DATE:20240111", "END:VEVENT"});
        writeItem(QStringLiteral("work"), QStringLiteral("utc.ics"),
                  {"BEGIN:VEVENT", "UID:utc", "SUMMARY:Call", "DTSTART:20240103T120000Z", "DTEND:20240103T130000Z",
                   "END:VEVENT"});
        // This time has neither a Z nor a zone, so it means nine o'clock wherever the reader is.
        writeItem(QStringLiteral("work"), QStringLiteral("floating.ics"),
                  {"BEGIN:VEVENT", "UID:floating", "SUMMARY:Breakfast", "DTSTART:20240104T090000",
                   "DTEND:20240104T100000", "END:VEVENT"});
        // Lies beside the good files in every test, so each read of this folder also shows that
        // one unreadable file does not hide the others.
        writeFile(root + QStringLiteral("/work/broken.ics"), "this is not a calendar\n");
        makeCalendar(QStringLiteral("acct"), QStringLiteral("Fastmail"));
        // With its colour file gone, the folder has a name and a subfolder but no items. It is
        // then not listed as a calendar, and its name becomes the account of the calendar inside
        // it.
        QFile::remove(root + QStringLiteral("/acct/color"));
        makeCalendar(QStringLiteral("acct/home"), QStringLiteral("Home"));
        makeCalendar(QStringLiteral("todo"), QStringLiteral("Errands"));
        writeItem(QStringLiteral("todo"), QStringLiteral("milk.ics"),
                  {"BEGIN:VTODO", "UID:milk", "SUMMARY:Milk", "DUE;VALUE=DATE:20240105", "END:VTODO"});
        // Comes last, so that the store starts with the complete layout on disk.
        open();
    }

    // Reads from 1 January up to but not including 1 February, in UTC. Everything the fixture puts
    // into the work folder falls inside that month.
    QList<StoredItem> january(const QStringList& ids = {QStringLiteral("work")})
    {
        return vdir->events(utc(2024, 1, 1), utc(2024, 2, 1), ids);
    }
    // Returns the first item with that title. An empty result is a valid answer, which lets tests
    // check that something is missing.
    static std::optional<StoredItem> byTitle(const QList<StoredItem>& items, const QString& title)
    {
        for (const StoredItem& i : items)
            if (i.title == title)
                return i;
        return std::nullopt;
    }
};

TEST_F(VdirStoreTest, FoldersBecomeCalendarsAccountsAndLists)
{
    const QList<StoredCalendar> cals = vdir->calendars();
    // Four folders were made, but the one that only holds another calendar is not a calendar
    // itself. The reminder list comes after the event calendars. It was made by the same kind of
    // call as they were and is set apart by the VTODO in it.
    ASSERT_EQ(cals.size(), 3);
    struct Row {
        const char* id;
        const char* title;
        const char* account;
        bool reminders;
    } rows[] = {{"acct/home", "Home", "Fastmail", false}, {"work", "Work", "Other", false}, {"todo", "Errands", "Other", true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(cals[i].id, QLatin1String(rows[i].id));
        EXPECT_EQ(cals[i].title, QLatin1String(rows[i].title));
        EXPECT_EQ(cals[i].account, QLatin1String(rows[i].account));
        EXPECT_EQ(cals[i].isReminderList, rows[i].reminders);
    }
    EXPECT_EQ(cals[1].color, QColor(QStringLiteral("#ff3b30")));
}

TEST_F(VdirStoreTest, FoldersTheSyncToolFetchesFromTheWebAreSubscriptions)
{
    // The account folder is filled from a web address; "work" from a calendar server.
    const QString config = dir.path() + QStringLiteral("/vdirsyncer-config");
    // Each pair names two storages, and the one of type filesystem leads to a folder here. The
    // first path ends in a slash and names the parent of acct/home, so the store has to match
    // folders below a path and not just equal strings.
    writeFile(config, QStringLiteral("[pair feeds]\na = \"feeds_web\"\nb = \"feeds_local\"\ncollections = null\n"
                                     "[storage feeds_web]\ntype = \"http\"\nurl = \"https://example.org/h.ics\"\n"
                                     "[storage feeds_local]\ntype = \"filesystem\"\npath = \"%1/acct/\"\n"
                                     "[pair work]\na = \"dav\"\nb = \"work_local\"\n"
                                     "[storage dav]\ntype = \"caldav\"\nurl = \"https://dav.example.org/\"\n"
                                     "[storage work_local]\ntype = \"filesystem\"\npath = \"%1/work\"\n")
                              .arg(root)
                              .toUtf8());
    vdir->setSyncConfigPath(config);
    for (const StoredCalendar& c : vdir->calendars()) {
        SCOPED_TRACE(c.id.toStdString());
        // Only the folder below the web source is a subscription. The work folder is synced as
        // well, but from a calendar server, which does not make it one.
        EXPECT_EQ(c.isSubscribed, c.id == QLatin1String("acct/home"));
        EXPECT_EQ(c.account, QStringLiteral("Other"));   // a subscription belongs to no account
    }
}

// What the sync tool fills from a source that takes no changes (a web subscription, or a
// storage marked read-only) is read-only here: the next sync would throw an edit away.
TEST_F(VdirStoreTest, FoldersFilledFromSourcesThatTakeNoChangesAreReadOnly)
{
    makeCalendar(QStringLiteral("feed"), QStringLiteral("Holidays"), QStringLiteral("VEVENT"));
    makeCalendar(QStringLiteral("shared"), QStringLiteral("Team"), QStringLiteral("VEVENT"));
    const QString config = dir.path() + QStringLiteral("/vdirsyncer-config");
    // Three cases side by side: a web address is subscribed and read-only, a calendar server
    // marked read_only is read-only without being a subscription, and a plain calendar server
    // stays writable.
    writeFile(config, QStringLiteral("[pair feed]\na = \"feed_web\"\nb = \"feed_local\"\ncollections = null\n"
                                     "[storage feed_web]\ntype = \"http\"\nurl = \"https://example.org/h.ics\"\n"
                                     "[storage feed_local]\ntype = \"filesystem\"\npath = \"%1/feed\"\n"
                                     "[pair shared]\na = \"team_dav\"\nb = \"team_local\"\n"
                                     "[storage team_dav]\ntype = \"caldav\"\nurl = \"https://dav.example.org/\"\n"
                                     "read_only = true\n"
                                     "[storage team_local]\ntype = \"filesystem\"\npath = \"%1/shared\"\n"
                                     "[pair work]\na = \"dav\"\nb = \"work_local\"\n"
                                     "[storage dav]\ntype = \"caldav\"\nurl = \"https://dav.example.org/\"\n"
                                     "[storage work_local]\ntype = \"filesystem\"\npath = \"%1/work\"\n")
                              .arg(root)
                              .toUtf8());
    vdir->setSyncConfigPath(config);
    QHash<QString, StoredCalendar> byId;
    for (const StoredCalendar& c : vdir->calendars())
        byId.insert(c.id, c);
    // Looked up first because operator[] on a QHash inserts a default entry for a missing key, and
    // the checks below would then judge an empty calendar.
    ASSERT_TRUE(byId.contains(QStringLiteral("feed")) && byId.contains(QStringLiteral("shared")));
    EXPECT_FALSE(byId[QStringLiteral("feed")].writable);
    EXPECT_TRUE(byId[QStringLiteral("feed")].isSubscribed);
    EXPECT_FALSE(byId[QStringLiteral("shared")].writable);
    EXPECT_FALSE(byId[QStringLiteral("shared")].isSubscribed);
    EXPECT_TRUE(byId[QStringLiteral("work")].writable);

    // Nothing is written into them.
    StoredEventChange change;
    // A complete and valid new event, so that the calendar it is meant for is the only reason to
    // refuse it.
    change.calendarId = QStringLiteral("feed");
    change.title = QStringLiteral("Mine");
    change.start = utc(2024, 1, 5, 10);
    change.end = utc(2024, 1, 5, 11);
    EXPECT_FALSE(vdir->saveEvent(change).ok);
    // Looks at the folder itself, since a refusal must also leave no file behind.
    EXPECT_TRUE(QDir(root + QStringLiteral("/feed")).entryList({QStringLiteral("*.ics")}, QDir::Files).isEmpty());
}

// A "color" file as servers and the sync tool write it (alpha last), and the short forms.
TEST(VdirCalendarColors, ReadsRgbRrggbbAndRrggbbaaWritesRrggbbaa)
{
    // The expected colours show the byte order. In #FF8800FF the bytes are red FF, green 88, blue
    // 00 and alpha FF. Qt reads eight digits with alpha first, which would make red 88, green 00
    // and blue FF.
    struct Row {
        const char* text;
        QColor color;   // invalid: not a colour
    } rows[] = {
        {"#FF8800FF", QColor(0xff, 0x88, 0x00)},          // orange, not purple
        {"#ff880080", QColor(0xff, 0x88, 0x00, 0x80)},
        {"#3a87f2", QColor(0x3a, 0x87, 0xf2)},
        {"#f80", QColor(0xff, 0x88, 0x00)},
        {"  #30D158\n", QColor(0x30, 0xd1, 0x58)},
        {"#12345", QColor()},
        {"orange", QColor()},
        {"#GG8800FF", QColor()},
        {"", QColor()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const QColor c = VdirCalendarStore::colorFromText(QString::fromLatin1(row.text));
        // Validity is compared first because an invalid QColor still returns an rgba value, the
        // same as opaque black. Comparing only the values could take a refused text for a colour.
        EXPECT_EQ(c.isValid(), row.color.isValid());
        if (row.color.isValid())
            EXPECT_EQ(c.rgba(), row.color.rgba());
    }
    // Always eight digits in upper case with alpha last, even for an opaque colour.
    EXPECT_EQ(VdirCalendarStore::colorText(QColor(0xff, 0x88, 0x00)), QStringLiteral("#FF8800FF"));
    EXPECT_EQ(VdirCalendarStore::colorText(QColor(0x3a, 0x87, 0xf2, 0x80)), QStringLiteral("#3A87F280"));
}

TEST_F(VdirStoreTest, AColorFileWithItsAlphaLastIsReadAsWritten)
{
    writeFile(root + QStringLiteral("/work/color"), "#FF8800FF");
    for (const StoredCalendar& c : vdir->calendars())
        if (c.id == QLatin1String("work"))
            EXPECT_EQ(c.color, QColor(0xff, 0x88, 0x00));
    // A new calendar's colour file is written the same way.
    const StoreResult made = vdir->createCalendar(QStringLiteral("New"), false, QStringLiteral("work"));
    ASSERT_TRUE(made.ok);
    // The value returned for a new calendar is its id, which is also its folder's path below the
    // root.
    QFile color(root + QLatin1Char('/') + made.value + QStringLiteral("/color"));
    ASSERT_TRUE(color.open(QIODevice::ReadOnly));
    // No colour was passed in, so this is the store's default, written with full alpha.
    EXPECT_EQ(color.readAll().trimmed(), QByteArray("#3A87F2FF"));
}

// A folder holding events and reminders: its events are events, its reminders are listed
// among the reminders.
// A day the calendar does not have (31 February, as a sync tool may pass it on from a
// hand-written invitation) stands where libical's arithmetic puts it, 2 March, and the file
// is found for that week (fixtures/nonexistent-day.ics).
TEST_F(VdirStoreTest, AnEventOnADayThatDoesNotExistIsFoundWhereItFallsAfterTheMonthsEnd)
{
    // The path is built from a macro set at compile time, so the test does not depend on the
    // directory it is started from.
    QFile fixture(QStringLiteral(TINDRAL_TESTS_DIR "/calendar/fixtures/nonexistent-day.ics"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    writeFile(root + QStringLiteral("/work/nonexistent-day.ics"), fixture.readAll());
    // The span holds 2 March but neither end of it is near the day as written in the file.
    // February 2024 has 29 days, so the 31st is two days past its end, which gives 2 March. A
    // store that sorted files by the written month alone would miss it here.
    const QList<StoredItem> week = vdir->events(utc(2024, 2, 26), utc(2024, 3, 4), {QStringLiteral("work")});
    const std::optional<StoredItem> review = byTitle(week, QStringLiteral("Review"));
    ASSERT_TRUE(review);
    const QTimeZone berlin("Europe/Berlin");
    EXPECT_EQ(review->start, QDateTime(QDate(2024, 3, 2), QTime(10, 0), berlin));
    EXPECT_EQ(review->end, QDateTime(QDate(2024, 3, 2), QTime(11, 0), berlin));
}

TEST_F(VdirStoreTest, AMixedFolderShowsItsEventsAndItsReminders)
{
    makeCalendar(QStringLiteral("mixed"), QStringLiteral("Family"));
    writeItem(QStringLiteral("mixed"), QStringLiteral("party.ics"),
              {"BEGIN:VEVENT", "UID:party", "SUMMARY:Party", "DTSTART:20240105T180000Z", "DTEND:20240105T200000Z",
               "END:VEVENT"});
    writeItem(QStringLiteral("mixed"), QStringLiteral("cake.ics"),
              {"BEGIN:VTODO", "UID:cake", "SUMMARY:Order the cake", "DUE:20240105T090000Z", "END:VTODO"});
    CalendarService service(vdir.get());
    ASSERT_EQ(vdir->requestAccess(), CalendarAccess::fullAccess);
    // One folder appears as two entries with the same id, one flagged as a reminder list and one
    // not. Code that looks calendars up by id alone has to expect both.
    int asCalendar = 0, asList = 0;
    for (const CalendarModel& c : service.calendars())
        if (c.id == QLatin1String("mixed"))
            (c.isReminder ? asList : asCalendar) += 1;
    EXPECT_EQ(asCalendar, 1);
    EXPECT_EQ(asList, 1);
    // A single id asks for both kinds, and only the type of each item tells them apart.
    const QList<EventModel> items = service.events(utc(2024, 1, 5), utc(2024, 1, 6), {QStringLiteral("mixed")});
    QStringList events, reminders;
    for (const EventModel& e : items)
        (e.type.isReminder() ? reminders : events).append(e.title);
    EXPECT_EQ(events, QStringList{QStringLiteral("Party")});
    EXPECT_EQ(reminders, QStringList{QStringLiteral("Order the cake")});
    // Its reminders list takes new reminders; it stays an event calendar for new events.
    bool listed = false;
    for (const CalendarModel& c : service.writableReminderLists())
        listed = listed || c.id == QLatin1String("mixed");
    EXPECT_TRUE(listed);
    bool eventCalendar = false;
    for (const CalendarModel& c : service.writableEventCalendars())
        eventCalendar = eventCalendar || c.id == QLatin1String("mixed");
    EXPECT_TRUE(eventCalendar);
}

TEST_F(VdirStoreTest, WeeklySeriesSkipsItsExdateAndMovesItsOverride)
{
    QList<StoredItem> standups;
    // Selected by UID because the moved occurrence has a title of its own.
    for (const StoredItem& i : january())
        if (i.uid == QLatin1String("weekly"))
            standups.append(i);
    ASSERT_EQ(standups.size(), 4);
    // Berlin is an hour ahead of UTC in winter.
    EXPECT_EQ(standups[0].start, utc(2024, 1, 2, 9));
    EXPECT_EQ(standups[0].end, utc(2024, 1, 2, 9, 30));
    // The zone name is kept beside the time. The times themselves are compared as moments, so a
    // start in Berlin equals its UTC counterpart.
    EXPECT_EQ(standups[0].timeZone, QStringLiteral("Europe/Berlin"));
    EXPECT_TRUE(standups[0].recurring);
    EXPECT_EQ(standups[1].start, utc(2024, 1, 17, 13));
    EXPECT_EQ(standups[1].originalStart, utc(2024, 1, 16, 9));
    // Marked as detached because it comes from its own VEVENT with a RECURRENCE-ID and not from
    // the rule.
    EXPECT_TRUE(standups[1].detached);
    EXPECT_EQ(standups[1].title, QStringLiteral("Standup (moved)"));
    EXPECT_EQ(standups[2].start, utc(2024, 1, 23, 9));
    EXPECT_EQ(standups[3].start, utc(2024, 1, 30, 9));
}

TEST_F(VdirStoreTest, TimesOfEveryKind)
{
    const QList<StoredItem> items = january();
    const auto allDay = byTitle(items, QStringLiteral("Offsite"));
    ASSERT_TRUE(allDay);
    EXPECT_TRUE(allDay->isAllDay);
    // Midnight in the local zone, since a date alone names no zone.
    EXPECT_EQ(allDay->start, local(2024, 1, 8));
    EXPECT_EQ(allDay->end, local(2024, 1, 10, 23, 59, 59));   // DTEND − 1 s
    const auto call = byTitle(items, QStringLiteral("Call"));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->start, utc(2024, 1, 3, 12));
    // A time ending in Z names no zone, so the field stays empty instead of saying UTC.
    EXPECT_TRUE(call->timeZone.isEmpty());
    const auto breakfast = byTitle(items, QStringLiteral("Breakfast"));
    ASSERT_TRUE(breakfast);
    EXPECT_EQ(breakfast->start, local(2024, 1, 4, 9));   // floating: the local zone
}

TEST_F(VdirStoreTest, SpansAreHalfOpen)
{
    // The call runs from 12:00 to 13:00 UTC. It belongs to a span when it starts before the span's
    // end and ends after the span's start. For 12:59 to 13:00 both hold. For 13:00 to 14:00 the
    // second fails, because 13:00 is not after 13:00.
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
        EXPECT_EQ(byTitle(vdir->events(r.from, r.to, {QStringLiteral("work")}), QStringLiteral("Call")).has_value(), r.found);
    }
}

TEST_F(VdirStoreTest, BrokenFileIsSkippedAndKept)
{
    DiagCapture capture;
    EXPECT_EQ(january().size(), 7);   // four standups, the offsite, the call, breakfast
    // The file has to be there byte for byte afterwards. It belongs to the user, so reading must
    // neither delete nor rewrite it.
    EXPECT_EQ(readItem(QStringLiteral("work"), QStringLiteral("broken.ics")), QByteArray("this is not a calendar\n"));
}

TEST_F(VdirStoreTest, OversizedFileIsSkipped)
{
    QByteArray big = ics({"BEGIN:VEVENT", "UID:big", "SUMMARY:Big", "DTSTART:20240103T120000Z", "DESCRIPTION:x",
                          "END:VEVENT"});
    // DESCRIPTION: is 12 characters long, so the filling goes in just before the x. It alone is as
    // long as the size limit, which puts the whole file over it, while the event around it stays
    // complete.
    big.insert(big.indexOf("DESCRIPTION:x") + 12, QByteArray(int(VdirCalendarStore::maxFileSize), 'x'));
    writeFile(root + QStringLiteral("/work/big.ics"), big);
    // Opened again so that the store meets the large file on a fresh start.
    open();
    EXPECT_FALSE(byTitle(january(), QStringLiteral("Big")));
}

TEST_F(VdirStoreTest, IdsThatLeaveTheRootAreRefused)
{
    const QString outside = dir.path() + QStringLiteral("/outside");
    // The folder really exists, so a refusal cannot come from a missing target, and a write that
    // got through would leave a file to find.
    QDir().mkpath(outside);
    // Three ways out: up from the root, up again after a valid folder name, and an absolute path.
    // The second would pass a check that looks only at the start of the id.
    for (const QString& id : {QStringLiteral("../outside"), QStringLiteral("work/../../outside"), outside}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(vdir->events(utc(2024, 1, 1), utc(2024, 2, 1), {id}).isEmpty());
        StoredEventChange change;
        change.calendarId = id;
        change.title = QStringLiteral("Escape");
        change.start = utc(2024, 1, 5, 10);
        change.end = utc(2024, 1, 5, 11);
        EXPECT_FALSE(vdir->saveEvent(change).ok);
        // Reading, saving, deleting and looking up are each tried, because each takes an id and
        // has to refuse it by itself.
        EXPECT_FALSE(vdir->deleteItem(id + QStringLiteral("/weekly")).ok);
        EXPECT_FALSE(vdir->item(id).has_value());
    }
    EXPECT_TRUE(QDir(outside).entryList(QDir::Files).isEmpty());
}

TEST_F(VdirStoreTest, OnlyAChangedFileIsParsedAgain)
{
    // The first read parses everything there is, so the count taken next is the baseline.
    january();
    const int before = vdir->parseCount();
    // Written straight to disk, past the store, as another program would do it.
    writeItem(QStringLiteral("work"), QStringLiteral("utc.ics"),
              {"BEGIN:VEVENT", "UID:utc", "SUMMARY:Call again", "DTSTART:20240103T120000Z", "DTEND:20240103T130000Z",
               "END:VEVENT"});
    // Our own write marks the index stale as the watcher would.
    StoredTodoChange touch;
    // Naming an existing UID changes that reminder, here with the title it already has. What
    // matters is that its file is written.
    touch.uid = QStringLiteral("milk");
    touch.title = QStringLiteral("Milk");
    ASSERT_TRUE(vdir->saveTodo(touch).ok);
    EXPECT_TRUE(byTitle(january(), QStringLiteral("Call again")));
    // The changed event file and the rewritten reminder, nothing else.
    EXPECT_EQ(vdir->parseCount() - before, 2);
}

// The calendars are at hand once the index is built, and not again after a change until it
// is built anew; asking never waits for the index (it is never built by asking).
TEST_F(VdirStoreTest, TheCalendarsAreAtHandOnceIndexed)
{
    // This call builds the index, which is why the result is not looked at.
    vdir->calendars();
    EXPECT_TRUE(vdir->calendarsAtHand());
    StoredTodoChange change;
    change.calendarId = QStringLiteral("todo");
    change.title = QStringLiteral("Bread");
    ASSERT_TRUE(vdir->saveTodo(change).ok);
    // The store's own write made the index out of date, so the calendars are no longer at hand.
    EXPECT_FALSE(vdir->calendarsAtHand());
    // Asked a second time because a first question that quietly built the index would make this
    // one answer true.
    EXPECT_FALSE(vdir->calendarsAtHand());
    vdir->calendars();
    EXPECT_TRUE(vdir->calendarsAtHand());
}

TEST_F(VdirStoreTest, OneSignalPerBurstOwnWritesIncluded)
{
    QSignalSpy spy(vdir.get(), &CalendarStore::changed);
    for (int i = 0; i < 3; ++i) {
        StoredTodoChange change;
        change.calendarId = QStringLiteral("todo");
        change.title = QStringLiteral("Task %1").arg(i);
        ASSERT_TRUE(vdir->saveTodo(change).ok);
        // Moves the test clock a little after each write, 0.15 in all. That is too short for the
        // delay to run out, so no signal has been sent by the check below.
        clock.advance(0.05);
    }
    EXPECT_EQ(spy.count(), 0);
    // A full delay after the last write, the three changes are announced with one signal.
    clock.advance(VdirCalendarStore::burstDelay);
    EXPECT_EQ(spy.count(), 1);
    // More time passes to show that no second signal was still waiting.
    clock.advance(1);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(VdirStoreTest, ChangesByOthersAreAnnouncedOnce)
{
    QSignalSpy spy(vdir.get(), &CalendarStore::changed);
    vdir->calendars();   // starts watching
    writeItem(QStringLiteral("work"), QStringLiteral("new1.ics"),
              {"BEGIN:VEVENT", "UID:n1", "SUMMARY:One", "DTSTART:20240103T120000Z", "END:VEVENT"});
    writeItem(QStringLiteral("work"), QStringLiteral("new2.ics"),
              {"BEGIN:VEVENT", "UID:n2", "SUMMARY:Two", "DTSTART:20240103T120000Z", "END:VEVENT"});
    // Let the file watcher deliver its notices (bounded; no timing is asserted).
    for (int i = 0; i < 100 && clock.pendingCount() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Something pending means that a notice arrived and started the delay. Without it the check on
    // the count below would say nothing about how changes are gathered.
    ASSERT_GT(clock.pendingCount(), 0);
    clock.advance(VdirCalendarStore::burstDelay);
    EXPECT_EQ(spy.count(), 1);
    // The read after the signal has to show the new files and not the index from before.
    EXPECT_TRUE(byTitle(january(), QStringLiteral("Two")));
}

TEST_F(VdirStoreTest, EmptyRootGetsACalendarAndAReminderList)
{
    // Removes the root folder itself with all the fixture put in it, which is what a first start
    // looks like.
    QDir(root).removeRecursively();
    open();
    EXPECT_EQ(vdir->requestAccess(), CalendarAccess::fullAccess);
    const QList<StoredCalendar> cals = vdir->calendars();
    // Exactly one of each kind, the event calendar first, so that new events and new reminders
    // both have a place to go.
    ASSERT_EQ(cals.size(), 2);
    EXPECT_EQ(cals[0].title, QStringLiteral("Calendar"));
    EXPECT_FALSE(cals[0].isReminderList);
    EXPECT_EQ(cals[1].title, QStringLiteral("Reminders"));
    EXPECT_TRUE(cals[1].isReminderList);
}

TEST_F(VdirStoreTest, UnusableRootIsDeniedWithAReason)
{
    QDir(root).removeRecursively();
    // A plain file takes the place of the root, so the folder can neither be opened nor created.
    writeFile(root, "a file where the folder should be");
    open();
    EXPECT_EQ(vdir->requestAccess(), CalendarAccess::denied);
    // Being denied is not enough: there has to be a text that tells the user why.
    EXPECT_FALSE(vdir->diagnostic().isEmpty());
}

TEST_F(VdirStoreTest, BirthdaysComeFromContacts)
{
    QDir().mkpath(contacts + QStringLiteral("/book"));
    writeFile(contacts + QStringLiteral("/book/ann.vcf"),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nFN:Ann Lee\r\nBDAY:1990-01-06\r\nEND:VCARD\r\n");
    open();
    // The birthdays have a calendar id of their own that starts with a colon and that no folder
    // here has. They are computed from the contact files.
    const auto birthdays = vdir->events(utc(2024, 1, 1), utc(2024, 2, 1), {QStringLiteral(":birthdays")});
    ASSERT_EQ(birthdays.size(), 1);
    EXPECT_TRUE(birthdays[0].birthday);
    // Born on 6 January 1990, the contact appears on that day in the year asked for, at local
    // midnight.
    EXPECT_EQ(birthdays[0].start, local(2024, 1, 6));
}

TEST_F(VdirStoreTest, ManyOccurrencesAreCapped)
{
    // The rule has neither COUNT nor UNTIL and fires every minute. January alone would hold 31 ×
    // 1440 = 44,640 occurrences.
    writeItem(QStringLiteral("work"), QStringLiteral("minutely.ics"),
              {"BEGIN:VEVENT", "UID:minutely", "SUMMARY:Tick", "DTSTART:20240101T000000Z", "DTEND:20240101T000030Z",
               "RRULE:FREQ=MINUTELY", "END:VEVENT"});
    open();
    int ticks = 0;
    for (const StoredItem& i : january())
        ticks += i.uid == QLatin1String("minutely");
    // The count equals the limit exactly, so the series is cut off there and neither dropped as a
    // whole nor returned in full.
    EXPECT_EQ(ticks, VdirCalendarStore::maxOccurrencesPerSeries);
}

} // namespace
} // namespace tindral::test
