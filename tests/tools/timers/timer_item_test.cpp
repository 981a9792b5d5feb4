/*
 * Checks the timer item's own state changes: starting, pausing, adding time, phases, glasses and
 * reading from JSON. The instant is passed in by the caller, so no clock runs here. A running
 * timer keeps an end or a start time, while a paused one keeps banked seconds, and many of the
 * checks are about moving between the two.
 */
#include "tools/timers/TimerItem.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

const QDateTime t0(QDate(2026, 3, 7), QTime(10, 0), Qt::UTC);

QDateTime at(double seconds)
{
    return t0.addMSecs(qint64(seconds * 1000));
}

TimerItem countdown(double duration)
{
    return TimerItem::make(TimerKind::countdown, QStringLiteral("Tea"), TimerAccent::indigo, duration);
}

} // namespace

TEST(TimerItem, RemainingAndProgressByStatus)
{
    TimerItem t = countdown(300);
    EXPECT_EQ(t.remaining(t0), 300);   // idle: the phase length
    EXPECT_EQ(t.progress(t0), 1);
    t.start(t0);
    EXPECT_EQ(t.status, TimerStatus::running);
    EXPECT_EQ(t.remaining(at(100)), 200);
    EXPECT_NEAR(t.progress(at(150)), 0.5, 1e-9);
    EXPECT_EQ(t.remaining(at(400)), 0);   // never negative
    EXPECT_EQ(t.progress(at(400)), 0);

    // 300 - 257.5 leaves 42.5 s banked, and the end is cleared, so passing time no longer changes
    // what remains. Starting again at 1000 puts the end at 1000 + 42.5.
    t.pause(at(257.5));
    EXPECT_EQ(t.status, TimerStatus::paused);
    EXPECT_EQ(t.banked, 42.5);
    EXPECT_FALSE(t.endsAt);
    EXPECT_EQ(t.remaining(at(9999)), 42.5);
    t.start(at(1000));
    EXPECT_EQ(*t.endsAt, at(1042.5));

    t.status = TimerStatus::finished;
    t.endsAt.reset();
    EXPECT_EQ(t.remaining(at(0)), 0);

    TimerItem zero = countdown(0);
    EXPECT_EQ(zero.progress(t0), 0);   // no base
}

TEST(TimerItem, Stopwatch)
{
    TimerItem s = TimerItem::make(TimerKind::stopwatch, QStringLiteral("Stopwatch"), TimerAccent::mint, 0);
    s.start(t0);
    EXPECT_TRUE(s.startedAt);
    EXPECT_FALSE(s.endsAt);
    EXPECT_EQ(s.elapsed(at(90)), 90);
    EXPECT_NEAR(s.progress(at(90)), 0.5, 1e-9);   // the minute's sweep
    s.addLap(at(30));
    s.addLap(at(70));
    EXPECT_EQ(s.laps, (QList<double>{30, 70}));   // running totals
    s.pause(at(100));
    // A stopwatch banks the time already run, where a countdown banks the time left. The 400 s
    // pause does not count: 100 + 10 = 110.
    EXPECT_EQ(s.banked, 100);
    s.start(at(500));
    EXPECT_EQ(s.elapsed(at(510)), 110);
    EXPECT_EQ(s.remaining(at(510)), 0);   // running without an end
}

TEST(TimerItem, AddTimeByStatus)
{
    struct Case {
        const char* name;
        TimerStatus status;
        double duration;
        double expectDuration;
        double expectLeft;
    };
    // A 300 s countdown, 60 s in when running; 100 s banked when paused.
    const Case cases[] = {
        {"running", TimerStatus::running, 300, 300, 300},   // 240 left + 60; duration max(300, 300)
        {"paused", TimerStatus::paused, 300, 300, 160},
        {"idle", TimerStatus::idle, 300, 60, 60},            // duration becomes the added time
        {"finished", TimerStatus::finished, 300, 60, 60},
    };
    for (const Case& c : cases) {
        TimerItem t = countdown(c.duration);
        if (c.status == TimerStatus::running)
            t.start(at(-60));
        if (c.status == TimerStatus::paused) {
            t.status = TimerStatus::paused;
            t.banked = 100;
        }
        if (c.status == TimerStatus::finished)
            t.status = TimerStatus::finished;
        t.addTime(60, t0);
        EXPECT_EQ(t.duration, c.expectDuration) << c.name;
        EXPECT_EQ(t.remaining(t0), c.expectLeft) << c.name;
    }
    TimerItem longer = countdown(100);
    longer.start(t0);
    longer.addTime(300, t0);
    // 400 s are now left, more than the old 100 s, so the duration grows too; otherwise more than
    // the whole would remain.
    EXPECT_EQ(longer.duration, 400);
}

TEST(TimerItem, PomodoroPhases)
{
    TimerItem p = TimerItem::builtIns()[0];
    ASSERT_EQ(p.kind, TimerKind::pomodoro);
    EXPECT_EQ(p.duration, 1500);
    QList<PomodoroPhase> phases;
    // Eight steps are one full set: four focuses and four breaks, the fourth one long.
    // enterPhase() counts a focus when it ends, so nextPhase() has to be asked again after each
    // step.
    for (int i = 0; i < 8; ++i) {
        const PomodoroPhase next = p.nextPhase();
        phases.append(next);
        p.enterPhase(next, t0);
    }
    using P = PomodoroPhase;
    EXPECT_EQ(phases, (QList<P>{P::shortBreak, P::focus, P::shortBreak, P::focus, P::shortBreak, P::focus,
                                P::longBreak, P::focus}));
    EXPECT_EQ(p.completedFocus, 4);
    p.enterPhase(P::shortBreak, t0);
    EXPECT_EQ(p.phaseLength(), 300);
    EXPECT_EQ(*p.endsAt, at(300));

    TimerItem idle = TimerItem::builtIns()[0];
    // Moves to the next phase without starting it. Leaving a focus counts it, leaving a break does
    // not.
    idle.advancePhaseIdle();
    EXPECT_EQ(idle.phase, P::shortBreak);
    EXPECT_EQ(idle.completedFocus, 1);
    EXPECT_EQ(idle.status, TimerStatus::idle);
    idle.advancePhaseIdle();
    EXPECT_EQ(idle.phase, P::focus);
    EXPECT_EQ(idle.completedFocus, 1);

    // Laps are set by hand so that reset() has something to clear; the duration survives the
    // reset.
    p.laps = {1};
    p.reset();
    EXPECT_EQ(p.phase, P::focus);
    EXPECT_EQ(p.completedFocus, 0);
    EXPECT_TRUE(p.laps.isEmpty());
    EXPECT_EQ(p.duration, 1500);
}

TEST(TimerItem, GlassesAndDayKeys)
{
    TimerItem h = TimerItem::builtIns()[2];
    ASSERT_EQ(h.kind, TimerKind::hydration);
    h.logGlass("2026-3-7", t0);   // the day's first glass
    EXPECT_EQ(h.glasses, 1);
    EXPECT_EQ(h.glassesDay, QStringLiteral("2026-3-7"));
    EXPECT_FALSE(h.endsAt);   // not running: no end
    h.start(t0);
    h.logGlass("2026-3-7", at(600));
    EXPECT_EQ(h.glasses, 2);
    EXPECT_EQ(*h.endsAt, at(4200));   // one interval after the glass
    // A new day key restarts the count, so this glass is the first and not the third.
    h.logGlass("2026-3-8", at(700));
    EXPECT_EQ(h.glasses, 1);
    EXPECT_EQ(h.glassesOn("2026-3-8"), 1);
    EXPECT_EQ(h.glassesOn("2026-3-9"), 0);
    EXPECT_EQ(TimerItem::dayKey(QDate(2025, 3, 7)), QStringLiteral("2025-3-7"));
    EXPECT_EQ(TimerItem::dayKey(QDate(2025, 12, 31)), QStringLiteral("2025-12-31"));
}

// A stored count must be a whole number a qint64 holds: one past that range (a damaged or
// hand-edited file) leaves the timer out, as a fraction does, instead of converting it.
TEST(TimerItem, CountsOutsideTheWholeNumbersAreNotRead)
{
    // The untouched object must read first, so that a refusal below can only come from the one key
    // changed.
    const QJsonObject stored = TimerItem::builtIns()[0].toJson().toObject();
    ASSERT_TRUE(TimerItem::fromJson(stored));
    for (const char* key : {"completedFocus", "glasses"}) {
        // 2^63 is one past the largest qint64, and a double holds it exactly. That largest value
        // itself rounds to 2^63 as a double, so a less-or-equal check against it would let this
        // one through.
        for (const double value : {1e300, -1e300, 0x1p63, 1.5}) {
            QJsonObject o = stored;
            o.insert(QLatin1String(key), value);
            EXPECT_FALSE(TimerItem::fromJson(o)) << key << " " << value;
        }
        QJsonObject o = stored;
        // Whole and in range, so it is read even though it is negative.
        o.insert(QLatin1String(key), -0x1p62);
        EXPECT_TRUE(TimerItem::fromJson(o)) << key;
    }
}
