#include "TestSupport.h"
#include "onboarding/OnboardingFlow.h"

#include <gtest/gtest.h>

using namespace tindral;

namespace {

struct FlowHarness {
    int finished = 0;
    int settingsOpened = 0;
    int firstRunEnded = 0;
    std::unique_ptr<OnboardingFlow> make(OnboardingStep start)
    {
        OnboardingFlow::Actions actions;
        actions.finish = [this] { ++finished; };
        actions.openSettings = [this] { ++settingsOpened; };
        actions.endFirstRun = [this] { ++firstRunEnded; };
        return std::make_unique<OnboardingFlow>(start, actions);
    }
};

} // namespace

TEST(OnboardingFlow, ProgressOfEveryStepInEitherMode)
{
    struct Case {
        OnboardingStep start;
        bool hasProgress;
        int index;
        int count;
        bool canGoBack;
        QString label;
    };
    const Case cases[] = {
        {OnboardingStep::welcome, true, 0, 5, false, "Step 1 of 5"},
        {OnboardingStep::permissions, true, 1, 5, true, "Step 2 of 5"},
        {OnboardingStep::tryIt, true, 3, 5, true, "Step 4 of 5"},
        {OnboardingStep::finished, true, 4, 5, true, "Step 5 of 5"},
        // Started at music: the music page alone, without progress.
        {OnboardingStep::music, false, -1, 0, false, ""},
        // A step outside the list gives no progress.
        {OnboardingStep(42), false, -1, 0, false, ""},
    };
    for (const Case& c : cases) {
        FlowHarness h;
        auto flow = h.make(c.start);
        SCOPED_TRACE(onboardingStepName(c.start).toStdString());
        EXPECT_EQ(flow->hasProgress(), c.hasProgress);
        EXPECT_EQ(flow->progressIndex(), c.index);
        EXPECT_EQ(flow->progressCount(), c.count);
        EXPECT_EQ(flow->canGoBack(), c.canGoBack);
        EXPECT_EQ(flow->progressLabel(), c.label);
    }
}

TEST(OnboardingFlow, WalksThePagesInFlowOrderNotEnumOrderAndBack)
{
    FlowHarness h;
    auto flow = h.make(OnboardingStep::welcome);
    EXPECT_EQ(flow->progressIndex(), 0);   // welcome, although its case comes first and tryIt second
    QStringList seen{flow->stepName()};
    for (int i = 0; i < 4; ++i) {
        flow->advance();
        EXPECT_TRUE(flow->forward());
        seen << flow->stepName();
    }
    EXPECT_EQ(seen, QStringList({"welcome", "permissions", "music", "tryIt", "finished"}));
    flow->goBack();
    EXPECT_EQ(flow->step(), OnboardingStep::tryIt);
    EXPECT_FALSE(flow->forward());
    EXPECT_EQ(h.finished, 0);

    // The music page's continue goes to tryIt in full mode.
    flow->go(OnboardingStep::music, false);
    flow->musicContinue();
    EXPECT_EQ(flow->step(), OnboardingStep::tryIt);

    // Back on the first page does nothing.
    auto first = h.make(OnboardingStep::welcome);
    first->goBack();
    EXPECT_EQ(first->step(), OnboardingStep::welcome);
}

TEST(OnboardingFlow, FirstRunEndsOnEnteringTryItAndWhenTheFlowEnds)
{
    FlowHarness h;
    auto flow = h.make(OnboardingStep::welcome);
    flow->advance();   // permissions
    flow->advance();   // music
    EXPECT_EQ(h.firstRunEnded, 0);
    flow->advance();   // tryIt
    EXPECT_EQ(h.firstRunEnded, 1);
    flow->advance();   // finished
    flow->goBack();    // tryIt again: stored again, harmlessly
    EXPECT_EQ(h.firstRunEnded, 2);
    flow->advance();
    flow->advance();   // past the last page: the flow ends
    EXPECT_EQ(h.firstRunEnded, 3);
    EXPECT_EQ(h.finished, 1);
    EXPECT_TRUE(flow->hasEnded());

    // "Customize in Settings" ends the first run before the settings open.
    FlowHarness s;
    auto other = s.make(OnboardingStep::finished);
    other->openSettings();
    EXPECT_EQ(s.firstRunEnded, 1);
    EXPECT_EQ(s.settingsOpened, 1);
    EXPECT_EQ(s.finished, 0);

    // Closing the window on the first page ends it too.
    FlowHarness c;
    auto closed = c.make(OnboardingStep::welcome);
    closed->windowClosed();
    EXPECT_EQ(c.firstRunEnded, 1);
    EXPECT_EQ(c.finished, 0);
}

TEST(OnboardingFlow, TheOwnersActionsRunOnceWhateverEndsTheFlow)
{
    FlowHarness h;
    auto flow = h.make(OnboardingStep::finished);
    flow->finish();
    flow->finish();
    flow->openSettings();
    flow->advance();
    flow->windowClosed();
    EXPECT_EQ(h.finished, 1);
    EXPECT_EQ(h.settingsOpened, 0);
    EXPECT_EQ(flow->step(), OnboardingStep::finished);

    // After the window has closed, a late press of a page's button does nothing.
    FlowHarness late;
    auto closed = late.make(OnboardingStep::permissions);
    closed->windowClosed();
    closed->advance();
    closed->finish();
    closed->openSettings();
    EXPECT_EQ(late.finished, 0);
    EXPECT_EQ(late.settingsOpened, 0);
    EXPECT_EQ(closed->step(), OnboardingStep::permissions);
}

TEST(OnboardingFlow, MusicOnlyModeEndsFromTheMusicPage)
{
    FlowHarness h;
    auto flow = h.make(OnboardingStep::music);
    EXPECT_TRUE(flow->musicOnly());
    EXPECT_EQ(flow->steps(), QList<OnboardingStep>{OnboardingStep::music});
    flow->musicContinue();
    EXPECT_EQ(h.finished, 1);
    EXPECT_EQ(h.firstRunEnded, 1);
    flow->advance();
    EXPECT_EQ(h.finished, 1);
}
