// The activity tracker's minute samples on a virtual clock and a fake idle source.
#include "HomeEngineFixture.h"

namespace tindral::test {
namespace {

using ActivityTrackerTest = HomeEngineFixture;

// An active sample adds the time since the previous one, at most 120 s and never less than zero; a
// sample with 300 s or more of idle time adds nothing. The hour's gap therefore takes 180 to 300,
// and the step back leaves it there.
TEST_F(ActivityTrackerTest, SamplesCountActiveMinutesAndNoticeBreaks)
{
    struct Row {
        const char* name;
        double advance;   // seconds from the previous sample (negative: the clock stepped back)
        double idle;
        double activeToday;
        bool onBreak;
    };
    const Row rows[] = {
        {"active minute", 60, 10, 60, false},
        {"299 s idle is still active", 60, 299, 120, false},
        {"300 s idle is a break", 60, 300, 120, true},
        {"still away", 60, 360, 120, true},
        {"back", 60, 20, 180, false},
        {"a long sleep counts 120 s", 3600, 5, 300, false},
        {"a backward clock step counts nothing", -1800, 5, 300, false},
        {"and the next minute counts again", 60, 5, 360, false},
    };
    QDateTime t = now();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Time is carried from row to row, so the row after the backward step is measured from the
        // earlier clock value.
        t = t.addMSecs(qint64(r.advance * 1000));
        sampleAt(t, r.idle);
        EXPECT_DOUBLE_EQ(tracker->activeToday(), r.activeToday);
        EXPECT_EQ(tracker->wasOnBreak(), r.onBreak);
        // The stored total never drops.
        EXPECT_DOUBLE_EQ(read(keys::activityToday).seconds, r.activeToday);
    }
}

TEST_F(ActivityTrackerTest, ANewStreakStartsAtTheLastInput)
{
    const QDateTime made = now();
    sampleAt(made.addSecs(60), 0);
    EXPECT_EQ(tracker->activeSince(), made);   // the first streak starts at creation
    EXPECT_EQ(tracker->firstActiveToday(), made.addSecs(60));
    EXPECT_FALSE(tracker->lastBreakEnded());
    // 400 s of idle time is over the limit and ends the first streak.
    sampleAt(made.addSecs(600), 400);
    sampleAt(made.addSecs(660), 45);
    // The sample at 660 s reports 45 s without input, so the last input, and with it the new
    // streak, was at 615 s.
    EXPECT_EQ(tracker->activeSince(), made.addSecs(615));
    EXPECT_EQ(tracker->lastBreakEnded(), made.addSecs(615));
    EXPECT_EQ(tracker->firstActiveToday(), made.addSecs(60));
}

// The sample at 00:00:30 comes 90 s after the one at 23:59. All 90 s go to the new day, with no
// split at midnight.
TEST_F(ActivityTrackerTest, MidnightStartsANewDayButNotANewStreak)
{
    makeEngines(at(23, 58));
    sampleAt(at(23, 59), 0);
    EXPECT_EQ(read(keys::activityToday), (ActivityDay{QStringLiteral("2026-3-7"), 60}));
    const QDateTime streak = tracker->activeSince();
    const QDateTime afterMidnight(QDate(2026, 3, 8), QTime(0, 0, 30), Qt::LocalTime);
    sampleAt(afterMidnight, 3);
    EXPECT_DOUBLE_EQ(tracker->activeToday(), 90);
    EXPECT_EQ(read(keys::activityToday), (ActivityDay{QStringLiteral("2026-3-8"), 90}));
    // The sample's 3 s of idle time are taken off, which gives 00:00:27.
    EXPECT_EQ(tracker->firstActiveToday(), afterMidnight.addSecs(-3));
    EXPECT_EQ(tracker->activeSince(), streak);
}

TEST_F(ActivityTrackerTest, ALaunchResumesOnlyTodaysStoredTotal)
{
    // Written before the tracker is made, because the tracker takes the stored total over at its
    // creation.
    write(keys::activityToday, ActivityDay{QStringLiteral("2026-3-7"), 1234});
    makeEngines(at(15, 0));
    EXPECT_DOUBLE_EQ(tracker->activeToday(), 1234);
    // Only the total is resumed; the time of the first activity is not known after a launch.
    EXPECT_FALSE(tracker->firstActiveToday());

    write(keys::activityToday, ActivityDay{QStringLiteral("2026-3-6"), 999});
    makeEngines(at(15, 0));
    EXPECT_DOUBLE_EQ(tracker->activeToday(), 0);
    EXPECT_EQ(read(keys::activityToday).seconds, 999);   // left for the first sample
    sampleAt(at(15, 1), 400);                          // away: the day still rolls
    EXPECT_EQ(read(keys::activityToday), (ActivityDay{QStringLiteral("2026-3-7"), 0}));
    // Month and day carry no leading zeros, and stored days are compared in this form.
    EXPECT_EQ(ActivityTracker::dayKey(at(15, 1)), QStringLiteral("2026-3-7"));
}

// A second timer would show as two idle queries per minute instead of one.
TEST_F(ActivityTrackerTest, StartTwiceKeepsOneMinuteTimer)
{
    tracker->start();
    tracker->start();
    clock.advance(59);
    EXPECT_EQ(idle.queries, 0);   // no sample at start
    clock.advance(1);
    EXPECT_EQ(idle.queries, 1);
    clock.advance(60);
    EXPECT_EQ(idle.queries, 2);
    EXPECT_DOUBLE_EQ(tracker->activeToday(), 120);
}

TEST_F(ActivityTrackerTest, WithoutAnIdleSourceTheUserCountsAsActive)
{
    // No idle value is treated like recent input, so the minute counts and no break begins.
    idle.idle = std::nullopt;
    tracker->start();
    clock.advance(60);
    EXPECT_DOUBLE_EQ(tracker->activeToday(), 60);
    EXPECT_FALSE(tracker->wasOnBreak());
}

TEST_F(ActivityTrackerTest, EverySampleAsksTheWellnessEngine)
{
    // A streak of an hour: the stretch reminder appears on the sample, nudges on or off.
    streakOf(60, at(10, 30));
    // The engine is fresh and has seen no sample yet, so the reminder can only come from this one.
    sampleAt(at(10, 30), 0);
    EXPECT_EQ(engine->currentKind(), QStringLiteral("stretch"));
    write(keys::wellnessNudges, false);
    // The changed setting is checked after one more sample, which has to clear the current
    // reminder.
    sampleAt(at(10, 31), 0);
    EXPECT_FALSE(engine->hasCurrent());
    EXPECT_DOUBLE_EQ(read(keys::activityToday).seconds, tracker->activeToday());
}

} // namespace
} // namespace tindral::test
