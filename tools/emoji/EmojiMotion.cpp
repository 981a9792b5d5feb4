#include "EmojiMotion.h"

#include "platform/Scheduler.h"
#include "platform/Spring.h"

#include <QThreadPool>
#include <cmath>
#include <utility>

namespace tindral {

namespace {

struct Made {
    QEasingCurve easing;
    int ms = 0;
};

Made make(double response, double dampingFraction)
{
    const SpringParameters spring{response, dampingFraction};
    return {spring.easingCurve(), int(std::lround(spring.settlingDuration() * 1000))};
}

const Made& entrance()
{
    static const Made made = make(0.4, 0.8);
    return made;
}

const Made& press()
{
    static const Made made = make(0.18, 0.6);
    return made;
}

const Made& hover()
{
    static const Made made = make(0.25, 0.6);
    return made;
}

} // namespace

QEasingCurve EmojiMotion::entranceEasing() { return entrance().easing; }
int EmojiMotion::entranceMs() { return entrance().ms; }
QEasingCurve EmojiMotion::pressEasing() { return press().easing; }
int EmojiMotion::pressMs() { return press().ms; }
QEasingCurve EmojiMotion::hoverEasing() { return hover().easing; }
int EmojiMotion::hoverMs() { return hover().ms; }

void EmojiMotion::prepareInBackground()
{
    auto prepare = [] {
        entrance();
        press();
        hover();
        // The page's own springs (EmojiView and its controls), as response and damping
        // fraction, then the preview's bounce as duration and bounce.
        static constexpr std::pair<double, double> page[] = {
            {0.25, 0.6}, {0.25, 0.8}, {0.32, 0.75}, {0.35, 0.75}, {0.38, 0.8},
            {0.4, 0.85}, {0.5, 0.85}, {0.55, 0.85},
        };
        for (const auto& [response, damping] : page)
            SpringParameters{response, damping}.easingCurve();
        for (const double bounce : {0.15, 0.3})
            SpringParameters::fromDurationAndBounce(0.5, bounce).easingCurve();
    };
    // Not while the application starts: the fitting would take a processor from the
    // notch's first frame.
    Scheduler::shared().after(kPrepareDelay, [prepare] { Scheduler::startOnWorker(prepare); });
}

} // namespace tindral
