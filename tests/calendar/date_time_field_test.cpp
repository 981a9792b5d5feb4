/*
 * Tables and key-by-key scripts test a date and time field that is edited part by part. The
 * functions in datetimefield split a format, step one part and parse typed text; the model holds a
 * locale, a value and a chosen part, and turns keys, wheel turns and calendar picks into a new
 * value. Parts are addressed by index, and the locale decides what an index means: part 0 is the
 * day in en_GB but the month in en_US. The edited signal marks changes by the user, not those made
 * through setValue.
 */
#include "calendar/DateTimeField.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tindral::test {
namespace {

using datetimefield::Part;
using datetimefield::Segment;

// The result is in the machine's local zone; leaving out the time gives midnight.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
const QLocale de(QLocale::German, QLocale::Germany);

// Separators are segments too, and a part keeps its letters as written, so "d" and "dd" stay
// distinct. Quoted text loses its quotes. A dropped weekday leaves no empty segment: that format
// begins with the comma after the name.
TEST(DateTimeFieldLayout, FormatsSplitIntoParts)
{
    struct Row {
        const char* format;
        QList<Segment> parts;
    } rows[] = {
        {"dd/MM/yyyy", {{Part::day, "dd"}, {Part::literal, "/"}, {Part::month, "MM"}, {Part::literal, "/"}, {Part::year, "yyyy"}}},
        {"h:mm AP", {{Part::hour, "h"}, {Part::literal, ":"}, {Part::minute, "mm"}, {Part::literal, " "}, {Part::ampm, "AP"}}},
        // Seconds go with the separator before them.
        {"HH:mm:ss", {{Part::hour, "HH"}, {Part::literal, ":"}, {Part::minute, "mm"}}},
        {"ap h:mm", {{Part::ampm, "ap"}, {Part::literal, " "}, {Part::hour, "h"}, {Part::literal, ":"}, {Part::minute, "mm"}}},
        {"yyyy'年'M'月'd'日'", {{Part::year, "yyyy"}, {Part::literal, "年"}, {Part::month, "M"}, {Part::literal, "月"}, {Part::day, "d"}, {Part::literal, "日"}}},
        // A weekday name is not a part of the field.
        {"dddd, d MMM yyyy", {{Part::literal, ", "}, {Part::day, "d"}, {Part::literal, " "}, {Part::month, "MMM"}, {Part::literal, " "}, {Part::year, "yyyy"}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.format);
        EXPECT_EQ(datetimefield::layout(QString::fromUtf8(r.format)), r.parts);
    }
}

// The value has a time in each row, so a date-only field must leave it out itself and cannot
// depend on midnight.
TEST(DateTimeFieldLayout, ShownInTheLocaleWithAFourDigitYear)
{
    struct Row {
        QLocale locale;
        bool dateOnly;
        const char* text;
    } rows[] = {
        {us, false, "3/5/2026 2:07 PM"},
        {gb, false, "05/03/2026 14:07"},
        {de, false, "05.03.2026 14:07"},
        {gb, true, "05/03/2026"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        DateTimeFieldModel field;
        field.setLocale(r.locale);
        field.setDateOnly(r.dateOnly);
        field.setValue(at(2026, 3, 5, 14, 7));
        EXPECT_EQ(field.text(), QString::fromUtf8(r.text));
        EXPECT_EQ(field.timeSegments().isEmpty(), r.dateOnly);
    }
}

// A step does not carry into a larger part: 10:02 less five minutes is 10:57, still in hour 10.
// Month and year steps fall back to the last day of a shorter month, so 31 January 2024 goes to 29
// February. For AM/PM both +1 and -1 swap the half of the day: 14:07 becomes 02:07, and 00:07
// becomes 12:07.
TEST(DateTimeFieldRules, StepsWrapWithinTheirPart)
{
    struct Row {
        const char* what;
        QDateTime from;
        Part part;
        int delta;
        QDateTime to;
    } rows[] = {
        {"day past the month's end", at(2026, 1, 31, 9), Part::day, 1, at(2026, 1, 1, 9)},
        {"day before the first", at(2026, 2, 1, 9), Part::day, -1, at(2026, 2, 28, 9)},
        {"month into a shorter one", at(2024, 1, 31, 9), Part::month, 1, at(2024, 2, 29, 9)},
        {"month past December", at(2026, 12, 5), Part::month, 1, at(2026, 1, 5)},
        {"year off a leap day", at(2024, 2, 29, 9), Part::year, 1, at(2025, 2, 28, 9)},
        {"hour past midnight", at(2026, 3, 5, 23, 30), Part::hour, 1, at(2026, 3, 5, 0, 30)},
        {"minute past the hour", at(2026, 3, 5, 10, 59), Part::minute, 1, at(2026, 3, 5, 10, 0)},
        {"minutes back several", at(2026, 3, 5, 10, 2), Part::minute, -5, at(2026, 3, 5, 10, 57)},
        {"PM to AM", at(2026, 3, 5, 14, 7), Part::ampm, 1, at(2026, 3, 5, 2, 7)},
        {"AM to PM", at(2026, 3, 5, 0, 7), Part::ampm, -1, at(2026, 3, 5, 12, 7)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(datetimefield::stepped(r.from, r.part, r.delta), r.to);
    }
}

// An impossible date gives nullopt and does not roll over into the next month. Year-first text
// with dashes is read under en_GB as well as the locale's own form.
TEST(DateTimeFieldRules, TextReadsBack)
{
    // Supplies what the text leaves out, such as 14:07 for the bare date.
    const QDateTime current = at(2026, 3, 5, 14, 7);
    struct Row {
        QLocale locale;
        const char* text;
        std::optional<QDateTime> value;
    } rows[] = {
        {gb, "06/03/2026 09:30", at(2026, 3, 6, 9, 30)},
        {us, "3/6/2026 9:30 PM", at(2026, 3, 6, 21, 30)},
        {gb, "2026-03-06 09:30", at(2026, 3, 6, 9, 30)},
        {gb, "  06/03/2026  ", at(2026, 3, 6, 14, 7)},   // a date alone keeps the time
        {gb, "tomorrow", std::nullopt},
        {gb, "31/02/2026 10:00", std::nullopt},
        {gb, "", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(datetimefield::parse(QString::fromUtf8(r.text), r.locale, current), r.value);
    }
}

// Typing into a part, one key at a time: where the value and the selection end up.
TEST(DateTimeFieldKeys, DigitsTypeIntoTheChosenPart)
{
    // selectedAfter shows whether a part counts as finished. A 3 could still become 30 or 31, so
    // the day stays chosen; a 4 cannot grow, so the month is next. In "35" the 3 waits, 35 is no
    // day, and the 5 starts a new entry that is complete at once: day 5, part 1 chosen.
    struct Row {
        const char* what;
        QLocale locale;
        int part;
        const char* keys;
        QDateTime value;
        int selectedAfter;
    } rows[] = {
        // en_GB: day 0, month 1, year 2, hour 3, minute 4.
        {"two-digit day", gb, 0, "12", at(2026, 3, 12, 14, 7), 1},
        {"a day that cannot grow moves on at once", gb, 0, "4", at(2026, 3, 4, 14, 7), 1},
        {"a day that could grow waits", gb, 0, "3", at(2026, 3, 3, 14, 7), 0},
        {"too large starts afresh", gb, 0, "35", at(2026, 3, 5, 14, 7), 1},
        {"month with a leading zero", gb, 1, "09", at(2026, 9, 5, 14, 7), 2},
        {"year takes four digits", gb, 2, "2030", at(2030, 3, 5, 14, 7), 3},
        {"half a year changes nothing yet", gb, 2, "20", at(2026, 3, 5, 14, 7), 2},
        {"hour", gb, 3, "09", at(2026, 3, 5, 9, 7), 4},
        {"minute stays on the last part", gb, 4, "59", at(2026, 3, 5, 14, 59), 4},
        // en_US: month 0, day 1, year 2, hour 3, minute 4, AM/PM 5; the hour keeps PM.
        {"twelve-hour hour keeps the afternoon", us, 3, "3", at(2026, 3, 5, 15, 7), 4},
        {"twelve is noon in the afternoon", us, 3, "12", at(2026, 3, 5, 12, 7), 4},
        {"a for the morning", us, 5, "a", at(2026, 3, 5, 2, 7), 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        DateTimeFieldModel field;
        field.setLocale(r.locale);
        field.setValue(at(2026, 3, 5, 14, 7));
        field.select(r.part);
        // Key code 0 leaves the text as the sole carrier of the character. A key must be accepted
        // even when the value stays as it was, as with "20" in the year.
        for (const char* k = r.keys; *k; ++k)
            EXPECT_TRUE(field.key(0, QString(QChar::fromLatin1(*k))));
        EXPECT_EQ(field.value(), r.value);
        EXPECT_EQ(field.selected(), r.selectedAfter);
    }
}

TEST(DateTimeFieldKeys, ArrowsChooseAndStep)
{
    DateTimeFieldModel field;
    field.setLocale(gb);
    field.setValue(at(2026, 3, 5, 14, 7));
    QSignalSpy edited(&field, &DateTimeFieldModel::edited);

    EXPECT_TRUE(field.key(Qt::Key_Right, {}));   // nothing chosen: the first part
    EXPECT_EQ(field.selected(), 0);
    EXPECT_TRUE(field.key(Qt::Key_Left, {}));
    EXPECT_EQ(field.selected(), 0);
    // Four presses lead from part 0 to part 4; the other five show that the choice does not wrap
    // round.
    for (int i = 0; i < 9; ++i)
        field.key(Qt::Key_Right, {});
    EXPECT_EQ(field.selected(), 4);   // stops on the minute
    EXPECT_TRUE(field.key(Qt::Key_Up, {}));
    EXPECT_EQ(field.value(), at(2026, 3, 5, 14, 8));
    EXPECT_TRUE(field.key(Qt::Key_Down, {}));
    EXPECT_TRUE(field.key(Qt::Key_Down, {}));
    EXPECT_EQ(field.value(), at(2026, 3, 5, 14, 6));
    // One signal for the Up and one for each Down; moving the choice changes no value and adds
    // none.
    EXPECT_EQ(edited.count(), 3);
    EXPECT_FALSE(field.key(Qt::Key_Escape, {}));   // left to the editor
    EXPECT_FALSE(field.key(Qt::Key_Return, {}));

    // All-day: the time parts go, and a choice among them with them.
    field.setDateOnly(true);
    // The minute was chosen, and its index 4 does not exist among three parts, so the choice is
    // cleared and not moved to a neighbour.
    EXPECT_EQ(field.selected(), -1);
    EXPECT_EQ(field.partCount(), 3);
    for (int i = 0; i < 5; ++i)
        field.key(Qt::Key_Right, {});
    EXPECT_EQ(field.selected(), 2);
    field.key(Qt::Key_Up, {});
    EXPECT_EQ(field.value(), at(2027, 3, 5, 14, 6));   // the time is kept
}

TEST(DateTimeFieldKeys, TheWheelStepsByNotches)
{
    DateTimeFieldModel field;
    field.setLocale(gb);
    field.setValue(at(2026, 3, 5, 14, 7));
    // A full notch is 120 units, so 60 is half a step, kept until the next turn on the same part
    // completes it.
    field.wheel(4, 60);
    EXPECT_EQ(field.value(), at(2026, 3, 5, 14, 7));
    field.wheel(4, 60);
    EXPECT_EQ(field.value(), at(2026, 3, 5, 14, 8));
    field.wheel(3, 60);   // another part starts counting afresh
    // Two notches back take the day from 5 to 3. Had the hour's 60 been carried over, the sum of
    // -180 would hold one full step and end on the 4th.
    field.wheel(0, -240);
    EXPECT_EQ(field.value(), at(2026, 3, 3, 14, 8));
}

TEST(DateTimeFieldBounds, NeverBeforeTheMinimum)
{
    DateTimeFieldModel field;
    field.setLocale(gb);
    field.setMinimum(at(2026, 3, 5, 10, 0));
    field.setValue(at(2026, 3, 5, 10, 30));
    QSignalSpy edited(&field, &DateTimeFieldModel::edited);

    // A step that goes too far is cut to the minimum, not refused, and the signal carries the cut
    // value.
    field.step(3, -1);   // 09:30 would be before the start
    EXPECT_EQ(field.value(), at(2026, 3, 5, 10, 0));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toDateTime(), at(2026, 3, 5, 10, 0));

    EXPECT_FALSE(field.dayEnabled(QDate(2026, 3, 4)));
    EXPECT_TRUE(field.dayEnabled(QDate(2026, 3, 5)));
    field.pickDay(QDate(2026, 3, 4));   // refused
    EXPECT_EQ(field.value(), at(2026, 3, 5, 10, 0));
    field.pickDay(QDate(2026, 3, 20));   // a day from the calendar keeps the time
    EXPECT_EQ(field.value(), at(2026, 3, 20, 10, 0));

    // A value set from outside is shown as it is and not reported back.
    field.setValue(at(2026, 3, 1, 8, 0));
    EXPECT_EQ(field.value(), at(2026, 3, 1, 8, 0));
    // The step and the pick of the 20th make the two signals; the refused pick and setValue add
    // none.
    EXPECT_EQ(edited.count(), 2);
}

// The grid is six weeks of seven days and starts on the locale's first weekday on or before the
// 1st. 1 March 2026 is a Sunday, so en_US starts there, while en_GB goes back six days to Monday
// 23 February.
TEST(DateTimeFieldPopover, MonthGridFollowsTheFirstWeekday)
{
    struct Row {
        QLocale locale;
        QDate firstCell;
        const char* firstSymbol;
    } rows[] = {
        {us, QDate(2026, 3, 1), "S"},    // Sunday first: March 2026 begins on one
        {gb, QDate(2026, 2, 23), "M"},   // Monday first
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.firstSymbol);
        DateTimeFieldModel field;
        field.setLocale(r.locale);
        field.setValue(at(2026, 3, 5, 14, 7));
        field.openPopover();
        const QVariantList grid = field.monthGrid();
        ASSERT_EQ(grid.size(), 42);
        EXPECT_EQ(grid.first().toDate(), r.firstCell);
        EXPECT_EQ(field.weekdaySymbols().first(), QString::fromLatin1(r.firstSymbol));
        EXPECT_EQ(field.shownMonthTitle(), QStringLiteral("March 2026"));
        field.showMonth(-3);
        EXPECT_EQ(field.shownMonthTitle(), QStringLiteral("December 2025"));
    }
}

} // namespace
} // namespace tindral::test
