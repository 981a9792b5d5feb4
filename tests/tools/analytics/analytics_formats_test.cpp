/*
 * Pins the text, badges and chart layout that analytics figures turn into, using fixed locales and
 * small hand-computable data. The formatting tests feed single values or one metric to free
 * functions and compare the resulting text. The geometry tests build a plain value from a width, a
 * height and a bucket list, then ask it for positions. The last test drives the chart model on top
 * of such buckets, where the hovered bucket is state carried from call to call and haptics depend
 * on a shared setting.
 */
#include "tools/analytics/AnalyticsChartGeometry.h"
#include "tools/analytics/AnalyticsClients.h"
#include "tools/analytics/AnalyticsFormats.h"
#include "platform/CurrencyText.h"

#include <cmath>
#include "platform/CompactCount.h"
#include <gtest/gtest.h>
#include <limits>

using namespace tindral;
using namespace tindral::analytics;

namespace {

// Explicit locales keep the expected separators and symbols independent of the machine's own
// default locale.
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale de(QLocale::German, QLocale::Germany);

TEST(AnalyticsFormats, MetricValues)
{
    const MetricFormat count{MetricFormat::count, {}}, percent{MetricFormat::percent, {}}, duration{MetricFormat::duration, {}},
        position{MetricFormat::position, {}}, usd{MetricFormat::currency, QStringLiteral("USD")};
    struct Case {
        double value;
        MetricFormat format;
        QString text;
    };
    // Non-finite input must come out as a dash in whichever format it is given, so the table mixes
    // NaN and both infinities across formats.
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    // Precision depends on size: 0.0512 keeps a decimal as 5.1%, while 0.4523 becomes 45%.
    // Durations show two units at most, so 3725 s, which is 1 h 2 m 5 s, loses its seconds. A
    // position of 0 is no rank and gives the dash as well.
    const QList<Case> cases{
        {0.45, percent, "45%"},      {0.4523, percent, "45%"},   {0.051, percent, "5.1%"}, {0.0512, percent, "5.1%"},
        {0, percent, "0%"},          {59, duration, "59s"},      {59.4, duration, "59s"},  {61, duration, "1m 1s"},
        {3720, duration, "1h 2m"},   {3725, duration, "1h 2m"},  {0, position, "—"},       {3.14159, position, "3.1"},
        {12.5, usd, "$12.50"},       {250, usd, "$250"},         {12000, usd, "$12K"},
        {2.5, count, formatCompactCount(3)}, {-2.5, count, formatCompactCount(-3)},   // halves away from zero
        {nan, count, "—"},           {inf, percent, "—"},        {nan, usd, "—"},          {-inf, duration, "—"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(formatMetricValue(c.value, c.format, us), c.text);
    }
}

TEST(AnalyticsFormats, CurrencySymbolsFromTheLocale)
{
    EXPECT_EQ(currencytext::symbol(QStringLiteral("USD"), us), QStringLiteral("$"));
    EXPECT_EQ(currencytext::symbol(QStringLiteral("EUR"), us), QStringLiteral("€"));
    EXPECT_EQ(currencytext::symbol(QStringLiteral("EUR"), de), QStringLiteral("€"));
    EXPECT_EQ(currencytext::symbol(QStringLiteral("JPY"), us), QStringLiteral("¥"));
    // Checked just for being non-empty, so the test does not depend on which yen text the German
    // locale data hold.
    EXPECT_FALSE(currencytext::symbol(QStringLiteral("JPY"), de).isEmpty());
    // A code the locale cannot resolve comes back unchanged instead of as an empty symbol.
    EXPECT_EQ(currencytext::symbol(QStringLiteral("usd!"), us), QStringLiteral("usd!"));
    // The locale places the symbol and the separators.
    const QString euros = formatMetricValue(12.5, {MetricFormat::currency, QStringLiteral("EUR")}, de);
    // Both ends are checked separately, which leaves the kind of space between amount and symbol
    // open.
    EXPECT_TRUE(euros.startsWith(QStringLiteral("12,50"))) << euros.toStdString();
    EXPECT_TRUE(euros.endsWith(QStringLiteral("€")));
}

TEST(AnalyticsFormats, ChangesNumbersAndCaptions)
{
    // The argument is a fraction, so 0.25 is 25%. A large change turns into a multiple: 12 gives
    // 12× and not 1200%.
    EXPECT_EQ(formatChangePercent(0.25), QStringLiteral("25%"));
    EXPECT_EQ(formatChangePercent(12), QStringLiteral("12×"));
    EXPECT_EQ(formatAnalyticsNumber(1234.4, us), QStringLiteral("1,234"));
    EXPECT_EQ(formatAnalyticsNumber(12345, us), formatCompactCount(12345));
    EXPECT_EQ(formatAnalyticsNumber(std::nan(""), us), QStringLiteral("—"));

    // The change is (1004 − 1000) / 1000 = 0.004, which rounds to 0% and therefore earns no badge.
    // Against 995 it is 9 / 995, about 0.9%, which rounds to 1% and does.
    AnalyticsMetric m{QStringLiteral("Visitors"), 1004, 1000.0, {MetricFormat::count, {}}, {}, false};
    EXPECT_FALSE(changeBadge(m));   // 0.4 %
    m.previous = 995;
    EXPECT_EQ(changeBadge(m), (ChangeBadge{true, true, QStringLiteral("1%")}));
    // A previous value of 0 allows no relative change, so the badge goes, yet the caption still
    // shows the 0. A missing previous value is a different case with its own caption.
    m.previous = 0;
    EXPECT_FALSE(changeBadge(m));
    EXPECT_EQ(comparisonCaption(m, AnalyticsRange::week, us), formatCompactCount(0) + QStringLiteral(" prev. 7 days"));
    m.previous.reset();
    EXPECT_FALSE(changeBadge(m));
    EXPECT_EQ(comparisonCaption(m, AnalyticsRange::quarter, us), QStringLiteral("no earlier data"));

    // Lower is better flips the colour, never the arrow.
    AnalyticsMetric bounce{QStringLiteral("Bounce"), 0.5, 0.4, {MetricFormat::percent, {}}, {}, true};
    // The first flag is the direction, the second whether that is good news. From 0.4 to 0.5 is
    // 0.1 / 0.4 = 25% up, which is bad for a bounce rate; 0.3 is the same 25% down and good. The
    // text carries no sign.
    EXPECT_EQ(changeBadge(bounce), (ChangeBadge{true, false, QStringLiteral("25%")}));
    bounce.value = 0.3;
    EXPECT_EQ(changeBadge(bounce), (ChangeBadge{false, true, QStringLiteral("25%")}));
    EXPECT_EQ(comparisonCaption(bounce, AnalyticsRange::day, us), QStringLiteral("40% yesterday"));
    bounce.value = std::nan("");
    EXPECT_FALSE(changeBadge(bounce));
}

// Bucket i gets primary i + 1 and secondary 2i, so expected heights can be worked out by hand: ten
// buckets peak at 10 and 18. Buckets from firstFuture on are marked as future; a negative value
// marks none.
QList<AnalyticsPoint> buckets(int n, int firstFuture = -1)
{
    QList<AnalyticsPoint> out;
    for (int i = 0; i < n; ++i)
        out.append({i, QString::number(i), QString::number(i), {}, double(i + 1), double(2 * i), firstFuture >= 0 && i >= firstFuture});
    return out;
}

TEST(AnalyticsChart, AxisLabels)
{
    struct Case {
        int n;
        int firstFuture;
        int gap, stride;
        QList<int> regular;
        int anchor;
    };
    // A regular label sits on a multiple of the stride but is dropped when closer to the anchor
    // than the gap. With 90 buckets the anchor is 89, so 84 is dropped at distance 5 under a gap
    // of 8, while 72 stays. With 7 buckets, 5 stays because its distance of 1 equals the gap.
    const Case cases[] = {
        {24, 15, 3, 3, {0, 3, 6, 9, 18, 21}, 14},   // 12 and 15 stay empty beside the anchor
        {7, -1, 1, 1, {0, 1, 2, 3, 4, 5}, 6},
        {90, -1, 8, 12, {0, 12, 24, 36, 48, 60, 72}, 89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        AnalyticsChartGeometry g{500, 200, buckets(c.n, c.firstFuture)};
        EXPECT_EQ(g.labelGap(), c.gap);
        EXPECT_EQ(g.labelStride(), c.stride);
        QList<int> regular;
        int anchor = -1;
        for (int i = 0; i < c.n; ++i) {
            // With nothing hovered the anchor falls to the last bucket that is not in the future,
            // such as 14 when the future starts at 15.
            const auto kind = g.labelKind(i, std::nullopt);
            if (kind == AnalyticsChartGeometry::LabelKind::regular)
                regular.append(i);
            else if (kind == AnalyticsChartGeometry::LabelKind::anchor)
                anchor = i;
        }
        EXPECT_EQ(regular, c.regular);
        EXPECT_EQ(anchor, c.anchor);
    }
    // A hovered bucket becomes the anchor.
    AnalyticsChartGeometry g{500, 200, buckets(24, 15)};
    EXPECT_EQ(g.labelKind(3, 3), AnalyticsChartGeometry::LabelKind::anchor);
    // The gap here is 3: bucket 6 is exactly 3 from the hovered 3 and keeps its label, while
    // bucket 0 is 2 from a hovered 2 and loses it.
    EXPECT_EQ(g.labelKind(6, 3), AnalyticsChartGeometry::LabelKind::regular);
    EXPECT_EQ(g.labelKind(0, 2), AnalyticsChartGeometry::LabelKind::none);
}

TEST(AnalyticsChart, BarsLineAndTooltip)
{
    // Of the 215 points of height, 15 are kept out of the plot, and ten buckets over 500 give
    // round slots of 50.
    AnalyticsChartGeometry g{500, 215, buckets(10, 8)};
    EXPECT_EQ(g.plotHeight(), 200);
    EXPECT_EQ(g.slotWidth(), 50);
    EXPECT_EQ(g.barWidth(), 14);   // 0.62 × 50 clamped
    EXPECT_EQ(g.maxPrimary(), 10);   // future buckets count
    // Bucket 7 has primary 8, so its bar is 8 / 10 of the 92% of the plot that the tallest bar may
    // fill: 147.2 points.
    EXPECT_DOUBLE_EQ(g.barHeight(7), 8.0 / 10 * 0.92 * 200);
    EXPECT_EQ(g.barHeight(8), 3);
    EXPECT_EQ(g.barKind(9), AnalyticsChartGeometry::BarKind::futureStub);
    EXPECT_DOUBLE_EQ(g.barHeight(0), std::max(1.0 / 10 * 0.92 * 200, 4.0));
    const QList<QPointF> line = g.linePoints();
    // The line stops before the first future bucket, so ten buckets with two in the future give
    // eight points, each at the centre of its slot.
    ASSERT_EQ(line.size(), 8);
    EXPECT_EQ(line[0].x(), 25);
    EXPECT_EQ(line[0].y(), 197);   // secondary 0: the bottom less 3 points
    // Bucket 7 has secondary 14 against a maximum of 18, which comes from future bucket 9. The
    // usable height is 194, with 3 points kept free at both ends.
    EXPECT_DOUBLE_EQ(line[7].y(), (1 - 14.0 / 18) * 194 + 3);
    // The tooltip sits right of the slot, left of it near the right edge, never below 0.
    EXPECT_EQ(g.tooltipX(2), 156);
    // Slot 2 ends at 150 and its tooltip starts 6 further on. For slot 7 that would be 406, too
    // near the edge at 500, so it flips to 350 − 138 = 212. In the narrow chart below, the flip
    // gives 50 − 138 = −88, which is raised to 0.
    EXPECT_EQ(g.tooltipX(7), 7 * 50 - 138);
    AnalyticsChartGeometry narrow{150, 100, buckets(3)};
    EXPECT_EQ(narrow.tooltipX(1), 0);
    // A narrow slot keeps a 2-point bar; zero values are stubs.
    QList<AnalyticsPoint> zeros = buckets(200);
    zeros[5].primary = 0;
    AnalyticsChartGeometry dense{300, 100, zeros};
    EXPECT_EQ(dense.barWidth(), 2);
    EXPECT_EQ(dense.barKind(5), AnalyticsChartGeometry::BarKind::zeroStub);
    // No points: one slot of the full width, maxima 1, nothing hovers.
    AnalyticsChartGeometry empty{300, 100, {}};
    // With no buckets the slot count and the maxima still have to be usable as divisors.
    EXPECT_EQ(empty.slotWidth(), 300);
    EXPECT_EQ(empty.maxPrimary(), 1);
    EXPECT_FALSE(empty.hoverAt(10, std::nullopt));
}

TEST(AnalyticsChart, HoverKeepsItsBucketOverTheFuture)
{
    AnalyticsChartGeometry g{500, 200, buckets(10, 8)};
    // The second argument is the bucket hovered so far. 120 / 50 falls in slot 2, and x outside
    // the chart is clamped to the first or last slot. Slot 9 is in the future, so x = 9999 yields
    // the earlier hover, or none if there was none.
    EXPECT_EQ(g.hoverAt(120, std::nullopt), std::optional<int>(2));
    EXPECT_EQ(g.hoverAt(-5, std::nullopt), std::optional<int>(0));
    EXPECT_EQ(g.hoverAt(420, 3), std::optional<int>(3));   // a future bucket keeps the hover
    EXPECT_EQ(g.hoverAt(9999, 5), std::optional<int>(5));
    EXPECT_EQ(g.hoverAt(9999, std::nullopt), std::nullopt);
}

} // namespace

#include "support/FakeHaptics.h"
#include "shell/ShellSettings.h"
#include "tools/analytics/AnalyticsChartModel.h"

namespace {

TEST(AnalyticsChart, OneHapticPerNewBucket)
{
    tindral::FakeHaptics::Installed haptics;
    write(keys::enableHaptics, true);
    AnalyticsChartModel chart;
    chart.setReport(buckets(10, 8), QStringLiteral("Visitors"), QStringLiteral("Pageviews"));
    chart.setWidth(500);
    chart.setHeight(100);
    // With slots of 50, the first three positions are bucket 0, then 60 and 70 are bucket 1. 420
    // and 480 fall on future buckets 8 and 9 and leave the hover at 1, so the final 60 is no
    // change.
    for (double x : {10.0, 20.0, 30.0, 60.0, 70.0, 420.0, 480.0, 60.0})
        chart.hoverAt(x);
    EXPECT_EQ(haptics.count(Haptics::Pattern::alignment), 2);   // 0, then 1; future buckets and 1 again add none
    EXPECT_EQ(chart.hoveredIndex(), 1);
    chart.leave();
    EXPECT_EQ(chart.hoveredIndex(), -1);
    write(keys::enableHaptics, false);
    // Hovering bucket 0 after leaving is a new bucket and would tick, so an unchanged count shows
    // that the setting is obeyed. The hover itself still works, as the tooltip text shows.
    chart.hoverAt(10);
    EXPECT_EQ(haptics.count(Haptics::Pattern::alignment), 2);
    EXPECT_EQ(chart.tooltipPrimary(), QStringLiteral("1"));
    EXPECT_TRUE(chart.linePath().startsWith(QStringLiteral("M25 ")));
    // The setting outlives this test, so it is switched back on for those that run later.
    write(keys::enableHaptics, true);
}

} // namespace
