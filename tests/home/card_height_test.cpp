// The home cards' height report: the largest report wins, and a reset returns to the default.
#include "TestSupport.h"
#include "home/HomeCardHeight.h"

#include <QSignalSpy>

namespace tindral::test {
namespace {

using CardHeightTest = ShellFixture;

TEST_F(CardHeightTest, CardHeightKeepsTheLargestReport)
{
    HomeCardHeightKey key;
    EXPECT_EQ(key.value(), 0);   // no report at all
    QSignalSpy changed(&key, &HomeCardHeightKey::valueChanged);
    key.report(80);
    key.report(120);
    key.report(100);
    EXPECT_EQ(key.value(), 120);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(HomeCardHeightKey::reduce(120, 80), 120);
    EXPECT_EQ(HomeCardHeightKey::reduce(0, 80), 80);
    key.reset();
    EXPECT_EQ(key.value(), HomeCardHeightKey::defaultValue);
}

} // namespace
} // namespace tindral::test
