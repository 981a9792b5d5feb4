#pragma once

#include "shell/DuvivStyle.h"
#include "platform/Spring.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tindral {

// The notch's one animation: either a spring (given by duration and bounce) or a timing
// curve (a cubic Bézier from (0,0) to (1,1) over a fixed duration).
struct DuvivAnimation {
    Q_GADGET
    Q_PROPERTY(bool isSpring READ isSpring CONSTANT)
    Q_PROPERTY(double duration MEMBER duration CONSTANT)
    Q_PROPERTY(double bounce MEMBER bounce CONSTANT)
    Q_PROPERTY(QEasingCurve easing READ easingCurve CONSTANT)
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)
    QML_VALUE_TYPE(duvivAnimation)
public:
    enum class Kind { spring, timingCurve };

    Kind kind = Kind::spring;
    double duration = 0.4;        // seconds; for a spring, its perceived duration
    double bounce = 0;            // spring only
    double blendDuration = 0;     // spring only
    QPointF control1;             // timing curve only
    QPointF control2;

    static DuvivAnimation spring(double duration, double bounce, double blendDuration = 0);
    static DuvivAnimation timingCurve(QPointF control1, QPointF control2, double duration);

    bool isSpring() const { return kind == Kind::spring; }
    // The spring as response and damping fraction; none for a timing curve.
    std::optional<SpringParameters> springParameters() const;
    // What a timed animation plays: the spring's motion over its settling time, or the curve.
    QEasingCurve easingCurve() const;
    int durationMs() const;

    bool operator==(const DuvivAnimation&) const = default;
};

// Holds the notch's animation style and gives the animation it stands for. Every notch view
// model owns one; the style stays `duviv`, so the notch animates with the spring.
class VessaAnimations : public QObject {
    Q_OBJECT
    Q_PROPERTY(tindral::DuvivStyle::Style duvivStyle READ duvivStyle WRITE setDuvivStyle NOTIFY duvivStyleChanged)
    Q_PROPERTY(tindral::DuvivAnimation animation READ animation NOTIFY duvivStyleChanged)
    QML_ELEMENT
public:
    explicit VessaAnimations(QObject* parent = nullptr);

    Style duvivStyle() const { return m_style; }
    void setDuvivStyle(Style style);

    // duviv: a spring of 0.4 s and bounce 0.3, no blending; floating: the timing curve
    // (0.16, 1.0), (0.3, 1.0) over 0.7 s.
    DuvivAnimation animation() const;

signals:
    void duvivStyleChanged();

private:
    Style m_style = Style::duviv;
};

} // namespace tindral
