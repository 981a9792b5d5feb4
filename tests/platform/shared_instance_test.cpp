#include "platform/SharedInstance.h"

#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace tindral;

namespace {

struct Plain : SharedInstance<Plain> {
    int value = 7;
};

// A constructor that reaches for its own shared instance, as an observer it notifies would.
struct SelfReaching : SharedInstance<SelfReaching> {
    SelfReaching() { (void)shared(); }
};

// Made on one thread while a worker asks for it (a store read from a background task).
struct SlowToMake : SharedInstance<SlowToMake> {
    SlowToMake()
    {
        making.count_down();
        asking.wait();
    }
    static inline std::latch making{1};
    static inline std::latch asking{1};
};

} // namespace

TEST(SharedInstance, AWorkerAskingWhileItIsMadeWaitsForTheSameInstance)
{
    SlowToMake* seen = nullptr;
    std::thread worker([&] {
        SlowToMake::making.wait();
        SlowToMake::asking.count_down();
        seen = &SlowToMake::shared();
    });
    SlowToMake& made = SlowToMake::shared();
    worker.join();
    EXPECT_EQ(seen, &made);
}

TEST(SharedInstance, MadeOnceAndOverriddenUntilRestored)
{
    Plain& application = Plain::shared();
    EXPECT_EQ(&application, &Plain::shared());
    Plain fake;
    fake.value = 3;
    Plain::setShared(&fake);
    EXPECT_EQ(Plain::shared().value, 3);
    Plain::setShared(nullptr);
    EXPECT_EQ(&Plain::shared(), &application);
}

TEST(SharedInstanceDeathTest, AConstructorReachingItselfStopsWithAMessageInsteadOfWaiting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)SelfReaching::shared(), "asked for while it was being made");
}
