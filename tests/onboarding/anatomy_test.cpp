/*
 * Checks the numbers behind the onboarding diagrams: bars, callout leaders with their label
 * columns, arrow heads, the notch outline, and the callouts' texts and fade delays. Expected
 * values are written out as literals, so a change to a layout constant shows up here as a wrong
 * coordinate. The tests share no state and can run in any order; points go through one tolerance
 * helper, while rectangles and path text are compared with plain equality.
 */
#include "onboarding/AnatomyGeometry.h"

#include <gtest/gtest.h>
#include <algorithm>

using namespace tindral;

namespace {
// Compares each coordinate to within 0.001, which absorbs rounding from the trigonometry. Failures
// are non-fatal and carry this helper's line, not the caller's.
void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-3);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-3);
}
} // namespace

TEST(AnatomyGeometry, BarsAreCentredOnTheirLineFromTheirLeftEnd)
{
    struct Case {
        double w, h, x, y;
        QPointF centre;
        QRectF rect;
    };
    // The x given is the bar's left end but the y is its middle line. For the first row the centre
    // is 130 + 46/2 = 153 at y 73, and the top edge is 73 - 4/2 = 71.
    const Case cases[] = {
        {46, 4, 130, 73, {153, 73}, {130, 71, 46, 4}},
        {56, 2, 130, 90, {158, 90}, {130, 89, 56, 2}},
        {22, 2, 130, 90, {141, 90}, {130, 89, 22, 2}},   // the track fill over the track's left end
        {36, 4, 208, 81, {226, 81}, {208, 79, 36, 4}},
    };
    for (const Case& c : cases) {
        expectNear(anatomy::barCentre(c.w, c.h, c.x, c.y), c.centre);
        EXPECT_EQ(anatomy::barRect(c.w, c.h, c.x, c.y), c.rect);
    }
}

TEST(AnatomyGeometry, CalloutLeadersAndLabelColumns)
{
    expectNear(anatomy::leaderStart(18, true), {70, 18});
    expectNear(anatomy::leaderStart(39, false), {282, 39});
    // The column is centred on the leader's y: with height 14 and y 18 its top is 18 - 7 = 11.
    const QRectF left = anatomy::labelColumn(18, true, 14);
    const QRectF right = anatomy::labelColumn(39, false, 14);
    EXPECT_EQ(left, QRectF(0, 11, 66, 14));
    EXPECT_EQ(right, QRectF(286, 32, 66, 14));
    EXPECT_DOUBLE_EQ(left.center().x(), 33);
    EXPECT_DOUBLE_EQ(right.center().x(), 319);
    // Each column stops 4 points short of its leader's outer end.
    EXPECT_DOUBLE_EQ(anatomy::leaderStart(0, true).x() - left.right(), 4);
    EXPECT_DOUBLE_EQ(right.left() - anatomy::leaderStart(0, false).x(), 4);
}

TEST(AnatomyGeometry, ArrowHeadsPoint30DegreesEitherSideOfTheShaft)
{
    // Straight up the pointer diagram, and up-right in the drop diagram.
    const auto up = anatomy::arrowHead({182, 80}, {177, 32});
    expectNear(up[1], {177, 32});
    const auto drop = anatomy::arrowHead({46, 98}, {104, 76});
    expectNear(drop[1], {104, 76});
    // A horizontal arrow: the head's points lie 6 back, 3 either side.
    const auto flat = anatomy::arrowHead({0, 0}, {10, 0});
    expectNear(flat[0], {10 - 6 * std::cos(M_PI / 6), 3});
    expectNear(flat[2], {10 - 6 * std::cos(M_PI / 6), -3});
    // Barb length stays 6 whatever the shaft's length, here from 10 for the flat arrow to about 62
    // for the drop.
    for (const auto& head : {up, drop, flat}) {
        EXPECT_NEAR(std::hypot(head[0].x() - head[1].x(), head[0].y() - head[1].y()), 6, 1e-9);
        EXPECT_NEAR(std::hypot(head[2].x() - head[1].x(), head[2].y() - head[1].y()), 6, 1e-9);
    }
    // The head's two strokes are 60 degrees apart.
    const double a0 = std::atan2(up[0].y() - up[1].y(), up[0].x() - up[1].x());
    const double a2 = std::atan2(up[2].y() - up[1].y(), up[2].x() - up[1].x());
    // The remainder folds the difference into -180 to 180 degrees, so a head straddling atan2's
    // cut still compares: 150 - (-150) = 300 becomes -60. The minus sign also pins which barb
    // comes first.
    EXPECT_NEAR(std::remainder(a0 - a2, 2 * M_PI), -M_PI / 3, 1e-9);
}

TEST(AnatomyGeometry, WelcomeCalloutsFadeInInTheirOrderWithTheSearchKeysNamed)
{
    const auto callouts = anatomy::welcomeCallouts("Super+K");
    QStringList labels;
    for (const auto& c : callouts)
        labels << c.label;
    EXPECT_EQ(labels, QStringList({"Shelf", "Search Super+K", "Now Playing", "Next Up"}));
    EXPECT_FALSE(labels.join(' ').contains(QChar(0x2318)));   // no command-key sign
    // The first callout waits 0.25 and the others follow 0.12 apart.
    const double delays[] = {0.25, 0.37, 0.49, 0.61};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(callouts.at(i).delay, delays[i]);
    EXPECT_TRUE(std::is_sorted(callouts.begin(), callouts.end(),
                               [](const auto& a, const auto& b) { return a.delay < b.delay; }));
    EXPECT_TRUE(callouts.at(0).onLeft);
    EXPECT_FALSE(callouts.at(1).onLeft);

    const auto pointer = anatomy::tryItCallouts("pointer", false);
    // Fatal on a wrong count, because the lines below index entries 0 and 1.
    ASSERT_EQ(pointer.size(), 2);
    EXPECT_EQ(pointer.at(1).label, "Click here");
    EXPECT_LT(pointer.at(0).delay, pointer.at(1).delay);
    EXPECT_EQ(anatomy::tryItCallouts("done", true).at(0).label, "Your file");
}

TEST(AnatomyGeometry, TheNotchOutlineSpansItsBox)
{
    // With width 204, height 120 and radii 10 and 22, the sides run at x 10 and 194, the lower
    // curves start at 120 - 22 = 98, and the bottom edge spans 10 + 22 = 32 to 204 - 32 = 172. The
    // match is on exact text, so spacing and number format count too.
    const QString path = anatomy::duvivPath(204, 120, 10, 22);
    EXPECT_TRUE(path.startsWith("M 0 0 Q 10 0 10 10 "));
    EXPECT_TRUE(path.contains("L 10 98 Q 10 120 32 120 L 172 120 Q 194 120 194 98"));
    EXPECT_TRUE(path.endsWith("Q 194 0 204 0 Z"));
}
