// The folder store keeps each file's occurrences per asked span: a span asked again is not
// expanded again, a span inside one read whole is answered from it, an edit to a file expands
// that file alone again, and what comes from the kept spans is what a store that keeps
// nothing answers, across the changes of summer time.
#include "CalendarFixture.h"
#include "calendar/CalendarManager.h"
#include "platform/HeapTrimmer.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTimeZone>

namespace tindral::test {
namespace {

// What a read answers, comparably: uid, title, the instants and the flags of each item.
QStringList rows(const QList<StoredItem>& items)
{
    QStringList out;
    for (const StoredItem& i : items)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(i.uid, i.title)
                   .arg(i.start.toSecsSinceEpoch())
                   .arg(i.end.toSecsSinceEpoch())
                   .arg(i.originalStart.toSecsSinceEpoch())
                   .arg(i.timeZone)
                   .arg(int(i.recurring) + 2 * int(i.detached) + 4 * int(i.isAllDay));
    return out;
}

class ExpansionCacheTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        makeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
        makeCalendar(QStringLiteral("home"), QStringLiteral("Home"));
        // Open-ended series in zones with summer time, begun years before the spans read.
        writeItem(QStringLiteral("work"), QStringLiteral("daily.ics"),
                  {"BEGIN:VEVENT", "UID:daily", "SUMMARY:Standup", "DTSTART;TZID=America/New_York:20230102T090000",
                   "DURATION:PT15M", "RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR",
                   "EXDATE;TZID=America/New_York:20260311T090000", "END:VEVENT", "BEGIN:VEVENT", "UID:daily",
                   "RECURRENCE-ID;TZID=America/New_York:20260312T090000", "SUMMARY:Standup (late)",
                   "DTSTART;TZID=America/New_York:20260312T113000", "DURATION:PT15M", "END:VEVENT"});
        writeItem(QStringLiteral("work"), QStringLiteral("weekly.ics"),
                  {"BEGIN:VEVENT", "UID:weekly", "SUMMARY:Review", "DTSTART;TZID=Europe/Berlin:20220104T163000",
                   "DTEND;TZID=Europe/Berlin:20220104T173000", "RRULE:FREQ=WEEKLY;BYDAY=TU,TH", "END:VEVENT"});
        writeItem(QStringLiteral("home"), QStringLiteral("monthly.ics"),
                  {"BEGIN:VEVENT", "UID:monthly", "SUMMARY:Rent", "DTSTART;TZID=Europe/Berlin:20210301T080000",
                   "DTEND;TZID=Europe/Berlin:20210301T083000", "RRULE:FREQ=MONTHLY;BYMONTHDAY=1", "END:VEVENT"});
        writeItem(QStringLiteral("home"), QStringLiteral("single.ics"),
                  {"BEGIN:VEVENT", "UID:single", "SUMMARY:Dentist", "DTSTART;TZID=Europe/Berlin:20260327T110000",
                   "DTEND;TZID=Europe/Berlin:20260327T120000", "END:VEVENT"});
        writeItem(QStringLiteral("home"), QStringLiteral("far.ics"),
                  {"BEGIN:VEVENT", "UID:far", "SUMMARY:Long ago", "DTSTART:20100105T100000Z",
                   "DTEND:20100105T110000Z", "END:VEVENT"});
        open();
    }

    const QStringList ids{QStringLiteral("work"), QStringLiteral("home")};

    // A store over the same folder that keeps nothing yet: its first read of a span expands it.
    QList<StoredItem> uncached(const QDateTime& from, const QDateTime& to) const
    {
        VdirCalendarStore fresh(root, contacts);
        return fresh.events(from, to, ids);
    }

    // Lets the folder watcher deliver its notices, then ends the quiet time.
    void noticeChanges()
    {
        for (int i = 0; i < 200 && clock.pendingCount() == 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_GT(clock.pendingCount(), 0);
        clock.advance(VdirCalendarStore::burstDelay);
    }
};

TEST_F(ExpansionCacheTest, ASpanAskedTwiceIsExpandedOnce)
{
    const QDateTime from = utc(2026, 3, 1), to = utc(2026, 4, 1);
    const QList<StoredItem> first = vdir->events(from, to, ids);
    // The three series and the one single event in the span; the event of 2010 is not read.
    EXPECT_EQ(vdir->expansionCount(), 4);
    const QList<StoredItem> again = vdir->events(from, to, ids);
    EXPECT_EQ(vdir->expansionCount(), 4);
    EXPECT_EQ(rows(again), rows(first));
    EXPECT_FALSE(first.isEmpty());

    // Days and weeks inside the month come from it.
    for (const auto& [a, b] : {std::pair{utc(2026, 3, 9), utc(2026, 3, 10)}, std::pair{utc(2026, 3, 27), utc(2026, 4, 1)},
                               std::pair{utc(2026, 3, 1), utc(2026, 3, 8)}}) {
        SCOPED_TRACE(a.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(rows(vdir->events(a, b, ids)), rows(uncached(a, b)));
    }
    EXPECT_EQ(vdir->expansionCount(), 4);
    // A calendar left out leaves its files out, kept spans or not.
    for (const StoredItem& i : vdir->events(from, to, {QStringLiteral("home")}))
        EXPECT_EQ(i.calendarId, "home");
}

TEST_F(ExpansionCacheTest, TheSpansAndItemsKeptGoOnceThePanelsHaveStayedClosedAndAreReadAgainAlike)
{
    HeapTrimmer trimmer;
    HeapTrimmer::setShared(&trimmer);
    trimmer.setTrim({});
    auto manager = std::make_unique<CalendarManager>(
        std::make_shared<CalendarService>(vdir.get()),
        [](std::function<void()> work, std::function<void()> done) { work(); done(); }, false);
    manager->now = [] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); };
    const QDateTime from = utc(2026, 3, 1), to = utc(2026, 4, 1);
    const QList<StoredItem> first = vdir->events(from, to, ids);
    // A page showing the calendar appears on a day.
    manager->appear(local(2026, 3, 12));
    ASSERT_FALSE(manager->events().isEmpty());
    const qsizetype shown = manager->events().size();
    ASSERT_GT(vdir->keptOccurrences(), 0);

    // The panel is open, then closed: a while later the spans' occurrences go, what the
    // manager published stays.
    int panel = 0;
    trimmer.panelOpened(&panel);
    clock.advance(60);
    EXPECT_GT(vdir->keptOccurrences(), 0);
    trimmer.panelClosed(&panel);
    clock.advance(HeapTrimmer::kClosedDelay + 0.1);
    EXPECT_EQ(vdir->keptOccurrences(), 0);
    EXPECT_EQ(vdir->heldFiles(), 0);
    EXPECT_EQ(manager->events().size(), shown);

    // Read again, they are worked out anew, alike, and kept again.
    const int expanded = vdir->expansionCount();
    EXPECT_EQ(rows(vdir->events(from, to, ids)), rows(first));
    EXPECT_GT(vdir->expansionCount(), expanded);
    EXPECT_GT(vdir->keptOccurrences(), 0);
    manager.reset();
    HeapTrimmer::setShared(nullptr);
}

TEST_F(ExpansionCacheTest, AnEditToOneFileExpandsThatFileAloneAgain)
{
    const QDateTime from = utc(2026, 3, 1), to = utc(2026, 4, 1);
    vdir->events(from, to, ids);
    const int before = vdir->expansionCount();
    // Changed as calendar tools change files: written aside, then renamed over the old one.
    QSaveFile edit(root + QStringLiteral("/work/weekly.ics"));
    ASSERT_TRUE(edit.open(QIODevice::WriteOnly));
    edit.write(ics({"BEGIN:VEVENT", "UID:weekly", "SUMMARY:Review, renamed", "DTSTART;TZID=Europe/Berlin:20220104T163000",
                    "DTEND;TZID=Europe/Berlin:20220104T173000", "RRULE:FREQ=WEEKLY;BYDAY=TU", "END:VEVENT"}));
    ASSERT_TRUE(edit.commit());
    noticeChanges();
    const QList<StoredItem> after = vdir->events(from, to, ids);
    EXPECT_EQ(vdir->expansionCount() - before, 1);
    EXPECT_EQ(rows(after), rows(uncached(from, to)));
    int renamed = 0;
    for (const StoredItem& i : after) {
        EXPECT_NE(i.title, "Review");
        renamed += i.title == QLatin1String("Review, renamed");
    }
    EXPECT_EQ(renamed, 5);   // the Tuesdays of March 2026

    // Our own write of one file: the same.
    const int beforeSave = vdir->expansionCount();
    StoredEventChange change;
    change.uid = QStringLiteral("single");
    change.calendarId = QStringLiteral("home");
    change.title = QStringLiteral("Dentist, moved");
    change.start = utc(2026, 3, 20, 9);
    change.end = utc(2026, 3, 20, 10);
    ASSERT_TRUE(vdir->saveEvent(change).ok);
    const QList<StoredItem> saved = vdir->events(from, to, ids);
    EXPECT_EQ(vdir->expansionCount() - beforeSave, 1);
    EXPECT_EQ(rows(saved), rows(uncached(from, to)));
}

TEST_F(ExpansionCacheTest, ZonedOpenEndedSeriesMatchTheUncachedReadAcrossSummerTime)
{
    // New York moves on 8 March 2026, Berlin on 29 March, both back in autumn.
    const QDateTime from = utc(2026, 2, 20), to = utc(2026, 11, 10);
    const QList<StoredItem> whole = vdir->events(from, to, ids);
    EXPECT_EQ(rows(whole), rows(uncached(from, to)));
    const int expanded = vdir->expansionCount();
    // Day by day through both changes, answered from the kept span.
    for (QDate d(2026, 3, 2); d <= QDate(2026, 4, 3); d = d.addDays(1)) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        const QDateTime a(d, QTime(0, 0), Qt::UTC), b(d.addDays(1), QTime(0, 0), Qt::UTC);
        EXPECT_EQ(rows(vdir->events(a, b, ids)), rows(uncached(a, b)));
    }
    EXPECT_EQ(vdir->expansionCount(), expanded);

    // And the occurrences stand at their wall times on both sides of each change.
    const QTimeZone newYork("America/New_York"), berlin("Europe/Berlin");
    int standups = 0, reviews = 0;
    for (const StoredItem& i : whole) {
        if (i.uid == QLatin1String("daily") && !i.detached) {
            ++standups;
            EXPECT_EQ(i.start.toTimeZone(newYork).time(), QTime(9, 0)) << i.start.toString(Qt::ISODate).toStdString();
            EXPECT_NE(i.start.toTimeZone(newYork).date(), QDate(2026, 3, 11));   // excluded
        }
        if (i.uid == QLatin1String("weekly")) {
            ++reviews;
            EXPECT_EQ(i.start.toTimeZone(berlin).time(), QTime(16, 30)) << i.start.toString(Qt::ISODate).toStdString();
        }
    }
    EXPECT_GT(standups, 150);
    EXPECT_GT(reviews, 60);
}

TEST_F(ExpansionCacheTest, EventsInTheFurthestZonesAreFoundInAnHourAroundTheirInstant)
{
    // The index reads spans from times as written; fourteen hours ahead of UTC and twelve
    // behind, and an end in another zone than the start, an hour around the instant finds each.
    writeItem(QStringLiteral("home"), QStringLiteral("east.ics"),
              {"BEGIN:VEVENT", "UID:east", "SUMMARY:Line islands", "DTSTART;TZID=Pacific/Kiritimati:20270110T010000",
               "DTEND;TZID=Pacific/Kiritimati:20270110T020000", "END:VEVENT"});
    writeItem(QStringLiteral("home"), QStringLiteral("west.ics"),
              {"BEGIN:VEVENT", "UID:west", "SUMMARY:Baker island", "DTSTART;TZID=Etc/GMT+12:20270109T230000",
               "DTEND;TZID=Etc/GMT+12:20270109T233000", "END:VEVENT"});
    writeItem(QStringLiteral("home"), QStringLiteral("flight.ics"),
              {"BEGIN:VEVENT", "UID:flight", "SUMMARY:Flight", "DTSTART;TZID=Asia/Tokyo:20270112T180000",
               "DTEND;TZID=America/Los_Angeles:20270112T110000", "END:VEVENT"});
    VdirCalendarStore store(root, contacts);
    const struct {
        const char* uid;
        QDateTime instant;
    } cases[] = {
        {"east", utc(2027, 1, 9, 11)},
        {"west", utc(2027, 1, 10, 11)},
        {"flight", utc(2027, 1, 12, 9)},
        {"flight", utc(2027, 1, 12, 18, 59)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uid) + " " + c.instant.toString(Qt::ISODate).toStdString());
        QStringList found;
        for (const StoredItem& i : store.events(c.instant.addSecs(-3600), c.instant.addSecs(3600), ids))
            found << i.uid;
        EXPECT_TRUE(found.contains(QLatin1String(c.uid))) << found.join(u',').toStdString();
    }
}

} // namespace
} // namespace tindral::test
