// The quick access tiles follow the pages opened through the coordinator.
#include "app/ShellStateFixture.h"
#include "home/HomeSettings.h"

using namespace tindral;
using tindral::test::ShellStateFixture;

namespace {

using QuickAccessTilesTest = ShellStateFixture;

TEST_F(QuickAccessTilesTest, PagesOpenedThroughTheCoordinatorRankTheTiles)
{
    quickAccess.reset();
    coordinator->setCurrentView(DuvivViews::home);
    coordinator->showView(DuvivViews::notes, 2.5);
    coordinator->showView(DuvivViews::notes, 2.5);   // the page already shown: no use
    coordinator->showView(DuvivViews::home, 2.5);    // home: no use
    clock.advance(1);
    quickAccess.recomputeSlots();
    EXPECT_EQ(quickAccess.slotNames(), (QStringList{"notes", "calendarHub", "timers", "clipboard"}));
    EXPECT_EQ(read(keys::quickAccessUsage).value(QStringLiteral("notes")).size(), 1);
    EXPECT_FALSE(read(keys::quickAccessUsage).contains(QStringLiteral("home")));
}

} // namespace
