// The snapshot at a fixed moment in Berlin: buckets, periods, the cached days before the logs,
// today's timeline, the streak, the active project and the top model.

#include "ClaudeFixture.h"

#include <gtest/gtest.h>
#include <time.h>

using namespace tindral;
using namespace tindral::test;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime berlin(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), kBerlin);
}

// The fixture holds one scanner for the whole test, so a second scan() in a test builds on what
// the first one kept. Tests that need a clean start make a scanner of their own and give it the
// same zone.
class ClaudeBuilder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process environment outlives the test, so the old value is kept here for TearDown to
        // put back.
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // The C library caches the zone, so it has to be told to read TZ again after each change.
        tzset();
        scanner.setZone(kBerlin);
        scanner.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // qgetenv gives an empty array for an unset variable, and putting that back with qputenv
        // would leave TZ set but empty.
        if (m_oldTz.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
    }
    // One assistant message of `tokens` in `file`.
    void message(const QDateTime& at, qint64 tokens = 1, const QString& file = "-home-dev-shop/a.jsonl",
                 const QString& model = "claude-opus-4-1-20250805")
    {
        // The counter gives each line an id of its own. It runs on through tree.reset(), so ids do
        // not repeat within a test.
        tree.append(file, assistantLine(at, QString::number(++m_ids), tokens, 0, 0, 0, 0, model));
    }
    void cache(const QByteArray& json) { tree.writeFile(tree.folder() + "/stats-cache.json", json, 1'700'000'000); }
    ClaudeSnapshot scan(const QDateTime& now)
    {
        // EXPECT_TRUE records a failed scan but does not stop the test, so value_or hands back an
        // empty snapshot instead of reading a missing value.
        const auto s = scanner.scan(tree.folder(), tree.settingsFile(), now);
        EXPECT_TRUE(s);
        return s.value_or(ClaudeSnapshot());
    }

    ClaudeTree tree;
    ClaudeLogScanner scanner;
    int m_ids = 0;
    QByteArray m_oldTz;
};

} // namespace

TEST_F(ClaudeBuilder, NothingAtAllStillHoldsEveryRange)
{
    const auto s = scan(berlin(2026, 3, 11, 14, 30));
    EXPECT_TRUE(s.isEmpty);
    for (ClaudeRange r : allClaudeRanges()) {
        const auto& stats = s.ranges.at(r);
        EXPECT_EQ(stats.current, ClaudeTotals());
        EXPECT_TRUE(stats.projects.isEmpty());
    }
    // Empty ranges still carry their full row of buckets, so a reader can index them without
    // checking for data first.
    EXPECT_EQ(s.ranges.at(ClaudeRange::day).buckets.size(), 24);
    EXPECT_EQ(s.ranges.at(ClaudeRange::week).buckets.size(), 7);
    EXPECT_EQ(s.ranges.at(ClaudeRange::year).buckets.size(), 12);
    EXPECT_TRUE(s.segments.isEmpty());
    EXPECT_EQ(s.streak, 0);
    EXPECT_FALSE(s.lastActivity || s.activeProject || s.topModel || s.timelineStart);
}

TEST_F(ClaudeBuilder, DayBucketsAfter1430)
{
    message(berlin(2026, 3, 11, 9, 15), 40);
    const auto s = scan(berlin(2026, 3, 11, 14, 30));
    const auto& buckets = s.ranges.at(ClaudeRange::day).buckets;
    ASSERT_EQ(buckets.size(), 24);
    // At 14:30 the bucket from 14:00 has already begun and counts as present; the one from 15:00
    // is the first still ahead.
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(buckets[k].isFuture, k >= 15) << k;
    EXPECT_EQ(buckets[9].label, "09:00");
    EXPECT_EQ(buckets[9].detail, QStringLiteral("Mar 11, 09:00\u201310:00"));
    // The last hour ends at the next midnight, shown as 00:00 without a second date.
    EXPECT_EQ(buckets[23].detail, QStringLiteral("Mar 11, 23:00\u201300:00"));
    EXPECT_EQ(buckets[9].tokens, 40);
    // Today is in the last bucket of each of these ranges: index 6 of 7 days, 29 of 30 days and 11
    // of 12 months. Eleven months before March 2026 gives April 2025 for the first month.
    EXPECT_EQ(s.ranges.at(ClaudeRange::week).buckets[6].label, "Wed");
    EXPECT_EQ(s.ranges.at(ClaudeRange::month).buckets[29].label, "Mar 11");
    EXPECT_EQ(s.ranges.at(ClaudeRange::year).buckets[11].label, "Mar");
    EXPECT_EQ(s.ranges.at(ClaudeRange::year).buckets[0].detail, "April 2025");
    // The only message is at 09:15, and the timeline begins at the full hour before it.
    EXPECT_EQ(s.timelineStart, berlin(2026, 3, 11, 9, 0));
}

TEST_F(ClaudeBuilder, DaylightSavingDays)
{
    // Clocks go forward at 02:00 on 29 March: hours are counted from midnight in real time.
    message(berlin(2026, 3, 29, 3, 30));
    const auto spring = scan(berlin(2026, 3, 29, 12, 0));
    const auto& hours = spring.ranges.at(ClaudeRange::day).buckets;
    // Bucket 2 starts two real hours after midnight, when the clock already shows 03:00, so it
    // holds the 03:30 message. The day has only 23 hours, which puts bucket 23 at the following
    // midnight.
    EXPECT_EQ(hours[1].label, "01:00");
    EXPECT_EQ(hours[2].label, "03:00");
    EXPECT_EQ(hours[2].messages, 1);
    EXPECT_EQ(hours[23].label, "00:00");
    for (const auto& b : spring.ranges.at(ClaudeRange::week).buckets)
        EXPECT_EQ(b.start.toTimeZone(kBerlin).time(), QTime(0, 0)) << b.label.toStdString();
    // Back at 03:00 on 25 October: the day buckets still start at local midnight.
    const auto autumn = scan(berlin(2026, 10, 26, 12, 0));
    // Today, 26 October, is bucket 29, so the long day is bucket 28. Stepping through the days by
    // a fixed 86400 seconds would put the last start at 23:00 on the 25th.
    const auto& days = autumn.ranges.at(ClaudeRange::month).buckets;
    for (const auto& b : days)
        EXPECT_EQ(b.start.toTimeZone(kBerlin).time(), QTime(0, 0)) << b.label.toStdString();
    EXPECT_EQ(days[27].start.secsTo(days[28].start), 86400);
    EXPECT_EQ(days[28].start.secsTo(days[29].start), 90000);   // 25 October has 25 hours
}

TEST_F(ClaudeBuilder, CachedDaysCountBeforeTheWednesdayCutoffOnly)
{
    // Logs begin on Wednesday 11 March; the cache covers 1 to 11 March.
    QByteArray activity = "{\"dailyActivity\": [";
    // Each entry but the first is preceded by a comma, and the day is padded to two digits to make
    // a valid ISO date such as 2026-03-04.
    for (int d = 1; d <= 11; ++d)
        activity += QStringLiteral("%1{\"date\": \"2026-03-%2\", \"messageCount\": 5, \"toolCallCount\": 2, \"sessionCount\": 1}")
                        .arg(d > 1 ? "," : "").arg(d, 2, 10, QLatin1Char('0')).toUtf8();
    // Tokens come from a separate list in the cache, here with 10 March alone, so only that day
    // gains any.
    activity += "], \"dailyModelTokens\": [{\"date\": \"2026-03-10\", \"tokensByModel\": {\"claude-a\": 1000}}]}";
    cache(activity);
    message(berlin(2026, 3, 11, 10, 0));
    message(berlin(2026, 3, 12, 10, 0));
    const auto s = scan(berlin(2026, 3, 13, 14, 30));
    const auto& month = s.ranges.at(ClaudeRange::month).buckets;
    // Bucket 29 is 13 March, 27 is Wednesday 11, 26 is Tuesday 10.
    EXPECT_EQ(month[26].messages, 5);
    EXPECT_EQ(month[26].toolCalls, 2);
    EXPECT_EQ(month[26].tokens, 1000);
    // The cache has 5 messages and 2 tool calls for this day too. From the first logged day on the
    // cache is left out whole: adding both would give 6 and 2.
    EXPECT_EQ(month[27].messages, 1);
    EXPECT_EQ(month[27].toolCalls, 0);
    EXPECT_EQ(month[28].messages, 1);
    // The ten cached days from 1 to 10 March give 50 messages and the logs 2, so 52. The two
    // logged messages add one session between them, not one a day.
    EXPECT_EQ(s.ranges.at(ClaudeRange::month).current.messages, 10 * 5 + 2);
    EXPECT_EQ(s.ranges.at(ClaudeRange::month).current.sessions, 10 + 1);
}

TEST_F(ClaudeBuilder, HourBucketsTakeNoCachedDays)
{
    // With no logs there is no cutoff, so even today's cached entry counts. It has a date but no
    // hour, so it reaches the day's total, the week's bucket and the streak, but none of the hour
    // buckets.
    cache(R"({"dailyActivity": [{"date": "2026-03-11", "messageCount": 7}]})");
    const auto s = scan(berlin(2026, 3, 11, 14, 30));
    EXPECT_FALSE(s.isEmpty);
    const auto& day = s.ranges.at(ClaudeRange::day);
    EXPECT_EQ(day.current.messages, 7);
    for (const auto& b : day.buckets)
        EXPECT_EQ(b.messages, 0) << b.label.toStdString();
    EXPECT_EQ(s.ranges.at(ClaudeRange::week).buckets[6].messages, 7);
    EXPECT_EQ(s.streak, 1);
}

TEST_F(ClaudeBuilder, TimelineStretches)
{
    // The two halves pin the limit between stretches: a gap of 299 seconds joins the messages, one
    // of 300 splits them.
    message(berlin(2026, 3, 11, 10, 0, 0));
    message(berlin(2026, 3, 11, 10, 4, 59));
    const auto joined = scan(berlin(2026, 3, 11, 14, 30));
    ASSERT_EQ(joined.segments.size(), 1);
    EXPECT_EQ(joined.segments[0].messages, 2);

    tree.reset();
    // A new scanner on an emptied tree keeps the first half's messages out of the second.
    ClaudeLogScanner fresh;
    fresh.setZone(kBerlin);
    message(berlin(2026, 3, 11, 10, 0, 0));
    message(berlin(2026, 3, 11, 10, 5, 0));
    const auto split = *fresh.scan(tree.folder(), tree.settingsFile(), berlin(2026, 3, 11, 14, 30));
    ASSERT_EQ(split.segments.size(), 2);
    // A lone event: one minute long, rate 1.
    EXPECT_EQ(split.segments[0].start.secsTo(split.segments[0].end), 60);
    EXPECT_EQ(split.segments[0].intensity, 1.0);
}

TEST_F(ClaudeBuilder, IntensitiesHalfAndWhole)
{
    // The last message is moved from 270 to 300 seconds to make the stretch exactly five minutes;
    // the 60 second gap this leaves is too short to split it.
    for (int i = 0; i < 10; ++i)   // 10 messages over 5 minutes: rate 2
        message(berlin(2026, 3, 11, 9, 0).addSecs(i == 9 ? 300 : i * 30), 1, "-p/a.jsonl");
    for (int i = 0; i < 4; ++i)   // 4 messages over 30 seconds (counted as a minute): rate 4
        message(berlin(2026, 3, 11, 11, 0).addSecs(i * 10), 1, "-q/b.jsonl");
    const auto s = scan(berlin(2026, 3, 11, 14, 30));
    ASSERT_EQ(s.segments.size(), 2);
    // Intensity is the rate relative to the day's highest: 2 / 4 gives 0.5, and the busiest
    // stretch gets 4 / 4 = 1.
    EXPECT_DOUBLE_EQ(s.segments[0].intensity, 0.5);
    EXPECT_EQ(s.segments[0].project, "p");
    EXPECT_DOUBLE_EQ(s.segments[1].intensity, 1.0);
    EXPECT_EQ(s.segments[1].id, 1);
}

TEST_F(ClaudeBuilder, Streaks)
{
    struct Case {
        QList<int> daysAgo;
        qint64 streak;
    };
    // A day without messages so far today does not end the streak, as {1, 2, 3} shows, but missing
    // yesterday as well does, as {2} shows. In the last case the gap three days ago stops the
    // count at 3.
    const Case cases[] = {{{1, 2, 3}, 3}, {{0, 1}, 2}, {{2}, 0}, {{0, 1, 2, 4}, 3}};
    for (const Case& c : cases) {
        tree.reset();
        ClaudeLogScanner s;
        s.setZone(kBerlin);
        // The lines go into the file newest first, so the result cannot depend on their order.
        for (int d : c.daysAgo)
            message(berlin(2026, 3, 11, 8, 0).addDays(-d));
        EXPECT_EQ(s.scan(tree.folder(), tree.settingsFile(), berlin(2026, 3, 11, 14, 30))->streak, c.streak);
    }
}

TEST_F(ClaudeBuilder, ActiveProjectModelAndCost)
{
    const QDateTime now = berlin(2026, 3, 11, 14, 30);
    // One second inside the limit of 180 seconds; the end of the test checks the limit itself.
    message(now.addSecs(-179), 10, "-p/a.jsonl", "claude-3-5-sonnet-20241022");
    EXPECT_EQ(scan(now).activeProject, QStringLiteral("p"));
    EXPECT_FALSE(scan(now.addSecs(61)).activeProject);   // 240 s, rebuilt after 60 s
    EXPECT_EQ(scan(now.addSecs(61)).topModel, QStringLiteral("3 5"));
    // This message is older but has 11 tokens against 10, so the top model goes by tokens and not
    // by the latest use.
    message(now.addSecs(-3000), 11, "-q/b.jsonl", "claude-opus-4-1-20250805");
    const auto s = scan(now);
    EXPECT_EQ(s.topModel, QStringLiteral("Opus 4.1"));
    // The trailing date is dropped and the version numbers are joined with a point. A name with
    // nothing after the prefix comes back unchanged.
    EXPECT_EQ(claudelog::shortModelName("claude-sonnet-4-5-20250929"), "Sonnet 4.5");
    EXPECT_EQ(claudelog::shortModelName("claude-haiku-4-5"), "Haiku 4.5");
    EXPECT_EQ(claudelog::shortModelName("claude-"), "claude-");
    // Exactly 180 s: no longer active.
    tree.reset();
    ClaudeLogScanner other;
    other.setZone(kBerlin);
    message(now.addSecs(-180), 1, "-p/a.jsonl");
    EXPECT_FALSE(other.scan(tree.folder(), tree.settingsFile(), now)->activeProject);
}

TEST_F(ClaudeBuilder, CostCountsAtTheLastActivity)
{
    const QDateTime now = berlin(2026, 3, 11, 14, 30);
    // This is 14:29 on Tuesday 10 March, a minute inside the part of yesterday that is compared
    // with today up to 14:30.
    message(now.addDays(-1).addSecs(-60), 1, "-p/a.jsonl");
    // The cost line has no time of its own, so it is placed at the file's last message. The
    // newline is a separate literal because a raw string would keep the backslash and the n as two
    // characters.
    tree.append("-p/a.jsonl", R"({"type":"cost-state","totalCostUSD":1.2,"totalLinesAdded":30})" "\n");
    const auto s = scan(now);
    EXPECT_DOUBLE_EQ(s.ranges.at(ClaudeRange::week).current.cost, 1.2);
    EXPECT_EQ(s.ranges.at(ClaudeRange::week).current.linesAdded, 30);
    EXPECT_EQ(s.ranges.at(ClaudeRange::day).current.cost, 0.0);
    EXPECT_DOUBLE_EQ(s.ranges.at(ClaudeRange::day).previous.cost, 1.2);
    for (const auto& b : s.ranges.at(ClaudeRange::week).buckets)
        EXPECT_EQ(b.tokens, b.label == "Tue" ? 1 : 0);
}

// A rescan with nothing new moves the kept snapshot on with the time (the live project, the day's
// comparison with yesterday up to the same time, the hours still ahead) instead of building it
// again: at every moment it equals what a whole build gives, and an event that the time reaches,
// a cost or a new day build it whole.
TEST_F(ClaudeBuilder, ARescanWithNothingNewMovesTheSnapshotOnAsAWholeBuildWould)
{
    const QDateTime t0 = berlin(2026, 3, 11, 14, 30);
    // Yesterday's messages at 14:15, 14:35, 14:50 and 16:05. As the time moves on, more of them
    // enter the comparison, so a snapshot that was merely kept would go wrong.
    for (int m : {-15, 5, 20, 95})
        message(t0.addDays(-1).addSecs(m * 60), 100 + m, "-home-dev-shop/y.jsonl");
    tree.append("-home-dev-api/s2.jsonl", assistantLine(t0.addDays(-1).addSecs(600), "y2", 7, 0, 0, 0, 1,
                                                         "claude-opus-4-1-20250805", "s2"));
    message(t0.addSecs(-5 * 3600), 3, "-home-dev-api/t.jsonl");
    message(t0.addSecs(-30), 4, "-home-dev-api/t.jsonl");
    message(t0.addSecs(40 * 60), 9, "-home-dev-docs/ahead.jsonl");   // stamped ahead of the clock
    tree.append("-home-dev-docs/ahead.jsonl", R"({"type":"cost-state","totalCostUSD":0.5,"totalLinesAdded":3})" "\n");
    scan(t0);
    // The steps cross one change after another: the live project lapses between 61 and 200
    // seconds, 15:00 passes by 35 minutes, the message stamped 15:10 is reached by 41, and the
    // last two moments fall after midnight.
    for (int seconds : {61, 200, 11 * 60, 35 * 60, 41 * 60, 90 * 60, 9 * 3600 + 31 * 60 + 30, 9 * 3600 + 45 * 60}) {
        const QDateTime at = t0.addSecs(seconds);
        // The reference scanner is new at each moment, so it has no kept snapshot to move on. Its
        // zone and locale must match the fixture's, or the labels would differ.
        ClaudeLogScanner whole;
        whole.setZone(kBerlin);
        whole.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto expected = whole.scan(tree.folder(), tree.settingsFile(), at);
        ASSERT_TRUE(expected);
        EXPECT_EQ(scan(at), *expected) << seconds;
        EXPECT_FALSE(scanner.isDirty());
    }
}

TEST(ClaudeModel, CodesAndEquality)
{
    EXPECT_EQ(claudeRangeFromCode("1D"), ClaudeRange::day);
    EXPECT_EQ(claudeRangeFromCode("1Y"), ClaudeRange::year);
    // Codes are matched by exact case, and an unknown or empty one gives no range.
    EXPECT_FALSE(claudeRangeFromCode("1d"));
    EXPECT_FALSE(claudeRangeFromCode(""));
    ClaudeSnapshot a, b;
    EXPECT_EQ(a, b);
    a.ranges[ClaudeRange::day].projects = {{"x", 1, 0.5}};
    // Fractions are compared exactly, so a difference of 0.0000001 already makes the snapshots
    // unequal.
    b.ranges[ClaudeRange::day].projects = {{"x", 1, 0.5000001}};
    EXPECT_NE(a, b);
    b.ranges[ClaudeRange::day].projects[0].fraction = 0.5;
    EXPECT_EQ(a, b);
    // The buckets differ only in their last text, which is enough to make the snapshots unequal.
    b.ranges[ClaudeRange::day].buckets = {ClaudeBucket{0, {}, "a", "d1"}};
    a.ranges[ClaudeRange::day].buckets = {ClaudeBucket{0, {}, "a", "d2"}};
    EXPECT_NE(a, b);
}
