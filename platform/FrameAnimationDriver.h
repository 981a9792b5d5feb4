#pragma once

#include "platform/AnimationBeat.h"
#include "platform/Scheduler.h"

#include <QAnimationDriver>

namespace tindral {

// Steps Qt's animations (the views' transitions) where the render loop drives none itself:
// with the software renderer, windows draw on the main thread and Qt would step animations
// on a timer of its own, so a transition started by an event showed its first movement only
// at that timer's first tick, a frame after the event had been drawn.
//
// This driver times animations for the moment their frame reaches the screen, one frame
// after it is drawn, as a display-synchronised loop does: when animations start, they are
// stepped at once to one frame's progress, so the first frame drawn after the event already
// moves. Later steps come on the shared animation beat at 60 a second, on the same turns as
// the other small animations (a scrolling label, the level meter), and stop when the last
// animation ends. Times come from the shared scheduler's clock.
//
// Qt moves the animations an event starts into its running lists only on later turns of the
// event loop (queued calls), and a frame that event asked for may come first: it would show
// the event's other changes, and the animations' first step would follow in a frame of its own
// at once. A window's frame therefore first moves in the animations started before it and, if
// that starts this driver, takes the first step, so that one frame shows both.
class FrameAnimationDriver : public QAnimationDriver {
public:
    static constexpr double frameRate = 60;

    explicit FrameAnimationDriver(QObject* parent = nullptr);
    ~FrameAnimationDriver() override;

    // Milliseconds since the animations started, counted to the screen time of the frame
    // being drawn now (the clock's time plus one frame).
    qint64 elapsed() const override;
    void start() override;
    void stop() override;

    // Whether the application's windows are drawn by a render loop that leaves animations to
    // Qt's timer: the software renderer on the main thread.
    static bool wanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Steps the animations to their first frame's progress, once after each start, at its
    // turn on the event loop or at a window's frame, whichever comes first.
    void firstStep();

    double m_startedAt = 0;
    // The first step (see firstStep), due while it is active.
    ScheduledWork m_firstStep;
    AnimationBeat::Membership m_beat;
};

} // namespace tindral
