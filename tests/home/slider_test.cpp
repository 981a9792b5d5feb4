// The progress slider over real mouse events in a QML scene: one click, drags past the
// ends, zero width, equal bounds, and a disabled slider that lets the click through.
#include "HomeQmlFixture.h"
#include "home/SliderTracker.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

namespace tindral::test {
namespace {

// Checks the slider's arithmetic on its own, then the whole slider in a shown window. `scene` lays
// it over a click counter, and mouse events go to the window, where `SliderTracker` turns
// positions into values and signals. Signal spies are attached before the events they count.
// `settle` runs before the signals are read, so queued work is done by then.
TEST(SliderFractions, TrackAndFillAreHeldToTheBar)
{
    struct Case {
        double x, width, fraction;
    };
    // The fraction is x divided by width, held between 0 and 1: 50 / 200 = 0.25, while -30 and 260
    // stop at the ends. A zero or negative width, or a position that is not a number, gives 0.
    for (const Case& c : {Case{50, 200, 0.25}, Case{-30, 200, 0}, Case{260, 200, 1}, Case{10, 0, 0}, Case{10, -5, 0},
                          Case{std::nan(""), 100, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << " / " << c.width);
        EXPECT_DOUBLE_EQ(SliderTracker::trackFraction(c.x, c.width), c.fraction);
    }
    EXPECT_DOUBLE_EQ(SliderTracker::fillFraction(30, 0, 120), 0.25);
    EXPECT_DOUBLE_EQ(SliderTracker::fillFraction(-4, 0, 120), 0);
    EXPECT_DOUBLE_EQ(SliderTracker::fillFraction(500, 0, 120), 1);
    // Equal bounds leave no range to divide by, so the fill is empty, and `valueAt` returns the
    // shared bound whatever the fraction.
    EXPECT_DOUBLE_EQ(SliderTracker::fillFraction(5, 5, 5), 0);
    EXPECT_DOUBLE_EQ(SliderTracker::fillFraction(std::nan(""), 0, 10), 0);
    EXPECT_DOUBLE_EQ(SliderTracker::valueAt(1, 5, 5), 5);
}

class SliderTest : public HomeQmlFixture {
protected:
    // A slider at (50, 50), as wide as the properties say, over a mouse area that counts clicks.
    QQuickItem* scene(const QString& sliderProps)
    {
        // The mouse area is declared first and so lies beneath the slider. The slider spans y 45
        // to 55, which puts the clicks at y 50 on its middle.
        QQuickItem* root = build(QStringLiteral(
            "Item { width: 400; height: 200\n"
            "  property int clicksBeneath: 0\n"
            "  MouseArea { anchors.fill: parent; onClicked: parent.clicksBeneath += 1 }\n"
            "  CustomSlider { objectName: \"slider\"; x: 50; y: 45; height: 10; %1 } }").arg(sliderProps));
        show();
        return root;
    }
    // Found by object name; the result is null if the scene has no such object.
    SliderTracker* tracker(QQuickItem* root) { return root->findChild<SliderTracker*>(QStringLiteral("sliderTracker")); }
};

TEST_F(SliderTest, AClickGivesOneDragChangeAndOneValueChangeOfTheSameValue)
{
    QQuickItem* root = scene(QStringLiteral("width: 200; from: 0; to: 100"));
    ASSERT_TRUE(root);
    SliderTracker* t = tracker(root);
    ASSERT_TRUE(t);
    QSignalSpy edited(t, &SliderTracker::valueEdited), drag(t, &SliderTracker::dragChange),
        change(t, &SliderTracker::valueChange), dragging(t, &SliderTracker::draggingChanged);
    // Window x 100 is 50 inside the slider, which begins at x 50; 50 / 200 of the range 0 to 100
    // is 25.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(100, 50));
    settle();
    ASSERT_EQ(drag.count(), 1);
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(edited.count(), 2);
    EXPECT_DOUBLE_EQ(drag.at(0).at(0).toDouble(), 25);
    EXPECT_DOUBLE_EQ(change.at(0).at(0).toDouble(), 25);
    EXPECT_EQ(dragging.count(), 2);   // up at the press, down at the release
    EXPECT_FALSE(t->dragging());
    EXPECT_EQ(t->lastDragged(), clock.wallNow());
    // The slider took the click, so the area beneath saw none.
    EXPECT_EQ(root->property("clicksBeneath").toInt(), 0);
}

TEST_F(SliderTest, DragsPastEitherEndStopAtTheBounds)
{
    QQuickItem* root = scene(QStringLiteral("width: 200; from: 10; to: 70"));
    ASSERT_TRUE(root);
    SliderTracker* t = tracker(root);
    QSignalSpy drag(t, &SliderTracker::dragChange), change(t, &SliderTracker::valueChange);
    // x 150 is the middle of the track: 10 + 0.5 * 60 = 40.
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(150, 50));
    EXPECT_TRUE(t->dragging());
    // Both moves leave the slider's area, also vertically, yet the drag goes on because the press
    // began on it. They land 340 and -45 along a track of 200, giving the bounds 70 and 10.
    QTest::mouseMove(window.get(), QPoint(390, 60));
    QTest::mouseMove(window.get(), QPoint(5, 10));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(5, 10));
    settle();
    // The press and the two moves give at least three changes; more are allowed, so the final one
    // is read with `last`.
    ASSERT_GE(drag.count(), 3);
    EXPECT_DOUBLE_EQ(drag.at(0).at(0).toDouble(), 40);
    EXPECT_DOUBLE_EQ(drag.at(1).at(0).toDouble(), 70);
    EXPECT_DOUBLE_EQ(drag.last().at(0).toDouble(), 10);
    ASSERT_EQ(change.count(), 1);
    EXPECT_DOUBLE_EQ(change.at(0).at(0).toDouble(), 10);
    EXPECT_FALSE(t->dragging());
}

TEST_F(SliderTest, ZeroWidthAndEqualBoundsGiveTheLowerBound)
{
    for (const QString& props : {QStringLiteral("from: 3; to: 9; width: 0"), QStringLiteral("width: 200; from: 5; to: 5")}) {
        SCOPED_TRACE(props.toStdString());
        QQuickItem* root = scene(props);
        ASSERT_TRUE(root);
        SliderTracker* t = tracker(root);
        QSignalSpy change(t, &SliderTracker::valueChange);
        // The tracker is called directly, since a slider of zero width has no area for a mouse to
        // hit.
        t->track(120, SliderTracker::Phase::began);
        t->track(160, SliderTracker::Phase::ended);
        ASSERT_EQ(change.count(), 1);
        EXPECT_DOUBLE_EQ(change.at(0).at(0).toDouble(), t->from());
        // Drops this scene before the next one is built; `root` and `t` must not be used after
        // this.
        objects.clear();
    }
}

TEST_F(SliderTest, ADisabledSliderPassesTheClickToWhatLiesBeneath)
{
    QQuickItem* root = scene(QStringLiteral("width: 200; from: 0; to: 100; trackingEnabled: false"));
    ASSERT_TRUE(root);
    SliderTracker* t = tracker(root);
    QSignalSpy edited(t, &SliderTracker::valueEdited);
    auto* slider = root->findChild<QQuickItem*>(QStringLiteral("slider"));
    // `trackingEnabled: false` also dims the slider.
    EXPECT_DOUBLE_EQ(slider->opacity(), 0.6);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(100, 50));
    settle();
    EXPECT_EQ(edited.count(), 0);
    // The point is the one that gave 25 in the click test; here it goes through to the mouse area.
    EXPECT_EQ(root->property("clicksBeneath").toInt(), 1);
}

} // namespace
} // namespace tindral::test
