// The traffic chart's drawing: where the line, its drawn part and its strip go, how the bars
// rise, what one frame of the plot item holds at a given size, and what the software renderer
// paints of it.

#include "support/FakeHaptics.h"
#include "tools/analytics/AnalyticsChartPlot.h"

#include <QLineF>
#include <QQuickWindow>
#include <cmath>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

QList<AnalyticsPoint> buckets(int n, int firstFuture = -1)
{
    QList<AnalyticsPoint> out;
    for (int i = 0; i < n; ++i)
        out.append({i, QString::number(i), QString::number(i), {}, double(i + 1), double(2 * i), firstFuture >= 0 && i >= firstFuture});
    return out;
}

double distance(QPointF a, QPointF b)
{
    return QLineF(a, b).length();
}

TEST(AnalyticsChartLine, DrawnPortionFollowsTheLengthFromTheLeft)
{
    // Three segments of 10, 30 (a rise) and 10: 50 long.
    const QList<QPointF> line{{0, 40}, {10, 40}, {10, 10}, {20, 10}};
    struct Case {
        double progress;
        QList<QPointF> drawn;
    };
    const Case cases[] = {
        {0, {}},
        {-1, {}},
        {0.1, {{0, 40}, {5, 40}}},
        {0.2, {{0, 40}, {10, 40}}},
        {0.5, {{0, 40}, {10, 40}, {10, 25}}},
        {0.9, {{0, 40}, {10, 40}, {10, 10}, {15, 10}}},
        {1, line},
        {2, line},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        const QList<QPointF> drawn = AnalyticsChartGeometry::linePortion(line, c.progress);
        ASSERT_EQ(drawn.size(), c.drawn.size());
        for (int i = 0; i < drawn.size(); ++i) {
            EXPECT_NEAR(drawn[i].x(), c.drawn[i].x(), 1e-9);
            EXPECT_NEAR(drawn[i].y(), c.drawn[i].y(), 1e-9);
        }
    }
    EXPECT_TRUE(AnalyticsChartGeometry::linePortion({{3, 3}}, 1).isEmpty());   // one point draws nothing
}

TEST(AnalyticsChartLine, StripStraddlesThePointsAtHalfTheWidth)
{
    const double width = 2;
    // Straight: each pair one above and one below its point.
    const QList<QPointF> flat{{0, 5}, {10, 5}, {20, 5}};
    const QList<QPointF> strip = AnalyticsChartGeometry::lineStrip(flat, width);
    ASSERT_EQ(strip.size(), 6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(strip[2 * i].x(), flat[i].x(), 1e-9);
        EXPECT_NEAR(std::abs(strip[2 * i].y() - strip[2 * i + 1].y()), width, 1e-9);
        EXPECT_NEAR((strip[2 * i].y() + strip[2 * i + 1].y()) / 2, 5, 1e-9);
    }
    // A right angle: the corner's pair lies on the bisector, √2 × half the width away, so both
    // edges keep half the width from the line.
    const QList<QPointF> corner = AnalyticsChartGeometry::lineStrip({{0, 0}, {10, 0}, {10, 10}}, width);
    ASSERT_EQ(corner.size(), 6);
    EXPECT_NEAR(distance(corner[2], {10, 0}), std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(distance(corner[3], {10, 0}), std::sqrt(2.0), 1e-9);
    // A spike turning back on itself keeps its mitre within twice the width.
    const QList<QPointF> spike = AnalyticsChartGeometry::lineStrip({{0, 0}, {10, 0}, {0, 0.1}}, width);
    EXPECT_LE(distance(spike[2], {10, 0}), 2 * width + 1e-9);
    EXPECT_TRUE(AnalyticsChartGeometry::lineStrip({{1, 1}}, width).isEmpty());
}

TEST(AnalyticsChartBars, RiseInAWaveFromTheLeft)
{
    const AnalyticsChartGeometry g{900, 215, buckets(90)};
    EXPECT_EQ(g.barRise(0, 0), AnalyticsChartGeometry::riseFrom);
    EXPECT_GT(g.barRise(0, 0.1), g.barRise(45, 0.1));   // the left bars lead
    EXPECT_EQ(g.barRise(89, 0.3), AnalyticsChartGeometry::riseFrom);   // the last waits 0.35 × 89/90 s
    EXPECT_GT(g.barRise(89, 0.4), AnalyticsChartGeometry::riseFrom);
    for (int i : {0, 45, 89})
        EXPECT_EQ(g.barRise(i, g.riseSeconds()), 1);
    // A risen bar stands on the floor, centred in its slot.
    const QRectF full = g.barRect(10);
    EXPECT_DOUBLE_EQ(full.bottom(), g.plotHeight());
    EXPECT_DOUBLE_EQ(full.center().x(), 10.5 * g.slotWidth());
    EXPECT_DOUBLE_EQ(full.height(), g.barHeight(10));
    EXPECT_DOUBLE_EQ(g.barRect(10, 0.5).height(), g.barHeight(10) / 2);
    EXPECT_DOUBLE_EQ(g.barRect(10, 0.5).bottom(), g.plotHeight());
}

class AnalyticsChartPlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.setReport(buckets(10, 8), QStringLiteral("Visitors"), QStringLiteral("Pageviews"));
        chart.setWidth(500);
        chart.setHeight(215);
        plot.setChart(&chart);
        plot.setBarColor(QColor(255, 0, 0));
        plot.setInkColor(QColor(255, 255, 255));
    }
    QList<AnalyticsChartPlot::Fill> bars(const AnalyticsChartPlot::Frame& f) const
    {
        return f.fills.mid(f.fills.size() - chart.count());
    }
    AnalyticsChartModel chart;
    AnalyticsChartPlot plot;
};

TEST_F(AnalyticsChartPlotTest, FrameAtTheChartsSize)
{
    plot.setRise(plot.riseSeconds());
    plot.setLineProgress(1);
    const AnalyticsChartPlot::Frame f = plot.frame();
    const AnalyticsChartGeometry& g = chart.geometry();
    // Three dashed rows of dashes 2 long every 5 across 500: 100 each, then one fill per bar.
    ASSERT_EQ(f.fills.size(), 3 * 100 + 10);
    EXPECT_EQ(f.fills[100].rect, QRectF(0, std::floor(g.plotHeight() / 3), 2, 1));
    const QList<AnalyticsChartPlot::Fill> b = bars(f);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b[i].rect, g.barRect(i));
        EXPECT_EQ(b[i].radius, i < 8 ? 3 : 1.5);   // the stubs 3 high are rounded by half
    }
    EXPECT_EQ(b[0].color.rgb(), QColor(255, 0, 0).rgb());   // a bar in the accent
    EXPECT_NEAR(b[0].color.alphaF(), 0.9, 0.01);
    EXPECT_NEAR(b[9].color.alphaF(), 0.06, 0.01);   // a future stub in faint ink
    EXPECT_EQ(f.line, g.linePoints());
    EXPECT_EQ(f.line.size(), 8);   // through the buckets before the future
    EXPECT_NEAR(f.lineColor.alphaF(), 0.75, 0.01);

    // A new size moves everything with it.
    chart.setWidth(250);
    const AnalyticsChartPlot::Frame narrow = plot.frame();
    EXPECT_EQ(narrow.line.first().x(), 12.5);
    EXPECT_EQ(bars(narrow)[9].rect.center().x(), 9.5 * 25);
}

TEST_F(AnalyticsChartPlotTest, LineAndBarsPartWayThroughTheirEntrance)
{
    plot.setRise(0);
    plot.setLineProgress(0);
    AnalyticsChartPlot::Frame f = plot.frame();
    EXPECT_TRUE(f.line.isEmpty());
    const QList<AnalyticsChartPlot::Fill> low = bars(f);
    for (int i = 0; i < low.size(); ++i)
        EXPECT_NEAR(low[i].rect.height(), chart.geometry().barHeight(i) * AnalyticsChartGeometry::riseFrom, 1e-9);

    plot.setLineProgress(0.5);
    f = plot.frame();
    const QList<QPointF> whole = chart.geometry().linePoints();
    ASSERT_GE(f.line.size(), 2);
    EXPECT_EQ(f.line.first(), whole.first());
    EXPECT_GT(f.line.last().x(), whole.first().x());
    EXPECT_LT(f.line.last().x(), whole.last().x());
    double drawn = 0, total = 0;
    for (int i = 1; i < f.line.size(); ++i)
        drawn += distance(f.line[i - 1], f.line[i]);
    for (int i = 1; i < whole.size(); ++i)
        total += distance(whole[i - 1], whole[i]);
    EXPECT_NEAR(drawn, total / 2, 1e-6);
}

TEST_F(AnalyticsChartPlotTest, HoverKeepsOneBarAtFullStrength)
{
    FakeHaptics::Installed haptics;
    plot.setRise(plot.riseSeconds());
    chart.hoverAt(3 * 50 + 10);
    ASSERT_EQ(chart.hoveredIndex(), 3);
    EXPECT_EQ(bars(plot.frame())[2].color.alphaF(), bars(plot.frame())[3].color.alphaF());   // nothing dims yet
    plot.setDim(1);
    const QList<AnalyticsChartPlot::Fill> b = bars(plot.frame());
    EXPECT_NEAR(b[3].color.alphaF(), 0.9, 0.01);
    EXPECT_NEAR(b[2].color.alphaF(), 0.9 * AnalyticsChartPlot::dimmedOpacity, 0.01);
    EXPECT_NEAR(b[4].color.alphaF(), 0.9 * AnalyticsChartPlot::dimmedOpacity, 0.01);
}

// On the software renderer the item paints its bars and line into the window.
TEST_F(AnalyticsChartPlotTest, SoftwareRendererPaintsTheFrame)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(500, 215);
    plot.setParentItem(window.contentItem());
    plot.setSize({500, 215});
    plot.setRise(plot.riseSeconds());
    plot.setLineProgress(0.5);
    window.show();
    const QImage image = window.grabWindow();
    plot.setParentItem(nullptr);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(plot.paintCount(), 0);
    const AnalyticsChartGeometry& g = chart.geometry();
    const auto at = [&](QPointF p) { return image.pixelColor(image.width() * p.x() / 500, image.height() * p.y() / 215); };
    // The middle of a tall bar is the accent over black; an empty slot's floor is not.
    const QColor bar = at(g.barRect(7).center());
    EXPECT_GT(bar.red(), 200);
    EXPECT_LT(bar.green(), 30);
    EXPECT_EQ(at({g.barRect(7).right() + 10, g.plotHeight() - 1}), QColor(Qt::black));
    // The line's first point is drawn; past the drawn half it is not.
    const QList<QPointF> line = g.linePoints();
    EXPECT_GT(at(line[0]).green(), 50);   // over the first bar's red
    EXPECT_LT(at(line[7]).green(), 30);
}

} // namespace
