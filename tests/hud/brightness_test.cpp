/*
 * Checks the managers for display brightness and keyboard backlight against a fake device. A key
 * step or slider change goes to the device, which answers on a later turn, and the manager then
 * publishes the level the device really holds. Key steps also show that level as a peek through
 * the shared coordinator. Because the answers are scheduled, a test must advance the clock before
 * it looks at the outcome.
 */
#include "TestSupport.h"
#include "support/TrustedHudServices.h"
#include "hud/BrightnessManager.h"
#include "shell/ShellServices.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"

#include <QSignalSpy>

using namespace tindral;

namespace {

// A level behind the helper: answers on a later turn, as the helper does.
class FakeHelperLevel : public DisplayBacklight {
public:
    void readLevel(std::function<void(std::optional<float>)> done) override
    {
        ++reads;
        // The values are looked up when the answer runs, not when it is asked for, so a level
        // changed in between is the one reported.
        Scheduler::shared().soon([this, done] { done(readable ? std::optional<float>(current) : std::nullopt); });
    }
    void setLevel(float level, std::function<void(bool)> done) override
    {
        // Records refused attempts as well, so tests can count tries apart from successes.
        sets.push_back(level);
        Scheduler::shared().soon([this, level, done] {
            if (accept)
                current = level;
            // A refusal leaves the level as it was and reports false.
            done(accept);
        });
    }
    float current = 0.5f;
    bool readable = true;
    bool accept = true;
    int reads = 0;
    std::vector<float> sets;
};

class LevelManagers : public tindral::test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Set up before any manager is made and released before the base fixture is torn down.
        trusted.emplace();
        write(keys::hudReplacement, true);
    }
    void TearDown() override
    {
        trusted.reset();
        ShellFixture::TearDown();
    }
    // Hands the fake to the manager and keeps a plain pointer to look into it. The pointer follows
    // the latest call and is valid only while that manager lives.
    template <typename Manager>
    std::unique_ptr<Manager> make(float level, bool readable = true, bool accept = true)
    {
        auto fake = std::make_unique<FakeHelperLevel>();
        fake->current = level;
        fake->readable = readable;
        fake->accept = accept;
        helper = fake.get();
        auto m = std::make_unique<Manager>(std::move(fake));
        clock.advance(0.1);   // its first read
        return m;
    }
    const SneakPeek& peek() const { return VessaViewCoordinator::shared().sneakPeek(); }

    std::optional<test::TrustedHudServices> trusted;
    FakeHelperLevel* helper = nullptr;
};

} // namespace

TEST_F(LevelManagers, KeyStepsClampPublishAndPeek)
{
    struct Row {
        const char* what;
        float start;
        float delta;
        float target;
    };
    // 1.0 plus 0.0625 is held at 1, and 0.03 minus 0.0625 at 0. The fine step, a quarter of a
    // normal one, lands at 0.515625 with nothing cut.
    const Row rows[] = {
        {"full and a step up stays full", 1.0f, 0.0625f, 1.0f},
        {"0.03 and a step down is 0, not below", 0.03f, -0.0625f, 0.0f},
        {"a fine step", 0.5f, 0.015625f, 0.515625f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto m = make<BrightnessManager>(r.start);
        EXPECT_FLOAT_EQ(m->brightness(), r.start);
        m->adjust(r.delta);
        clock.advance(0.1);
        // A step at full level is still sent to the device, and the peek still appears.
        EXPECT_EQ(helper->sets, std::vector<float>{r.target});
        EXPECT_FLOAT_EQ(m->brightness(), r.target);
        EXPECT_TRUE(m->lastChange().isValid());
        EXPECT_EQ(peek().type, SneakContentType::brightness);
        EXPECT_FLOAT_EQ(float(peek().value), r.target);
        EXPECT_DOUBLE_EQ(VessaViewCoordinator::shared().sneakPeekDuration(), 1.5);
    }
}

TEST_F(LevelManagers, AFailedSetShowsTheLevelReadBack)
{
    // The device can be read but refuses to be set.
    auto m = make<KeyboardBacklightManager>(0.3f, true, false);
    m->adjust(0.0625f);
    clock.advance(0.1);
    EXPECT_EQ(helper->sets.size(), 1u);
    EXPECT_FLOAT_EQ(m->brightness(), 0.3f);
    EXPECT_EQ(peek().type, SneakContentType::backlight);
    EXPECT_FLOAT_EQ(float(peek().value), 0.3f);   // what the device holds, not the target

    // No keyboard backlight at all: the published level stays and is what shows.
    auto none = make<KeyboardBacklightManager>(0.0f, false, false);
    none->adjust(0.0625f);
    clock.advance(0.1);
    EXPECT_FLOAT_EQ(none->brightness(), 0.0f);
    EXPECT_FLOAT_EQ(float(peek().value), 0.0f);
    // With neither a reading nor a successful set, no change is marked.
    EXPECT_FALSE(none->lastChange().isValid());
}

TEST_F(LevelManagers, TwentyQuickPressesMoveExactlyTwentySteps)
{
    // The clock stands still during the presses, so they pile up before the first answer. Twelve
    // steps up reach 0.75 and eight fine ones down take off 0.125, which leaves 0.625. A step
    // worked out from a stale level would miss that.
    auto m = make<BrightnessManager>(0.0f);
    for (int i = 0; i < 12; ++i)
        m->adjust(0.0625f);
    for (int i = 0; i < 8; ++i)
        m->adjust(-0.015625f);
    EXPECT_TRUE(m->isAdjusting());
    clock.advance(1);
    EXPECT_FALSE(m->isAdjusting());
    // No press is merged with another or dropped.
    EXPECT_EQ(helper->sets.size(), 20u);
    EXPECT_FLOAT_EQ(helper->current, 0.75f - 8 * 0.015625f);
    EXPECT_FLOAT_EQ(m->brightness(), helper->current);
    EXPECT_EQ(helper->reads, 2);   // the first read, and the first step's; the rest chain
}

TEST_F(LevelManagers, RefreshOfAnUnchangedLevelPublishesNothing)
{
    auto m = make<BrightnessManager>(0.6f);
    // Attached after the first read, so it counts only what refresh() publishes.
    QSignalSpy changed(m.get(), &LevelManager::changed);
    m->refresh();
    clock.advance(0.1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(m->lastChange().isValid());
    helper->current = 0.2f;   // changed elsewhere
    m->refresh();
    clock.advance(0.1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FLOAT_EQ(m->brightness(), 0.2f);
    EXPECT_FALSE(m->lastChange().isValid());   // a plain read is not a marked change
}

TEST_F(LevelManagers, SliderSetFailingReadsOnce)
{
    auto m = make<BrightnessManager>(0.6f, true, false);
    // Leaves out the read made at the start, so the check below counts just the one that follows
    // the refused set.
    const int reads = helper->reads;
    m->setBrightness(0.9f);
    clock.advance(0.1);
    EXPECT_FLOAT_EQ(m->brightness(), 0.6f);
    EXPECT_EQ(helper->reads, reads + 1);
}
