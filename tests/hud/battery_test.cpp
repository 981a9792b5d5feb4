/*
 * Checks how battery readings become events and how events become a status text and a notice. A
 * notice from the fake monitor makes the manager read the battery, compare the reading with its
 * previous record and queue one event per changed value; the queue hands them to observers one
 * second apart. The status model takes its first state from the manager, then applies the events
 * and asks the shared coordinator to show a notice unless Focus is on. Time comes from the
 * fixture's clock, so nothing is delivered until a test advances it.
 */
#include "TestSupport.h"
#include "support/FakePowerMonitor.h"
#include "hud/BatteryActivityManager.h"
#include "hud/BatteryStatusViewModel.h"
#include "shell/ShellServices.h"
#include "shell/VessaViewCoordinator.h"

using namespace tindral;
using Event = BatteryActivityManager::BatteryEvent;
using tindral::test::FakePowerMonitor;

namespace {

// The arguments follow the field order of BatteryInfo, which is filled by position. The defaults
// let a row name just the values it is about.
BatteryInfo info(bool plugged, bool charging, float level, float max = 100, bool lowPower = false, qint64 ttf = 0)
{
    return BatteryInfo{plugged, charging, level, max, lowPower, ttf};
}

// Runs the manager without a status model and records every event it delivers, together with the
// seconds since set-up.
class BatteryMonitor : public tindral::test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        manager = std::make_unique<BatteryActivityManager>(&power);
        manager->addEventObserver([this](const Event& e) {
            received.push_back(e);
            // Kept in step with received: the same index in both vectors belongs to one event.
            times.push_back(Scheduler::shared().continuousNow() - start);
        });
        start = Scheduler::shared().continuousNow();
    }
    void TearDown() override
    {
        // The manager goes while the fixture's clock and the monitor it points to still exist.
        manager.reset();
        ShellFixture::TearDown();
    }
    FakePowerMonitor power;
    std::unique_ptr<BatteryActivityManager> manager;
    std::vector<Event> received;
    std::vector<double> times;
    double start = 0;
};

} // namespace

// Calls the comparison alone, without queue or clock. The expected lists also fix the order: power
// source, level, charging, low power, time to full, maximum capacity.
TEST(BatteryEventDiff, ChangedValuesInDeliveryOrder)
{
    struct Row {
        const char* what;
        // Empty means there is no earlier record, which is different from a record of zeros: all
        // six values are then reported, even those equal to the defaults.
        std::optional<BatteryInfo> previous;
        BatteryInfo current;
        std::vector<Event> expected;
    };
    const BatteryInfo base = info(true, false, 80);
    const std::vector<Row> rows = {
        {"nothing changed", base, base, {}},
        {"80 to 80 as a float", info(true, false, 80.0f), info(true, false, 80.0f), {}},
        {"80 to 81", base, info(true, false, 81), {Event::level(81)}},
        {"charger with charging and a time",
         info(false, false, 50),
         info(true, true, 50, 100, false, 42),
         {Event::powerSource(true), Event::charging(true), Event::timeToFull(42)}},
        {"charging comes before low power",
         info(true, false, 50),
         info(true, true, 50, 100, true),
         {Event::charging(true), Event::lowPower(true)}},
        {"time to full of -1", base, info(true, false, 80, 100, false, -1), {Event::timeToFull(-1)}},
        {"a level that is not a number counts as changed", info(true, false, NAN), info(true, false, NAN),
         {Event::level(NAN)}},
        {"first read: six events even at zero",
         std::nullopt,
         BatteryInfo{},
         {Event::powerSource(false), Event::level(0), Event::charging(false), Event::lowPower(false),
          Event::timeToFull(0), Event::maxCapacity(0)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<Event> got = BatteryActivityManager::diff(row.previous, row.current);
        // Stops the row on a different length, since the loop indexes both lists with one counter.
        ASSERT_EQ(got.size(), row.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, row.expected[i].kind) << i;
            EXPECT_EQ(got[i].flag, row.expected[i].flag) << i;
            // NaN is unequal even to itself. That is why the comparison reports such a level as
            // changed, and why its value can't be checked with EXPECT_EQ here.
            if (!std::isnan(row.expected[i].value))
                EXPECT_EQ(got[i].value, row.expected[i].value) << i;
            EXPECT_EQ(got[i].minutes, row.expected[i].minutes) << i;
        }
    }
}

TEST_F(BatteryMonitor, EventsArriveOnePerSecondInOrderNeverMerged)
{
    power.set(info(false, false, 50));
    // Stores the unplugged reading as the record to compare with. Without it the first notice
    // would queue six events instead of the three that changed.
    manager->setPreviousBatteryInfo(manager->readBatteryInfo());
    power.set(info(true, true, 50, 100, false, 42));
    power.notify();
    // A second notice while the first events wait: appended behind them.
    power.set(info(true, true, 51, 100, false, 42));
    // This reading is compared with the one from the first notice, although its events have not
    // been delivered yet. Only the level differs, so one event joins the queue.
    power.notify();
    // Even the first event waits a full second.
    clock.advance(0.99);
    EXPECT_TRUE(received.empty());
    // The clock now stands at 5.99 seconds, past the four deliveries due at 1, 2, 3 and 4.
    clock.advance(5);
    const std::vector<Event> expected = {Event::powerSource(true), Event::charging(true), Event::timeToFull(42),
                                         Event::level(51)};
    ASSERT_EQ(received.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(received[i], expected[i]) << i;
        // The event at index 0 arrives at 1 second, index 3 at 4 seconds, including the one from
        // the second notice.
        EXPECT_NEAR(times[i], double(i + 1), 1e-6) << i;
    }
}

TEST_F(BatteryMonitor, FirstReadGivesSixEvents)
{
    // No previous record is set here, so the whole reading is reported.
    power.set(info(false, false, 57));
    power.notify();
    clock.advance(10);
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[0], Event::powerSource(false));
    // The capacity comes last in the delivery order. Its 100 is the default of info().
    EXPECT_EQ(received[5], Event::maxCapacity(100));
    EXPECT_NEAR(times[5], 6.0, 1e-6);
}

TEST_F(BatteryMonitor, FailedReadKeepsThePreviousRecordAndQueuesNothing)
{
    power.set(info(true, false, 80));
    manager->setPreviousBatteryInfo(manager->readBatteryInfo());
    // From here on a read gives an error in place of values.
    power.fail(QStringLiteral("no answer"));
    power.notify();
    clock.advance(5);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("Error: Battery information unavailable - no answer")));
    // The next good read compares with the record before the failure: nothing changed.
    power.set(info(true, false, 80));
    power.notify();
    clock.advance(5);
    EXPECT_TRUE(received.empty());
    ASSERT_TRUE(manager->previousBatteryInfo());
    // Had the failure cleared the record, the good read would have counted as a first one and
    // queued six events.
    EXPECT_EQ(manager->previousBatteryInfo()->currentCapacity, 80);
}

TEST_F(BatteryMonitor, NoBatteryReportsNothing)
{
    // Having no battery is a normal state and not a failed read: it queues nothing and, unlike the
    // test above, logs no error.
    power.removeBattery();
    power.notify();
    clock.advance(10);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(manager->hasBattery());
    EXPECT_FALSE(diagnostics.contains(QStringLiteral("Error")));
}

TEST_F(BatteryMonitor, RemovingObserversByHandle)
{
    // A manager of its own, because the fixture's already has an observer and its handles would
    // not start at 0.
    BatteryActivityManager m(&power);
    const int a = m.addEventObserver([](const Event&) {});
    const int b = m.addEventObserver([](const Event&) {});
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // Handles that were never given out are ignored and remove nobody.
    m.removeEventObserver(5);
    m.removeEventObserver(-1);
    EXPECT_EQ(m.observerCount(), 2);
    m.removeEventObserver(0);
    EXPECT_EQ(m.observerCount(), 1);
}

// ---- the status model ----

namespace {

// Puts a status model on top of the manager, with a coordinator of its own as the shared one and a
// Focus switch the tests control.
class BatteryStatus : public tindral::test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        savedFocus = ShellServices::shared().focusModeEnabled;
        // The hook captures this fixture, so TearDown must put the saved one back before the
        // fixture is gone.
        ShellServices::shared().focusModeEnabled = [this] { return focus; };
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
    }
    void TearDown() override
    {
        // Taken down from the user to the used: first the model, then its manager. The shared
        // pointer is cleared before the coordinator it names is destroyed.
        model.reset();
        manager.reset();
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        ShellServices::shared().focusModeEnabled = savedFocus;
        ShellFixture::TearDown();
    }
    // The monitor gets its values before the model starts, so they become the starting state and
    // not a change. The short advance runs work scheduled for the next turns but is too brief for
    // a queued event.
    void startWith(const BatteryInfo& i)
    {
        power.set(i);
        manager = std::make_unique<BatteryActivityManager>(&power);
        model = std::make_unique<BatteryStatusViewModel>();
        model->start(manager.get());
        clock.advance(0.1);
    }
    // The type is checked as well, since the same expanding view can show other content.
    bool noticeShown() const
    {
        const ExpandedItem& e = VessaViewCoordinator::shared().expandingView();
        return e.show && e.type == SneakContentType::battery;
    }

    bool focus = false;
    std::function<bool()> savedFocus;
    FakePowerMonitor power;
    std::unique_ptr<VessaViewCoordinator> coordinator;
    std::unique_ptr<BatteryActivityManager> manager;
    std::unique_ptr<BatteryStatusViewModel> model;
};

} // namespace

TEST_F(BatteryStatus, StartsFromTheStateAtStartWithoutNoticeOrEvents)
{
    startWith(info(false, false, 57));
    EXPECT_EQ(model->levelBattery(), 57);
    EXPECT_FALSE(model->isPluggedIn());
    EXPECT_EQ(model->statusText(), "Unplugged");
    EXPECT_TRUE(model->hasBattery());
    // The monitor gives notice with the same values. Starting the model has already left a record
    // to compare with, so nothing is queued.
    power.notify();
    clock.advance(5);
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(manager->queuedEvents(), 0);
}

TEST_F(BatteryStatus, StatusTextsAndTheFocusGate)
{
    struct Row {
        const char* what;
        BatteryInfo before;
        Event event;
        bool focus;
        QString status;
        bool notice;
    };
    // When charging stops, the level is held against the maximum capacity: 80 of 100 is not
    // charging, while 100 of 100 and 80 of 80 are a full charge. Focus holds back the notice but
    // not the text. Level, time, capacity and error events leave the text from the start as it
    // was.
    const Row rows[] = {
        {"unplugged", info(true, false, 80), Event::powerSource(false), false, "Unplugged", true},
        {"plugged in", info(false, false, 80), Event::powerSource(true), false, "Plugged In", true},
        {"plugged in while Focus is on", info(false, false, 80), Event::powerSource(true), true, "Plugged In", false},
        {"charging", info(true, false, 50), Event::charging(true), false, "Charging battery", true},
        {"charging stops at 80 of 100", info(true, true, 80), Event::charging(false), false, "Not charging", true},
        {"charging stops at 100 of 100", info(true, true, 100), Event::charging(false), false, "Full charge", true},
        {"charging stops at the charge limit", info(true, true, 80, 80), Event::charging(false), false, "Full charge", true},
        {"low power on", info(false, false, 50), Event::lowPower(true), false, "Low Power: On", true},
        {"low power on while Focus is on", info(false, false, 50), Event::lowPower(true), true, "Low Power: On", false},
        {"low power off", info(false, false, 50, 100, true), Event::lowPower(false), false, "Low Power: Off", true},
        {"level 21 to 20: no notice, text kept", info(false, false, 21), Event::level(20), false, "Unplugged", false},
        {"time to full", info(true, true, 21), Event::timeToFull(-1), false, "Plugged In", false},
        {"capacity", info(true, false, 21), Event::maxCapacity(80), false, "Plugged In", false},
        {"an error only logs", info(true, false, 21), Event::failure("boom"), false, "Plugged In", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        startWith(row.before);
        // Removes the notice of the row before, which would otherwise still count as shown.
        VessaViewCoordinator::shared().assignExpandingView(ExpandedItem{});
        focus = row.focus;
        // Hands the event straight to the model, past the manager's queue and its one-second wait.
        model->handle(row.event);
        clock.advance(0.1);
        EXPECT_EQ(model->statusText(), row.status);
        EXPECT_EQ(noticeShown(), row.notice);
        focus = false;
        // The model was started on the manager that the next startWith() replaces, so it goes
        // first.
        model.reset();
    }
}

TEST_F(BatteryStatus, EventsChangeTheirValues)
{
    startWith(info(true, false, 21));
    model->handle(Event::level(20));
    // The -1 is kept as it comes and not turned into zero.
    model->handle(Event::timeToFull(-1));
    model->handle(Event::maxCapacity(90));
    model->handle(Event::lowPower(true));
    EXPECT_EQ(model->levelBattery(), 20);
    EXPECT_EQ(model->timeToFullCharge(), -1);
    EXPECT_EQ(model->maxCapacity(), 90);
    EXPECT_TRUE(model->isInLowPowerMode());
}

TEST_F(BatteryStatus, LogLines)
{
    startWith(info(true, false, 80));
    model->handle(Event::powerSource(false));
    // One event, two forms in the log: the level line cuts the fraction off and says 57%, while
    // the levelBattery line keeps 57.9.
    model->handle(Event::level(57.9f));
    model->handle(Event::charging(false));
    model->handle(Event::timeToFull(12));
    model->handle(Event::maxCapacity(100));
    model->handle(Event::lowPower(true));
    model->handle(Event::failure("gone"));
    const QStringList expected = {
        "🔌 Power source: Disconnected", "🔋 Battery level: 57%",    "🔌 Charging: No",
        "maxCapacity: 100.0",            "levelBattery: 57.9",       "🕒 Time to full charge: 12 minutes",
        "🔋 Max capacity: 100.0",        "⚡ Low power mode: Enabled", "⚠️ Error: gone",
    };
    // Checks that each line is present, not the order or how often it was written.
    for (const QString& line : expected)
        EXPECT_TRUE(diagnostics.lines.contains(line)) << line.toStdString();
}

TEST_F(BatteryStatus, NoBatteryShowsNothing)
{
    // Set up by hand, because startWith() would give the monitor a reading.
    power.removeBattery();
    manager = std::make_unique<BatteryActivityManager>(&power);
    model = std::make_unique<BatteryStatusViewModel>();
    model->start(manager.get());
    EXPECT_FALSE(model->hasBattery());
    // Even an event that normally brings a notice shows nothing without a battery.
    model->handle(Event::powerSource(true));
    clock.advance(0.5);
    EXPECT_FALSE(noticeShown());
}

TEST_F(BatteryStatus, TheNoticeComesOneSecondAfterTheChange)
{
    startWith(info(true, false, 80));
    power.set(info(false, false, 80));
    // Goes the whole way, from the monitor through the queue to the model. The second before the
    // notice is the queue's wait for its first event.
    power.notify();
    clock.advance(0.9);
    EXPECT_FALSE(noticeShown());
    clock.advance(0.2);
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(model->statusText(), "Unplugged");
}
