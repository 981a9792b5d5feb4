// The card's outline and progress ring: the outline's points by fraction, the trim, the
// ring's frame by kind and status, its redraw schedule, and the scheme colours.
#include "tools/timers/TMPerimeter.h"
#include "tools/timers/TMProgressRing.h"
#include "tools/timers/TMStyle.h"
#include "tools/timers/TimersStore.h"

#include "platform/SettingsStore.h"
#include "support/VirtualScheduler.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace tindral;

namespace {

void expectNear(QPointF got, QPointF want, double tolerance = 0.05)
{
    EXPECT_NEAR(got.x(), want.x(), tolerance) << "x";
    EXPECT_NEAR(got.y(), want.y(), tolerance) << "y";
}

} // namespace

TEST(TMPerimeterTest, PointsByFractionRunClockwiseFromTheTopCentre)
{
    struct Case {
        double radius, w, h, fraction;
        QPointF point;
    };
    const double pi = std::acos(-1.0);
    // A 100 × 40 capsule (radius 30 is cut to 20): 120 of straight edges and 40π of arcs.
    const double capsule = 120 + 40 * pi;
    const Case cases[] = {
        {0, 100, 100, 0, {50, 0}},
        {0, 100, 100, 0.125, {100, 0}},     // half the top edge
        {0, 100, 100, 0.5, {50, 100}},      // down the right side, to the bottom's middle
        {0, 100, 100, 0.625, {0, 100}},
        {0, 100, 100, 1, {50, 0}},
        {30, 100, 40, 0.25, {100, 20}},     // the rightmost point of the capsule
        {30, 100, 40, 0.5, {50, 40}},
        {30, 100, 40, 0.75, {0, 20}},
        {30, 100, 40, 30 / capsule, {80, 0}},   // where the right arc begins
        {12, 100, 60, 0.125, {50 + 0.125 * (2 * 76 + 2 * 36 + 24 * pi), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " " << c.w << "x" << c.h << " at " << c.fraction);
        const TMOutlineSamples samples(TMPerimeter{c.radius}.path(QRectF(0, 0, c.w, c.h)));
        expectNear(samples.pointAt(c.fraction), c.point);
    }
    // Clockwise on screen: just after the start the outline moves right, then down.
    const TMOutlineSamples square(TMPerimeter{0}.path(QRectF(0, 0, 100, 100)));
    EXPECT_NEAR(square.length(), 400, 0.01);
    EXPECT_GT(square.pointAt(0.01).x(), 50);
    EXPECT_GT(square.pointAt(0.2).y(), 0);
}

TEST(TMPerimeterTest, TrimIsAPrefixEndingAtTheFraction)
{
    const TMOutlineSamples square(TMPerimeter{0}.path(QRectF(0, 0, 100, 100)));
    EXPECT_TRUE(square.trimmed(0).isEmpty());
    EXPECT_TRUE(square.trimmed(-1).isEmpty());
    const QPolygonF half = square.trimmed(0.5);
    ASSERT_GE(half.size(), 2);
    expectNear(half.first(), {50, 0});
    expectNear(half.last(), {50, 100});
    // It passes the two right corners and nothing of the left side.
    EXPECT_TRUE(half.contains(QPointF(100, 0)));
    EXPECT_TRUE(half.contains(QPointF(100, 100)));
    for (const QPointF& p : half)
        EXPECT_GE(p.x(), 50 - 1e-9);
    // The whole outline closes on its start.
    const QPolygonF whole = square.trimmed(1);
    expectNear(whole.last(), whole.first());
    EXPECT_TRUE(square.trimmed(std::nan("")).isEmpty());
}

TEST(TMPerimeterTest, StrokeIsInsetByHalfItsWidth)
{
    TMPerimeterStroke stroke;
    stroke.setSize(QSizeF(200, 60));
    stroke.setCornerRadius(14);
    stroke.setLineWidth(2.5);
    const QRectF bounds = stroke.outline().boundingRect();
    EXPECT_NEAR(bounds.left(), 1.25, 1e-6);
    EXPECT_NEAR(bounds.top(), 1.25, 1e-6);
    EXPECT_NEAR(bounds.right(), 198.75, 1e-6);
    // Radius 12.75: the top edge's straight part runs from the centre to x = 198.75 − 12.75.
    const TMOutlineSamples s(stroke.outline());
    expectNear(s.pointAt(0), {100, 1.25});
    expectNear(s.pointAt(86 / s.length()), {186, 1.25});
}

TEST(TMPerimeterTest, GlowReachesBeyondTheOutlineAndIsBlurred)
{
    TMPerimeterGlow glow;
    glow.setBlurRadius(8);
    EXPECT_EQ(glow.margin(), 12);
    glow.setSize(QSizeF(100 + 24, 40 + 24));
    const QImage mask = glow.renderMask();
    ASSERT_FALSE(mask.isNull());
    const int onLine = qAlpha(mask.pixel(62, 13));     // on the top edge of the outline
    const int outside = qAlpha(mask.pixel(62, 6));     // 7 points above it
    const int centre = qAlpha(mask.pixel(62, 32));     // the card's middle stays clear
    EXPECT_GT(onLine, outside);
    EXPECT_GT(outside, 0);
    EXPECT_EQ(centre, 0);
}

namespace {

class RingTest : public ::testing::Test {
protected:
    RingTest()
    {
        clock.setWallNow(QDateTime(QDate(2026, 3, 7), QTime(10, 0), Qt::UTC));
        SettingsStore::setShared(&settings);
        owned = std::make_unique<TimersStore>(TimersStore::Announcer{[](const QString&) {}, [](const QString&, const QString&, double) {}});
        TimersStore::setShared(owned.get());
    }
    ~RingTest() override
    {
        TimersStore::setShared(nullptr);
        owned.reset();
        SettingsStore::setShared(nullptr);
    }
    TimerItem countdown(TimerStatus status, double left)
    {
        TimerItem t = TimerItem::make(TimerKind::countdown, QStringLiteral("Tea"), TimerAccent::indigo, 100);
        t.status = status;
        if (status == TimerStatus::running)
            t.endsAt = clock.wallNow().addMSecs(qint64(left * 1000));
        if (status == TimerStatus::paused)
            t.banked = left;
        return t;
    }

    VirtualScheduler::Installed clock;
    SettingsStore settings;
    std::unique_ptr<TimersStore> owned;
    TimersStore& store() { return *owned; }
};

} // namespace

TEST_F(RingTest, FrameByKindAndStatus)
{
    const QDateTime now = clock.wallNow();
    struct Case {
        const char* name;
        TimerItem item;
        double fraction, opacity, interval;
        bool ticking;
    };
    TimerItem stopwatch = TimerItem::make(TimerKind::stopwatch, QStringLiteral("S"), TimerAccent::mint, 0);
    stopwatch.status = TimerStatus::running;
    stopwatch.startedAt = now.addSecs(-90);
    TimerItem finished = countdown(TimerStatus::finished, 0);
    const Case cases[] = {
        {"running half", countdown(TimerStatus::running, 50), 0.5, 1, 1, true},
        {"paused half", countdown(TimerStatus::paused, 50), 0.5, 0.45, 1, false},
        {"finished", finished, 1, 1, 1.0 / 30, true},
        {"stopwatch at 90 s", stopwatch, 0.5, 1, 1.0 / 30, true},
        {"idle", countdown(TimerStatus::idle, 0), 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TMRingFrame f = tmRingFrame(c.item, now);
        EXPECT_NEAR(f.fraction, c.fraction, 1e-9);
        EXPECT_EQ(f.progressOpacity, c.opacity);
        EXPECT_NEAR(f.interval, c.interval, 1e-9);
        EXPECT_EQ(f.ticking, c.ticking);
        EXPECT_EQ(f.glides, c.interval == 1);
    }
    // Only a finished timer glows, between 0 and 0.7.
    EXPECT_EQ(tmRingFrame(countdown(TimerStatus::running, 50), now).glow, 0);
    double low = 1, high = 0;
    for (int i = 0; i < 60; ++i) {
        const double g = tmRingFrame(finished, now.addMSecs(i * 25)).glow;
        low = std::min(low, g);
        high = std::max(high, g);
    }
    EXPECT_LT(low, 0.02);
    EXPECT_GT(high, 0.68);
    EXPECT_LE(high, 0.7);
}

TEST_F(RingTest, RedrawsOnTheTimersScheduleOnlyWhileShownAndMoving)
{
    store().add(QStringLiteral("Tea"), 100);
    const QString id = store().items().last().id;
    TMProgressRing ring;
    ring.setTimerId(id);
    EXPECT_EQ(ring.tickInterval(), 0);   // not shown: no schedule
    ring.setActive(true);
    EXPECT_EQ(ring.tickInterval(), 1);
    clock.advance(50);
    EXPECT_NEAR(ring.fraction(), 0.5, 1e-9);

    store().pause(id);
    EXPECT_EQ(ring.tickInterval(), 0);   // a paused ring stands still
    EXPECT_EQ(ring.progressOpacity(), 0.45);
    store().start(id);
    clock.advance(60);                   // runs out
    EXPECT_EQ(ring.fraction(), 1);
    EXPECT_NEAR(ring.tickInterval(), 1.0 / 30, 1e-9);
    ring.setActive(false);
    EXPECT_EQ(ring.tickInterval(), 0);
    store().remove(id);
    ring.setActive(true);
    EXPECT_EQ(ring.tickInterval(), 0);   // a timer that is gone draws nothing
}

TEST(TMStyleTest, SchemeColours)
{
    EXPECT_EQ(TMStyle::roundSymbolColor(false), QColor(Qt::white));
    EXPECT_NEAR(TMStyle::roundSymbolColor(true).alphaF(), 0.82, 0.002);
    EXPECT_EQ(TMStyle::roundSymbolColor(true).rgb() & 0xffffff, 0u);
    EXPECT_EQ(TMStyle::startGreen(true), QColor::fromRgbF(0.3f, 0.92f, 0.42f));
    EXPECT_EQ(TMStyle::startGreen(false), QColor::fromRgbF(0.09f, 0.55f, 0.22f));
    EXPECT_NE(TMStyle::startFill(true), TMStyle::startFill(false));
}
