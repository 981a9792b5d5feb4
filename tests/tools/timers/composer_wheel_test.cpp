// The countdown composer (titles, the unit switch and its clamp, presets, stored
// preferences, the checkmark), the wheel's arithmetic (labels, turns, steps, ticks) and the
// scroll catcher's click threshold.
#include "tools/timers/TMComposerModel.h"
#include "tools/timers/TMScrollCatcher.h"
#include "tools/timers/TMWheelModel.h"

#include "platform/SettingsStore.h"
#include "support/VirtualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

// Checks a composer model that keeps its amount and unit in the settings store, a wheel model that
// turns row offsets into labels and values, and a catcher that tells clicks from drags. The
// fixture makes its own store the shared one before a test builds a composer, and resets the
// pointer to null while that store still exists, so the pointer never outlives it. The wheel and
// catcher tests touch no settings. Time moves only when a test advances the virtual clock, so
// waits end at exact moments.
class ComposerTest : public ::testing::Test {
protected:
    ComposerTest() { SettingsStore::setShared(&settings); }
    ~ComposerTest() override { SettingsStore::setShared(nullptr); }

    VirtualScheduler::Installed clock;
    SettingsStore settings;
};

} // namespace

TEST_F(ComposerTest, TitlesFromTheNameOrTheAmount)
{
    struct Case {
        QString label;
        int value;
        bool seconds;
        QString title;
    };
    // The name is trimmed at both ends and, if anything is left, is the whole title. The amount
    // and unit only stand in for a missing name.
    const Case cases[] = {
        {"", 25, false, "25 min timer"},
        {"", 40, true, "40 sec timer"},
        {"   \t\n", 5, false, "5 min timer"},   // spaces only count as no name
        {"  Tea \n", 5, false, "Tea"},
        {"Pasta al dente", 1, true, "Pasta al dente"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(TMComposerModel::title(c.label, c.value, c.seconds), c.title);
    }
}

TEST_F(ComposerTest, UnitSwitchClampsTheAmountToTheNewWheel)
{
    struct Case {
        const char* startUnit;
        int startValue;
        const char* unit;
        int value;
    };
    // The number is carried over, not converted: 25 minutes become 25 seconds. Only an amount past
    // the new wheel's end changes, so 90 on the 120-row minutes wheel becomes 60 on the seconds
    // wheel.
    const Case cases[] = {
        {"minutes", 90, "seconds", 60},
        {"seconds", 60, "minutes", 60},
        {"seconds", 45, "minutes", 45},
        {"minutes", 25, "seconds", 25},
        {"hours", 90, "seconds", 60},   // anything but "seconds" is minutes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.startUnit) + " " + std::to_string(c.startValue));
        settings.setObject(TMComposerModel::unitKey, QString::fromLatin1(c.startUnit));
        settings.setObject(TMComposerModel::valueKey, qlonglong(c.startValue));
        TMComposerModel composer;
        composer.toggleUnit();
        EXPECT_EQ(settings.stringPreference(TMComposerModel::unitKey), QString::fromLatin1(c.unit));
        EXPECT_EQ(composer.value(), c.value);
        // value() holds an out-of-range amount to the wheel whenever it reads, so only the stored
        // number proves that the switch wrote the clamped amount back.
        EXPECT_EQ(settings.object(TMComposerModel::valueKey).toLongLong(), c.value);
    }
}

TEST_F(ComposerTest, FirstUseAndPresets)
{
    // Nothing is stored yet, so these are the defaults: 25 in minutes, which makes 25 × 60 = 1500
    // seconds.
    TMComposerModel composer;
    EXPECT_EQ(composer.value(), 25);
    EXPECT_EQ(composer.unitText(), QStringLiteral("mins"));
    EXPECT_EQ(composer.wheelCount(), 120);
    EXPECT_EQ(composer.totalSeconds(), 1500);
    EXPECT_EQ(composer.selectedPreset(), 25);
    EXPECT_EQ(composer.startAccessibleName(), QStringLiteral("Start 25 mins timer"));
    EXPECT_EQ(composer.unitTooltip(), QStringLiteral("Switch to seconds"));
    EXPECT_EQ(composer.unitAccessibleName(), QStringLiteral("Unit: mins. Switch unit"));
    EXPECT_FALSE(composer.endsText().isEmpty());

    // In seconds no chip is filled, even at a preset's number; a chip brings minutes back.
    settings.setObject(TMComposerModel::unitKey, QStringLiteral("seconds"));
    // The composer was built before these writes, so it has to read the store afresh instead of
    // keeping a copy from its construction.
    settings.setObject(TMComposerModel::valueKey, qlonglong(5));
    EXPECT_EQ(composer.selectedPreset(), 0);
    EXPECT_EQ(composer.totalSeconds(), 5);
    EXPECT_EQ(composer.unitTooltip(), QStringLiteral("Switch to minutes"));
    // A preset sets the unit as well as the amount: from 5 seconds to 10 minutes, 600 seconds in
    // all.
    composer.pickPreset(10);
    EXPECT_FALSE(composer.isSeconds());
    EXPECT_EQ(composer.value(), 10);
    EXPECT_EQ(composer.selectedPreset(), 10);
    EXPECT_EQ(composer.totalSeconds(), 600);

    // A stored amount the wheel cannot show is held to it; one that is no number is 25.
    settings.setObject(TMComposerModel::valueKey, qlonglong(500));
    EXPECT_EQ(composer.value(), 120);
    settings.setObject(TMComposerModel::valueKey, qlonglong(-3));
    EXPECT_EQ(composer.value(), 1);
    settings.setObject(TMComposerModel::valueKey, QStringLiteral("many"));
    EXPECT_EQ(composer.value(), 25);
}

TEST_F(ComposerTest, StartHandsOverTheCountdownAndShowsTheCheckFor1Point1Seconds)
{
    TMComposerModel composer;
    QSignalSpy started(&composer, &TMComposerModel::startRequested);
    composer.setLabel(QStringLiteral("  Tea  "));
    composer.startCountdown();
    ASSERT_EQ(started.count(), 1);
    // The signal carries the length in seconds, whatever unit the wheel shows, and then the
    // finished title with its spaces trimmed.
    EXPECT_EQ(started[0][0].toDouble(), 1500);
    EXPECT_EQ(started[0][1].toString(), QStringLiteral("Tea"));
    // The name is used up by the start, which is why the second start below falls back to the
    // amount for its title.
    EXPECT_TRUE(composer.label().isEmpty());
    EXPECT_EQ(composer.value(), 25);   // the amount stays for the next timer
    EXPECT_EQ(composer.confirmed(), 1);
    EXPECT_TRUE(composer.showingCheck());

    // A second start 0.5 s later: the first start's hiding still comes at 1.1 s.
    clock.advance(0.5);
    composer.startCountdown();
    EXPECT_EQ(started[1][1].toString(), QStringLiteral("25 min timer"));
    // The count goes up even though the check is already showing, so a repeated start can still be
    // noticed.
    EXPECT_EQ(composer.confirmed(), 2);
    // Now 1.1 s after the first start but only 0.6 s after the second, which does not prolong the
    // check.
    clock.advance(0.6);
    EXPECT_FALSE(composer.showingCheck());
}

TEST_F(ComposerTest, PreviewMovesOnEvery15SecondsOnlyWhileShown)
{
    // Ten seconds before a full minute, so that one 15-second step moves the end of a 1-minute
    // timer from 10:01:50 to 10:02:05. The minute differs, so the text changes even if it shows no
    // seconds.
    clock.setWallNow(QDateTime(QDate(2026, 3, 7), QTime(10, 0, 50)));
    TMComposerModel composer;
    settings.setObject(TMComposerModel::valueKey, qlonglong(1));
    const QString before = composer.endsText();
    EXPECT_EQ(clock.pendingCount(), 0);
    composer.setActive(true);
    clock.advance(15);   // 10:02:05 now shows
    EXPECT_NE(composer.endsText(), before);
    composer.setActive(false);
    // Hiding the composer also cancels the wait for the next refresh; nothing may stay scheduled.
    EXPECT_EQ(clock.pendingCount(), 0);
}

// ---- the wheel

TEST(TMWheelTest, LabelsWrapBothWays)
{
    struct Case {
        qint64 row;
        int count, label;
    };
    // Row 0 carries label 1, and rows go on without end in both directions. The remainder must be
    // brought above zero first: -121 % 120 is -1 in C++, which has to count as row 119, label 120.
    const Case cases[] = {{0, 120, 1},   {119, 120, 120}, {120, 120, 1}, {-1, 120, 120}, {-3, 120, 118},
                          {-121, 120, 120}, {59, 60, 60},   {60, 60, 1},   {-1, 60, 60},   {240, 120, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " of " << c.count);
        EXPECT_EQ(TMWheelModel::label(c.row, c.count), c.label);
    }
    struct Round {
        double x;
        qint64 r;
    };
    // Halves round away from zero on both sides, so -0.5 gives -1 and 2.5 gives 3.
    for (const Round& c : {Round{0.5, 1}, Round{-0.5, -1}, Round{0.49, 0}, Round{-1.5, -2}, Round{2.5, 3}})
        EXPECT_EQ(TMWheelModel::rounded(c.x), c.r) << c.x;
}

TEST(TMWheelTest, ValueFromOutsideTurnsTheShorterWayWithoutTicks)
{
    struct Case {
        int from, to, count;
        qint64 rows;
    };
    // From 1 to 100 is 99 rows forward or 21 back, so it turns back. At exactly half the wheel, as
    // from 1 to 61 of 120, it goes forward.
    const Case cases[] = {{1, 45, 120, 44}, {1, 100, 120, -21}, {1, 61, 120, 60}, {60, 1, 60, 1}, {1, 31, 60, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " → " << c.to << " of " << c.count);
        VirtualScheduler::Installed clock;
        TMWheelModel wheel;
        wheel.setCount(c.count);
        wheel.setValue(c.from);
        wheel.appear();
        // Attached after the wheel has appeared, so that only the change under test is counted.
        QSignalSpy turns(&wheel, &TMWheelModel::turn);
        QSignalSpy edited(&wheel, &TMWheelModel::valueEdited);
        wheel.setValue(c.to);
        // A value first stands on row value - 1, and the offset is not wrapped afterwards: 60 to 1
        // goes from row 59 to row 60.
        EXPECT_EQ(wheel.offset(), c.from - 1 + c.rows);
        ASSERT_EQ(turns.count(), 1);
        EXPECT_EQ(turns[0][1].toDouble(), TMWheelModel::followSpring[0]);
        EXPECT_EQ(wheel.ticks(), 0);
        // An outside change must not be reported as an edit, or it would come back to whoever made
        // it.
        EXPECT_EQ(edited.count(), 0);
        EXPECT_EQ(TMWheelModel::label(wheel.detent(), c.count), c.to);
    }
}

TEST(TMWheelTest, StepsClicksAndDrags)
{
    VirtualScheduler::Installed clock;
    TMWheelModel wheel;
    QSignalSpy edited(&wheel, &TMWheelModel::valueEdited);
    wheel.setValue(120);
    wheel.appear();
    // From row 119 to row 120, past the wheel's end, where the label starts again at 1.
    wheel.scroll(-1, false);   // a wheel notch towards larger values
    EXPECT_EQ(wheel.value(), 1);
    wheel.scroll(1, false);
    EXPECT_EQ(wheel.value(), 120);
    wheel.scroll(0, false);    // a horizontal notch does nothing
    EXPECT_EQ(wheel.ticks(), 2);

    // With 1 in the middle the rows above read 120, 119, 118.
    wheel.setValue(1);
    // The rows are laid out around the shown offset, which is set apart from the offset the wheel
    // is heading for.
    wheel.setShownOffset(wheel.offset());
    const QVariantList rows = wheel.rows();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0].toMap()[QStringLiteral("label")].toInt(), 118);
    EXPECT_EQ(rows[2].toMap()[QStringLiteral("label")].toInt(), 120);
    EXPECT_EQ(rows[3].toMap()[QStringLiteral("label")].toInt(), 1);
    // Index 3 is the middle, so index 4 is one row away and index 6 three rows away, with an
    // opacity of 0.16.
    EXPECT_DOUBLE_EQ(rows[4].toMap()[QStringLiteral("scale")].toDouble(), 0.88);
    EXPECT_DOUBLE_EQ(rows[6].toMap()[QStringLiteral("opacity")].toDouble(), 1 - 0.28 * 3);

    // A click on the middle does nothing; 1.5 rows below it moves two rows.
    const int ticks = wheel.ticks();
    wheel.click(74, 148);
    EXPECT_EQ(wheel.ticks(), ticks);
    // 74 is the middle of the 148-high wheel and a row is 36 high. The distance of 1.5 rows rounds
    // to 2, which takes 1 to 3.
    wheel.click(74 + 1.5 * 36, 148);
    EXPECT_EQ(wheel.value(), 3);

    // Dragging up slowly across three rows: three ticks, three values, then a snap.
    edited.clear();
    // 108 single steps make 108 / 36 = 3 rows, from 3 to 6. The value is reported during the drag,
    // each time another row becomes the nearest.
    for (int i = 0; i < 108; ++i)
        wheel.drag(-1);
    EXPECT_EQ(edited.count(), 3);
    EXPECT_EQ(wheel.value(), 6);
    wheel.release();   // on a whole row whose label is the value (rows count on past 120)
    // Row 119 for 120, then 1 forward to 1, 2 by the click and 3 by the drag.
    EXPECT_EQ(wheel.offset(), 125);
    EXPECT_EQ(TMWheelModel::label(qint64(wheel.offset()), 120), 6);
}

TEST(TMWheelTest, TrackpadFollowsAndSnapsAfterTheLastEvent)
{
    VirtualScheduler::Installed clock;
    TMWheelModel wheel;
    wheel.setValue(10);
    wheel.appear();
    wheel.scroll(-20, true);   // 20 px: more than half a row
    EXPECT_NEAR(wheel.offset(), 9 + 20.0 / 36, 1e-9);
    // 20 / 36 is about 0.56 of a row, so row 10 is already the nearest and the value changes
    // before the snap.
    EXPECT_EQ(wheel.value(), 11);
    clock.advance(0.1);
    wheel.scroll(0, true);     // a horizontal-only event still (re)schedules the snap
    clock.advance(0.1);
    // 0.2 s after the first event but 0.1 s after the last. The snap comes by 0.13 s, so without
    // the second event it would be over already.
    EXPECT_TRUE(wheel.snapPending());
    clock.advance(0.03);
    EXPECT_FALSE(wheel.snapPending());
    EXPECT_EQ(wheel.offset(), 10);
    EXPECT_EQ(wheel.value(), 11);
}

TEST(TMWheelTest, CountChangeStandsOnTheClampedValueWithoutWriting)
{
    VirtualScheduler::Installed clock;
    TMWheelModel wheel;
    wheel.setValue(90);
    wheel.appear();
    QSignalSpy edited(&wheel, &TMWheelModel::valueEdited);
    wheel.setCount(60);
    // Row 59 is label 60, the nearest the smaller wheel has to 90. The value itself stays 90 until
    // its owner sets another, so the wheel and the composer do not both write the clamp.
    EXPECT_EQ(wheel.offset(), 59);
    EXPECT_EQ(wheel.value(), 90);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(wheel.ticks(), 0);
}

TEST(TMScrollCatcherTest, HalfAPointIsTheClickThreshold)
{
    struct Case {
        const char* name;
        QList<double> moves;
        bool click;
    };
    // Each move is measured from the one before, not from the press at 10. In the last case 10.4
    // to 9.8 is a step of 0.6 and ends the click, though 9.8 lies only 0.2 from the press.
    const Case cases[] = {
        {"still", {}, true},
        {"half-point steps", {10.5, 11, 11.5, 12}, true},   // moves 2 points, never more than 0.5 at once
        {"one step past half a point", {10.6}, false},
        {"back and forth", {10.4, 9.8}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMScrollCatcher catcher;
        catcher.setSize(QSizeF(66, 148));
        QSignalSpy dragged(&catcher, &TMScrollCatcher::dragged);
        QSignalSpy clicked(&catcher, &TMScrollCatcher::clicked);
        QSignalSpy released(&catcher, &TMScrollCatcher::released);
        catcher.press(10);
        for (double y : c.moves)
            catcher.move(y);
        catcher.releaseAt(c.moves.isEmpty() ? 10 : c.moves.last());
        EXPECT_EQ(dragged.count(), c.moves.size());   // every move turns the wheel
        EXPECT_EQ(clicked.count(), c.click ? 1 : 0);
        // A press ends in exactly one of the two signals, so a click never also triggers the snap
        // that follows a drag.
        EXPECT_EQ(released.count(), c.click ? 0 : 1);
        // The click carries the catcher's height, as the wheel's click takes it to find the
        // middle.
        if (c.click)
            EXPECT_EQ(clicked[0][1].toDouble(), 148);
    }
}
