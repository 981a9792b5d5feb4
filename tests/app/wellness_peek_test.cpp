// The wellness reminder announced in the closed notch through the coordinator: shown for
// 6 s with Focus off; with Focus on counted but not shown, and the peek duration untouched.
#include "app/ShellStateFixture.h"
#include "home/ActivityTracker.h"
#include "home/HomeSettings.h"
#include "home/WellnessNudgeEngine.h"
#include "support/FakeIdleTime.h"

using namespace tindral;
using tindral::test::ShellStateFixture;

namespace {

class WellnessPeekTest : public ShellStateFixture {
protected:
    void SetUp() override
    {
        ShellStateFixture::SetUp();
        IdleTime::setShared(&idle);
        tracker = std::make_unique<ActivityTracker>();
        ActivityTracker::setShared(tracker.get());
        engine = std::make_unique<WellnessNudgeEngine>();
        engine->events = [] { return QList<EventModel>(); };
        WellnessNudgeEngine::setShared(engine.get());
    }
    void TearDown() override
    {
        WellnessNudgeEngine::setShared(nullptr);
        ActivityTracker::setShared(nullptr);
        engine.reset();
        tracker.reset();
        IdleTime::setShared(nullptr);
        ShellStateFixture::TearDown();
    }
    // Samples a minute at a time until the streak reaches `minutes`.
    void workFor(int minutes)
    {
        tracker->start();
        clock.advance(60.0 * minutes);
    }

    FakeIdleTime idle;
    std::unique_ptr<ActivityTracker> tracker;
    std::unique_ptr<WellnessNudgeEngine> engine;
};

TEST_F(WellnessPeekTest, PastTheStretchThresholdThePeekShowsOnce)
{
    workFor(60);
    EXPECT_EQ(engine->currentKind(), QStringLiteral("stretch"));
    EXPECT_EQ(coordinator->sneakPeekDuration(), 6.0);
    clock.runPending();
    EXPECT_TRUE(coordinator->sneakPeekShow());
    EXPECT_EQ(coordinator->sneakPeekTypeName(), QStringLiteral("wellness"));
    EXPECT_EQ(coordinator->sneakPeekIcon(), QStringLiteral("figure.cooldown"));
    clock.advance(6.5);
    EXPECT_FALSE(coordinator->sneakPeekShow());
    clock.advance(60);   // the text moves on a minute: no second peek
    EXPECT_FALSE(coordinator->sneakPeekShow());
}

TEST_F(WellnessPeekTest, WithFocusOnThePeekDurationIsLeftAlone)
{
    focusManager->setEnabled(true);
    coordinator->setSneakPeekDuration(1.5);
    workFor(60);
    EXPECT_FALSE(engine->hasCurrent());   // only a meeting's reminder passes Focus
    EventModel meeting;
    meeting.id = meeting.title = QStringLiteral("Standup");
    meeting.start = clock.wallNow().addSecs(300);
    meeting.end = meeting.start.addSecs(900);
    engine->events = [meeting] { return QList<EventModel>{meeting}; };
    engine->evaluate(clock.wallNow());
    EXPECT_EQ(engine->currentKind(), QStringLiteral("preMeeting"));   // counted as peeked
    EXPECT_TRUE(engine->peekedThisStreak().contains(WellnessNudge::Kind::preMeeting));
    clock.runPending();
    EXPECT_EQ(coordinator->sneakPeekDuration(), 1.5);
    EXPECT_FALSE(coordinator->sneakPeekShow());
}

} // namespace
