#include "platform/SharedInstance.h"

#include <gtest/gtest.h>

using namespace tindral;

namespace {

struct Plain : SharedInstance<Plain> {
    int value = 7;
};

// A constructor that reaches for its own shared instance, as an observer it notifies would.
struct SelfReaching : SharedInstance<SelfReaching> {
    SelfReaching() { (void)shared(); }
};

} // namespace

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
