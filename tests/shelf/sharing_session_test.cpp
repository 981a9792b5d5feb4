/*
 * Checks how sharing sessions are counted and when their end is announced. The manager hands out
 * lifecycle delegates; a delegate adds itself to the count when sharing begins and takes itself
 * off once, at a dismissed picker, a service's report or a timeout. While the count is above zero
 * the manager's flag holds off closing, and the return to zero clears it and posts one
 * notification. Time is virtual, so the tests reach timeouts by advancing the clock.
 */
#include "TestSupport.h"

#include "platform/NotificationCenter.h"
#include "shelf/SharingStateManager.h"

#include <QSignalSpy>

namespace tindral {
namespace {

// The manager on virtual time, counting "com.tindral.sharingDidFinish".
class SharingSessions : public ::testing::Test {
protected:
    SharingSessions()
    {
        NotificationCenter::shared().addObserver(QStringLiteral("com.tindral.sharingDidFinish"), &context,
                                                 [this](const Notification&) { ++finished; });
    }
    // Declared before the manager, so the virtual clock is in place when the manager is built and
    // outlasts it.
    VirtualScheduler::Installed clock;
    SharingStateManager manager;
    QObject context;
    int finished = 0;
};

TEST_F(SharingSessions, PickerDismissedCountsInAndOutWithOneNotification)
{
    QSignalSpy flag(&manager, &SharingStateManager::preventDuvivCloseChanged);
    auto session = manager.makeLifecycleDelegate();
    // Making a delegate counts nothing yet, but the manager already keeps it in its list until the
    // session ends.
    EXPECT_EQ(manager.activeSessions(), 0);
    EXPECT_EQ(manager.activeDelegates().size(), 1);
    session->pickerActive = true;
    session->onBegin();
    EXPECT_EQ(manager.activeSessions(), 1);
    EXPECT_TRUE(manager.preventDuvivClose());
    // False stands for a picker closed without a choice, which ends the session at once with no
    // timeout to wait for.
    session->pickerDidChooseService(false);
    EXPECT_EQ(manager.activeSessions(), 0);
    EXPECT_FALSE(manager.preventDuvivClose());
    // One change to true at the begin and one back to false at the end.
    EXPECT_EQ(flag.count(), 2);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(manager.activeDelegates().isEmpty());
}

TEST_F(SharingSessions, ChosenServiceEndsAtItsReportOrAtTheTimeout)
{
    struct Case {
        const char* name;
        std::optional<double> reportAt;   // none: never reports
        double endsAt;
    };
    // The second case has no report, so the session must end by itself 2 seconds after the choice.
    for (const Case& c : {Case{"success at 1 s", 1.0, 1.0}, Case{"never reports", std::nullopt, 2.0}}) {
        SCOPED_TRACE(c.name);
        int creatorRan = 0;
        auto session = manager.makeLifecycleDelegate([&] { ++creatorRan; });
        session->pickerActive = true;
        session->onBegin();
        session->pickerDidChooseService(true);
        if (c.reportAt) {
            clock.advance(*c.reportAt);
            session->didShareItems();
        } else {
            // Stops just short of the limit and then steps onto it: 1.999 + 0.001 = 2, which pins
            // the timeout from both sides.
            clock.advance(1.999);
            EXPECT_EQ(manager.activeSessions(), 1);
            clock.advance(0.001);
        }
        EXPECT_EQ(manager.activeSessions(), 0);
        EXPECT_EQ(creatorRan, 1);
        clock.advance(5);   // a cancelled timeout does nothing
        EXPECT_EQ(creatorRan, 1);
        EXPECT_EQ(manager.activeSessions(), 0);
    }
    // Two cases, each ending its own session, so one notification apiece.
    EXPECT_EQ(finished, 2);
}

TEST_F(SharingSessions, LateCallbacksAfterTheEndChangeNothing)
{
    auto session = manager.makeLifecycleDelegate();
    session->pickerActive = true;
    session->onBegin();
    session->pickerDidChooseService(true);
    // Once a service is chosen a dismissal no longer ends the session; if it did, the count would
    // drop while the service is still at work.
    session->pickerDidChooseService(false);   // a picker callback after a choice
    EXPECT_EQ(manager.activeSessions(), 1);
    clock.advance(2);
    EXPECT_EQ(manager.activeSessions(), 0);
    // The timeout has ended the session. Counting it out again would take the total below zero or
    // announce a second end.
    session->didShareItems();
    session->didFailToShareItems();
    session->pickerDidChooseService(false);
    EXPECT_EQ(manager.activeSessions(), 0);
    EXPECT_EQ(finished, 1);
}

TEST_F(SharingSessions, OverlappingSessionsHoldUntilTheLastEnds)
{
    auto a = manager.makeLifecycleDelegate();
    auto b = manager.makeLifecycleDelegate();
    for (auto& s : {a, b}) {
        s->serviceInProgress = true;
        s->onBegin();
    }
    EXPECT_EQ(manager.activeSessions(), 2);
    // The count goes from 2 to 1, so the flag stays and nothing is announced until `b` ends; a
    // failure counts out just as a success does.
    a->didShareItems();
    EXPECT_TRUE(manager.preventDuvivClose());
    EXPECT_EQ(finished, 0);
    b->didFailToShareItems();
    EXPECT_FALSE(manager.preventDuvivClose());
    EXPECT_EQ(finished, 1);
}

TEST_F(SharingSessions, WillShareWithoutABeginCountsOnce)
{
    auto session = manager.makeLifecycleDelegate();
    // With no onBegin before it, the first call does the counting; the second finds the session
    // counted already.
    session->willShareItems();
    session->willShareItems();
    EXPECT_EQ(manager.activeSessions(), 1);
    session->didShareItems();
    EXPECT_EQ(manager.activeSessions(), 0);
}

TEST_F(SharingSessions, AHoldClosedAtZeroAndAMatchingFlagChangeNothing)
{
    QSignalSpy flag(&manager, &SharingStateManager::preventDuvivCloseChanged);
    // An end without a begin leaves the count at 0 and neither flips the flag nor posts.
    manager.endSharing();
    manager.updatePreventDuvivClose();
    EXPECT_EQ(manager.activeSessions(), 0);
    EXPECT_EQ(flag.count(), 0);
    EXPECT_EQ(finished, 0);
    // The count goes 1, 2, 1, 0. The flag changes on the first and last of these steps alone,
    // hence two signals and one notification.
    manager.beginSharing();
    manager.beginSharing();
    manager.endSharing();
    EXPECT_TRUE(manager.preventDuvivClose());
    manager.endSharing();
    EXPECT_EQ(flag.count(), 2);
    EXPECT_EQ(finished, 1);
}

TEST_F(SharingSessions, CompletionWorkWaitsForTheEndAndEveryChild)
{
    auto session = manager.makeLifecycleDelegate();
    int ran = 0;
    session->serviceInProgress = true;
    session->onBegin();
    session->startTimeout();
    session->childStarted();
    // The work has two conditions, the session's end and no child still running. The timeout meets
    // the first, childExited the second.
    session->afterCompletion([&] { ++ran; });
    clock.advance(2);   // the session ends at the timeout; the child still reads
    EXPECT_EQ(manager.activeSessions(), 0);
    EXPECT_EQ(ran, 0);
    session->childExited();
    EXPECT_EQ(ran, 1);
    session->afterCompletion([&] { ++ran; });   // after both: at once
    EXPECT_EQ(ran, 2);
}

TEST_F(SharingSessions, AGoneManagerNeitherCountsNorKeepsTheCreatorFromRunning)
{
    int creatorRan = 0;
    SharingSession session;
    {
        SharingStateManager local;
        // The session is shared, so it outlives the manager that made it. Its callbacks must cope
        // with the manager being gone and still run the creator's callback, once.
        session = local.makeLifecycleDelegate([&] { ++creatorRan; });
    }
    session->onBegin();
    session->didShareItems();
    EXPECT_EQ(creatorRan, 1);
}

} // namespace
} // namespace tindral
