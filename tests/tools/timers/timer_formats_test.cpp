/*
 * Checks how seconds become text and what the timers activity shows for a list of live items. The
 * three text functions differ in how they round, which the tables pin down at the boundaries. The
 * activity test passes in fixed instants, so the choice of item, its readout, the accent and the
 * bar follow from the arguments.
 */
#include "tools/timers/TimerFormats.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace tindral;

TEST(TimerFormats, Clock)
{
    // A countdown's time rounds up to the next whole second: 0.2 gives 0:01 and 59.01 gives 1:00.
    // The hour part appears once it is needed, so 3599.5 becomes 3600 and then 1:00:00.
    const std::pair<double, const char*> cases[] = {{0, "0:00"},       {0.2, "0:01"},       {59.0, "0:59"},
                                                    {59.01, "1:00"},   {3599.5, "1:00:00"}, {3725, "1:02:05"},
                                                    {36000, "10:00:00"}};
    for (const auto& [s, text] : cases)
        EXPECT_EQ(clockText(s), QLatin1String(text)) << s;
}

TEST(TimerFormats, Stopwatch)
{
    struct Case {
        double s;
        const char* main;
        const char* hundredths;
    };
    // A stopwatch cuts off instead, so it never shows time that has not passed: 59.999 stays 0:59
    // and .99.
    for (const Case c : {Case{0, "0:00", ".00"}, Case{59.999, "0:59", ".99"}, Case{61.5, "1:01", ".50"},
                         Case{3600.25, "1:00:00", ".25"}}) {
        const auto [main, hundredths] = stopwatchText(c.s);
        EXPECT_EQ(main, QLatin1String(c.main)) << c.s;
        EXPECT_EQ(hundredths, QLatin1String(c.hundredths)) << c.s;
    }
}

TEST(TimerFormats, Phrase)
{
    // Seconds round to the nearest, so 59.5 becomes 60 and reads 1 min. From one hour on the
    // seconds are left out: 5430 reads 1 hr 30 min.
    const std::pair<double, const char*> cases[] = {{0, "0 sec"},          {59.4, "59 sec"},
                                                    {59.5, "1 min"},       {90, "1 min 30 sec"},
                                                    {3600, "1 hr"},        {5400, "1 hr 30 min"},
                                                    {5430, "1 hr 30 min"}};
    for (const auto& [s, text] : cases)
        EXPECT_EQ(durationPhrase(s), QLatin1String(text)) << s;
}

#include "tools/timers/TimersFeature.h"

namespace {

// Counts from the start of 2001 in UTC, so a test can pick an instant by its place in the
// rotation.
QDateTime reference(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(978307200000LL + qint64(seconds * 1000), Qt::UTC);
}

// Goes through start(), so a start in the past gives a timer that has already run for that long.
TimerItem running(TimerKind kind, const QString& title, const QDateTime& start, double length)
{
    TimerItem t = TimerItem::make(kind, title, TimerAccent::indigo, length);
    t.start(start);
    return t;
}

} // namespace

TEST(TimersActivity, ReadoutAndRotation)
{
    const QDateTime now = reference(3000 * 4);   // a whole number of turns, a multiple of 3: index 0
    struct Case {
        const char* name;
        TimerItem item;
        const char* readout;
        bool accent;
        const char* accessible;
    };
    // 125.7 s elapsed, which the readout cuts to 2:05 and the accessible name rounds up to 2:06.
    TimerItem stopwatch = running(TimerKind::stopwatch, "Run", now.addMSecs(-125700), 0);
    TimerItem done = TimerItem::make(TimerKind::countdown, "Tea", TimerAccent::indigo, 60);
    done.status = TimerStatus::finished;
    done.finishedAt = now;
    // The accent sets in at exactly 60 s left; at 61 s it is still off.
    const Case cases[] = {
        {"61 s left", running(TimerKind::countdown, "Tea", now.addSecs(-39), 100), "1:01", false, "Tea, 1:01 left"},
        {"60 s left", running(TimerKind::countdown, "Tea", now.addSecs(-40), 100), "1:00", true, "Tea, 1:00 left"},
        {"0.3 s left", running(TimerKind::countdown, "Tea", now.addMSecs(-99700), 100), "0:01", true, "Tea, 0:01 left"},
        {"stopwatch", stopwatch, "2:05", false, "Run, 2:06 elapsed"},
        {"finished", done, "Done", true, "Tea, 0:00 left"},
    };
    for (const Case& c : cases) {
        const TimersActivityFrame f = timersActivityFrame({c.item}, now, 4);
        EXPECT_EQ(f.readout, QLatin1String(c.readout)) << c.name;
        EXPECT_EQ(f.readoutInAccent, c.accent) << c.name;
        EXPECT_EQ(f.accessibleName, QLatin1String(c.accessible)) << c.name;
    }
    EXPECT_NEAR(timersActivityFrame({stopwatch}, now, 4).progress, 5.7 / 60, 1e-6);
    EXPECT_EQ(timersActivityFrame({done}, now, 4).progress, 1);
    // The drawn bar moves in half points of its 40: a change too small to see redraws nothing.
    struct Bar {
        double fraction, drawn;
    };
    // 40 points in half steps are 80 steps. 1/3600 is 0.02 of a step and vanishes; 1/150 is 0.53
    // of a step and rounds up to one. Values out of range are clamped, and NaN draws an empty bar.
    for (const Bar& b : {Bar{0.5, 0.5}, Bar{0.5 + 1 / 3600.0, 0.5}, Bar{0.5 + 1 / 150.0, 0.5 + 1 / 80.0}, Bar{-0.2, 0},
                         Bar{1.3, 1}, Bar{std::nan(""), 0}})
        EXPECT_DOUBLE_EQ(timersBarFraction(b.fraction), b.drawn) << b.fraction;
    EXPECT_EQ(timersActivityFrame({done}, now, 4).symbol, QStringLiteral("bell.fill"));

    // Three live items: each stays 4 s, in order, then the first again.
    const QList<TimerItem> three = {running(TimerKind::countdown, "A", now, 600),
                                    running(TimerKind::countdown, "B", now, 700), stopwatch};
    QStringList shown;
    for (int s = 0; s < 16; s += 4)
        shown.append(timersActivityFrame(three, now.addSecs(s), 4).title);
    EXPECT_EQ(shown, (QStringList{"A", "B", "Run", "A"}));
    EXPECT_EQ(timersActivityFrame(three, now.addSecs(3), 4).title, QStringLiteral("A"));
    // No items leaves nothing to pick by index, and the frame reports a count of 0.
    EXPECT_EQ(timersActivityFrame({}, now, 4).count, 0);

    TimerItem pomodoro = TimerItem::builtIns()[0];
    EXPECT_EQ(timersTileSymbol(pomodoro), QStringLiteral("brain.head.profile"));
    pomodoro.phase = PomodoroPhase::longBreak;
    EXPECT_EQ(timersTileSymbol(pomodoro), QStringLiteral("cup.and.saucer.fill"));
    EXPECT_EQ(timerAccentColor(TimerAccent::indigo, true), QColor::fromRgbF(0.27f, 0.29f, 0.8f));
    EXPECT_EQ(timerAccentColor(TimerAccent::indigo, false), QColor::fromRgbF(0.52f, 0.55f, 1.0f));
}
