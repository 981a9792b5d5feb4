#include "platform/AnimationBeat.h"
#include "support/VirtualScheduler.h"

#include <QObject>
#include <cmath>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

class AnimationBeatTest : public ::testing::Test {
protected:
    VirtualScheduler::Installed clock;
    AnimationBeat beat;
    QObject owner;
    double t0 = clock.continuousNow();
    // Milliseconds since the start.
    int at() const { return int(std::lround((clock.continuousNow() - t0) * 1000)); }
};

} // namespace

TEST_F(AnimationBeatTest, MembersStepTogetherAtTheHighestRateAndTheBeatStopsWhenTheLastLeaves)
{
    std::vector<int> slow, fast;
    auto a = beat.join(10, &owner, [&] { slow.push_back(at()); });
    EXPECT_EQ(beat.rate(), 10);
    clock.advance(0.25);
    EXPECT_EQ(slow, (std::vector<int>{100, 200}));

    // A faster member speeds the beat up from now; both step on each of its ticks.
    auto b = beat.join(20, &owner, [&] { fast.push_back(at()); });
    EXPECT_EQ(beat.rate(), 20);
    EXPECT_EQ(clock.pendingCount(), 1);
    clock.advance(0.1);
    EXPECT_EQ(fast, (std::vector<int>{300, 350}));
    EXPECT_EQ(slow, (std::vector<int>{100, 200, 300, 350}));

    // The fast one leaves: back to its own rate for the other, counted from then.
    b.cancel();
    EXPECT_FALSE(b.isActive());
    EXPECT_EQ(beat.rate(), 10);
    clock.advance(0.1);
    EXPECT_EQ(slow.back(), 450);
    EXPECT_EQ(fast.size(), 2u);

    a.cancel();
    EXPECT_EQ(beat.rate(), 0);
    EXPECT_EQ(beat.memberCount(), 0);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(AnimationBeatTest, MembersLeavingOrJoiningWhileSteppedAndDestroyedOwners)
{
    int steps = 0, late = 0;
    AnimationBeat::Membership self, joined;
    self = beat.join(10, &owner, [&] {
        ++steps;
        self.cancel();   // leaves from inside its own step
        joined = beat.join(10, &owner, [&] { ++late; });
    });
    clock.advance(0.1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(late, 0);   // joined during the tick: stepped from the next one
    clock.advance(0.1);
    EXPECT_EQ(late, 1);

    {
        QObject gone;
        beat.join(30, &gone, [&] { ADD_FAILURE() << "stepped after its owner went"; });
    }
    clock.advance(1);
    EXPECT_EQ(late, 11);
    EXPECT_EQ(beat.memberCount(), 1);
    EXPECT_EQ(beat.rate(), 10);

    // Nonsense rates and missing owners never join.
    for (double rate : {0.0, -5.0, std::nan("")})
        EXPECT_FALSE(beat.join(rate, &owner, [] {}).isActive());
    EXPECT_FALSE(beat.join(10, nullptr, [] {}).isActive());
    EXPECT_FALSE(AnimationBeat::Membership().isActive());
}
