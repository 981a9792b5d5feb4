/*
 * Runs PermissionsModel against a scripted desktop, with no real calendar store or accessibility
 * helper. FakeDesktop supplies the model's callbacks: status reads return its fields at once,
 * while requests and trust queries only store the answer function, which the test calls when it
 * chooses. Moving the virtual clock fires the model's poll and its query timeout. A typical test
 * therefore sets the desktop's state, then delivers an answer or advances time, and only then
 * checks what the model shows.
 */
#include "TestSupport.h"
#include "onboarding/PermissionsModel.h"

#include <gtest/gtest.h>

using namespace tindral;
using Access = PermissionsModel::Access;
using CA = CalendarAccess;

namespace {

// A calendar store and a helper under the test's control. Requests and trust queries are
// answered when the test says so.
struct FakeDesktop {
    // What the store reports when read. Changing a field tells the model nothing by itself; it
    // shows after the next answer or poll tick.
    CA events = CA::notDetermined;
    CA reminders = CA::notDetermined;
    QStringList requests;
    // Holds just the latest request of each kind. Empty until the model has asked, and calling an
    // empty std::function throws.
    std::function<void(std::optional<CA>)> pendingEvents, pendingReminders;
    int trustQueries = 0;
    // Every trust query's answer is kept in order, so a test can answer the newest with back() or
    // a timed-out one with front().
    std::vector<std::function<void(bool)>> pendingTrust;
    bool keys = true;
    int settingsOpened = 0;

    // The callbacks capture this, so the desktop must outlive each model built from it and must
    // not be moved or copied in between.
    PermissionsModel::Backend backend()
    {
        PermissionsModel::Backend b;
        b.eventsStatus = [this] { return events; };
        b.remindersStatus = [this] { return reminders; };
        b.requestEvents = [this](auto done) { requests << "events"; pendingEvents = done; };
        b.requestReminders = [this](auto done) { requests << "reminders"; pendingReminders = done; };
        b.isTrusted = [this](std::function<void(bool)> answer) { ++trustQueries; pendingTrust.push_back(answer); };
        // Counted and queued just like isTrusted, so trustQueries does not tell a poll from a
        // press of Allow.
        b.ensureTrusted = [this](std::function<void(bool)> answer) {
            ++trustQueries;
            pendingTrust.push_back(answer);
        };
        b.keysCanBeTaken = [this] { return keys; };
        b.openCalendarSettings = [this] { ++settingsOpened; };
        return b;
    }
};

class PermissionsTest : public test::ShellFixture {
protected:
    FakeDesktop desktop;
};

} // namespace

// Checks all 25 pairs. An undetermined side wins over everything, even a refusal: (denied,
// notDetermined) gives notDetermined, because one of the two can still be asked. Access is granted
// only when both sides are full.
TEST(PermissionsTable, EventsTimesReminders)
{
    const CA all[] = {CA::notDetermined, CA::restricted, CA::denied, CA::fullAccess, CA::writeOnly};
    for (CA e : all) {
        for (CA r : all) {
            Access expected;
            if (e == CA::notDetermined || r == CA::notDetermined)
                expected = Access::notDetermined;
            else if (e == CA::fullAccess && r == CA::fullAccess)
                expected = Access::granted;
            else
                expected = Access::denied;   // write-only counts as refused
            EXPECT_EQ(PermissionsModel::calendarAccess(e, r), expected) << int(e) << " " << int(r);
        }
    }
    // Written out as literals, so these two pairs stay pinned even if the rule computed in the
    // loop is edited.
    EXPECT_EQ(PermissionsModel::calendarAccess(CA::writeOnly, CA::fullAccess), Access::denied);
    EXPECT_EQ(PermissionsModel::calendarAccess(CA::fullAccess, CA::writeOnly), Access::denied);
}

TEST_F(PermissionsTest, StatesAreUnknownUntilTheFirstReadThenFollowThePoll)
{
    PermissionsModel model(desktop.backend());
    EXPECT_EQ(model.calendar(), Access::unknown);
    EXPECT_EQ(model.accessibility(), Access::unknown);
    model.start();
    EXPECT_EQ(model.calendar(), Access::notDetermined);
    // A "no" from the helper reads as notDetermined, not denied; until some answer comes the state
    // stays unknown.
    desktop.pendingTrust.back()(false);
    EXPECT_EQ(model.accessibility(), Access::notDetermined);

    // Granted elsewhere: the next tick shows it.
    desktop.events = desktop.reminders = CA::fullAccess;
    // One poll period. The calendar status is read directly in the tick, but the trust state also
    // needs the new query answered below.
    clock.advance(1.5);
    EXPECT_EQ(model.calendar(), Access::granted);
    desktop.pendingTrust.back()(true);
    EXPECT_EQ(model.accessibility(), Access::granted);

    // Stopped (the page went away): nothing more is read.
    model.stop();
    // Both queries so far have been answered, so none is out that could hold the poll back: a poll
    // still running would raise this count within the 10 s.
    const int queries = desktop.trustQueries;
    clock.advance(10);
    EXPECT_EQ(desktop.trustQueries, queries);
}

TEST_F(PermissionsTest, ARequestAsksOnlyWhatIsStillUndetermined)
{
    desktop.events = CA::denied;   // refused before; reminders never asked
    PermissionsModel model(desktop.backend());
    model.start();
    EXPECT_EQ(model.calendar(), Access::notDetermined);
    model.requestCalendarAccess();
    EXPECT_TRUE(model.requestingCalendar());
    EXPECT_EQ(desktop.requests, QStringList{"reminders"});
    // The store is updated before the answer is delivered, so both sources agree whichever of them
    // the model uses.
    desktop.reminders = CA::fullAccess;
    desktop.pendingReminders(CA::fullAccess);
    EXPECT_FALSE(model.requestingCalendar());
    // Full access to reminders cannot make up for refused events.
    EXPECT_EQ(model.calendar(), Access::denied);
    model.openCalendarSettings();
    EXPECT_EQ(desktop.settingsOpened, 1);

    // Both undetermined: events first, then reminders, one after the other.
    FakeDesktop fresh;
    // Declared after fresh, so it is destroyed first, while the desktop its callbacks point to
    // still exists.
    PermissionsModel both(fresh.backend());
    both.start();
    both.requestCalendarAccess();
    EXPECT_EQ(fresh.requests, QStringList{"events"});
    fresh.events = CA::fullAccess;
    // The reminders request goes out from within this call: the list grows without the clock
    // moving.
    fresh.pendingEvents(CA::fullAccess);
    EXPECT_EQ(fresh.requests, QStringList({"events", "reminders"}));
    fresh.reminders = CA::fullAccess;
    fresh.pendingReminders(CA::fullAccess);
    EXPECT_EQ(both.calendar(), Access::granted);
}

// A failed request leaves the store at notDetermined, so the table alone would offer to ask again.
// The model has to remember the failure across polls and show denied, until the store reports a
// definite status.
TEST_F(PermissionsTest, ARequestAnsweredWithAnErrorIsNeverShownAsAllowed)
{
    PermissionsModel model(desktop.backend());
    model.start();
    model.requestCalendarAccess();
    desktop.pendingEvents(std::nullopt);   // the store failed; it still reads "not determined"
    desktop.reminders = CA::fullAccess;
    desktop.pendingReminders(CA::fullAccess);
    EXPECT_EQ(model.calendar(), Access::denied);
    clock.advance(1.5);
    EXPECT_EQ(model.calendar(), Access::denied);
    // Once the store has an answer of its own, that shows.
    desktop.events = CA::fullAccess;
    clock.advance(1.5);
    EXPECT_EQ(model.calendar(), Access::granted);
}

// Only one polled query is out at a time. With ticks every 1.5 s and a timeout of 2 s, an
// unanswered query sent at 0 s blocks the tick at 1.5 s, expires at 2 s, and the next goes out at
// 3 s.
TEST_F(PermissionsTest, AHelperThatNeverAnswersLeavesAllowAndThePollSkipsTicks)
{
    PermissionsModel model(desktop.backend());
    model.start();
    EXPECT_EQ(desktop.trustQueries, 1);
    EXPECT_TRUE(model.trustQueryPending());
    clock.advance(1.5);   // still out: this tick asks nothing
    EXPECT_EQ(desktop.trustQueries, 1);
    clock.advance(0.5);   // 2 s without an answer: not trusted
    EXPECT_FALSE(model.trustQueryPending());
    EXPECT_EQ(model.accessibility(), Access::notDetermined);
    clock.advance(1.0);   // the tick at 3 s asks again
    EXPECT_EQ(desktop.trustQueries, 2);
    // The first query's late "yes" belongs to a query that timed out: ignored.
    desktop.pendingTrust.front()(true);
    EXPECT_EQ(model.accessibility(), Access::notDetermined);

    // Pressing Allow asks again (with the prompt); no answer still means "Allow".
    model.requestAccessibility();
    clock.advance(2.0);
    EXPECT_EQ(model.accessibility(), Access::notDetermined);
    EXPECT_NE(model.accessibility(), Access::denied);
}

TEST_F(PermissionsTest, WhereTheKeysCannotBeTakenTheRowExplainsInstead)
{
    desktop.keys = false;
    PermissionsModel model(desktop.backend());
    model.start();
    // Long enough for three ticks (1.5, 3 and 4.5 s), none of which may query the helper. The
    // state still leaves unknown and settles at notDetermined.
    clock.advance(5);
    EXPECT_FALSE(model.keysCanBeTaken());
    EXPECT_EQ(desktop.trustQueries, 0);
    model.requestAccessibility();
    EXPECT_EQ(desktop.trustQueries, 0);
    EXPECT_EQ(model.accessibility(), Access::notDetermined);
    EXPECT_TRUE(model.accessibilityDetail().contains("follow level changes instead"));
}

TEST_F(PermissionsTest, AnswersAfterThePageIsGoneAreDropped)
{
    auto model = std::make_unique<PermissionsModel>(desktop.backend());
    model->start();
    model->requestCalendarAccess();
    auto events = desktop.pendingEvents;
    auto trust = desktop.pendingTrust.back();
    model.reset();
    // With a live model, this grant would lead straight to a reminders request. The list staying
    // at "events" shows that the answer was dropped.
    events(CA::fullAccess);
    trust(true);
    // Passes both the 1.5 s poll and the 2 s timeout, so a timer that outlived the model would
    // fire here.
    clock.advance(5);
    EXPECT_EQ(desktop.requests, QStringList{"events"});
}
