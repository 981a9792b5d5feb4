// The period model, the chart's geometry and hit tests, the daily figures and the duration
// text, as tables over made-up histories.
#include "ScreenTimeFixture.h"

#include "tools/screentime/STChartGeometry.h"
#include "tools/screentime/STModel.h"
#include "tools/screentime/ScreenTimePageModel.h"

#include <cmath>
#include <limits>

using namespace tindral;
using namespace tindral::test;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);   // weeks from Sunday
const QLocale british(QLocale::English, QLocale::UnitedKingdom);  // weeks from Monday

// Fixes the clock, the time zone and the locale in one value, so that titles, week starts and the
// marked bar do not depend on the machine or the day of the run.
STContext at(QDate d, QTime t = QTime(15, 0), const QLocale& locale = british)
{
    return {QDateTime(d, t, berlin()), berlin(), locale};
}

// Writes into slots that a new application already has, so each hour must be a valid index of
// `hourly`. The ID also serves as the name.
ScreenTimeApp app(const QString& id, ScreenTimeCategory c, QList<std::pair<int, double>> hours)
{
    ScreenTimeApp a;
    a.bundleID = id;
    a.name = id;
    a.category = c;
    for (const auto& [h, s] : hours)
        a.hourly[h] = s;
    return a;
}

// A history with one application per day: seconds by date.
screentime::History historyOf(const QMap<QDate, double>& seconds)
{
    screentime::History h({}, berlin());
    QList<ScreenTimeDay> days;
    // QMap runs through its keys in ascending order, so the days are appended from the oldest to
    // the newest.
    for (auto it = seconds.cbegin(); it != seconds.cend(); ++it) {
        ScreenTimeDay d = screentime::emptyDay(QDateTime(it.key(), QTime(12, 0), berlin()), berlin());
        // The whole amount goes into hour 10, even when it is more than an hour holds, such as
        // 18000. The week and month models built from it work with the sum of a day, so the hour
        // does not matter.
        d.apps.insert("editor", app("editor", ScreenTimeCategory::productivity, {{10, it.value()}}));
        days.append(d);
    }
    h.setDays(days);
    return h;
}

// `offset` counts periods backwards: 0 is the current one and 1 the one before. `selected` is the
// index of a bar and `week` an index into the spans of a month; both are empty when nothing is
// chosen.
STModel modelOf(const screentime::History& h, STRange range, qint64 offset, const STContext& c,
                std::optional<qint64> selected = {}, std::optional<qint64> week = {})
{
    const STPeriod p = STPeriod::make(range, offset, c);
    // The model is given a function that fetches days, not a list of them, because it needs more
    // than the shown period: the change is worked out against the period before.
    return STModel::make(p, [&](const QDateTime& a, const QDateTime& b) { return h.daysIn(a, b); }, selected, week, c);
}

QStringList labels(const QList<STGridLine>& grid)
{
    QStringList out;
    for (const STGridLine& g : grid)
        out << g.label;
    return out;
}

} // namespace

// Whole minutes are cut off and not rounded, and a part that is zero is left out after the hours.
TEST(ScreenTimeModel, FormatDuration)
{
    // 3599 s is 59 min 59 s and stays "59m"; 3660 s is "1h 1m". Negative, infinite and undefined
    // values all read "0m", while a huge finite value stops at a fixed number of hours instead of
    // overflowing an integer.
    const QList<std::pair<double, QString>> cases = {
        {0, "0m"}, {59, "0m"}, {60, "1m"}, {2700, "45m"}, {3599, "59m"}, {3600, "1h"}, {3660, "1h 1m"},
        {3900, "1h 5m"}, {7200, "2h"}, {-30, "0m"},
        {std::numeric_limits<double>::infinity(), "0m"}, {std::numeric_limits<double>::quiet_NaN(), "0m"},
        {-std::numeric_limits<double>::infinity(), "0m"}, {1e300, "150000000000000h"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(st::formatDuration(seconds), text) << seconds;
}

// The ceiling is the top of the value axis, rounded up from the highest day so that the grid line
// in the middle also gets a short label.
TEST(ScreenTimeModel, CeilingsAndGridOfTheWeek)
{
    const STContext c = at(QDate(2026, 3, 4));   // a Wednesday
    // The two days are in seconds and the ceiling is in hours, hence the factor of 3600 in the
    // comparison.
    struct Case {
        double monday, tuesday;
        double ceilingHours;
        QStringList grid;
    };
    // 4200 s is 1 h 10 and goes up to 2 h, 9000 s to 4 h and 18000 s to 6 h, with the middle lines
    // at 1, 2 and 3 h. 3000 s is 50 min, which fits under 1 h with its middle at 30 min.
    const QList<Case> cases = {
        {0, 0, 1, {"0", "30m", "1h"}},                 // no data
        {4200, 2400, 2, {"0", "1h", "2h"}},            // 1 h 10 highest, 40 min on the other day
        {9000, 0, 4, {"0", "2h", "4h"}},               // 2 h 30
        {18000, 0, 6, {"0", "3h", "6h"}},              // exactly 5 h
        {3000, 0, 1, {"0", "30m", "1h"}},
    };
    for (const Case& k : cases) {
        QMap<QDate, double> seconds;
        // A zero leaves the day out of the history altogether, so the first case has no stored
        // days at all rather than days without use.
        if (k.monday > 0)
            seconds[QDate(2026, 3, 2)] = k.monday;
        if (k.tuesday > 0)
            seconds[QDate(2026, 3, 3)] = k.tuesday;
        const STModel m = modelOf(historyOf(seconds), STRange::week, 0, c);
        EXPECT_EQ(m.bars.size(), 7);
        EXPECT_DOUBLE_EQ(m.ceiling, k.ceilingHours * 3600) << k.monday;
        EXPECT_EQ(labels(m.grid), k.grid) << k.monday;
        // Monday alone can decide this because no case in the table has use on Tuesday without use
        // on Monday.
        EXPECT_EQ(m.hasData(), k.monday > 0);
        if (k.monday == 0) {
            // Without use there is no average, which is not the same as an average of zero, and so
            // nothing to compare with the week before either.
            EXPECT_FALSE(m.average);
            EXPECT_FALSE(m.change);
        }
    }
    const STModel day = modelOf(historyOf({}), STRange::day, 0, c);
    EXPECT_DOUBLE_EQ(day.ceiling, 3600);
    // The top line of a day reads "60m", while the same 3600 s in a week reads "1h".
    EXPECT_EQ(labels(day.grid), (QStringList{"0", "30m", "60m"}));
}

TEST(ScreenTimeModel, AverageOverActiveDaysAndChange)
{
    const STContext c = at(QDate(2026, 3, 4));
    // The days without use do not count: (7200 + 14400) / 2 is 10800 s. Dividing by seven, or by
    // the three days gone so far, would give less.
    const auto h = historyOf({{QDate(2026, 3, 2), 7200}, {QDate(2026, 3, 3), 14400},     // this week: 3 h
                              {QDate(2026, 2, 24), 7200}});                             // last week: 2 h
    const STModel m = modelOf(h, STRange::week, 0, c);
    ASSERT_TRUE(m.average);
    EXPECT_DOUBLE_EQ(*m.average, 10800);
    ASSERT_TRUE(m.change);
    // The change is a fraction of the earlier average: (10800 - 7200) / 7200 = 0.5, a rise of one
    // half.
    EXPECT_DOUBLE_EQ(*m.change, 0.5);
    // The week before that had no use: no change.
    const STModel last = modelOf(h, STRange::week, 1, c);
    EXPECT_DOUBLE_EQ(*last.average, 7200);
    EXPECT_FALSE(last.change);
    // An empty list gives 0, so there is no division by a count of zero days.
    EXPECT_DOUBLE_EQ(dailyAverage({}), 0);
}

TEST(ScreenTimeModel, PeriodsAndTitles)
{
    const STContext c = at(QDate(2026, 3, 4));
    const STPeriod week = STPeriod::make(STRange::week, 0, c);
    EXPECT_EQ(week.start, QDateTime(QDate(2026, 3, 2), QTime(0, 0), berlin()));
    // The end is the first moment after the period, here midnight of the following Monday, and
    // matches what daysIn expects.
    EXPECT_EQ(week.end, QDateTime(QDate(2026, 3, 9), QTime(0, 0), berlin()));
    // With weeks from Sunday the current one starts on 1 March, so one week back starts on 22
    // February.
    const STPeriod usWeek = STPeriod::make(STRange::week, 1, at(QDate(2026, 3, 4), QTime(15, 0), english));
    EXPECT_EQ(usWeek.start, QDateTime(QDate(2026, 2, 22), QTime(0, 0), berlin()));
    EXPECT_EQ(STPeriod::make(STRange::day, 0, c).title(c), "Today");
    EXPECT_EQ(STPeriod::make(STRange::day, 1, c).title(c), "Yesterday");
    EXPECT_EQ(STPeriod::make(STRange::day, 2, c).title(c), "Mon, 2 Mar");
    // The period is made with one locale and its title asked for with another. The wording follows
    // the context given to title(), not the one used to make the period.
    EXPECT_EQ(STPeriod::make(STRange::day, 2, at(QDate(2026, 3, 4), QTime(15, 0), english)).title(c), "Mon, 2 Mar");
    const STContext us = at(QDate(2026, 3, 4), QTime(15, 0), english);
    EXPECT_EQ(STPeriod::make(STRange::day, 2, us).title(us), "Mon, Mar 2");
    EXPECT_EQ(STPeriod::make(STRange::week, 0, c).title(c), "This week");
    EXPECT_EQ(STPeriod::make(STRange::week, 1, c).title(c), "Last week");
    // Two weeks before Sunday 1 March is 15 February. The period ends at midnight of the 22nd, so
    // the title shows the 21st as its last day, and the month is named once because both days
    // share it.
    EXPECT_EQ(STPeriod::make(STRange::week, 2, us).title(us), QString::fromUtf8("Feb 15\u2009\u2013\u200921"));
    EXPECT_EQ(STPeriod::make(STRange::month, 0, us).title(us), "March");
    // Three months back lies in another year, so the year is added and the month shortened. The
    // current month above has neither.
    EXPECT_EQ(STPeriod::make(STRange::month, 3, us).title(us), "Dec 2025");
}

// The spans depend on the dates and the first day of the week, so an empty history is enough.
TEST(ScreenTimeModel, WeekSpansOfAMonthUnderBothWeekStarts)
{
    // March 2026 starts on a Sunday.
    const auto h = historyOf({});
    const STModel monday = modelOf(h, STRange::month, 0, at(QDate(2026, 3, 4)));
    ASSERT_EQ(monday.bars.size(), 31);
    ASSERT_GE(monday.weeks.size(), 2);
    // `first` and `last` are indexes of days, not dates: 0 stands for the 1st. Under a Monday
    // start, Sunday the 1st makes up a week of its own.
    EXPECT_EQ(monday.weeks.first().first, 0);
    EXPECT_EQ(monday.weeks.first().last, 0);
    EXPECT_EQ(monday.weeks.first().label, "1");
    EXPECT_EQ(monday.weeks.at(1).label, QString::fromUtf8("2\u20138"));
    EXPECT_EQ(monday.weeks.last().label, QString::fromUtf8("30\u201331"));
    // One lone Sunday, four full weeks from the 2nd to the 29th, and the 30th and 31st make six.
    // From Sunday there are four full weeks up to the 28th and three days left, so five.
    EXPECT_EQ(monday.weeks.size(), 6);

    const STContext us = at(QDate(2026, 3, 4), QTime(15, 0), english);
    const STModel sunday = modelOf(h, STRange::month, 0, us);
    EXPECT_EQ(sunday.weeks.size(), 5);
    EXPECT_EQ(sunday.weeks.first().label, QString::fromUtf8("1\u20137"));
    EXPECT_EQ(sunday.weeks.first().detail, QString::fromUtf8("Mar 1\u2009\u2013\u20097"));
    EXPECT_EQ(sunday.weeks.last().label, QString::fromUtf8("29\u201331"));
    // A one-day first week under a Monday start, in a month starting on a Sunday.
    const STContext gbMarch = at(QDate(2026, 3, 20), QTime(15, 0), british);
    // A span of one day names that day and not a range from it to itself.
    EXPECT_EQ(weekSpans(modelOf(h, STRange::month, 0, gbMarch).days, gbMarch).first().detail, "1 Mar");
    // The week axis labels are the narrow weekdays, from the locale's first day.
    const STModel week = modelOf(h, STRange::week, 0, us);
    EXPECT_EQ(week.bars.first().axisLabel, "S");
    EXPECT_EQ(week.bars.at(1).axisLabel, "M");
    // The week starts on Sunday 1 March here, so index 3 is the 4th. Under a Monday start the same
    // day would be at index 2.
    EXPECT_TRUE(week.bars.at(3).emphasized);   // Wednesday the 4th
    EXPECT_EQ(week.bars.at(3).detail, "Today");
}

// One day holds four applications chosen for their edge cases, and is then looked at as a day, an
// hour, a week and a month. The scope decides which hours or days the totals are taken from.
TEST(ScreenTimeModel, DayBarsScopeAndApplicationTotals)
{
    // At 10:30 the current hour is bar 10, which is the bar expected to be emphasized.
    const STContext c = at(QDate(2026, 3, 4), QTime(10, 30));
    screentime::History h({}, berlin());
    ScreenTimeDay today = screentime::emptyDay(c.now, berlin());
    today.apps.insert("editor", app("editor", ScreenTimeCategory::productivity, {{9, 1200}, {10, 600}}));
    today.apps.insert("mpv", app("mpv", ScreenTimeCategory::entertainment, {{10, 300}}));
    today.apps.insert("tiny", app("tiny", ScreenTimeCategory::other, {{10, 0.6}}));
    ScreenTimeApp shortList = app("short", ScreenTimeCategory::social, {});
    shortList.hourly = {5, 5};   // fewer than 24 hours: the rest count 0
    today.apps.insert("short", shortList);
    h.setDays({today});

    const STModel day = modelOf(h, STRange::day, 0, c);
    ASSERT_EQ(day.bars.size(), 24);
    EXPECT_TRUE(day.bars.at(10).emphasized);
    EXPECT_EQ(day.bars.at(0).axisLabel, "12a");
    // Just some of the hours carry a label; hour 5, checked next, has an empty one.
    EXPECT_EQ(day.bars.at(18).axisLabel, "6p");
    EXPECT_TRUE(day.bars.at(5).axisLabel.isEmpty());
    EXPECT_DOUBLE_EQ(day.bars.at(10).segments.value(ScreenTimeCategory::entertainment), 300);
    EXPECT_EQ(day.bars.at(9).detail, QString::fromUtf8("09 – 10"));
    const QList<STAppUsage> usage = day.appUsage();
    ASSERT_EQ(usage.size(), 3);   // 0.6 s is left out
    EXPECT_EQ(usage.first().id, "editor");
    // The 1200 s of hour 9 and the 600 s of hour 10 are added up. The list runs from the most used
    // down, so the editor comes before mpv with 300 s.
    EXPECT_DOUBLE_EQ(usage.first().seconds, 1800);
    // Choosing bar 10 narrows the totals to that hour: editor 600 s and mpv 300 s. "tiny" is again
    // too short, and "short" has no value for hour 10, which leaves two.
    const STModel hour = modelOf(h, STRange::day, 0, c, 10);
    EXPECT_EQ(hour.scopeHour, 10);
    EXPECT_DOUBLE_EQ(hour.appUsage().first().seconds, 600);
    EXPECT_EQ(hour.appUsage().size(), 2);
    // The current hour belongs to today, so in another day no bar is marked, not even the one for
    // the same hour.
    const STModel yesterday = modelOf(h, STRange::day, 1, c);
    EXPECT_TRUE(std::none_of(yesterday.bars.cbegin(), yesterday.bars.cend(), [](const STBar& b) { return b.emphasized; }));

    // Week: the selected bar, then a week of the month, then everything.
    const STModel week = modelOf(h, STRange::week, 0, c, 2);
    ASSERT_EQ(week.scopeDays.size(), 1);
    EXPECT_EQ(week.scopeDays.first().day, "2026-03-04");
    // A day that is still to come, with nothing stored, can be selected like the others.
    EXPECT_EQ(modelOf(h, STRange::week, 0, c, 3).scopeDays.first().day, "2026-03-05");
    // A week has bars 0 to 6. An index past them is treated as no selection and the scope goes
    // back to all seven days; week 40 of the month below is handled in the same way.
    EXPECT_EQ(modelOf(h, STRange::week, 0, c, 9).scopeDays.size(), 7);
    EXPECT_EQ(modelOf(h, STRange::week, 0, c).scopeDays.size(), 7);
    // The bar argument is left empty and week 1 is chosen. Week 0 is the lone 1 March, so this one
    // covers the 2nd to the 8th.
    const STModel month = modelOf(h, STRange::month, 0, c, {}, 1);
    EXPECT_EQ(month.scopeDays.size(), 7);
    EXPECT_EQ(month.scopeDays.first().day, "2026-03-02");
    EXPECT_EQ(modelOf(h, STRange::month, 0, c, {}, 40).scopeDays.size(), 31);

    // The selected Wednesday has 1800 s of productivity, 300 s of entertainment and 10 s of social
    // use, so the order is largest first.
    const auto sorted = sortedCategoryTotals(week.categoryTotals());
    ASSERT_FALSE(sorted.isEmpty());
    EXPECT_EQ(sorted.first().first, ScreenTimeCategory::productivity);
}

// Points are turned into a bar or a week by position alone. Bars begin at x = 0, the gutter is at
// the right, and the label row lies below the plot.
TEST(ScreenTimeChart, GeometryAndHitTests)
{
    // Of the 328 across, 28 go to the gutter, and of the 112 down, 14 go to the label row, which
    // leaves a plot of 300 by 98 for seven bars.
    STChartGeometry week{328, 112, 28, 14, 7};
    EXPECT_DOUBLE_EQ(week.plotWidth(), 300);
    EXPECT_DOUBLE_EQ(week.plotHeight(), 98);
    EXPECT_NEAR(week.slot(), 300.0 / 7, 1e-9);
    // A slot is about 42.86 wide and 0.46 of it about 19.7, so the limit of 28 does not apply
    // here. With 24 bars the share is 0.6 instead.
    EXPECT_NEAR(week.barWidth(), std::min(28.0, 300.0 / 7 * 0.46), 1e-9);
    STChartGeometry day{328, 112, 28, 14, 24};
    EXPECT_NEAR(day.barWidth(), 12.5 * 0.6, 1e-9);

    const QList<STWeekSpan> weeks = {{0, 0, 0, "1", ""}, {1, 1, 6, "2–8", ""}};
    using T = STChartGeometry::Target;
    // A target holds the index of a bar or, second, the index of a week. With neither set, the
    // point hit nothing.
    struct Case {
        const char* what;
        double x, y;
        T hover, click;
    };
    // x = 50 divided by 42.86 is 1.17, so bar 1; 299.9 gives 6.998 and stays on bar 6. At y = 112,
    // just past the label row, hovering finds nothing but a click still picks the week.
    const QList<Case> cases = {
        {"a bar", 50, 40, {1, {}}, {1, {}}},
        {"the last bar", 299.9, 97, {6, {}}, {6, {}}},
        {"the label row of a month", 50, 100, {{}, 1}, {{}, 1}},
        {"the first week's label", 10, 105, {{}, 0}, {{}, 0}},
        {"the gutter", 310, 40, {}, {}},
        {"below the axis row", 50, 112, {}, {{}, 1}},
        {"left of the plot", -1, 40, {}, {}},
        {"not a number", std::nan(""), 40, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(week.hover(c.x, c.y, weeks), c.hover) << c.what;
        EXPECT_EQ(week.click(c.x, c.y, weeks), c.click) << c.what;
    }
    // Without weeks the label row belongs to the bars.
    EXPECT_EQ(week.hover(50, 100, {}), (T{1, {}}));
    // A plot without width (slot 0 or less) takes neither hover nor clicks.
    for (double width : {28.0, 20.0, 0.0}) {
        // With a gutter of 28 these widths leave a plot of 0, -8 and -28. Dividing a position by
        // such a slot would give no usable index.
        STChartGeometry squeezed{width, 112, 28, 14, 7};
        EXPECT_EQ(squeezed.hover(0, 40, {}), T{}) << width;
        EXPECT_EQ(squeezed.click(0, 40, {}), T{}) << width;
    }
    // No bars: nothing to hit.
    STChartGeometry empty{328, 112, 28, 14, 0};
    // With no bars the slot is the whole plot, as if there were one, which avoids a division by
    // zero.
    EXPECT_DOUBLE_EQ(empty.slot(), 300);
    EXPECT_EQ(empty.hover(50, 40, {}), T{});
}

TEST(ScreenTimeChart, ColumnHeightsGapsAndDimming)
{
    EXPECT_DOUBLE_EQ(STChartGeometry::columnHeight(0, 3600, 98), 0);
    // In proportion this would be 98 / 3600, about 0.03, and could not be seen. Anything above
    // zero is raised to at least 2.
    EXPECT_DOUBLE_EQ(STChartGeometry::columnHeight(1, 3600, 98), 2);      // tiny but present
    EXPECT_DOUBLE_EQ(STChartGeometry::columnHeight(1800, 3600, 98), 49);
    EXPECT_DOUBLE_EQ(STChartGeometry::columnHeight(9000, 3600, 98), 98);  // clamped
    EXPECT_DOUBLE_EQ(STChartGeometry::columnHeight(std::nan(""), 3600, 98), 0);
    // A ceiling of zero gives no height instead of dividing by it.
    EXPECT_DOUBLE_EQ(STChartGeometry::columnHeight(100, 0, 98), 0);

    STBar bar;
    bar.segments = {{ScreenTimeCategory::productivity, 1200}, {ScreenTimeCategory::social, 1200},
                    {ScreenTimeCategory::other, 1200}};
    auto parts = STChartGeometry::segments(bar, 3600, 98);   // 98 high: gaps of 1
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts.first().first, ScreenTimeCategory::productivity);
    // The full column is 98 high. Two gaps of 1 between three equal parts leave 96, so each part
    // is 32 high and the parts with their gaps still fill the column.
    EXPECT_NEAR(parts.first().second, (98.0 - 2) / 3, 1e-9);
    // 3600 of 10800 s on a plot 36 high makes a column of 12. Gaps are given up there, so the
    // parts fill the column by themselves.
    parts = STChartGeometry::segments(bar, 10800, 36);    // 12 high: no gaps
    EXPECT_NEAR(parts.first().second + parts.at(1).second + parts.at(2).second, 12, 1e-9);
    EXPECT_DOUBLE_EQ(STChartGeometry::segmentGap(3, 12), 0);
    EXPECT_DOUBLE_EQ(STChartGeometry::segmentGap(3, 12.5), 1);

    const STWeekSpan span{1, 1, 6, "", ""};
    // Bar 3 is under the pointer and bar 2 is selected: bar 2 is dimmed all the same, and the next
    // line shows bar 3 left bright.
    EXPECT_TRUE(STChartGeometry::dimmed(2, 2, 3, 2, std::nullopt));    // hover wins over the selection
    EXPECT_FALSE(STChartGeometry::dimmed(3, 3, 3, 2, std::nullopt));
    EXPECT_TRUE(STChartGeometry::dimmed(3, 3, std::nullopt, 2, std::nullopt));
    // With nothing hovered or selected, the chosen week counts. It covers bars 1 to 6, so bar 0 is
    // dimmed and bar 4 is not.
    EXPECT_TRUE(STChartGeometry::dimmed(0, 0, std::nullopt, std::nullopt, span));
    EXPECT_FALSE(STChartGeometry::dimmed(4, 4, std::nullopt, std::nullopt, span));
    EXPECT_FALSE(STChartGeometry::dimmed(4, 4, std::nullopt, std::nullopt, std::nullopt));
}

// The tiles have two forms: a single day shows its plain counts, several days show averages over
// the active ones.
TEST(ScreenTimeFigures, SingleAndSeveralDays)
{
    const STContext c = at(QDate(2026, 3, 4), QTime(15, 0), english);
    ScreenTimeDay quiet = screentime::emptyDay(c.now, berlin());
    quiet.unlocks = 2;
    auto tiles = statTiles({quiet}, c);
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles.at(0).value, "2");
    // The text depends on the first use and not on the unlocks: there are two unlocks here but
    // `firstUse` is not set.
    EXPECT_EQ(tiles.at(0).sub, "No activity yet");
    EXPECT_EQ(tiles.at(2).value, "0m");
    EXPECT_EQ(tiles.at(2).sub, QString::fromUtf8("—"));

    ScreenTimeDay busy = quiet;
    busy.firstUse = QDateTime(QDate(2026, 3, 4), QTime(9, 41), berlin());
    busy.switches = 12;
    // 12 switches in half an hour would be 24 per hour. Use of less than an hour counts as a full
    // one, so a few minutes of use cannot give an inflated rate.
    busy.apps.insert("editor", app("editor", ScreenTimeCategory::productivity, {{9, 1800}}));   // half an hour
    busy.longestRun = 1500;
    busy.longestRunApp = QStringLiteral("Editor");
    tiles = statTiles({busy}, c);
    EXPECT_EQ(tiles.at(0).sub, "First at 9:41 AM");
    EXPECT_EQ(tiles.at(1).value, "12");
    EXPECT_EQ(tiles.at(1).sub, QString::fromUtf8("≈ 12 per hour"));   // under an hour divides by 1
    EXPECT_EQ(tiles.at(2).value, "25m");
    EXPECT_EQ(tiles.at(2).sub, "Editor");

    // A week with two active days; halves go away from zero; the earlier of equal runs wins.
    QList<ScreenTimeDay> week;
    for (int i = 0; i < 7; ++i)
        week.append(screentime::emptyDay(QDateTime(QDate(2026, 3, 1).addDays(i), QTime(12, 0), berlin()), berlin()));
    week[1] = busy;
    // `busy` was made for 4 March. Its start is moved to Monday because the tile takes the day of
    // the longest run from it. The copy at index 3 already has the right date.
    week[1].start = QDate(2026, 3, 2).startOfDay(berlin());
    week[1].unlocks = 2;
    week[3] = busy;
    week[3].unlocks = 3;
    week[3].longestRunApp = QStringLiteral("Later");
    tiles = statTiles(week, c);
    // Only two of the seven days have use, so 2 + 3 unlocks are divided by 2. The switches, 12 on
    // each of those days, average 12.
    EXPECT_EQ(tiles.at(0).value, "3/day");   // 5 / 2 = 2.5
    EXPECT_EQ(tiles.at(0).sub, "5 total");
    EXPECT_EQ(tiles.at(1).value, "12/day");
    // Both runs last 1500 s. The first one met is kept, so a later equal run does not replace its
    // name or its day.
    EXPECT_EQ(tiles.at(2).sub, QString::fromUtf8("Editor · Mon"));
    EXPECT_EQ(activeDayCount(week), 2);
    // A month names the day by month and day.
    QList<ScreenTimeDay> month = week;
    // Filling the list up to 31 days changes nothing about the runs, just the way their day is
    // named: a weekday would be ambiguous over a month.
    for (int i = 7; i < 31; ++i)
        month.append(screentime::emptyDay(QDateTime(QDate(2026, 3, 1).addDays(i), QTime(12, 0), berlin()), berlin()));
    EXPECT_EQ(statTiles(month, c).at(2).sub, QString::fromUtf8("Editor · Mar 2"));
    // Nothing at all.
    tiles = statTiles({}, c);
    // An empty list takes the form for several days, with "/day", and not the one for a single
    // day.
    EXPECT_EQ(tiles.at(0).value, "0/day");
    EXPECT_EQ(tiles.at(0).sub, "0 total");
    EXPECT_EQ(tiles.at(1).sub, QString::fromUtf8("≈ 0 per hour"));
    EXPECT_EQ(tiles.at(2).sub, QString::fromUtf8("—"));
    // The count is at least 1 even without days, so it can be used as a divisor: 0 unlocks over 1
    // day gives the "0/day" above.
    EXPECT_EQ(activeDayCount({}), 1);
}
