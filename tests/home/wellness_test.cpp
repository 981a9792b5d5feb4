// The wellness engine: candidates and their thresholds, the pick with snoozes and Focus,
// the closed-notch peeks, and the history of done and dismissed reminders.
#include "HomeEngineFixture.h"

#include <QSignalSpy>

namespace tindral::test {
namespace {

using Kind = WellnessNudge::Kind;

// Adds three shortcuts to the home fixture: the due kinds as strings, a stored dismissal count,
// and an evaluation at the fixture's own time.
class WellnessTest : public HomeEngineFixture {
protected:
    // Asks for the candidates directly instead of the current nudge, so a test sees the kinds that
    // are due together, in the engine's order, before the engine settles on one.
    QStringList kinds() const
    {
        QStringList out;
        for (const WellnessNudge& n : engine->candidates(now()))
            out.append(WellnessNudge::rawValue(n.kind));
        return out;
    }
    // Reads the stored map, changes one entry and writes it back, so counts kept for other kinds
    // survive. Tests call it before makeEngines().
    void dismissals(Kind kind, qint64 n)
    {
        auto d = read(keys::wellnessDismissStreak);
        d.insert(WellnessNudge::rawValue(kind), n);
        write(keys::wellnessDismissStreak, d);
    }
    void evaluate() { engine->evaluate(now()); }
};

TEST_F(WellnessTest, FormatsWorkDurations)
{
    struct Case { double seconds; const char* text; };
    // Seconds are cut off, not rounded: 3599 is still 59 min, and 5430 (1 hr 30 min 30 s) gives 1
    // hr 30 min. A negative length counts as zero, and a whole hour drops its minutes part.
    for (const Case& c : {Case{-5, "0 min"}, Case{59, "0 min"}, Case{3599, "59 min"}, Case{3600, "1 hr"},
                          Case{5430, "1 hr 30 min"}, Case{7500, "2 hr 5 min"}, Case{10800, "3 hr"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(formatWorkDuration(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST_F(WellnessTest, DismissalsPushTheThresholdLater)
{
    struct Row { qint64 dismissals; double streakMinutes; bool stretchDue; };
    // Three dismissals leave the 60-minute threshold alone. The fourth doubles it to 120, and the
    // fifth doubles it again to 240, which is why 120 minutes is due in one row and not in the
    // next.
    for (const Row& r : {Row{3, 60, true}, Row{4, 60, false}, Row{4, 120, true}, Row{5, 120, false}, Row{5, 240, true}}) {
        SCOPED_TRACE(testing::Message() << r.dismissals << " dismissals, " << r.streakMinutes << " min");
        dismissals(Kind::stretch, r.dismissals);
        // The engines start before the longest streak does: 240 minutes ending at 10:30 began at
        // 6:30.
        makeEngines(at(6, 0));
        streakOf(r.streakMinutes, at(10, 30));
        EXPECT_EQ(kinds().contains(QStringLiteral("stretch")), r.stretchDue);
    }
}

TEST_F(WellnessTest, EyesAreDueInTheFirstTwoMinutesOfEachTwenty)
{
    struct Row { qint64 dismissals; int minutes; bool due; };
    // The remainder of the streak by the period decides. With no extra dismissals the period is
    // 20: 41 leaves 1 and is due, 22 leaves 2 and is not. Four dismissals make the period 40, five
    // make it 80, so 60 minutes is then too early.
    for (const Row& r : {Row{0, 19, false}, Row{0, 20, true}, Row{0, 21, true}, Row{0, 22, false}, Row{0, 41, true},
                         Row{0, 65, false}, Row{4, 20, false}, Row{4, 40, true}, Row{5, 60, false}, Row{5, 80, true}}) {
        SCOPED_TRACE(testing::Message() << r.minutes << " min after " << r.dismissals << " dismissals");
        dismissals(Kind::eyes, r.dismissals);
        makeEngines(at(6, 0));
        streakOf(r.minutes, at(10, 30));
        EXPECT_EQ(kinds().contains(QStringLiteral("eyes")), r.due);
    }
}

TEST_F(WellnessTest, LunchNeedsAMorningStartAndAStreakFromBeforeNoon)
{
    struct Row { const char* name; QTime firstActive; QTime streakStart; QTime when; bool due; };
    // The window includes 12:30 and excludes 14:30. The streak must have begun before 12:00, so
    // one from noon exactly fails even at 13:00. The 29-minute row also starts after noon, so it
    // breaks that rule as well.
    const Row rows[] = {
        {"12:30 after a morning", {9, 0}, {11, 30}, {12, 30}, true},
        {"12:29", {9, 0}, {11, 30}, {12, 29}, false},
        {"14:29", {9, 0}, {11, 30}, {14, 29}, true},
        {"14:30", {9, 0}, {11, 30}, {14, 30}, false},
        {"streak of 29 min", {9, 0}, {12, 1}, {12, 30}, false},
        {"streak from noon", {9, 0}, {12, 0}, {13, 0}, false},
        {"first activity at 12:05", {12, 5}, {12, 5}, {13, 0}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        makeEngines(at(r.firstActive.hour(), r.firstActive.minute()).addSecs(-60));
        sampleAt(at(r.firstActive.hour(), r.firstActive.minute()), 0);   // the day's first activity
        // In the 12:05 row the first activity is itself the start of the streak, so no break is
        // put in between.
        if (r.streakStart != r.firstActive) {
            const QDateTime s = at(r.streakStart.hour(), r.streakStart.minute());
            // A sample with 600 idle seconds ends the morning's streak. The active sample half a
            // minute later then starts a new one at exactly the row's time.
            sampleAt(s.addSecs(-30), 600);
            sampleAt(s, 0);
        }
        // Only the clock moves on here, with no further samples, so the streak is measured up to
        // the moment of the question.
        clock.setWallNow(at(r.when.hour(), r.when.minute()));
        EXPECT_EQ(kinds().contains(QStringLiteral("meal")), r.due) << kinds().join(',').toStdString();
    }
}

TEST_F(WellnessTest, TextsCarryTheStreakTodayAndTheMeeting)
{
    // Nine hours are stored for the day before the engines are made, so that the late-night text
    // has a total to report. The day key has no leading zeros.
    write(keys::activityToday, ActivityDay{QStringLiteral("2026-3-7"), 9 * 3600});
    makeEngines(at(6, 0));
    streakOf(185, at(23, 30));
    // The argument is in seconds: a meeting half a minute away is still announced as 1 min, not 0.
    events = {meetingIn(30)};
    const auto list = engine->candidates(now());
    ASSERT_GE(list.size(), 5);
    EXPECT_EQ(list[0].text, QStringLiteral("Standup in 1 min — refill your water before it starts."));
    EXPECT_EQ(list[0].shortText, QStringLiteral("1 min to Standup"));
    EXPECT_EQ(list[1].text, QStringLiteral("You've been working for 3 hr 5 min straight — take a proper 10-min break."));
    EXPECT_EQ(list[1].shortText, QStringLiteral("3 hr 5 min — take a break"));
    QStringList names;
    for (const auto& n : list)
        names.append(WellnessNudge::rawValue(n.kind));
    // The order matters, with the meeting first. Eyes is absent because 185 leaves 5 when divided
    // by 20, and the meal because 23:30 is long past the lunch window.
    EXPECT_EQ(names, (QStringList{"preMeeting", "realBreak", "water", "stretch", "lateNight", "overload"}));
    const auto late = std::find_if(list.begin(), list.end(), [](const auto& n) { return n.kind == Kind::lateNight; });
    EXPECT_EQ(late->text, QStringLiteral("It's late — 9 hr of work today already. Wrap up and rest."));
}

TEST_F(WellnessTest, MeetingsQualifyOnlyWhenTimedAndWithinTenMinutes)
{
    makeEngines(at(6, 0));
    streakOf(50, at(10, 0));
    EventModel allDay = meetingIn(60, QStringLiteral("Holiday"));
    allDay.isAllDay = true;
    EventModel reminder = meetingIn(60, QStringLiteral("Pay rent"));
    reminder.type = EventType::reminder(false);
    // Each of these fails for one reason: it lasts all day, it is a reminder, it starts this very
    // moment, or it is one second beyond the limit of 600.
    events = {allDay, reminder, meetingIn(0, QStringLiteral("Now")), meetingIn(601, QStringLiteral("Later"))};
    EXPECT_FALSE(engine->nextMeeting(now()));
    // Exactly 600 seconds still counts, and the meeting is found although it stands last in the
    // list.
    events.append(meetingIn(600, QStringLiteral("Review")));
    EXPECT_EQ(engine->nextMeeting(now())->title, QStringLiteral("Review"));
}

TEST_F(WellnessTest, ASnoozeEndingExactlyNowNoLongerHolds)
{
    makeEngines(at(6, 0));
    // At 62 minutes stretch is the sole candidate: water needs 120, and eyes closed its two
    // minutes at 62. The snooze alone therefore decides whether anything is current.
    streakOf(62, at(10, 0));
    // Snoozes are stored as the wall-clock second at which they end, counted from the epoch, not
    // as a length.
    const double nowSecs = double(now().toMSecsSinceEpoch()) / 1000.0;
    write(keys::wellnessSnoozes, QMap<QString, double>{{"stretch", nowSecs + 1}});
    evaluate();
    EXPECT_FALSE(engine->hasCurrent());
    // An end equal to now has run out. The unknown name with a later end must neither hold stretch
    // back nor disturb the reading of the map.
    write(keys::wellnessSnoozes, QMap<QString, double>{{"stretch", nowSecs}, {"notAKind", nowSecs + 999}});
    evaluate();
    EXPECT_EQ(engine->currentKind(), QStringLiteral("stretch"));
}

TEST_F(WellnessTest, FocusLeavesOnlyThePreMeetingNudgeAndShowsNoPeek)
{
    focus->setEnabled(true);
    makeEngines(at(6, 0));
    // Four hours would make the real break, water, stretch and eyes due at once, so an empty
    // result shows that Focus held them back.
    streakOf(240, at(10, 0));
    evaluate();
    EXPECT_FALSE(engine->hasCurrent());
    events = {meetingIn(300)};
    evaluate();
    EXPECT_EQ(engine->currentKind(), QStringLiteral("preMeeting"));
    EXPECT_TRUE(engine->peekedThisStreak().contains(Kind::preMeeting));   // counted as made
    EXPECT_TRUE(peeks.isEmpty());   // neither shown nor its duration set
}

TEST_F(WellnessTest, OnePeekPerKindAndStreakAtMostEveryFortyFiveMinutes)
{
    makeEngines(at(6, 0));
    // Eyes is due at 60 minutes too, yet stretch is the one chosen.
    streakOf(60, at(9, 0));
    evaluate();   // stretch, peeked
    ASSERT_EQ(peeks.size(), 1);
    // The pair holds the seconds the peek lasts and the name of its symbol.
    EXPECT_EQ(peeks[0], (std::pair<double, QString>{6, QStringLiteral("figure.cooldown")}));
    clock.setWallNow(at(9, 1));
    evaluate();   // the text moved on a minute: published again, not peeked again
    EXPECT_EQ(engine->currentText(), QStringLiteral("1 hr 1 min in — stand up and stretch for a minute."));
    EXPECT_EQ(peeks.size(), 1);
    // A meeting's reminder ignores the gap.
    clock.setWallNow(at(9, 40));
    // Only 40 minutes have passed since the stretch peek, so another kind would still have to
    // wait.
    events = {meetingIn(240)};
    evaluate();
    EXPECT_EQ(engine->currentKind(), QStringLiteral("preMeeting"));
    ASSERT_EQ(peeks.size(), 2);
    EXPECT_EQ(peeks[1].second, QStringLiteral("drop.fill"));
    // Water at two hours comes 20 minutes after the last peek: shown, not announced.
    events.clear();
    clock.setWallNow(at(10, 0));
    evaluate();
    EXPECT_EQ(engine->currentKind(), QStringLiteral("water"));
    EXPECT_EQ(peeks.size(), 2);
    // Eyes and welcome-back are never announced; a new streak allows each kind again.
    sampleAt(at(11, 0), 400);   // the streak reached three hours: a new kind, 80 min after the last peek
    EXPECT_EQ(engine->currentKind(), QStringLiteral("realBreak"));
    ASSERT_EQ(peeks.size(), 3);
    EXPECT_EQ(peeks[2].second, QStringLiteral("figure.walk"));
    // Activity after 400 idle seconds ends the break and starts a new streak, which also empties
    // the set of kinds already peeked.
    sampleAt(at(11, 1), 0);
    EXPECT_EQ(engine->currentKind(), QStringLiteral("welcomeBack"));
    EXPECT_EQ(peeks.size(), 3);
    EXPECT_TRUE(engine->peekedThisStreak().isEmpty());
}

TEST_F(WellnessTest, AnEqualNudgeIsNotPublishedTwice)
{
    makeEngines(at(6, 0));
    streakOf(62, at(10, 0));
    // The spy is attached after the streak is built, so it counts just the two evaluations below.
    QSignalSpy changed(engine.get(), &WellnessNudgeEngine::currentChanged);
    evaluate();
    evaluate();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(peeks.size(), 1);
}

TEST_F(WellnessTest, DoneHoldsTheKindBackAndClearsItsDismissals)
{
    // Four dismissals put stretch at 120 minutes. At 125 both water and stretch are due, and water
    // comes first.
    dismissals(Kind::stretch, 4);
    makeEngines(at(6, 0));
    streakOf(125, at(10, 0));
    evaluate();
    EXPECT_EQ(engine->currentKind(), QStringLiteral("water"));
    // Dismissing adds one to the count, snoozes the kind for 30 minutes and picks again at once,
    // without a call to evaluate().
    engine->dismiss();
    EXPECT_EQ(read(keys::wellnessDismissStreak).value("water"), 1);
    EXPECT_EQ(engine->currentKind(), QStringLiteral("stretch"));   // 125 min ≥ twice 60
    engine->markDone();
    EXPECT_EQ(read(keys::wellnessDismissStreak).value("stretch"), 0);
    EXPECT_EQ(read(keys::wellnessDoneCount).value("stretch"), 1);
    const double nowSecs = double(now().toMSecsSinceEpoch()) / 1000.0;
    // The clock has not moved since either action, so both ends are measured from the same moment:
    // an hour for done, half an hour for dismissed.
    EXPECT_DOUBLE_EQ(read(keys::wellnessSnoozes).value("stretch"), nowSecs + 3600);
    EXPECT_DOUBLE_EQ(read(keys::wellnessSnoozes).value("water"), nowSecs + 1800);
    // 125 min: eyes is not due (125 mod 20 = 5), so nothing is current.
    EXPECT_FALSE(engine->hasCurrent());
    // Clearing the history also picks again, so water returns although its half hour has not
    // passed.
    engine->resetHistory();
    EXPECT_TRUE(read(keys::wellnessSnoozes).isEmpty());
    EXPECT_EQ(engine->currentKind(), QStringLiteral("water"));
}

TEST_F(WellnessTest, SwitchedOffNothingIsCurrent)
{
    makeEngines(at(6, 0));
    streakOf(62, at(10, 0));
    evaluate();
    ASSERT_TRUE(engine->hasCurrent());
    // The setting is read at the next evaluation, which takes back a nudge already current. The
    // peek made earlier stays counted.
    write(keys::wellnessNudges, false);
    evaluate();
    EXPECT_FALSE(engine->hasCurrent());
    EXPECT_EQ(peeks.size(), 1);
}

} // namespace
} // namespace tindral::test
