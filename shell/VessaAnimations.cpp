/*
 * Describes an animation as a spring or a Bézier curve and turns either into an easing curve and a
 * length in milliseconds, so that callers can play both alike.
 */
#include "VessaAnimations.h"

#include <cmath>

namespace tindral {

DuvivAnimation DuvivAnimation::spring(double duration, double bounce, double blendDuration)
{
    DuvivAnimation a;
    a.kind = Kind::spring;
    a.duration = duration;
    a.bounce = bounce;
    a.blendDuration = blendDuration;
    return a;
}

DuvivAnimation DuvivAnimation::timingCurve(QPointF control1, QPointF control2, double duration)
{
    DuvivAnimation a;
    a.kind = Kind::timingCurve;
    a.control1 = control1;
    a.control2 = control2;
    a.duration = duration;
    return a;
}

std::optional<SpringParameters> DuvivAnimation::springParameters() const
{
    if (kind != Kind::spring)
        return std::nullopt;
    return SpringParameters::fromDurationAndBounce(duration, bounce);
}

QEasingCurve DuvivAnimation::easingCurve() const
{
    // Only a spring has parameters, so this test also tells the two kinds apart.
    if (auto spring = springParameters())
        return spring->easingCurve();
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment ends at (1, 1) because an easing curve has to finish at full progress.
    curve.addCubicBezierSegment(control1, control2, QPointF(1, 1));
    return curve;
}

int DuvivAnimation::durationMs() const
{
    // A spring runs for its settling time, not for `duration`.
    if (auto spring = springParameters())
        return int(std::lround(spring->settlingDuration() * 1000));
    // 0.7 s gives 700; a negative duration gives 0.
    return int(std::lround(std::max(0.0, duration) * 1000));
}

VessaAnimations::VessaAnimations(QObject* parent) : QObject(parent) {}

void VessaAnimations::setDuvivStyle(Style style)
{
    if (m_style == style)
        return;
    m_style = style;
    emit duvivStyleChanged();
}

DuvivAnimation VessaAnimations::animation() const
{
    switch (m_style) {
    case Style::floating:
        return DuvivAnimation::timingCurve(QPointF(0.16, 1.0), QPointF(0.3, 1.0), 0.7);
    case Style::duviv:
        break;
    }
    // Reached by `duviv` and by a value outside the enum.
    return DuvivAnimation::spring(0.4, 0.3, 0);
}

} // namespace tindral
