// The statistics page's figures and rules as tables: formatters, chart geometry, card
// symbols and tints, energy headlines.
#include "TestSupport.h"
#include "tools/stats/StatsFormat.h"
#include "tools/stats/StatsRules.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace tindral::test {
namespace {

using namespace statsformat;
using namespace statsrules;

// Not-a-number and the infinities go through the formatters because converting them to an integer
// is undefined in C++; the tables pin the text shown instead.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

TEST(StatsFormat, EdgeRows)
{
    // Halves round away from zero, so 42.5 becomes 43. Values over 1 are not cut to 100 %, a tiny
    // negative loses its sign instead of showing "-0%", and 1e300, finite but too large for an
    // integer, reads as 0%.
    const QList<QPair<double, const char*>> percents{
        {0, "0%"}, {0.004, "0%"}, {0.425, "43%"}, {0.999, "100%"}, {1, "100%"}, {1.5, "150%"}, {-0.004, "0%"},
        {-0.5, "-50%"}, {nan, "0%"}, {inf, "0%"}, {-inf, "0%"}, {1e300, "0%"}};
    for (const auto& [v, t] : percents)
        EXPECT_EQ(percentText(v), QLatin1String(t)) << v;

    // The unit is chosen before rounding: 999,999 is still below a million, so it reads "1000
    // KB/s" rather than "1.0 MB/s". Plain bytes are cut, not rounded, and negative rates count as
    // 0.
    const QList<QPair<double, const char*>> rates{
        {0, "0 B/s"}, {-5, "0 B/s"}, {999, "999 B/s"}, {999.9, "999 B/s"}, {1000, "1 KB/s"}, {1499, "1 KB/s"},
        {999'999, "1000 KB/s"}, {1'000'000, "1.0 MB/s"}, {12'345'678, "12.3 MB/s"}, {999'999'999, "1000.0 MB/s"},
        {1'000'000'000, "1.00 GB/s"}, {nan, "0 B/s"}, {inf, "0 B/s"}};
    for (const auto& [v, t] : rates)
        EXPECT_EQ(rateText(v), QString::fromUtf8(t)) << v;

    // Below 0.1 W the text switches to milliwatts. The choice comes before rounding, so 0.0999
    // gives "100 mW", and a negative value falls on the milliwatt side as well.
    const QList<QPair<double, const char*>> watts{
        {0, "0 mW"}, {0.05, "50 mW"}, {0.0999, "100 mW"}, {0.1, "0.10 W"}, {8, "8.00 W"}, {-1, "-1000 mW"}, {nan, "0.00 W"}};
    for (const auto& [v, t] : watts)
        EXPECT_EQ(wattsText(v), QLatin1String(t)) << v;

    struct Range {
        int start, hours;
        const char* text;
    };
    // AM or PM is written once when both ends share it and twice when they differ, as in 8 to 12.
    // An end past 24 wraps: 23 plus 2 hours is 1 AM.
    const QList<Range> ranges{{0, 4, "12–4 AM"}, {4, 4, "4–8 AM"}, {8, 4, "8 AM–12 PM"}, {12, 4, "12–4 PM"},
                              {16, 4, "4–8 PM"}, {20, 4, "8 PM–12 AM"}, {0, 2, "12–2 AM"}, {23, 2, "11 PM–1 AM"},
                              {11, 2, "11 AM–1 PM"}, {22, 2, "10 PM–12 AM"}, {14, 2, "2–4 PM"}};
    for (const Range& r : ranges)
        EXPECT_EQ(hourRangeText(r.start, r.hours), QString::fromUtf8(r.text)) << r.start;

    // Units are cut, not rounded: 3599 s is 59m. From a day on the minutes are dropped: 1,000,000
    // s is 11 days and 49,600 s, which gives 13h.
    const QList<QPair<double, const char*>> durations{
        {59, "0m"}, {3599, "59m"}, {3600, "1h 0m"}, {3 * 3600 + 300, "3h 5m"}, {86399, "23h 59m"}, {86400, "1d 0h"},
        {1'000'000, "11d 13h"}, {nan, "0m"}, {inf, "0m"}, {-5, "0m"}};
    for (const auto& [v, t] : durations)
        EXPECT_EQ(durationText(v), QLatin1String(t)) << v;

    // The argument counts samples back from the newest, 2 s each, so 45 is 90 s or "1m 30s".
    // Negative counts read as now, and minutes do not roll over into hours.
    const QList<QPair<int, const char*>> ages{{0, "now"}, {-3, "now"}, {1, "2s ago"}, {29, "58s ago"},
                                              {30, "1m 0s ago"}, {45, "1m 30s ago"}, {59, "1m 58s ago"}, {300, "10m 0s ago"}};
    for (const auto& [k, t] : ages)
        EXPECT_EQ(sampleAgeText(k), QLatin1String(t)) << k;
}

TEST(StatsFormat, PointAndEnglishWhateverTheLocale)
{
    // A default-constructed QLocale takes the current default, which makes this the value to
    // restore.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Copied, because the returned string belongs to the C library and a later setlocale() may
    // overwrite it.
    const QByteArray saved = setlocale(LC_NUMERIC, nullptr);
    // Sets the C library's decimal comma as well as Qt's, since number formatting can go through
    // either.
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(rateText(12'345'678), QStringLiteral("12.3 MB/s"));
    EXPECT_EQ(wattsText(8), QStringLiteral("8.00 W"));
    EXPECT_EQ(hourRangeText(14, 2), QStringLiteral("2–4 PM"));
    // Memory is counted in units of 2^30 bytes, unlike the rates, which use powers of ten.
    EXPECT_EQ(gigabytesText(16ull << 30), QStringLiteral("16.0 GB"));
    // Both locales are global to the process, so later tests would inherit them if they were not
    // restored.
    setlocale(LC_NUMERIC, saved.constData());
    QLocale::setDefault(before);
}

TEST(StatsRules, TilesAndPulses)
{
    SystemSnapshot s;
    s.cpu = 0.86;
    s.memoryTotal = 16ull << 30;
    // Just over the 90 % limit; the exact 0.9 set later does not pulse, so the limit itself is
    // excluded.
    s.memoryUsed = quint64(0.901 * double(16ull << 30));
    s.netIn = 60000;
    s.netOut = 999;
    // Without per-core figures the tile falls back to a general text, and once `cores` is filled
    // it counts them.
    EXPECT_EQ(tile(Metric::cpu, s).detail, QStringLiteral("All cores"));
    EXPECT_TRUE(tile(Metric::cpu, s).pulses);
    s.cpu = 0.85;
    // The processor's limit is excluded too: 0.86 pulses and 0.85 does not.
    EXPECT_FALSE(tile(Metric::cpu, s).pulses);
    s.cores = {0.1, 0.2};
    EXPECT_EQ(tile(Metric::cpu, s).detail, QStringLiteral("2 cores"));
    EXPECT_TRUE(tile(Metric::memory, s).pulses);
    EXPECT_EQ(tile(Metric::memory, s).detail, QStringLiteral("of 16.0 GB"));
    s.memoryUsed = quint64(0.9 * double(16ull << 30));
    EXPECT_FALSE(tile(Metric::memory, s).pulses);
    const Tile net = tile(Metric::network, s);
    EXPECT_EQ(net.value, QStringLiteral("↓ 60 KB/s"));
    EXPECT_EQ(net.detail, QStringLiteral("↑ 999 B/s"));
    EXPECT_TRUE(net.inActive);
    // Each direction lights up on its own: 60,000 B/s counts as active, while 999 is treated as
    // idle.
    EXPECT_FALSE(net.outActive);
    EXPECT_FALSE(metricFromKey(QStringLiteral("disk")));
}

TEST(StatsRules, ChartGeometryAtThirtyAndSixtySamples)
{
    // Width, height, the number of samples that fill the width, and the value drawn at the top.
    const ChartGeometry g{295, 64, 60, 1.0};
    EXPECT_DOUBLE_EQ(g.step(), 5);
    // Right-aligned: 30 samples cover the right 29/59 of the width, 60 the whole.
    EXPECT_DOUBLE_EQ(g.x(0, 30), 295 - 5 * 29);
    // The newest sample sits on the right edge however many there are; with 30 of them the first
    // is at 295 - 145 = 150.
    EXPECT_DOUBLE_EQ(g.x(29, 30), 295);
    EXPECT_DOUBLE_EQ(g.x(0, 60), 0);
    EXPECT_DOUBLE_EQ(g.y(1.5), 2);          // above the ceiling: at the top
    EXPECT_DOUBLE_EQ(g.y(-1), 62);          // negative: at the bottom
    // Two units are kept free above and below, so values run over 60 of the 64: 62 - 0.5 * 60 =
    // 32.
    EXPECT_DOUBLE_EQ(g.y(0.5), 32);
    // Not-a-number goes to the bottom, so that it cannot end up in the path text.
    EXPECT_DOUBLE_EQ(g.y(nan), 62);
    EXPECT_DOUBLE_EQ((ChartGeometry{295, 64, 60, 0}).y(5), 62);   // no ceiling: the bottom
    // Hover: the nearest sample, within the series; none with fewer than two.
    EXPECT_EQ(g.hoverIndex(-40, 60), 0);
    EXPECT_EQ(g.hoverIndex(0, 60), 0);
    EXPECT_EQ(g.hoverIndex(295, 60), 59);
    EXPECT_EQ(g.hoverIndex(12.4, 60), 2);
    // 12.5 / 5 is 2.5, and the tie goes to the later sample.
    EXPECT_EQ(g.hoverIndex(12.5, 60), 3);
    EXPECT_EQ(g.hoverIndex(0, 30), 0);   // left of the first sample
    // The first of 30 samples is at 150, so (290 - 150) / 5 = 28.
    EXPECT_EQ(g.hoverIndex(290, 30), 28);
    EXPECT_FALSE(g.hoverIndex(100, 1));
    EXPECT_TRUE(g.curvePath({}).isEmpty());
    EXPECT_EQ(g.curvePath({0.5}), QStringLiteral("M 295.00 32.00"));
    // Each curve takes the earlier point as its control and ends halfway to the next, here (292.5,
    // 32); a straight line then reaches the last point.
    EXPECT_EQ(g.curvePath({0, 1}), QStringLiteral("M 290.00 62.00 Q 290.00 62.00 292.50 32.00 L 295.00 2.00"));
    // The fill closes along the full height of 64, below the 62 where a zero is drawn, so it
    // leaves no gap under the curve.
    EXPECT_TRUE(g.areaPath({0, 1}).endsWith(QStringLiteral("L 295.00 64.00 L 290.00 64.00 Z")));

    // Network ceiling: 64,000 at least, else the peak and 15 %.
    SystemSnapshot s;
    // The floor applies with no history at all, so an idle network does not blow small traffic up
    // to full height.
    EXPECT_EQ(ceiling(Metric::network, s), 64000);
    s.netInHistory = {0, 0};
    s.netOutHistory = {0, 0};
    EXPECT_EQ(ceiling(Metric::network, s), 64000);
    s.netOutHistory = {100000, 3};
    // Both directions share one scale: the largest of either is 100,000, and 15 % on top makes
    // 115,000.
    EXPECT_DOUBLE_EQ(ceiling(Metric::network, s), 115000);
    EXPECT_EQ(ceiling(Metric::cpu, s), 1);

    // The slide rule: a new last value with two samples or more.
    EXPECT_TRUE(slides({0.1, 0.2}, {0.2, 0.3}));
    // Only the last value is compared, so a new sample equal to the previous one does not slide.
    EXPECT_FALSE(slides({0.1, 0.2}, {0.2, 0.2}));
    EXPECT_FALSE(slides({}, {0.2}));
}

TEST(StatsRules, Readouts)
{
    SystemSnapshot s;
    for (int i = 0; i < 60; ++i)
        s.cpuHistory.append(i / 100.0);
    EXPECT_EQ(readout(Metric::cpu, s, std::nullopt), QStringLiteral("Last 2 min"));
    // With 60 samples the last index is 59; an index past the end reads like no hover.
    EXPECT_EQ(readout(Metric::cpu, s, 60), QStringLiteral("Last 2 min"));
    EXPECT_EQ(readout(Metric::cpu, s, 0), QStringLiteral("0%  ·  1m 58s ago"));
    EXPECT_EQ(readout(Metric::cpu, s, 59), QStringLiteral("59%  ·  now"));
    s.netInHistory = {1000, 2000, 3000};
    s.netOutHistory = {500};
    // The age counts from the end of the download series: index 0 of 3 is two steps of 2 s back.
    EXPECT_EQ(readout(Metric::network, s, 0), QStringLiteral("↓ 1 KB/s  ↑ 500 B/s  ·  4s ago"));
    // The upload series has no entry at this index, so only the download figure is shown, without
    // arrows.
    EXPECT_EQ(readout(Metric::network, s, 2), QStringLiteral("3 KB/s  ·  now"));
}

TEST(StatsRules, CardSymbolsAndTints)
{
    struct Level {
        bool charging;
        double level;
        bool lowPower;
        const char* symbol;
        QString tint;
    };
    // The symbol is the nearest quarter: 12 goes to 0, 13 to 25, 87 to 75 and 88 to 100. Charging
    // overrides both level and low power; otherwise 20 and below is red, and low power turns
    // higher levels yellow. A level that is not a number counts as empty.
    const QList<Level> levels{
        {false, 12, false, "battery.0percent", colors::red},
        {false, 13, false, "battery.25percent", colors::red},
        {false, 20, false, "battery.25percent", colors::red},
        {false, 21, true, "battery.25percent", colors::yellow},
        {false, 87, false, "battery.75percent", colors::green},
        {false, 88, false, "battery.100percent", colors::green},
        {true, 5, true, "battery.100percent.bolt", colors::green},
        {false, nan, false, "battery.0percent", colors::red},
    };
    for (const Level& l : levels) {
        EXPECT_EQ(levelSymbol(l.charging, l.level), QLatin1String(l.symbol)) << l.level;
        EXPECT_EQ(levelTint(l.charging, l.level, l.lowPower), l.tint) << l.level;
    }
    const QList<QPair<ThermalState, const char*>> thermal{{ThermalState::nominal, "Cool"},
                                                          {ThermalState::fair, "Warm"},
                                                          {ThermalState::serious, "Hot"},
                                                          {ThermalState::critical, "Critical"},
                                                          {ThermalState::unknown, "Unknown"}};
    for (const auto& [state, label] : thermal)
        EXPECT_EQ(thermalInfo(state).label, QLatin1String(label));
    EXPECT_TRUE(thermalInfo(ThermalState::serious).pulsing);
    EXPECT_EQ(thermalInfo(ThermalState::serious).color, colors::orange);
    EXPECT_EQ(thermalInfo(ThermalState::unknown).color, colors::gray);
    EXPECT_FALSE(thermalInfo(ThermalState::unknown).pulsing);

    SystemSnapshot s;
    // A total of zero means the disk has not been read; the usual tint is kept, so no warning
    // shows before the first figures.
    EXPECT_FALSE(disk(s).read);
    EXPECT_EQ(disk(s).tint, colors::indigo);
    s.diskTotal = 1'000'000'000'000;
    s.diskUsed = 900'000'000'000;
    // Exactly 90 % used is not yet a warning, while 90.1 % below is.
    EXPECT_EQ(disk(s).tint, colors::indigo);
    // Disk sizes use powers of ten: 10^11 bytes free is 100.00 GB.
    EXPECT_EQ(disk(s).freeText, QStringLiteral("100.00 GB"));
    s.diskUsed = 901'000'000'000;
    EXPECT_EQ(disk(s).tint, colors::red);
    s.diskUsed = s.diskTotal;
    EXPECT_EQ(disk(s).percent, QStringLiteral("100%"));
    EXPECT_EQ(disk(s).fraction, 1.0);

    // The cycle count comes first in the argument, though the text puts the health first.
    EXPECT_EQ(batteryDetail({312, 0.91}), QStringLiteral("Health 91% · 312 cycles"));
    EXPECT_EQ(batteryDetail({-1, 0.87}), QStringLiteral("Health 87%"));   // unknown cycles left out
}

TEST(StatsRules, EnergyHeadlines)
{
    const auto consumer = [](const char* name, double watts, double cpu) {
        return EnergyConsumer{QLatin1String(name), QStringLiteral("/usr/bin/") + QLatin1String(name), 1, watts, cpu};
    };
    // Processor percent when nobody reports watts.
    Energy e = energy({consumer("a", 0, 12.4), consumer("b", 0, 30.6), consumer("c", 0, 7.0)}, true, true, std::nullopt, true);
    // The sum is 12.4 + 30.6 + 7.0 = 50, which is also the base of the shares: 12.4 / 50 is 24.8,
    // shown as 25%.
    EXPECT_EQ(e.headline, QStringLiteral("50%"));
    EXPECT_EQ(e.caption, QStringLiteral("CPU, top apps"));
    ASSERT_EQ(e.rows.size(), 3);
    EXPECT_EQ(e.rows[0].figure, QStringLiteral("12%"));
    // Rows keep the order they were given in; the heavier second consumer is not moved up.
    EXPECT_EQ(e.rows[1].figure, QStringLiteral("31%"));
    EXPECT_EQ(e.rows[0].shareText, QStringLiteral("25%"));
    EXPECT_EQ(e.rows[1].shareText, QStringLiteral("61%"));
    EXPECT_EQ(e.rows[2].shareText, QStringLiteral("14%"));
    // Watts with the whole machine's draw: its base is the larger.
    e = energy({consumer("a", 1.5, 1), consumer("b", 0.5, 1)}, true, true, 8.0, true);
    EXPECT_EQ(e.headline, QStringLiteral("8.00 W"));
    EXPECT_EQ(e.caption, QStringLiteral("Whole computer, now"));
    // The base is the larger of the machine's draw, 8, and the sum of the rows, 2. That makes the
    // first share 1.5 / 8 = 18.75, shown as 19%.
    EXPECT_EQ(e.base, 8.0);
    EXPECT_EQ(e.rows[0].figure, QStringLiteral("1.50 W"));
    EXPECT_EQ(e.rows[0].shareText, QStringLiteral("19%"));
    EXPECT_EQ(energy({consumer("a", 1.5, 1)}, true, true, 8.0, false).caption, QStringLiteral("On battery, now"));
    // The rows add up to more than the machine reports, so their sum of 3 is the base and no share
    // can pass 100%.
    EXPECT_EQ(energy({consumer("a", 2, 1), consumer("b", 1, 1)}, true, true, 1.0, true).base, 3.0);
    // The machine's draw while every row reports 0 W: rows stay in processor percent.
    e = energy({consumer("a", 0, 10), consumer("b", 0, 30)}, true, true, 6.0, true);
    EXPECT_EQ(e.headline, QStringLiteral("6.00 W"));
    EXPECT_EQ(e.rows[1].figure, QStringLiteral("30%"));
    // Headline and rows use different units here: the shares come from the processor figures, 30
    // of 40.
    EXPECT_EQ(e.rows[1].shareText, QStringLiteral("75%"));
    // Five consumers: three rows, all five counted.
    e = energy({consumer("a", 1, 0), consumer("b", 1, 0), consumer("c", 1, 0), consumer("d", 1, 0), consumer("e", 1, 0)},
               true, true, std::nullopt, true);
    EXPECT_EQ(e.rows.size(), 3);
    EXPECT_EQ(e.headline, QStringLiteral("5.00 W"));
    EXPECT_EQ(e.caption, QStringLiteral("Top apps, now"));
    // The base counts all five, so the three rows shown add up to 60%, not 100%.
    EXPECT_EQ(e.rows[0].shareText, QStringLiteral("20%"));
    // Colors go by position in the list, not by application.
    EXPECT_EQ((QStringList{e.rows[0].color, e.rows[1].color, e.rows[2].color}),
              (QStringList{colors::orange, colors::blue, colors::yellow}));
    EXPECT_EQ(energy({consumer("a", 0.05, 0)}, true, true, std::nullopt, true).rows[0].figure, QStringLiteral("50 mW"));
    // Base 0: every share 0.
    EXPECT_EQ(energy({consumer("a", 0, 0)}, true, true, std::nullopt, true).rows[0].shareText, QStringLiteral("0%"));
    // Messages.
    EXPECT_EQ(energy({}, false, false, std::nullopt, true).message, QStringLiteral("Measuring energy use…"));
    // Before the first reply the card says it is measuring; only after one does a missing helper
    // get reported.
    EXPECT_EQ(energy({}, true, false, std::nullopt, true).message,
              QStringLiteral("Per-app data unavailable: the helper isn't running."));
    EXPECT_EQ(energy({}, true, true, std::nullopt, true).message, QStringLiteral("Nothing is using noticeable energy."));
    // A helper that was started and refused (as root): the reason, not "isn't running".
    EXPECT_EQ(energy({}, true, false, std::nullopt, true, helperRefusal(0, false)).message,
              QStringLiteral("Per-app data unavailable: the helper won't run as root."));
    // Only user id 0 is refused, and not even that when the second argument is true; an empty
    // reason leaves the usual message in place.
    EXPECT_EQ(helperRefusal(1000, false), QString());
    EXPECT_EQ(helperRefusal(0, true), QString());
    EXPECT_EQ(energy({}, true, false, std::nullopt, true).headline, QStringLiteral("0%"));
    // A non-finite figure never reaches an integer conversion.
    EXPECT_EQ(energy({consumer("a", 0, nan)}, true, true, nan, true).headline, QStringLiteral("0%"));

    // The comparison chip.
    EXPECT_FALSE(comparisonChip(std::nullopt));
    // With nothing to compare, or a result that is not a number, there is no chip at all rather
    // than one with a zero.
    EXPECT_FALSE(comparisonChip(nan));
    const auto down = comparisonChip(-0.125);
    ASSERT_TRUE(down);
    EXPECT_FALSE(down->up);
    // 12.5 rounds to 13, and the sign is dropped because `up` already carries the direction.
    EXPECT_EQ(down->text, QStringLiteral("13%"));
    EXPECT_EQ(down->tint, colors::green);
    EXPECT_EQ(comparisonChip(0)->text, QStringLiteral("0%"));
    // No change counts as not up.
    EXPECT_FALSE(comparisonChip(0)->up);
    EXPECT_TRUE(comparisonChip(0.4)->up);
    EXPECT_EQ(comparisonChip(0.4)->tint, colors::orange);
    EXPECT_EQ(comparisonChip(0.4)->text, QStringLiteral("40%"));
}

TEST(StatsRules, PeakHoursTexts)
{
    EXPECT_EQ(peakHeadline(std::nullopt).value, QStringLiteral("—"));
    EXPECT_EQ(peakHeadline(std::nullopt).caption, QStringLiteral("Not enough data yet"));
    // The argument is the first hour of a two-hour window.
    EXPECT_EQ(peakHeadline(0).value, QStringLiteral("12–2 AM"));
    EXPECT_EQ(peakHeadline(23).caption, QStringLiteral("Highest draw"));
    EXPECT_EQ(weekSummaryText(std::nullopt), QStringLiteral("Fills in as your computer runs."));
    EXPECT_EQ(weekSummaryText(0.08), QStringLiteral("Averaging 80 mW this week."));
    // Opacity runs from 0.15 to 1 with the share of the peak: 0.15 + 0.85 * 1/4 = 0.3625.
    EXPECT_DOUBLE_EQ(cellOpacity(1.0, 4.0), 0.3625);
    EXPECT_DOUBLE_EQ(cellOpacity(4.0, 4.0), 1.0);
    // A cell without data is fainter than the 0.15 of one that measured zero, so the two can be
    // told apart.
    EXPECT_DOUBLE_EQ(cellOpacity(std::nullopt, 4.0), 0.06);
    // A peak of zero must not be divided by; the cell gets the lowest measured opacity.
    EXPECT_DOUBLE_EQ(cellOpacity(0, 0), 0.15);
    const QLocale before;
    // The weekday's name follows the default locale, so it is fixed here and put back afterwards.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate monday(2026, 3, 16);
    // Cells are four hours wide: index 2 starts at 8 AM, and index 5 at 8 PM, ending at midnight.
    EXPECT_EQ(cellHelpText(monday, 2, 1.25), QStringLiteral("Monday 8 AM–12 PM · 1.25 W avg"));
    EXPECT_EQ(cellHelpText(monday, 5, std::nullopt), QStringLiteral("Monday 8 PM–12 AM · no data"));
    QLocale::setDefault(before);
    const QList<QDate> days = lastSevenDays(monday);
    ASSERT_EQ(days.size(), 7);
    // The given day is the last of the seven, so the list starts six days before it, oldest first.
    EXPECT_EQ(days.first(), QDate(2026, 3, 10));
    EXPECT_EQ(days.last(), monday);
}

} // namespace
} // namespace tindral::test
