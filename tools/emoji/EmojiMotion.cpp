#include "EmojiMotion.h"

#include "platform/Spring.h"

#include <cmath>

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

} // namespace tindral
