// Repeating events from outside: rules that never match, rules that match every second for
// ever, thousands of rules in one file. Each read answers, keeps a bounded number of
// occurrences, and still shows every other event of the file and the calendar; ordinary
// series far from their start keep every occurrence.
#include "CalendarFixture.h"
#include "platform/CalendarStoreIcal.h"

#include <QElapsedTimer>

namespace tindral::test {
namespace {

// A guard against a hang only: the budgets bound the work by counts, far below this.
constexpr qint64 kGenerousMs = 120000;
// The log lines of one read about cut or skipped series: five by name, then one count.
constexpr int kMostBudgetLines = 6;

QStringList event(const QString& uid, const QString& rule, const QString& start = QStringLiteral("20240101T090000Z"))
{
    QStringList lines{QStringLiteral("BEGIN:VEVENT"), QStringLiteral("UID:") + uid, QStringLiteral("SUMMARY:") + uid,
                      QStringLiteral("DTSTART:") + start, QStringLiteral("DURATION:PT30M")};
    if (!rule.isEmpty())
        lines << QStringLiteral("RRULE:") + rule;
    lines << QStringLiteral("END:VEVENT");
    return lines;
}

struct HostileCase {
    const char* name;
    QStringList rules;   // one event per rule, unless `oneEvent`
    bool oneEvent = false;
};

QStringList repeated(const QString& rule, int times)
{
    QStringList out;
    for (int i = 0; i < times; ++i)
        out << rule;
    return out;
}

QStringList mixed(int times)
{
    const QStringList kinds{QStringLiteral("FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30"), QStringLiteral("FREQ=SECONDLY"),
                            QStringLiteral("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30"),
                            QStringLiteral("FREQ=MONTHLY;BYSETPOS=40;BYDAY=MO"),
                            QStringLiteral("FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30")};
    QStringList out;
    for (int i = 0; i < times; ++i)
        out << kinds[i % kinds.size()];
    return out;
}

class RecurrenceBudgetTest : public CalendarFixture, public ::testing::WithParamInterface<HostileCase> {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        makeCalendar(QStringLiteral("inbox"), QStringLiteral("Invitations"));
    }

    // The hostile events, with a single event and an ordinary weekly series in the same
    // file, and another event in a file beside it.
    void writeHostileFile(const HostileCase& c)
    {
        QStringList lines;
        if (c.oneEvent) {
            lines << QStringLiteral("BEGIN:VEVENT") << QStringLiteral("UID:hostile-0") << QStringLiteral("SUMMARY:x")
                  << QStringLiteral("DTSTART:20240101T090000Z");
            for (const QString& r : c.rules)
                lines << QStringLiteral("RRULE:") + r;
            lines << QStringLiteral("END:VEVENT");
        } else {
            for (int i = 0; i < c.rules.size(); ++i)
                lines += event(QStringLiteral("hostile-%1").arg(i), c.rules[i]);
        }
        lines += event(QStringLiteral("lunch"), {}, QStringLiteral("20240110T120000Z"));
        lines += event(QStringLiteral("standup"), QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE"), QStringLiteral("20231002T080000Z"));
        writeItem(QStringLiteral("inbox"), QStringLiteral("invitation.ics"), lines);
        writeItem(QStringLiteral("inbox"), QStringLiteral("dentist.ics"),
                  event(QStringLiteral("dentist"), {}, QStringLiteral("20240112T150000Z")));
    }

    // One read, timed only as a guard against a hang.
    QList<StoredItem> read(const QDateTime& from, const QDateTime& to)
    {
        QElapsedTimer clock;
        clock.start();
        const QList<StoredItem> out = vdir->events(from, to, {QStringLiteral("inbox")});
        EXPECT_LT(clock.elapsed(), kGenerousMs);
        return out;
    }

    static int count(const QList<StoredItem>& items, const QString& uidPrefix)
    {
        int n = 0;
        for (const StoredItem& i : items)
            n += i.uid.startsWith(uidPrefix);
        return n;
    }
    int budgetLines() const
    {
        int n = 0;
        for (const QString& l : diagnostics.lines)
            n += l.contains(QLatin1String("Repeating event")) || l.contains(QLatin1String("more repeating events"));
        return n;
    }
};

TEST_P(RecurrenceBudgetTest, AnswersWithBoundedOccurrencesAndKeepsTheOtherEvents)
{
    const HostileCase& c = GetParam();
    writeHostileFile(c);
    open();
    struct Span {
        QDateTime from, to;
        int standups;   // Mondays and Wednesdays in it
    };
    const Span spans[] = {
        {utc(2024, 1, 8), utc(2024, 1, 15), 2},    // a week
        {utc(2024, 1, 1), utc(2024, 2, 1), 10},    // a month
        {utc(2024, 1, 10), utc(2024, 1, 11), 1},   // a day
    };
    for (const Span& s : spans) {
        SCOPED_TRACE(s.from.toString(Qt::ISODate).toStdString());
        diagnostics.lines.clear();
        const QList<StoredItem> items = read(s.from, s.to);
        // The rest of the file and the calendar come through.
        EXPECT_EQ(count(items, QStringLiteral("standup")), s.standups);
        EXPECT_EQ(count(items, QStringLiteral("lunch")), 1);
        EXPECT_EQ(count(items, QStringLiteral("dentist")), s.to > utc(2024, 1, 12, 15) ? 1 : 0);
        // No series keeps more than its cap, and none of these rules ever matches twice in a
        // second: the endless ones are cut or skipped.
        EXPECT_LE(count(items, QStringLiteral("hostile-")), VdirCalendarStore::maxOccurrencesPerQuery);
        QHash<QString, int> perSeries;
        for (const StoredItem& i : items)
            ++perSeries[i.uid];
        for (auto it = perSeries.cbegin(); it != perSeries.cend(); ++it)
            EXPECT_LE(it.value(), VdirCalendarStore::maxOccurrencesPerSeries) << it.key().toStdString();
        // One line per series cut or skipped, the first few by name and the rest counted.
        EXPECT_LE(budgetLines(), kMostBudgetLines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    HostileRules, RecurrenceBudgetTest,
    ::testing::Values(HostileCase{"SecondlyNeverMatching", {QStringLiteral("FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30")}},
                      HostileCase{"SecondlyEndless", {QStringLiteral("FREQ=SECONDLY")}},
                      HostileCase{"SecondlyWithCount", {QStringLiteral("FREQ=SECONDLY;COUNT=2000000000")}},
                      HostileCase{"MinutelyNeverMatching", {QStringLiteral("FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30")}},
                      HostileCase{"HourlyNeverMatching", {QStringLiteral("FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30")}},
                      HostileCase{"YearlyNeverMatching", {QStringLiteral("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30")}},
                      HostileCase{"MonthlyNeverMatching", {QStringLiteral("FREQ=MONTHLY;BYSETPOS=40;BYDAY=MO")}},
                      HostileCase{"ThreeThousandSeriesInOneFile", mixed(3000)},
                      HostileCase{"ThreeThousandRulesInOneEvent",
                                  repeated(QStringLiteral("FREQ=MONTHLY;BYSETPOS=40;BYDAY=MO"), 3000), true}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Rules whose lists ask for what no month or year has are known to give nothing before any
// search: the read keeps the rest and names none of them as cut or skipped (a search by
// libical for their first match runs for seconds in one call, and would be skipped as too
// slow). Rules one step inside those bounds are still expanded.
TEST(RecurrenceRules, RulesThatCannotOccurGiveNothingWithoutASearch)
{
    struct Case {
        const char* rule;
        bool never;
    };
    const Case cases[] = {
        {"FREQ=MONTHLY;BYSETPOS=40;BYDAY=MO", true},
        {"FREQ=MONTHLY;BYSETPOS=-40;BYDAY=MO", true},
        {"FREQ=MONTHLY;BYSETPOS=6;BYDAY=MO,TU;BYMONTHDAY=1,2,3", true},
        {"FREQ=MONTHLY;BYSETPOS=52,6", true},
        {"FREQ=MONTHLY;BYMONTH=9,8;BYMONTHDAY=19,18,6;BYSETPOS=-6,6", true},
        {"FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=2", true},
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", true},
        {"FREQ=YEARLY;BYMONTH=4,6;BYMONTHDAY=-31", true},
        {"FREQ=MONTHLY;BYDAY=6MO,-6FR", true},
        {"FREQ=YEARLY;BYDAY=54MO", true},
        {"FREQ=YEARLY;BYMONTH=6,11,8;BYSETPOS=5", true},
        {"FREQ=MONTHLY;BYSETPOS=5;BYDAY=MO", false},
        {"FREQ=MONTHLY;BYSETPOS=-1;BYDAY=MO,TU,WE,TH,FR", false},
        {"FREQ=MONTHLY;BYSETPOS=9;BYDAY=MO,TH", false},
        {"FREQ=MONTHLY;BYSETPOS=10;BYDAY=MO,TH", true},   // five of each in no month
        {"FREQ=MONTHLY;BYSETPOS=4;BYDAY=MO;BYHOUR=9,17", false},
        {"FREQ=MONTHLY;BYDAY=5FR", false},
        {"FREQ=MONTHLY;BYMONTHDAY=-31,15", false},
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", false},
        {"FREQ=YEARLY;BYDAY=53MO", false},
        {"FREQ=YEARLY;BYMONTH=3;BYDAY=-5SU", false},
        {"FREQ=YEARLY;BYMONTH=1,2,3;BYSETPOS=3", false},
        {"FREQ=YEARLY;BYYEARDAY=366", false},
        {"FREQ=WEEKLY;BYSETPOS=10;BYDAY=MO", false},
        {"FREQ=DAILY;BYSETPOS=2", false},
    };
    for (const Case& c : cases) {
        const icalrecurrencetype rule = icalrecurrencetype_from_string(c.rule);
        EXPECT_EQ(ical::neverOccurs(rule), c.never) << c.rule;
    }
}

TEST_F(RecurrenceBudgetTest, RulesThatCannotOccurAreNeitherCutNorSkipped)
{
    HostileCase c{"", {}};
    for (const char* rule : {"FREQ=MONTHLY;BYSETPOS=40;BYDAY=MO", "FREQ=MONTHLY;BYSETPOS=-40;BYDAY=MO",
                             "FREQ=MONTHLY;BYSETPOS=6;BYDAY=MO,TU;BYMONTHDAY=1,2,3",
                             "FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=2"})
        c.rules << QString::fromLatin1(rule);
    c.rules += repeated(QStringLiteral("FREQ=MONTHLY;BYSETPOS=40;BYDAY=MO"), 20);
    writeHostileFile(c);
    open();
    const QList<StoredItem> items = read(utc(2024, 1, 1), utc(2024, 2, 1));
    EXPECT_EQ(count(items, QStringLiteral("hostile-")), 0);
    EXPECT_EQ(count(items, QStringLiteral("standup")), 10);
    EXPECT_EQ(count(items, QStringLiteral("lunch")), 1);
    EXPECT_EQ(budgetLines(), 0) << diagnostics.lines.join(QLatin1Char('\n')).toStdString();
}

class RecurrenceSeriesTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        makeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
    }
};

// Occurrences before the asked span count against no cap: a counted series that began long
// ago still shows every occurrence of a far span, and one never matching is skipped with a
// line that names it.
TEST_F(RecurrenceSeriesTest, CountedSeriesReachFarSpansAndSkippedOnesAreNamed)
{
    // Daily, 10,000 times from 2000: to the middle of 2027.
    writeItem(QStringLiteral("work"), QStringLiteral("daily.ics"),
              event(QStringLiteral("daily"), QStringLiteral("FREQ=DAILY;COUNT=10000"), QStringLiteral("20000101T090000Z")));
    // Every minute, a million times from January: more than a month can keep.
    writeItem(QStringLiteral("work"), QStringLiteral("ticks.ics"),
              event(QStringLiteral("ticks"), QStringLiteral("FREQ=MINUTELY;COUNT=1000000"), QStringLiteral("20240101T000000Z")));
    writeItem(QStringLiteral("work"), QStringLiteral("never.ics"),
              event(QStringLiteral("never"), QStringLiteral("FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30")));
    open();
    const QList<StoredItem> items = vdir->events(utc(2024, 1, 1), utc(2024, 2, 1), {QStringLiteral("work")});
    int daily = 0, ticks = 0;
    for (const StoredItem& i : items) {
        daily += i.uid == QLatin1String("daily");
        ticks += i.uid == QLatin1String("ticks");
        EXPECT_NE(i.uid, QLatin1String("never"));
    }
    EXPECT_EQ(daily, 31);
    EXPECT_EQ(ticks, VdirCalendarStore::maxOccurrencesPerSeries);
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("Repeating event \"ticks\" cut to 5000")));
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("Repeating event \"never\" skipped")));

    // One occurrence by its place in the series, far from where the series began.
    const auto one = vdir->item(QStringLiteral("daily"), utc(2024, 1, 15, 9));
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->start, utc(2024, 1, 15, 9));
    EXPECT_FALSE(vdir->item(QStringLiteral("daily"), utc(2024, 1, 15, 10)).has_value());
    EXPECT_FALSE(vdir->item(QStringLiteral("daily"), utc(2030, 1, 15, 9)).has_value());
}

} // namespace
} // namespace tindral::test
