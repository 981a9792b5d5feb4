// Files that each carry the same VTIMEZONE share one zone, whose rules are worked out once;
// a definition that differs, even under the same TZID, gets its own. What the files' series
// answer across the changes of summer time is what their own zone rules say.
#include "CalendarFixture.h"

#include <QTimeZone>

namespace tindral::test {
namespace {

const QStringList kBerlin{
    "BEGIN:VTIMEZONE", "TZID:Europe/Berlin",
    "BEGIN:DAYLIGHT", "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200", "TZNAME:CEST", "DTSTART:19700329T020000",
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "END:DAYLIGHT",
    "BEGIN:STANDARD", "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100", "TZNAME:CET", "DTSTART:19701025T030000",
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "END:STANDARD", "END:VTIMEZONE"};
const QStringList kNewYork{
    "BEGIN:VTIMEZONE", "TZID:America/New_York",
    "BEGIN:DAYLIGHT", "TZOFFSETFROM:-0500", "TZOFFSETTO:-0400", "TZNAME:EDT", "DTSTART:19700308T020000",
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU", "END:DAYLIGHT",
    "BEGIN:STANDARD", "TZOFFSETFROM:-0400", "TZOFFSETTO:-0500", "TZNAME:EST", "DTSTART:19701101T020000",
    "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU", "END:STANDARD", "END:VTIMEZONE"};
// The same TZID, defined by some other program without summer time.
const QStringList kBerlinWithoutSummerTime{
    "BEGIN:VTIMEZONE", "TZID:Europe/Berlin",
    "BEGIN:STANDARD", "TZOFFSETFROM:+0100", "TZOFFSETTO:+0100", "TZNAME:CET", "DTSTART:19700101T000000",
    "END:STANDARD", "END:VTIMEZONE"};

QStringList series(const QString& uid, const QString& start, const QString& rule)
{
    return {"BEGIN:VEVENT", "UID:" + uid, "SUMMARY:" + uid, "DTSTART;TZID=" + start, "DURATION:PT30M",
            "RRULE:" + rule, "END:VEVENT"};
}

struct Expected {
    QString uid;
    QTimeZone zone;
    QTime time;
    QList<int> weekdays;   // 1 Monday … 7 Sunday
};

class ZoneSharingTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        makeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
        makeCalendar(QStringLiteral("home"), QStringLiteral("Home"));
        // Two files with the same Berlin, one with New York, one with another Berlin.
        writeItem(QStringLiteral("work"), QStringLiteral("review.ics"),
                  kBerlin + series("review", "Europe/Berlin:20250107T163000", "FREQ=WEEKLY;BYDAY=TU"));
        writeItem(QStringLiteral("work"), QStringLiteral("standup.ics"),
                  kBerlin + series("standup", "Europe/Berlin:20250602T090000", "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"));
        writeItem(QStringLiteral("home"), QStringLiteral("call.ics"),
                  kNewYork + series("call", "America/New_York:20240301T090000", "FREQ=WEEKLY;BYDAY=MO,TH"));
        writeItem(QStringLiteral("home"), QStringLiteral("yoga.ics"),
                  kBerlinWithoutSummerTime + series("yoga", "Europe/Berlin:20240104T100000", "FREQ=WEEKLY;BYDAY=TH"));
    }

    const QStringList ids{QStringLiteral("work"), QStringLiteral("home")};
};

TEST_F(ZoneSharingTest, FilesDefiningAZoneAlikeShareItsRulesAndReadTheirOwnRulesAcrossSummerTime)
{
    const int before = VdirCalendarStore::zoneDefinitionsWorkedOut();
    open();
    // New York moves on 8 March and 1 November 2026, Berlin on 29 March and 25 October.
    const QDateTime from = utc(2026, 2, 20), to = utc(2026, 11, 10);
    const QList<StoredItem> items = vdir->events(from, to, ids);
    // Berlin (shared by two files), New York, and the other Berlin: three, not four.
    EXPECT_EQ(VdirCalendarStore::zoneDefinitionsWorkedOut() - before, 3);

    const QList<Expected> expected{
        {QStringLiteral("review"), QTimeZone("Europe/Berlin"), QTime(16, 30), {2}},
        {QStringLiteral("standup"), QTimeZone("Europe/Berlin"), QTime(9, 0), {1, 2, 3, 4, 5}},
        {QStringLiteral("call"), QTimeZone("America/New_York"), QTime(9, 0), {1, 4}},
        {QStringLiteral("yoga"), QTimeZone(3600), QTime(10, 0), {4}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.uid.toStdString());
        ASSERT_TRUE(e.zone.isValid());
        QList<qint64> want, got;
        for (QDate d = from.date(); d < to.date(); d = d.addDays(1))
            if (e.weekdays.contains(d.dayOfWeek()))
                want << QDateTime(d, e.time, e.zone).toSecsSinceEpoch();
        for (const StoredItem& i : items)
            if (i.uid == e.uid)
                got << i.start.toSecsSinceEpoch();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }

    // A second store over the same files, while the first keeps them: nothing worked out anew,
    // and the same answer.
    const int afterFirst = VdirCalendarStore::zoneDefinitionsWorkedOut();
    VdirCalendarStore second(root, contacts);
    QList<qint64> again, first;
    for (const StoredItem& i : second.events(from, to, ids))
        again << i.start.toSecsSinceEpoch();
    for (const StoredItem& i : items)
        first << i.start.toSecsSinceEpoch();
    EXPECT_EQ(again, first);
    EXPECT_EQ(VdirCalendarStore::zoneDefinitionsWorkedOut(), afterFirst);
}

} // namespace
} // namespace tindral::test
