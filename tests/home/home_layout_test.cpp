// The home page's layout as the settings shape it: a card switched off takes no room.
#include "HomeQmlFixture.h"
#include "home/HomeSettings.h"
#include "home/HomeSuggestionEngine.h"

namespace tindral::test {
namespace {

class HomeLayoutTest : public HomeQmlFixture {
protected:
    // The page's height with the status row's two switches as given (the thought of the day
    // off, so that the row stands under the tiles on its own).
    double pageHeight(bool statusChips, bool cpu)
    {
        write(keys::homeShowThought, false);
        write(keys::homeShowStatusChips, statusChips);
        write(keys::homeShowCPU, cpu);
        QQuickItem* page = build(QStringLiteral("PrototypeHomeView { width: 568 }"));
        if (!page)
            return -1;
        show();
        settle(20);
        return page->implicitHeight();
    }
};

TEST_F(HomeLayoutTest, TurningOffTheStatusRowsChipsLeavesNoGap)
{
    ASSERT_FALSE(HomeSuggestionEngine::shared().hasCurrent());
    const double full = pageHeight(true, true);
    ASSERT_GT(full, 0);
    objects.clear();
    // Status chips and the processor chip off, and no suggestion: nothing shows in the row,
    // and the page loses the row with the spacing above it.
    for (auto [chips, cpu] : {std::pair{false, false}, {false, true}, {true, false}}) {
        SCOPED_TRACE(testing::Message() << "chips " << chips << ", cpu " << cpu);
        EXPECT_DOUBLE_EQ(pageHeight(chips, cpu), full - 24 - 8);
        objects.clear();
    }
}

} // namespace
} // namespace tindral::test
