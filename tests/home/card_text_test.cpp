// The home cards' texts and rules: search ranking and keys, tile lines, the processor
// percentage, the day-part line and the day's quotation.
#include "TestSupport.h"
#include "home/HomeCardModels.h"
#include "home/HomeCardText.h"

namespace tindral::test {
namespace {

using CardTextTest = ShellFixture;

// Checks the wording and rules behind the home cards as plain values, without opening a window.
// Most tests walk a table of inputs and expected results, with SCOPED_TRACE naming the failing
// row. Titles stand in for views in the search tables, so both the choice and the order of the
// matches are compared. Functions that depend on the time are handed a fixed date, which keeps the
// results apart from the day the tests run.
QStringList titles(const QList<DuvivViews>& views)
{
    QStringList out;
    for (DuvivViews v : views)
        out.append(v.title());
    return out;
}

TEST_F(CardTextTest, SearchRanksTitlesBeforeKeywords)
{
    struct Case { const char* query; QStringList expected; };
    // For "t", Timers starts with the letter, the next five titles contain it, and the other nine,
    // from Shelf on, lack it and match by keyword. "ai" is in none of its three titles. Case and
    // outer spaces are ignored, and a blank query gives no rows instead of all of them.
    const Case cases[] = {
        {"cal", {"Calendar", "Units"}},
        {"t", {"Timers", "Stats", "Screen Time", "Weather", "Notes", "Units", "Shelf", "Message", "Claude", "Home",
               "Calendar", "Clipboard", "Files", "Emoji", "Sounds"}},
        {"ai", {"Shelf", "Claude", "Weather"}},
        {"Time", {"Timers", "Screen Time"}},
        {"  NOTES \n", {"Notes"}},
        {"   ", {}},
        {"", {}},
        {"zzz", {}},
        {"revenue", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(titles(HomeSearchModel::matchesFor(QString::fromUtf8(c.query))), c.expected);
    }
}

TEST_F(CardTextTest, SearchHighlightStaysWithinTheMatchesAndResetsOnTyping)
{
    HomeSearchModel search;
    EXPECT_FALSE(search.moveHighlightDown());   // no matches: the keys go on to the field
    EXPECT_FALSE(search.moveHighlightUp());
    EXPECT_FALSE(search.submit());
    search.setQuery(QStringLiteral("ai"));
    // True means the key was used, not that the highlight moved: with matches present, Up on row 0
    // is still consumed.
    EXPECT_TRUE(search.moveHighlightUp());
    EXPECT_EQ(search.highlighted(), 0);
    // "ai" has three matches, so the highlight goes 0, 1, 2 and the third press stays on 2 instead
    // of wrapping.
    EXPECT_TRUE(search.moveHighlightDown());
    EXPECT_TRUE(search.moveHighlightDown());
    EXPECT_TRUE(search.moveHighlightDown());
    EXPECT_EQ(search.highlighted(), 2);   // the last row
    search.setQuery(QStringLiteral("air"));
    EXPECT_EQ(search.highlighted(), 0);
    // Four rows fit; a fifth scrolls.
    EXPECT_DOUBLE_EQ(HomeSearchModel::listHeight(15), 109);
    // Both heights fit 25 for each visible row plus a fixed 9: 2 × 25 + 9 = 59, and 4 × 25 + 9 =
    // 109 once the list is capped.
    EXPECT_DOUBLE_EQ(HomeSearchModel::listHeight(2), 59);
}

TEST_F(CardTextTest, ProcessorPercentRoundsHalvesUp)
{
    struct Case { double load; int percent; };
    // 0.125 is exact in binary, so 12.5 is a true tie and has to become 13; rounding halves to
    // even would give 12.
    for (const Case& c : {Case{0.125, 13}, Case{0.124, 12}, Case{0.995, 100}, Case{0.004, 0}, Case{1.0, 100}}) {
        SCOPED_TRACE(c.load);
        EXPECT_EQ(cpuPercent(c.load), c.percent);
    }
}

TEST_F(CardTextTest, TileLinesAndTooltips)
{
    const QDateTime now(QDate(2026, 3, 7), QTime(10, 0), Qt::LocalTime);
    struct Case { DuvivViews view; int shelf; double cpu; QString line; QString tooltip; };
    // The calendar has a line but keeps it out of its tooltip, while Screen Time has no line to
    // add. One item takes the singular.
    const Case cases[] = {
        {DuvivViews::shelf, 0, 0, QStringLiteral("Empty"), QStringLiteral("Shelf — Empty")},
        {DuvivViews::shelf, 1, 0, QStringLiteral("1 item"), QStringLiteral("Shelf — 1 item")},
        {DuvivViews::shelf, 2, 0, QStringLiteral("2 items"), QStringLiteral("Shelf — 2 items")},
        {DuvivViews::stats, 0, 0.125, QStringLiteral("CPU 13%"), QStringLiteral("Stats — CPU 13%")},
        {DuvivViews::calendarHub, 0, 0, QStringLiteral("Free this week"), QStringLiteral("Calendar")},
        {DuvivViews::screentime, 0, 0, QString(), QStringLiteral("Screen Time")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.rawValue().toStdString());
        const auto line = quickAccessLiveLine(c.view, c.shelf, c.cpu, {}, now);
        // A missing line and an empty one look the same here, but the tooltip is given the
        // optional itself.
        EXPECT_EQ(line.value_or(QString()), c.line);
        EXPECT_EQ(quickAccessTooltip(c.view, line), c.tooltip);
    }
}

TEST_F(CardTextTest, DayPartLineByHourAndNextEvent)
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    struct Case { QTime time; const char* icon; };
    // The times stand a minute apart on either side of 5:00, 12:00, 17:00 and 22:00. The moon
    // covers both ends of the day, so its span crosses midnight.
    const Case cases[] = {{{4, 59}, "moon.stars.fill"}, {{5, 0}, "sunrise.fill"},  {{11, 59}, "sunrise.fill"},
                          {{12, 0}, "sun.max.fill"},    {{16, 59}, "sun.max.fill"}, {{17, 0}, "sunset.fill"},
                          {{21, 59}, "sunset.fill"},    {{22, 0}, "moon.stars.fill"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.toString().toStdString());
        EXPECT_EQ(dayPartLine(QDateTime(QDate(2026, 3, 7), c.time, Qt::LocalTime), {}, locale).icon, QString::fromUtf8(c.icon));
    }
    EventModel e;
    // The %1 must come through as typed: if the title were put in first and the time by a later
    // arg() call, the time would land inside the title.
    e.id = e.title = QStringLiteral("Review <b>%1</b>");
    e.start = QDateTime(QDate(2026, 3, 7), QTime(15, 30), Qt::LocalTime);
    e.end = e.start.addSecs(3600);
    const DayPartLine next = dayPartLine(QDateTime(QDate(2026, 3, 7), QTime(14, 0), Qt::LocalTime), {e}, locale);
    EXPECT_EQ(next.icon, QStringLiteral("calendar"));
    // Newer locale data puts a narrow no-break space (U+202F) before PM, so it is turned into a
    // plain space to match with either form.
    EXPECT_EQ(QString(next.text).replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("Next up: Review <b>%1</b> at 3:30 PM — you're on track."));
    // Running: the hour line.
    EXPECT_EQ(dayPartLine(QDateTime(QDate(2026, 3, 7), QTime(15, 31), Qt::LocalTime), {e}, locale).text,
              QStringLiteral("Steady pace — you've got this."));
    e.isAllDay = true;
    // The same hour as the "Next up" case above, but an all-day event is passed over and the hour
    // decides the icon again.
    EXPECT_EQ(dayPartLine(QDateTime(QDate(2026, 3, 7), QTime(14, 0), Qt::LocalTime), {e}, locale).icon,
              QStringLiteral("sun.max.fill"));
}

TEST_F(CardTextTest, TheQuotationTurnsAtMidnightAndWrapsAfterSixty)
{
    ASSERT_EQ(thoughtCount(), 60);
    // 1 January of year 1 is day 1 of the era; the row is that number modulo 60.
    const QDate first(1, 1, 1);
    EXPECT_EQ(thoughtOfTheDay(first).text, thoughtOfTheDay(first.addDays(60)).text);
    QDate day(2026, 3, 7);
    const qint64 row = (day.toJulianDay() - 1721425) % 60;
    // Moves on to the last row. 7 March 2026 is day 739682 of the era, which is row 2, so the loop
    // steps 57 days to 3 May and row 59.
    while ((day.toJulianDay() - 1721425) % 60 != 59)
        day = day.addDays(1);
    Q_UNUSED(row);
    const Thought last = thoughtOfTheDay(day);
    const Thought wrapped = thoughtOfTheDay(day.addDays(1));   // 59 → 0
    EXPECT_NE(last.text, wrapped.text);
    // Day + 1 and day + 61 are 60 days apart, so both fall on row 0.
    EXPECT_EQ(wrapped.text, thoughtOfTheDay(day.addDays(61)).text);
    // Consecutive days, different rows; each text short and ending with a full stop.
    QSet<QString> seen;
    // Starting from row 59, the sixty days run through 0 to 58 and so visit each row once; a set
    // of 60 texts then proves that none is repeated.
    for (int i = 0; i < 60; ++i) {
        const Thought t = thoughtOfTheDay(day.addDays(i));
        seen.insert(t.text);
        EXPECT_LE(t.text.size(), 92);
        EXPECT_LE(t.attribution.size(), 21);
        EXPECT_TRUE(t.text.endsWith(QLatin1Char('.'))) << t.text.toStdString();
    }
    EXPECT_EQ(seen.size(), 60);
}

} // namespace
} // namespace tindral::test
