#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace tindral {

// The one beat of the small animations drawn in the views (a scrolling label, the level
// meter). Each running animation joins it with the frame rate it needs; while any has
// joined, the beat ticks on the shared scheduler at the highest of those rates and steps
// every member on each tick. Animations that run at the same time so change in the same
// turn of the event loop, and their window draws them in one frame and wakes once for
// them, where separate timers would each wake it and draw. Nothing joined, no ticks.
//
// A member computes what it shows from the clock at each step, so it does not depend on
// the beat's phase: a member joining a faster beat is stepped more often, never slower.
class AnimationBeat : public SharedInstance<AnimationBeat> {
public:
    // One member's place on the beat. Copies refer to the same membership; cancel() from
    // any copy leaves the beat at once. A default-constructed handle is inert.
    class Membership {
    public:
        Membership() = default;
        void cancel();
        bool isActive() const;

    private:
        friend class AnimationBeat;
        struct Entry;
        explicit Membership(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}
        std::shared_ptr<Entry> m_entry;
    };

    AnimationBeat() = default;
    AnimationBeat(const AnimationBeat&) = delete;
    AnimationBeat& operator=(const AnimationBeat&) = delete;
    static AnimationBeat* createShared();

    // Steps `step` on every tick, at `frameRate` ticks a second or more, until the
    // membership is cancelled or `context` is destroyed. The first step comes at the
    // beat's next tick (at most 1/frameRate seconds from now).
    Membership join(double frameRate, const QObject* context, std::function<void()> step);

    // The rate the beat ticks at now (0 while nothing has joined).
    double rate() const { return m_rate; }
    int memberCount() const;

private:
    void tick();
    // Drops left members and sets the beat to the highest rate of the others.
    void retune();

    std::vector<std::shared_ptr<Membership::Entry>> m_members;
    double m_rate = 0;
    ScheduledWork m_ticks;
};

struct AnimationBeat::Membership::Entry {
    AnimationBeat* beat = nullptr;
    double rate = 0;
    QPointer<const QObject> context;
    std::function<void()> step;
    bool left = false;
    bool alive() const { return !left && context; }
};

} // namespace tindral
