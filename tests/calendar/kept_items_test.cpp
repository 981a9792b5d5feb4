// The folder store keeps what its files read as, not their parsed trees: an edit reads its file
// again from disk and writes what an edit of the file always wrote, a file changed on disk
// since it was indexed is not written over, and the zones files carry alike are kept once.
#include "CalendarFixture.h"

#include <QSaveFile>
#include <QThread>
#include <QTimeZone>

// The checks of which thread's heap holds a block read glibc's own marks: not where the
// address sanitizer's allocator stands in for it.
#if defined(__SANITIZE_ADDRESS__)
#define TINDRAL_GLIBC_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINDRAL_GLIBC_HEAP 0
#endif
#endif
#if !defined(TINDRAL_GLIBC_HEAP) && defined(__GLIBC__)
#define TINDRAL_GLIBC_HEAP 1
#elif !defined(TINDRAL_GLIBC_HEAP)
#define TINDRAL_GLIBC_HEAP 0
#endif

#if TINDRAL_GLIBC_HEAP
#include <sched.h>
#endif

namespace tindral::test {
namespace {

const QStringList kBerlin{
    "BEGIN:VTIMEZONE", "TZID:Europe/Berlin",
    "BEGIN:DAYLIGHT", "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200", "TZNAME:CEST", "DTSTART:19700329T020000",
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3", "END:DAYLIGHT",
    "BEGIN:STANDARD", "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100", "TZNAME:CET", "DTSTART:19701025T030000",
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10", "END:STANDARD",
    "END:VTIMEZONE"};

QStringList lines(const QByteArray& text)
{
    QStringList out = QString::fromUtf8(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return out;
}

// A file's lines without the stamps an edit sets to the time of writing, in order.
QStringList unstamped(const QByteArray& text)
{
    QStringList out;
    for (const QString& l : lines(text))
        if (!l.startsWith(QLatin1String("DTSTAMP:")) && !l.startsWith(QLatin1String("LAST-MODIFIED:")))
            out << l;
    return out;
}

#if TINDRAL_GLIBC_HEAP
// Whether the block that holds a text lies in the main thread's heap: the allocator marks a
// block of another thread's heap in the size word before it.
bool inMainHeap(const QString& s)
{
    const void* block = const_cast<QString&>(s).data_ptr().d_ptr();
    return (static_cast<const size_t*>(block)[-1] & 0x4) == 0;
}
#endif

class KeptItemsTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        makeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
    }

    // One file: its zone, a single event with what the store does not read, a series with a
    // changed occurrence, and a reminder.
    QStringList mixedFile() const
    {
        return kBerlin + QStringList{
            "BEGIN:VEVENT", "UID:single", "SUMMARY:Dentist", "DTSTART;TZID=Europe/Berlin:20260327T110000",
            "DTEND;TZID=Europe/Berlin:20260327T120000", "X-OTHER-TOOL:kept as written",
            "ATTENDEE;CN=Ann:mailto:ann@example.org", "SEQUENCE:2", "END:VEVENT",
            "BEGIN:VEVENT", "UID:weekly", "SUMMARY:Review", "DTSTART;TZID=Europe/Berlin:20260106T163000",
            "DTEND;TZID=Europe/Berlin:20260106T173000", "RRULE:FREQ=WEEKLY;BYDAY=TU", "END:VEVENT",
            "BEGIN:VEVENT", "UID:weekly", "RECURRENCE-ID;TZID=Europe/Berlin:20260113T163000", "SUMMARY:Review (late)",
            "DTSTART;TZID=Europe/Berlin:20260113T180000", "DTEND;TZID=Europe/Berlin:20260113T190000", "END:VEVENT",
            "BEGIN:VTODO", "UID:todo", "SUMMARY:Call back", "X-OTHER-TOOL:also kept", "END:VTODO"};
    }

    StoredEventChange renamedDentist() const
    {
        StoredEventChange change;
        change.uid = QStringLiteral("single");
        change.calendarId = QStringLiteral("work");
        change.title = QStringLiteral("Dentist, renamed");
        change.start = QDateTime(QDate(2026, 3, 27), QTime(11, 0), QTimeZone("Europe/Berlin"));
        change.end = change.start.addSecs(3600);
        return change;
    }
};

TEST_F(KeptItemsTest, AnEditReadsItsFileAgainAndChangesOnlyWhatItEdits)
{
    writeItem(QStringLiteral("work"), QStringLiteral("mixed.ics"), mixedFile());
    open();
    // Indexed and read: the file's tree is let go of.
    ASSERT_FALSE(vdir->events(utc(2026, 1, 1), utc(2026, 4, 1), {QStringLiteral("work")}).isEmpty());
    const QByteArray before = readItem(QStringLiteral("work"), QStringLiteral("mixed.ics"));

    ASSERT_TRUE(vdir->saveEvent(renamedDentist()).ok);
    const QByteArray after = readItem(QStringLiteral("work"), QStringLiteral("mixed.ics"));
    // The edited event's fields are written again at its end; everything else stands as it
    // was, in its order: the zone, the other series, the reminder, what other tools wrote.
    QStringList expected = unstamped(before);
    expected.removeOne(QStringLiteral("SUMMARY:Dentist"));
    expected.removeOne(QStringLiteral("DTSTART;TZID=Europe/Berlin:20260327T110000"));
    expected.removeOne(QStringLiteral("DTEND;TZID=Europe/Berlin:20260327T120000"));
    expected.replace(expected.indexOf(QStringLiteral("SEQUENCE:2")), QStringLiteral("SEQUENCE:3"));
    const qsizetype end = expected.indexOf(QStringLiteral("END:VEVENT"));
    expected.insert(end, QStringLiteral("DTEND;TZID=Europe/Berlin:20260327T120000"));
    expected.insert(end, QStringLiteral("DTSTART;TZID=Europe/Berlin:20260327T110000"));
    expected.insert(end, QStringLiteral("SUMMARY:Dentist\\, renamed"));
    EXPECT_EQ(unstamped(after), expected);

    // And the reminder in the same file, after the store indexed the file again.
    StoredTodoChange todo;
    todo.uid = QStringLiteral("todo");
    todo.calendarId = QStringLiteral("work");
    todo.title = QStringLiteral("Call back soon");
    ASSERT_TRUE(vdir->saveTodo(todo).ok);
    const QStringList withTodo = unstamped(readItem(QStringLiteral("work"), QStringLiteral("mixed.ics")));
    EXPECT_TRUE(withTodo.contains(QStringLiteral("X-OTHER-TOOL:also kept")));
    EXPECT_TRUE(withTodo.contains(QStringLiteral("SUMMARY:Call back soon")));
    EXPECT_TRUE(withTodo.contains(QStringLiteral("SUMMARY:Dentist\\, renamed")));
    EXPECT_EQ(withTodo.count(QStringLiteral("BEGIN:VTIMEZONE")), 1);
    const std::optional<StoredItem> reminder = vdir->item(QStringLiteral("todo"));
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->title, "Call back soon");
}

TEST_F(KeptItemsTest, AFileChangedOnDiskSinceItWasIndexedIsNotWrittenOver)
{
    writeItem(QStringLiteral("work"), QStringLiteral("mixed.ics"), mixedFile());
    open();
    ASSERT_FALSE(vdir->events(utc(2026, 1, 1), utc(2026, 4, 1), {QStringLiteral("work")}).isEmpty());
    // Another program adds an event to the file before the store has heard of it.
    QStringList changed = mixedFile();
    changed += {"BEGIN:VEVENT", "UID:added", "SUMMARY:Added elsewhere", "DTSTART:20260320T100000Z",
                "DTEND:20260320T110000Z", "END:VEVENT"};
    QSaveFile outside(root + QStringLiteral("/work/mixed.ics"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(ics(changed));
    ASSERT_TRUE(outside.commit());

    EXPECT_FALSE(vdir->saveEvent(renamedDentist()).ok);
    EXPECT_EQ(readItem(QStringLiteral("work"), QStringLiteral("mixed.ics")), ics(changed));
    // Read again, the file is the other program's: an edit now keeps its change.
    EXPECT_TRUE(vdir->item(QStringLiteral("added")));
    ASSERT_TRUE(vdir->saveEvent(renamedDentist()).ok);
    const QStringList after = lines(readItem(QStringLiteral("work"), QStringLiteral("mixed.ics")));
    EXPECT_TRUE(after.contains(QStringLiteral("SUMMARY:Added elsewhere")));
    EXPECT_TRUE(after.contains(QStringLiteral("SUMMARY:Dentist\\, renamed")));
}

TEST_F(KeptItemsTest, IndexedFilesKeepNoTreeAndTheirZonesOnce)
{
    for (int i = 0; i < 30; ++i)
        writeItem(QStringLiteral("work"), QStringLiteral("single-%1.ics").arg(i),
                  kBerlin + QStringList{"BEGIN:VEVENT", QStringLiteral("UID:single-%1").arg(i), "SUMMARY:One of many",
                                        QStringLiteral("DTSTART;TZID=Europe/Berlin:202603%1T090000").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                                        "DURATION:PT1H", "END:VEVENT"});
    writeItem(QStringLiteral("work"), QStringLiteral("mixed.ics"), mixedFile());
    writeItem(QStringLiteral("work"), QStringLiteral("todo.ics"),
              {"BEGIN:VTODO", "UID:plain", "SUMMARY:Plain", "END:VTODO"});
    open();
    const QList<StoredItem> month = vdir->events(utc(2026, 3, 1), utc(2026, 4, 1), {QStringLiteral("work")});
    EXPECT_EQ(month.size(), 30 + 1 + 5);   // the singles, the dentist, the Tuesdays of March
    // Only the repeating series' two components stay parsed, and one set of zones for the 31
    // files that write the same VTIMEZONE.
    EXPECT_EQ(vdir->keptSeriesComponents(), 2);
    EXPECT_EQ(vdir->keptZoneSets(), 1);
    // Each series still reads, and the reminders.
    ASSERT_TRUE(vdir->item(QStringLiteral("single-3")));
    EXPECT_EQ(vdir->item(QStringLiteral("single-3"))->timeZone, "Europe/Berlin");
    EXPECT_EQ(vdir->item(QStringLiteral("single-3"))->start, utc(2026, 3, 4, 8));
    const std::optional<StoredItem> late = vdir->item(QStringLiteral("weekly"), utc(2026, 1, 13, 15, 30));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->title, "Review (late)");
    EXPECT_EQ(vdir->todos({QStringLiteral("work")}).size(), 2);
}

// Each file's entry in the index holds only what tells the file: what a read of its events
// needs, and its reminders, lie apart from it, so that the entries of files whose events were
// let go of (most files, once no view shows the calendar) are small. A settled calendar has
// thousands of files.
TEST_F(KeptItemsTest, AFileLetGoOfKeepsASmallEntry)
{
    // Its entry, with its share of the tables it is found by (by name and by UID).
    EXPECT_LE(VdirCalendarStore::indexEntryBytes(), 112u);
    // A file is named by its calendar and its name, not by the whole path to it; its items
    // read and are edited as before.
    writeItem(QStringLiteral("work"), QStringLiteral("mixed.ics"), mixedFile());
    open();
    ASSERT_TRUE(vdir->item(QStringLiteral("weekly")));
    EXPECT_EQ(vdir->indexedNameLength(), QStringLiteral("work/mixed.ics").size());
    vdir->releaseKeptReads();
    ASSERT_TRUE(vdir->saveEvent(renamedDentist()).ok);
    const std::optional<StoredItem> renamed = vdir->item(QStringLiteral("single"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->title, "Dentist, renamed");
    EXPECT_EQ(vdir->indexedNameLength(), QStringLiteral("work/mixed.ics").size());
}

// The index keeps the files' names and UIDs together; a file whose one UID is its name
// ("UID.ics", as sync tools write them: most files) keeps no text for it. Every item is found
// by its UID as before: after the reads are let go of, and once the folders changed.
TEST_F(KeptItemsTest, AUidThatNamesItsFileIsNotKeptTwice)
{
    const auto event = [](const QString& uid, const QString& title) {
        return QStringList{"BEGIN:VEVENT", "UID:" + uid, "SUMMARY:" + title, "DTSTART:20260310T100000Z",
                           "DTEND:20260310T110000Z", "END:VEVENT"};
    };
    const struct {
        QString file;
        QStringList uids;
        qsizetype keptUidLength;   // what the index keeps of them beside the name
    } cases[] = {
        {QStringLiteral("named.ics"), {QStringLiteral("named")}, 0},
        {QStringLiteral("Überlegung.ics"), {QStringLiteral("Überlegung")}, 0},
        {QStringLiteral("other.ics"), {QStringLiteral("elsewhere")}, 9},
        {QStringLiteral("pair.ics"), {QStringLiteral("pair"), QStringLiteral("second")}, 10},
        {QStringLiteral("zz-named.ics"), {QStringLiteral("named")}, 5},   // found in named.ics, before it
    };
    qsizetype kept = 0;
    for (const auto& c : cases) {
        QStringList lines;
        for (const QString& uid : c.uids)
            lines += event(uid, c.file + QLatin1Char(':') + uid);
        writeItem(QStringLiteral("work"), c.file, lines);
        kept += c.keptUidLength;
    }
    open();
    const auto found = [&] {
        QStringList out;
        for (const auto& c : cases)
            for (const QString& uid : c.uids)
                if (const std::optional<StoredItem> item = vdir->item(uid))
                    out << uid + QLatin1Char('=') + item->title;
        return out;
    };
    const QStringList expected{"named=named.ics:named", "Überlegung=Überlegung.ics:Überlegung",
                               "elsewhere=other.ics:elsewhere", "pair=pair.ics:pair", "second=pair.ics:second",
                               "named=named.ics:named"};
    EXPECT_EQ(found(), expected);
    EXPECT_EQ(vdir->indexedUidLength(), kept);
    vdir->releaseKeptReads();
    EXPECT_EQ(vdir->indexedUidLength(), kept);
    EXPECT_EQ(found(), expected);

    // The folders change: an item written, one deleted, a file added from outside.
    StoredEventChange change;
    change.uid = QStringLiteral("second");
    change.calendarId = QStringLiteral("work");
    change.title = QStringLiteral("Second, renamed");
    change.start = utc(2026, 3, 10, 10);
    change.end = utc(2026, 3, 10, 11);
    ASSERT_TRUE(vdir->saveEvent(change).ok);
    ASSERT_TRUE(vdir->deleteItem(QStringLiteral("elsewhere")).ok);
    writeItem(QStringLiteral("work"), QStringLiteral("added.ics"), event(QStringLiteral("added"), QStringLiteral("Added")));
    ASSERT_TRUE(vdir->saveTodo(StoredTodoChange{.calendarId = QStringLiteral("work"), .title = QStringLiteral("New")}).ok);
    EXPECT_EQ(vdir->item(QStringLiteral("second"))->title, "Second, renamed");
    EXPECT_EQ(vdir->item(QStringLiteral("pair"))->title, "pair.ics:pair");
    EXPECT_FALSE(vdir->item(QStringLiteral("elsewhere")));
    ASSERT_TRUE(vdir->item(QStringLiteral("added")));
    EXPECT_EQ(vdir->item(QStringLiteral("added"))->title, "Added");
    EXPECT_EQ(vdir->item(QStringLiteral("Überlegung"))->title, "Überlegung.ics:Überlegung");
    EXPECT_EQ(vdir->todos({QStringLiteral("work")}).size(), 1);
    EXPECT_EQ(vdir->indexedUidLength(), 10 + 5);
}

// A UID too long for the index's short sizes (70,000 bytes), and a file of more items than they
// count, are kept whole: each item is found by its UID, and an edit changes it in its file
// rather than writing a new event beside it.
TEST_F(KeptItemsTest, AnOutsizedUidAndAFileOfVeryManyItemsAreFoundByTheirUids)
{
    const QString longUid = QString(70000, QLatin1Char('u'));
    writeItem(QStringLiteral("work"), QStringLiteral("long.ics"),
              {"BEGIN:VEVENT", "UID:" + longUid, "SUMMARY:Long", "DTSTART:20260310T100000Z", "DTEND:20260310T110000Z",
               "END:VEVENT"});
    QStringList many;
    const int count = 65537;
    for (int i = 0; i < count; ++i)
        many += {"BEGIN:VTODO", QStringLiteral("UID:m%1").arg(i), QStringLiteral("SUMMARY:Item %1").arg(i), "END:VTODO"};
    writeItem(QStringLiteral("work"), QStringLiteral("many.ics"), many);
    open();
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "reads let go of" : "as read");
        if (released)
            vdir->releaseKeptReads();
        ASSERT_TRUE(vdir->item(longUid));
        EXPECT_EQ(vdir->item(longUid)->title, "Long");
        ASSERT_TRUE(vdir->item(QStringLiteral("m%1").arg(count - 1)));
        EXPECT_EQ(vdir->item(QStringLiteral("m%1").arg(count - 1))->title, QStringLiteral("Item %1").arg(count - 1));
    }
    StoredEventChange change;
    change.uid = longUid;
    change.calendarId = QStringLiteral("work");
    change.title = QStringLiteral("Long, renamed");
    change.start = utc(2026, 3, 10, 10);
    change.end = utc(2026, 3, 10, 11);
    ASSERT_TRUE(vdir->saveEvent(change).ok);
    EXPECT_EQ(vdir->item(longUid)->title, "Long, renamed");
    EXPECT_EQ(QDir(root + QStringLiteral("/work")).entryList({QStringLiteral("*.ics")}).size(), 2);
}

#if TINDRAL_GLIBC_HEAP
// Many files are read by several threads at once. The reminders are kept after the reads are
// let go of (the tasks hold them too): their texts are made by the thread that reads the
// folders, not by the reading threads, whose heaps then hold nothing and go back whole.
TEST_F(KeptItemsTest, RemindersReadByManyThreadsAreMadeByTheThreadThatAskedForThem)
{
    for (int i = 0; i < 80; ++i)
        writeItem(QStringLiteral("work"), QStringLiteral("e%1.ics").arg(i),
                  {"BEGIN:VEVENT", QStringLiteral("UID:e%1").arg(i), "SUMMARY:Event", "DTSTART:20260310T100000Z",
                   "DTEND:20260310T110000Z", "END:VEVENT"});
    writeItem(QStringLiteral("work"), QStringLiteral("todo.ics"),
              {"BEGIN:VTODO", "UID:todo", "SUMMARY:Call back", "LOCATION:At the desk", "END:VTODO"});
    open();
    const QList<StoredItem> todos = vdir->todos({QStringLiteral("work")});
    ASSERT_EQ(todos.size(), 1);
    EXPECT_EQ(todos.first().title, "Call back");
    EXPECT_EQ(todos.first().uid, "todo");
    EXPECT_EQ(todos.first().location, "At the desk");
    EXPECT_TRUE(inMainHeap(todos.first().title));
    EXPECT_TRUE(inMainHeap(todos.first().uid));
    EXPECT_TRUE(inMainHeap(*todos.first().location));
    EXPECT_EQ(vdir->item(QStringLiteral("e42"))->title, "Event");
}

// On one processor too, many files are read on a thread of their own: what reading them makes
// and frees lies in that thread's heap, not among what the calling thread keeps.
TEST_F(KeptItemsTest, ManyFilesAreReadOnAThreadOfTheirOwnOnOneProcessor)
{
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    ASSERT_EQ(QThread::idealThreadCount(), 1);
    for (int i = 0; i < 80; ++i)
        writeItem(QStringLiteral("work"), QStringLiteral("e%1.ics").arg(i),
                  {"BEGIN:VEVENT", QStringLiteral("UID:e%1").arg(i), QStringLiteral("SUMMARY:Event %1").arg(i),
                   "DTSTART:20260310T100000Z", "DTEND:20260310T110000Z", "END:VEVENT"});
    open();
    const std::optional<StoredItem> read = vdir->item(QStringLiteral("e42"));
    sched_setaffinity(0, sizeof(all), &all);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, "Event 42");
    // As the reading made it, kept with the file's events until they are let go of.
    EXPECT_FALSE(inMainHeap(read->title));
}
#endif

// Once no view shows the calendar, the store lets go of its files' events and keeps what tells
// the files and the reminders: the calendars and reminders read without reading a file, and a
// read that needs the events reads those files again, answering as before, or as a file changed
// meanwhile now reads.
TEST_F(KeptItemsTest, ItemsLetGoOfAreReadAgainFromTheirFilesWhenAReadNeedsThem)
{
    makeCalendar(QStringLiteral("home"), QStringLiteral("Home"));
    writeItem(QStringLiteral("work"), QStringLiteral("mixed.ics"), mixedFile());
    writeItem(QStringLiteral("home"), QStringLiteral("far.ics"),
              {"BEGIN:VEVENT", "UID:far", "SUMMARY:Long ago", "DTSTART:20100105T100000Z", "DTEND:20100105T110000Z",
               "END:VEVENT"});
    open();
    const QStringList ids{QStringLiteral("work"), QStringLiteral("home")};
    const auto rows = [](const QList<StoredItem>& items) {
        QStringList out;
        for (const StoredItem& i : items)
            out << i.uid + QLatin1Char('|') + i.title + QLatin1Char('|') + i.start.toUTC().toString(Qt::ISODate) +
                       QLatin1Char('|') + i.timeZone + QLatin1Char('|') + QString::number(i.recurring);
        return out;
    };
    const QDateTime from = utc(2026, 1, 1), to = utc(2026, 4, 1);
    const QStringList events = rows(vdir->events(from, to, ids));
    const QStringList todos = rows(vdir->todos(ids));
    const std::optional<StoredItem> late = vdir->item(QStringLiteral("weekly"), utc(2026, 1, 13, 15, 30));
    ASSERT_TRUE(late);
    ASSERT_EQ(late->title, "Review (late)");
    ASSERT_FALSE(events.isEmpty());
    ASSERT_EQ(todos.size(), 1);
    const QList<StoredCalendar> calendars = vdir->calendars();
    const QList<StoredItem> keptTodos = vdir->todos(ids);
    EXPECT_EQ(vdir->heldFiles(), 2);
    EXPECT_EQ(vdir->keptSeriesComponents(), 2);
    const int parsed = vdir->parseCount();

    EXPECT_EQ(vdir->spanCaches(), 1);   // the file read for the span
    vdir->releaseKeptReads();
    EXPECT_EQ(vdir->heldFiles(), 0);
    EXPECT_EQ(vdir->keptSeriesComponents(), 0);
    EXPECT_EQ(vdir->keptZoneSets(), 0);
    EXPECT_EQ(vdir->keptOccurrences(), 0);
    EXPECT_EQ(vdir->spanCaches(), 0);   // nor a place for spans
    // The reminders that stay are made anew where the reads were let go of, not kept as the
    // file's reading made them.
    EXPECT_EQ(rows(vdir->todos(ids)), todos);
    EXPECT_NE(vdir->todos(ids).at(0).title.constData(), keptTodos.at(0).title.constData());
    EXPECT_NE(vdir->todos(ids).at(0).uid.constData(), keptTodos.at(0).uid.constData());
    // The calendars, and which file holds an item, are known without reading a file.
    EXPECT_EQ(vdir->calendars().size(), calendars.size());
    EXPECT_EQ(vdir->calendars().first().hasTodos, calendars.first().hasTodos);
    EXPECT_EQ(vdir->parseCount(), parsed);

    // A read of the span reads again only the file with events in it.
    EXPECT_EQ(rows(vdir->events(from, to, ids)), events);
    EXPECT_EQ(vdir->parseCount(), parsed + 1);
    EXPECT_EQ(vdir->heldFiles(), 1);
    EXPECT_EQ(vdir->spanCaches(), 1);
    // The reminders stay at hand (the tasks read them on the main thread): no file is read.
    vdir->releaseKeptReads();
    EXPECT_EQ(rows(vdir->todos(ids)), todos);
    EXPECT_EQ(vdir->parseCount(), parsed + 1);
    vdir->releaseKeptReads();
    const std::optional<StoredItem> again = vdir->item(QStringLiteral("weekly"), utc(2026, 1, 13, 15, 30));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->title, "Review (late)");
    EXPECT_EQ(again->start, late->start);

    // Changed on disk before the store heard of it: read as it stands now.
    vdir->releaseKeptReads();
    QStringList changed = mixedFile();
    changed += {"BEGIN:VEVENT", "UID:added", "SUMMARY:Added elsewhere", "DTSTART:20260320T100000Z",
                "DTEND:20260320T110000Z", "END:VEVENT"};
    writeItem(QStringLiteral("work"), QStringLiteral("mixed.ics"), changed);
    EXPECT_TRUE(rows(vdir->events(from, to, ids)).contains("added|Added elsewhere|2026-03-20T10:00:00Z||0"));
    ASSERT_TRUE(vdir->item(QStringLiteral("added")));

    // An edit once the items were let go of again: its file is found, read and written.
    vdir->calendars();
    vdir->releaseKeptReads();
    ASSERT_TRUE(vdir->saveEvent(renamedDentist()).ok);
    ASSERT_TRUE(vdir->item(QStringLiteral("single")));
    EXPECT_EQ(vdir->item(QStringLiteral("single"))->title, "Dentist, renamed");
    EXPECT_TRUE(vdir->item(QStringLiteral("added")));
}

} // namespace
} // namespace tindral::test
