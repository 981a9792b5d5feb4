/*
 * Checks that the style decides which animation the object hands out, a spring for one style and a
 * timing curve for the other. A value is read under each style, so the test can also show that the
 * earlier one survives the switch.
 */
#include "shell/VessaAnimations.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tindral;

TEST(VessaAnimationsTest, StyleChoosesSpringOrTimingCurve)
{
    VessaAnimations animations;
    EXPECT_EQ(animations.duvivStyle(), Style::duviv);

    const DuvivAnimation spring = animations.animation();
    EXPECT_TRUE(spring.isSpring());
    EXPECT_DOUBLE_EQ(spring.duration, 0.4);
    EXPECT_DOUBLE_EQ(spring.bounce, 0.3);
    EXPECT_DOUBLE_EQ(spring.blendDuration, 0);
    ASSERT_TRUE(spring.springParameters());
    EXPECT_DOUBLE_EQ(spring.springParameters()->response, 0.4);
    // The damping fraction is one minus the bounce, 1 - 0.3 = 0.7, and the response is the nominal
    // 0.4 s.
    EXPECT_DOUBLE_EQ(spring.springParameters()->dampingFraction, 0.7);
    EXPECT_EQ(spring.easingCurve().type(), QEasingCurve::BezierSpline);
    // A spring reports its settling time, rounded to milliseconds, not the nominal duration.
    EXPECT_EQ(spring.durationMs(),
              int(std::lround(spring.springParameters()->settlingDuration() * 1000)));

    QSignalSpy changed(&animations, &VessaAnimations::duvivStyleChanged);
    animations.setDuvivStyle(Style::floating);
    // Setting the same style again must not emit, so the count below stays at 1.
    animations.setDuvivStyle(Style::floating);
    EXPECT_EQ(changed.count(), 1);

    const DuvivAnimation curve = animations.animation();
    EXPECT_FALSE(curve.isSpring());
    EXPECT_FALSE(curve.springParameters());
    EXPECT_EQ(curve.control1, QPointF(0.16, 1.0));
    EXPECT_EQ(curve.control2, QPointF(0.3, 1.0));
    EXPECT_EQ(curve.durationMs(), 700);
    const QEasingCurve easing = curve.easingCurve();
    EXPECT_EQ(easing.valueForProgress(0), 0);
    EXPECT_EQ(easing.valueForProgress(1), 1);
    EXPECT_GT(easing.valueForProgress(0.3), 0.85);   // fast start, long gentle end

    // A value taken earlier keeps what it was.
    EXPECT_TRUE(spring.isSpring());
    EXPECT_NE(spring, curve);

    // Visible to QML under the same names.
    EXPECT_EQ(animations.property("duvivStyle").toInt(), int(Style::floating));
    EXPECT_FALSE(animations.property("animation").value<DuvivAnimation>().isSpring());
}
