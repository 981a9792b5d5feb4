// The next event of the home page and the wording of its time, in a fixed zone and locale.
#include "TestSupport.h"
#include "calendar/CalendarSettings.h"
#include "home/NextUp.h"
#include "platform/TypedSettings.h"

namespace tindral::test {
namespace {

// Checks which event is picked as the next one and how the distance to it is worded. The fixture
// pins `now`, the zone and the locale, so the expected texts don't depend on the machine. `timed`
// and `allDay` build events relative to `now`, and `text` passes them to `eventTimeText` with
// those fixed values. The last test also writes settings to the store, which `nextUpEvent` heeds
// at its next call without being given them.
class NextUpTest : public ShellFixture {
protected:
    const QTimeZone zone{QByteArrayLiteral("Europe/Berlin")};
    const QLocale locale{QLocale::English, QLocale::UnitedStates};
    // Saturday 7 March 2026, 10:00 in Berlin.
    const QDateTime now{QDate(2026, 3, 7), QTime(10, 0), zone};

    // Offsets are seconds from `now` and may be negative for events already begun. The id doubles
    // as the title, so a test can tell by id which event was picked.
    EventModel timed(const QString& id, qint64 startSecs, qint64 lengthSecs = 1800) const
    {
        EventModel e;
        e.id = id;
        e.title = id;
        e.start = now.addSecs(startSecs);
        e.end = e.start.addSecs(lengthSecs);
        return e;
    }
    // Runs from midnight to the next midnight in the fixture's zone, so the end is the first
    // moment of the following day. Negative `days` give earlier dates.
    EventModel allDay(const QString& id, int days) const
    {
        EventModel e;
        e.id = id;
        e.title = id;
        e.isAllDay = true;
        e.start = QDateTime(now.date().addDays(days), QTime(0, 0), zone);
        e.end = e.start.addDays(1);
        return e;
    }
    QString text(const EventModel& e) const { return eventTimeText(e, now, zone, locale); }
};

TEST_F(NextUpTest, WordsTheTimeByDistance)
{
    struct Case { const char* name; EventModel event; QString expected; };
    const EventModel endsAtNoon = timed("running", -600, 7800);
    // Minutes are rounded up: 10 s gives 1 min, and 3541 s gives 60 min, shown as "1h 0m". The
    // countdown ends after 179 minutes: one second more rounds to 180, and the text turns to the
    // clock time, 10:00 plus 2:59:01, hence 12:59 PM.
    const Case cases[] = {
        {"10 s ahead", timed("a", 10), QStringLiteral("in 1 min")},
        {"30 s ahead", timed("a", 30), QStringLiteral("in 1 min")},
        {"59 min ahead", timed("a", 59 * 60), QStringLiteral("in 59 min")},
        {"59 min 1 s ahead", timed("a", 59 * 60 + 1), QStringLiteral("in 1h 0m")},
        {"60 min 10 s ahead", timed("a", 60 * 60 + 10), QStringLiteral("in 1h 1m")},
        {"179 min ahead", timed("a", 179 * 60), QStringLiteral("in 2h 59m")},
        {"179 min 1 s ahead", timed("a", 179 * 60 + 1), QStringLiteral("at 12:59 PM")},
        {"starting now", timed("a", 0, 3600), QStringLiteral("Now · until 11:00 AM")},
        {"running", endsAtNoon, QStringLiteral("Now · until 12:00 PM")},
        {"began yesterday", timed("a", -86400, 90000), QStringLiteral("Now · until 11:00 AM")},
        {"tomorrow", timed("a", 86400 - 3600), QStringLiteral("Tomorrow at 9:00 AM")},
        {"later day", timed("a", 3 * 86400), QStringLiteral("Tue, Mar 10 at 10:00 AM")},
        {"all day today", allDay("d", 0), QStringLiteral("All day")},
        {"all day tomorrow", allDay("d", 1), QStringLiteral("Tomorrow · all day")},
        {"all day later", allDay("d", 5), QStringLiteral("Thursday, Mar 12 · all day")},
        {"all day yesterday", allDay("d", -1), QStringLiteral("Friday, Mar 6 · all day")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Times may carry a narrow space before AM/PM, depending on the locale data.
        QString got = text(c.event);
        got.replace(QChar(0x202F), QLatin1Char(' '));
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(NextUpTest, DaysAreCountedInTheGivenZone)
{
    // 23:30 in Berlin is already tomorrow in Tokyo.
    const EventModel late = timed("late", 13 * 3600 + 1800);
    // 13.5 hours after 10:00 is 23:30 in Berlin and 7:30 on the 8th in Tokyo. Comparing only six
    // characters keeps the space before PM out of the check.
    EXPECT_EQ(text(late).left(6), QStringLiteral("at 11:"));
    EXPECT_TRUE(eventTimeText(late, now, QTimeZone(QByteArrayLiteral("Asia/Tokyo")), locale).startsWith(QStringLiteral("Tomorrow at ")));
}

TEST_F(NextUpTest, PicksTheFirstTimedEventNotEndedElseAnAllDayOne)
{
    const EventModel ended = timed("ended", -3600, 1800);
    const EventModel running = timed("running", -600, 1800);
    const EventModel later = timed("later", 3600);
    const EventModel day = allDay("day", -2);
    const EventModel nextDay = allDay("nextDay", 1);

    // The running event began ten minutes ago and has twenty left, so it still counts and comes
    // before the one an hour away.
    EXPECT_EQ(nextUpEvent({ended, running, later, day}, now)->id, QStringLiteral("running"));
    // The all-day item stands before `later` in the list, yet the timed event wins.
    EXPECT_EQ(nextUpEvent({ended, day, later}, now)->id, QStringLiteral("later"));
    // Only an all-day item left: the first of them, even of an earlier day.
    EXPECT_EQ(nextUpEvent({ended, day, nextDay}, now)->id, QStringLiteral("day"));
    EXPECT_FALSE(nextUpEvent({ended}, now));
    EXPECT_FALSE(nextUpEvent({}, now));

    // Hidden all-day items are never chosen.
    write(keys::hideAllDayEvents, true);
    EXPECT_FALSE(nextUpEvent({ended, day, nextDay}, now));
    // Done reminders are hidden by default.
    EventModel done = timed("done", 600);
    done.type = EventType::reminder(true);
    // The finished reminder starts in 10 minutes and `later` in 60, so without the hiding the
    // reminder would be picked.
    EXPECT_EQ(nextUpEvent({done, later}, now)->id, QStringLiteral("later"));
}

} // namespace
} // namespace tindral::test
