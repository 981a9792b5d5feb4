// The statistics page's model without a window: who it starts, the chart's hover, the rows.
#include "TestSupport.h"
#include "support/FakePasteboard.h"
#include "support/FakePowerMonitor.h"
#include "tools/stats/EnergyUsageMonitor.h"
#include "tools/stats/PowerHistory.h"
#include "tools/stats/StatsPageModel.h"

#include <QTemporaryDir>

namespace tindral::test {
namespace {

// Puts the model on real monitors with fake inputs. The order of the members matters: `stats`
// points at `power`, `energy` puts replies into `pending`, and `history` takes its path from
// `dir`, so each user is declared after what it uses and destroyed before it.
class StatsPageModelTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Tests start as a machine without a battery; a test that wants one sets it on `power`.
        power.removeBattery();
        stats.setPowerMonitor(&power);
    }
    EnergyUsageMonitor::Fetch fetch()
    {
        // Keeps the reply instead of calling it, so the monitor stays in its waiting state until a
        // test answers.
        return [this](qint64, std::function<void(std::optional<QByteArray>)> reply) { pending.append(std::move(reply)); };
    }
    FakePowerMonitor power;
    SystemStatsMonitor stats;
    QList<std::function<void(std::optional<QByteArray>)>> pending;
    EnergyUsageMonitor energy{fetch()};
    QTemporaryDir dir;
    // A constant 4 W, which is where the headline "4.00 W" comes from.
    PowerHistory history{dir.filePath(QStringLiteral("history.json")), [] { return std::optional<double>(4.0); }};
    // Stands in for the window system while the fixture lives, and notes the process ids that were
    // brought forward.
    FakeFrontmostApplication::Installed frontmost;
};

TEST_F(StatsPageModelTest, ShowingStartsAndHidingStopsEachSourceOnce)
{
    history.start();
    {
        // The inner scope destroys the model without disappear(), to show that its destructor lets
        // go of the sources.
        StatsPageModel model(&stats, &energy, &history, &power);
        model.appear();
        model.appear();
        model.energyShown();
        model.energyShown();
        // Showing twice must count as one viewer, or a single hide would leave the sampling
        // running.
        EXPECT_EQ(stats.viewers(), 1);
        EXPECT_EQ(energy.clients(), 1);
        EXPECT_EQ(history.liveViewers(), 1);
        // The live viewer shortens the sampling period from 60 s to 3 s.
        EXPECT_EQ(history.currentPeriod(), 3);
        EXPECT_EQ(model.energyCard().value("headline").toString(), QStringLiteral("4.00 W"));
        EXPECT_EQ(model.energyCard().value("caption").toString(), QStringLiteral("Whole computer, now"));
        // The request is out but unanswered, so the card reports measuring rather than an empty
        // list.
        EXPECT_EQ(model.energyCard().value("message").toString(), QStringLiteral("Measuring energy use…"));
    }
    // The page went away without saying so: its model lets go all the same.
    EXPECT_EQ(stats.viewers(), 0);
    EXPECT_EQ(energy.clients(), 0);
    EXPECT_EQ(history.liveViewers(), 0);
    EXPECT_EQ(history.currentPeriod(), 60);
}

TEST_F(StatsPageModelTest, HoverFollowsThePointerAndTheMetric)
{
    StatsPageModel model(&stats, &energy, &history, &power);
    // 60 samples have 59 gaps, so a width of 295 puts them 5 apart.
    model.setChartWidth(295);
    model.setChartHeight(64);
    model.appear();
    EXPECT_TRUE(model.collecting());
    model.hoverAt(200);
    EXPECT_EQ(model.hoverIndex(), -1);   // fewer than two samples: no hover
    // Sampling runs every 2 s, so this fills the two minutes the chart holds.
    for (int i = 0; i < 60; ++i)
        clock.advance(2);
    EXPECT_FALSE(model.collecting());
    EXPECT_FALSE(model.curvePath().isEmpty());
    // Only the network metric draws a second curve, one for each direction.
    EXPECT_TRUE(model.secondaryPath().isEmpty());
    model.hoverAt(-10);
    // A pointer left of the chart is held to the oldest sample.
    EXPECT_EQ(model.hoverIndex(), 0);
    // The oldest of 60 samples is 59 steps of 2 s back, 118 s. Only the ending is compared,
    // because the value before it varies.
    EXPECT_TRUE(model.readout().endsWith(QStringLiteral("  ·  1m 58s ago")));
    model.hoverAt(295);
    EXPECT_TRUE(model.readout().endsWith(QStringLiteral("  ·  now")));
    model.selectMetric(QStringLiteral("network"));
    EXPECT_EQ(model.metric(), QStringLiteral("network"));
    EXPECT_EQ(model.chartTitle(), QStringLiteral("NETWORK HISTORY"));
    EXPECT_FALSE(model.secondaryPath().isEmpty());
    model.selectMetric(QStringLiteral("nonsense"));   // no such metric: unchanged
    EXPECT_EQ(model.metric(), QStringLiteral("network"));
    model.clearHover();
    EXPECT_EQ(model.readout(), QStringLiteral("Last 2 min"));
    const QVariantList tiles = model.tiles();
    ASSERT_EQ(tiles.size(), 3);
    // Network is the third tile, and the refused metric above has not moved the selection.
    EXPECT_TRUE(tiles[2].toMap().value("selected").toBool());
    EXPECT_FALSE(tiles[0].toMap().value("selected").toBool());
    // Hidden, the page lets go of the hover: shown again, nothing is hovered.
    model.hoverAt(-10);
    EXPECT_EQ(model.hoverIndex(), 0);
    model.disappear();
    EXPECT_EQ(model.hoverIndex(), -1);
    model.appear();
    EXPECT_EQ(model.readout(), QStringLiteral("Last 2 min"));
}

TEST_F(StatsPageModelTest, OnlyApplicationRowsBringAWindowForward)
{
    StatsPageModel model(&stats, &energy, &history, &power);
    // Showing the energy card alone is enough to send the request; appear() is not needed.
    model.energyShown();
    ASSERT_EQ(pending.size(), 1);
    // A process of no installed application (and a pid no process has), outside text with a
    // control character in its name.
    pending.takeFirst()(QByteArray(R"([{"name":"bu\u0007sy","path":"/usr/bin/busy","pid":2147483647,"watts":0,"cpu":40},)"
                                   R"({"name":"x","path":"/x","pid":-5,"watts":0,"cpu":1}])"));
    const QVariantList rows = model.energyCard().value("rows").toList();
    // Both rows are listed, even the one with a negative process id; they are only barred from
    // activation.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0].toMap().value("isApp").toBool());
    // The control character is taken out of the name before it is shown.
    EXPECT_EQ(rows[0].toMap().value("name").toString(), QStringLiteral("busy"));
    EXPECT_EQ(rows[0].toMap().value("help").toString(), QStringLiteral("/usr/bin/busy"));
    EXPECT_FALSE(model.activateRow(0));
    EXPECT_FALSE(model.activateRow(1));
    // An index past the last row is refused, not looked up.
    EXPECT_FALSE(model.activateRow(5));
    EXPECT_TRUE(frontmost.activatedPids.isEmpty());
}

TEST_F(StatsPageModelTest, CardsWithAndWithoutBattery)
{
    StatsPageModel model(&stats, &energy, &history, &power);
    model.appear();
    EXPECT_FALSE(model.batteryCard().value("present").toBool());
    EXPECT_EQ(model.batteryCard().value("title").toString(), QStringLiteral("Power"));
    // The page is hidden while the battery is added, so that the next appear() starts from a fresh
    // reading.
    model.disappear();
    BatteryInfo info;
    info.currentCapacity = 64;
    info.cycleCount = 312;
    info.health = 0.91;
    power.set(info);
    model.appear();
    clock.runPending();   // the sampler's first reading, read on a worker
    const QVariantMap card = model.batteryCard();
    EXPECT_TRUE(card.value("present").toBool());
    EXPECT_EQ(card.value("title").toString(), QStringLiteral("Battery"));
    EXPECT_EQ(card.value("level").toString(), QStringLiteral("64%"));
    // The symbol goes to the nearest quarter: 64 is closer to 75 than to 50.
    EXPECT_EQ(card.value("symbol").toString(), QStringLiteral("battery.75percent"));
    EXPECT_EQ(card.value("detail").toString(), QStringLiteral("Health 91% · 312 cycles"));
    // Uptime comes from the running machine, so only its presence can be checked.
    EXPECT_FALSE(model.systemCard().value("uptime").toString().isEmpty());
    EXPECT_TRUE(model.diskCard().value("read").toBool());
}

} // namespace
} // namespace tindral::test
