// The per-app energy monitor against a helper the test answers for.
#include "TestSupport.h"
#include "tools/stats/EnergyUsageMonitor.h"

#include <QSignalSpy>

namespace tindral::test {
namespace {

class EnergyMonitorTest : public ShellFixture {
protected:
    EnergyUsageMonitor::Fetch fetch()
    {
        return [this](qint64 limit, std::function<void(std::optional<QByteArray>)> reply) {
            limits.append(limit);
            pending.append(std::move(reply));
        };
    }
    void answer(std::optional<QByteArray> bytes)
    {
        ASSERT_FALSE(pending.isEmpty());
        pending.takeFirst()(std::move(bytes));
    }
    QList<qint64> limits;
    QList<std::function<void(std::optional<QByteArray>)>> pending;
};

const QByteArray twoRows = R"([{"name":"Firefox","path":"/usr/lib/firefox/firefox","pid":4242,"watts":1.5,"cpu":12.5},)"
                           R"({"name":"make","path":"/usr/bin/make","pid":77,"watts":0,"cpu":3}])";

TEST(EnergyDecode, Table)
{
    struct Case {
        const char* name;
        QByteArray json;
        std::optional<int> rows;
    };
    const QList<Case> cases{
        {"two rows", twoRows, 2},
        {"an empty list is a list", "[]", 0},
        {"a missing key", R"([{"name":"a","path":"/a","pid":1,"watts":0}])", std::nullopt},
        {"a pid as text", R"([{"name":"a","path":"/a","pid":"1","watts":0,"cpu":1}])", std::nullopt},
        {"a fractional pid", R"([{"name":"a","path":"/a","pid":1.5,"watts":0,"cpu":1}])", std::nullopt},
        {"a name as number", R"([{"name":5,"path":"/a","pid":1,"watts":0,"cpu":1}])", std::nullopt},
        {"not an array", R"({"name":"a"})", std::nullopt},
        {"not JSON", "nonsense", std::nullopt},
        {"an element that is no object", "[1]", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto list = EnergyUsageMonitor::decode(c.json);
        EXPECT_EQ(list.has_value(), c.rows.has_value()) << c.name;
        if (list && c.rows)
            EXPECT_EQ(list->size(), *c.rows) << c.name;
    }
    // At most six rows are kept, whatever the helper sends.
    QByteArray many = "[";
    for (int i = 0; i < 40; ++i)
        many += QByteArray(i ? "," : "") + R"({"name":"a","path":"/a","pid":1,"watts":0,"cpu":1})";
    many += "]";
    EXPECT_EQ(EnergyUsageMonitor::decode(many)->size(), 6);
    const auto rows = EnergyUsageMonitor::decode(twoRows);
    EXPECT_EQ(rows->first(), (EnergyConsumer{"Firefox", "/usr/lib/firefox/firefox", 4242, 1.5, 12.5}));
}

TEST_F(EnergyMonitorTest, PollsReplyThenThreeSeconds)
{
    EnergyUsageMonitor monitor(fetch());
    QSignalSpy lists(&monitor, &EnergyUsageMonitor::consumersChanged);
    EXPECT_FALSE(monitor.loaded());
    monitor.start();
    ASSERT_EQ(pending.size(), 1);   // the first request at once
    EXPECT_EQ(limits.first(), 6);
    clock.advance(10);
    EXPECT_EQ(pending.size(), 1);   // nothing more until the reply
    answer(twoRows);
    EXPECT_TRUE(monitor.loaded());
    EXPECT_TRUE(monitor.available());
    EXPECT_EQ(monitor.consumers().size(), 2);
    EXPECT_EQ(lists.count(), 1);
    clock.advance(2.9);
    EXPECT_TRUE(pending.isEmpty());
    clock.advance(0.1);
    ASSERT_EQ(pending.size(), 1);
    // An identical reply publishes nothing.
    answer(twoRows);
    EXPECT_EQ(lists.count(), 1);
    // A reply missing a key keeps the list and clears `available`.
    clock.advance(3);
    answer(QByteArray(R"([{"name":"a","path":"/a","pid":1,"watts":0}])"));
    EXPECT_FALSE(monitor.available());
    EXPECT_EQ(monitor.consumers().size(), 2);
    // No helper: the same.
    clock.advance(3);
    answer(std::nullopt);
    EXPECT_FALSE(monitor.available());
    EXPECT_EQ(monitor.consumers().size(), 2);
    // "[]" is available and empty.
    clock.advance(3);
    answer(QByteArray("[]"));
    EXPECT_TRUE(monitor.available());
    EXPECT_TRUE(monitor.consumers().isEmpty());
}

TEST_F(EnergyMonitorTest, WatchersAndALateReply)
{
    EnergyUsageMonitor monitor(fetch());
    monitor.start();
    monitor.start();
    monitor.stop();
    EXPECT_TRUE(monitor.isPolling());
    monitor.stop();
    EXPECT_FALSE(monitor.isPolling());
    monitor.stop();
    EXPECT_EQ(monitor.clients(), 0);
    // The reply to the request before the stop arrives late: dropped, no new request.
    answer(twoRows);
    EXPECT_FALSE(monitor.loaded());
    EXPECT_TRUE(monitor.consumers().isEmpty());
    clock.advance(30);
    EXPECT_TRUE(pending.isEmpty());
    // Started again: asks at once, and the list it then gets is published.
    monitor.start();
    ASSERT_EQ(pending.size(), 1);
    answer(twoRows);
    EXPECT_EQ(monitor.consumers().size(), 2);
    // Stopped while sleeping: the sleep ends with no request.
    monitor.stop();
    clock.advance(30);
    EXPECT_TRUE(pending.isEmpty());
}

} // namespace
} // namespace tindral::test
