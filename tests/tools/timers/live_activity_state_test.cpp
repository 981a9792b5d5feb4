// The closed notch's timers activity while shown: the half-second ticks re-read the texts,
// and only a change of the shown timer says so (it slides the new one in).
#include "tools/timers/TimersFeature.h"
#include "tools/timers/TimersStore.h"

#include "platform/SettingsStore.h"
#include "support/VirtualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tindral;

TEST(TimersLiveActivityStateTest, TicksRedrawButOnlyANewTimerSlidesIn)
{
    VirtualScheduler::Installed clock;
    clock.setWallNow(QDateTime(QDate(2026, 3, 7), QTime(10, 0), Qt::UTC));
    SettingsStore settings;
    SettingsStore::setShared(&settings);
    {
        TimersStore store(TimersStore::Announcer{[](const QString&) {}, [](const QString&, const QString&, double) {}});
        TimersStore::setShared(&store);
        store.add(QStringLiteral("Tea"), 3000);
        store.add(QStringLiteral("Bread"), 3300);
        TimersLiveActivityState live;
        live.setTurn(4);
        live.setActive(true);
        QSignalSpy ticks(&live, &TimersLiveActivityState::changed);
        QSignalSpy slides(&live, &TimersLiveActivityState::itemIdChanged);
        const double before = live.progress();
        clock.advance(8);   // sixteen ticks, two turns
        EXPECT_EQ(ticks.count(), 16);
        EXPECT_EQ(slides.count(), 2);
        EXPECT_EQ(live.progress(), before);   // 8 s of an hour move the 40-point bar by less than half a point
        TimersStore::setShared(nullptr);
    }
    SettingsStore::setShared(nullptr);
}
