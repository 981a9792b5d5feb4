/*
 * Tests VolumeManager on two kinds of device: a real PulseAudio server driven with pactl, and a
 * fake output on which the stepping, muting and peek rules can be checked exactly. In both, the
 * manager owns the output and the fixture keeps a plain pointer to look at the device side. The
 * server answers in its own time, so those tests wait until the mixer and the published level
 * agree. On the fake, a key press writes to the device at once, while the published level and the
 * peek are checked after clock.runPending(). Each PulseAudio suite shares one server among its
 * tests, so SetUp puts the "test" sink back to a known state.
 */
#include "TestSupport.h"
#include "support/FakeAudioOutput.h"
#include "support/TrustedHudServices.h"
#include "hud/LevelIndicators.h"
#include "hud/OpenDuvivHUDModel.h"
#include "hud/VolumeManager.h"
#include "platform/PulseAudioOutput.h"
#include "shell/ShellServices.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "support/PrivateServices.h"

#include <QSignalSpy>
#include <cmath>

using namespace tindral;
using tindral::test::PulseAudioServer;
using tindral::test::waitUntil;

namespace {

// Reads the first channel only: the text between the first slash and the first percent sign, "
// 40" in the example, trimmed to 40. If either sign is missing the result is -1, which cannot be
// mistaken for silence.
int percent(const QString& pactlVolume)
{
    // "Volume: front-left: 26214 /  40% / -23.88 dB,   front-right: …"
    const qsizetype slash = pactlVolume.indexOf(QLatin1Char('/'));
    const qsizetype pc = pactlVolume.indexOf(QLatin1Char('%'));
    return slash < 0 || pc < 0 ? -1 : pactlVolume.mid(slash + 1, pc - slash - 1).trimmed().toInt();
}

} // namespace

// ---- against a real PulseAudio server ---------------------------------------------------

class PulseAudioVolume : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without an installed server the pointer stays null, and SetUp then skips each test.
        if (PulseAudioServer::installed())
            server = new PulseAudioServer;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server || !server->isReady())
            GTEST_SKIP() << "no PulseAudio server could be started";
        // Earlier tests may have left the sink muted, at another level or no longer the default,
        // so all three are reset before the manager is built.
        server->pactl({QStringLiteral("set-default-sink"), QStringLiteral("test")});
        server->pactl({QStringLiteral("set-sink-mute"), QStringLiteral("test"), QStringLiteral("0")});
        server->pactl({QStringLiteral("set-sink-volume"), QStringLiteral("test"), QStringLiteral("50%")});
        auto out = std::make_unique<PulseAudioOutput>(server->server());
        // The pointer is taken before the move, as the unique_ptr is empty afterwards. It stays
        // valid only as long as the manager lives.
        output = out.get();
        volume = std::make_unique<VolumeManager>(std::move(out));
        // Waits for the 50% set above, so that no test starts while the first reading is still
        // under way.
        ASSERT_TRUE(waitUntil([&] { return volume->hasFetched() && std::abs(volume->volume() - 0.5f) < 0.01f; }));
    }
    int sinkPercent(const QString& sink = QStringLiteral("test"))
    {
        return percent(server->pactl({QStringLiteral("get-sink-volume"), sink}));
    }
    bool sinkMuted(const QString& sink = QStringLiteral("test"))
    {
        // Looks at the end of pactl's line, so the word must be the last thing in the text, with
        // no newline after it.
        return server->pactl({QStringLiteral("get-sink-mute"), sink}).endsWith(QLatin1String("yes"));
    }

    static inline PulseAudioServer* server = nullptr;
    PulseAudioOutput* output = nullptr;
    std::unique_ptr<VolumeManager> volume;
};

TEST_F(PulseAudioVolume, SetsReadsBackAndAppliesTheMuteRule)
{
    volume->setOutputVolume(0.4);
    EXPECT_TRUE(waitUntil([&] { return sinkPercent() == 40; }));
    EXPECT_NEAR(*volume->readDeviceVolume(), 0.4f, 0.01f);
    // The published level has to follow the manager's own change too, not only changes made by
    // others.
    EXPECT_TRUE(waitUntil([&] { return std::abs(volume->volume() - 0.4f) < 0.01f; }));

    struct Row {
        const char* what;
        bool mutedBefore;
        double level;
        bool mutedAfter;
        int percentAfter;
    };
    // The rows run in order on one sink, and only the mute state is set before each. The second
    // row thus starts at the 0 left by the first, and the last one, at 1.7, must stop at 100%.
    const Row rows[] = {
        {"zero mutes", false, 0, true, 0},
        {"a level unmutes", true, 0.3, false, 30},
        {"zero while muted stays muted", true, 0, true, 0},
        {"above the range is full", false, 1.7, false, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        server->pactl({QStringLiteral("set-sink-mute"), QStringLiteral("test"), r.mutedBefore ? QStringLiteral("1") : QStringLiteral("0")});
        // The mute rule depends on the state the output knows, so the row waits until pactl's
        // change has reached it.
        ASSERT_TRUE(waitUntil([&] { return output->isMuted() == r.mutedBefore; }));
        volume->setOutputVolume(r.level);
        EXPECT_TRUE(waitUntil([&] { return sinkMuted() == r.mutedAfter && sinkPercent() == r.percentAfter; }))
            << sinkMuted() << " " << sinkPercent();
        EXPECT_TRUE(waitUntil([&] { return volume->isMuted() == r.mutedAfter; }));
    }
}

TEST_F(PulseAudioVolume, AChangeMadeElsewhereIsObserved)
{
    QSignalSpy external(volume.get(), &VolumeManager::externalChange);
    server->pactl({QStringLiteral("set-sink-volume"), QStringLiteral("test"), QStringLiteral("25%")});
    ASSERT_TRUE(waitUntil([&] { return std::abs(volume->volume() - 0.25f) < 0.01f; }));
    // One change in the mixer may be reported more than once, so only a minimum is asked for, and
    // the last report is the one compared.
    ASSERT_GE(external.count(), 1);
    EXPECT_NEAR(external.last().at(0).toFloat(), 0.25f, 0.01f);
    EXPECT_TRUE(volume->lastChange().isValid());

    // Our own change is not someone else's.
    external.clear();
    volume->setOutputVolume(0.6);
    ASSERT_TRUE(waitUntil([&] { return sinkPercent() == 60; }));
    // The predicate never holds, so the wait runs its full 0.3 seconds. Checking the count at once
    // would pass even if a wrong notice were still on its way.
    waitUntil([] { return false; }, 0.3);   // let the server's events arrive
    EXPECT_EQ(external.count(), 0);
}

TEST_F(PulseAudioVolume, ANewDefaultSinkIsFollowed)
{
    // pactl prints the index of the loaded module, which is needed to unload it at the end.
    const QString module = server->pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                          QStringLiteral("sink_name=second")});
    // The level is set before the sink becomes the default. The manager still shows 50% from the
    // first sink, so reading 70% proves that it switched.
    server->pactl({QStringLiteral("set-sink-volume"), QStringLiteral("second"), QStringLiteral("70%")});
    server->pactl({QStringLiteral("set-default-sink"), QStringLiteral("second")});
    EXPECT_TRUE(waitUntil([&] { return output->sinkName() == QLatin1String("second"); }));
    EXPECT_TRUE(waitUntil([&] { return std::abs(volume->volume() - 0.7f) < 0.01f; }));

    // Changes on the new device are seen, and ours go to it.
    server->pactl({QStringLiteral("set-sink-volume"), QStringLiteral("second"), QStringLiteral("35%")});
    EXPECT_TRUE(waitUntil([&] { return std::abs(volume->volume() - 0.35f) < 0.01f; }));
    volume->setOutputVolume(0.8);
    EXPECT_TRUE(waitUntil([&] { return sinkPercent(QStringLiteral("second")) == 80; }));
    // The first sink still has its level from SetUp, so the 80% went to the new default alone.
    EXPECT_EQ(sinkPercent(), 50);

    // The server outlives this test, so the extra sink is removed. The checks above are EXPECTs,
    // which let the test reach this line even when one fails.
    server->pactl({QStringLiteral("unload-module"), module});
}

// What the notch shows against what the server's own tool prints: the server's levels for
// most whole percentages land a hair under them (70 % is 45875 of 65536), so a reading
// that drops the fraction showed one less.
class PulseAudioShownLevel : public tindral::test::ShellFixture {
protected:
    static void SetUpTestSuite()
    {
        if (PulseAudioServer::installed())
            server = new PulseAudioServer;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (!server || !server->isReady())
            GTEST_SKIP() << "no PulseAudio server could be started";
        // The trust checks must already say yes when the setting is written, or "hudReplacement"
        // would not stay on.
        trusted.emplace();
        write(keys::hudReplacement, true);
        server->pactl({QStringLiteral("set-sink-mute"), QStringLiteral("test"), QStringLiteral("0")});
        server->pactl({QStringLiteral("set-sink-volume"), QStringLiteral("test"), QStringLiteral("50%")});
        auto out = std::make_unique<PulseAudioOutput>(server->server());
        output = out.get();
        volume = std::make_unique<VolumeManager>(std::move(out));
        // Waits for the right sink and a first reading, not for a level; each test sets and awaits
        // its own.
        ASSERT_TRUE(waitUntil([&] { return volume->hasFetched() && output->sinkName() == QLatin1String("test"); }));
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the manager goes while the services and the
        // fixture are still there. After a skip both members are empty and the resets do nothing.
        volume.reset();
        trusted.reset();
        ShellFixture::TearDown();
    }
    // The percentage `pactl get-sink-volume` prints, with its "%".
    QString pactlShows()
    {
        const QString line = server->pactl({QStringLiteral("get-sink-volume"), QStringLiteral("test")});
        const qsizetype slash = line.indexOf(QLatin1Char('/'));
        const qsizetype pc = line.indexOf(QLatin1Char('%'));
        // The length runs up to and including the percent sign, unlike in percent(), because the
        // result is compared with text the notch shows. Only the first channel is read.
        return slash < 0 || pc < 0 ? QString() : line.mid(slash + 1, pc - slash).trimmed();
    }
    // Every view of the level: the open panel's indicator, the closed notch's indicator and
    // the inline HUD, each from the published level.
    QStringList notchShows()
    {
        // The models are new on each call, so the texts depend on the present level alone and not
        // on one shown before.
        OpenDuvivHUDModel open;
        open.setType(QStringLiteral("volume"));
        open.setValue(volume->volume());
        LevelIndicatorModel closed;
        closed.setType(QStringLiteral("volume"));
        closed.setValue(volume->volume());
        return {open.percentageText(), closed.percentageText(),
                levels::inlineTrailingText(SneakContentType::volume, volume->volume(), true)};
    }

    static inline PulseAudioServer* server = nullptr;
    std::optional<test::TrustedHudServices> trusted;
    PulseAudioOutput* output = nullptr;
    std::unique_ptr<VolumeManager> volume;
};

TEST_F(PulseAudioShownLevel, TheNotchShowsWhatTheMixerPrints)
{
    // Over 100 % as well: the mixers amplify past it, and the notch shows the same figure.
    for (int percent : {30, 33, 45, 60, 70, 90, 100, 125, 150}) {
        SCOPED_TRACE(percent);
        const QString set = QString::number(percent) + QLatin1Char('%');
        server->pactl({QStringLiteral("set-sink-volume"), QStringLiteral("test"), set});
        // The tolerance is half a percent, so the previous level in the list cannot satisfy the
        // wait, while a level the server keeps slightly under the round figure still does.
        ASSERT_TRUE(waitUntil([&] { return std::abs(volume->volume() - percent / 100.0f) < 0.005f; }));
        const QString printed = pactlShows();
        EXPECT_EQ(printed, set);
        // Three copies of the printed text, one for each view that notchShows() lists.
        EXPECT_EQ(notchShows(), QStringList(3, printed));
    }

    // One key step from 70 % goes to the next step, 75 %, both in the mixer and in the peek.
    server->pactl({QStringLiteral("set-sink-volume"), QStringLiteral("test"), QStringLiteral("70%")});
    ASSERT_TRUE(waitUntil([&] { return std::abs(volume->volume() - 0.7f) < 0.005f; }));
    // Steps land on sixteenths: from just under 0.7 the next one up is 12/16 = 0.75, not 0.7 +
    // 0.0625 = 0.7625.
    volume->volumeUp();
    EXPECT_TRUE(waitUntil([&] { return pactlShows() == QLatin1String("75%"); })) << pactlShows().toStdString();
    clock.runPending();
    const SneakPeek& peek = VessaViewCoordinator::shared().sneakPeek();
    EXPECT_TRUE(peek.show);
    EXPECT_EQ(levels::percentageText(peek.value), QStringLiteral("75%"));
    EXPECT_EQ(notchShows(), QStringList(3, QStringLiteral("75%")));
    // And back down to 70 % by way of the step below (69 %), as the mixer prints it.
    volume->volumeDown();
    // One step down from 12/16 is 11/16 = 0.6875, which the mixer rounds to 69%.
    EXPECT_TRUE(waitUntil([&] { return pactlShows() == QLatin1String("69%"); })) << pactlShows().toStdString();
    clock.runPending();
    EXPECT_EQ(notchShows(), QStringList(3, pactlShows()));
}

TEST_F(PulseAudioShownLevel, AnUnevenBalanceIsReadAsItsAverageAndKept)
{
    // From another level first, so that the wait below cannot be met by a level the sink
    // already had before the uneven one arrived.
    server->pactl({QStringLiteral("set-sink-volume"), QStringLiteral("test"), QStringLiteral("20%")});
    ASSERT_TRUE(waitUntil([&] { return std::abs(volume->volume() - 0.2f) < 0.005f; }));
    // Two values set the left and right channels separately. Their average, (40 + 60) / 2, is the
    // 50% that the notch shows.
    server->pactl({QStringLiteral("set-sink-volume"), QStringLiteral("test"), QStringLiteral("40%"), QStringLiteral("60%")});
    ASSERT_TRUE(waitUntil([&] { return std::abs(volume->volume() - 0.5f) < 0.005f; }));
    EXPECT_EQ(notchShows().first(), QStringLiteral("50%"));
    // The step takes the average from 0.5 to 0.5625, a factor of 1.125. The channels become 45%
    // and 67.5%, which is printed as 68%, so the balance of 2 to 3 is kept.
    volume->volumeUp();
    // Both channels moved up by the same factor: the average is the step's level.
    EXPECT_TRUE(waitUntil([&] {
        const QString line = server->pactl({QStringLiteral("get-sink-volume"), QStringLiteral("test")});
        return line.contains(QLatin1String("45%")) && line.contains(QLatin1String("68%"));
    })) << server->pactl({QStringLiteral("get-sink-volume"), QStringLiteral("test")}).toStdString();
    // The narrow tolerance makes sure that the exact average is read back, not one rounded to
    // whole percentages.
    EXPECT_TRUE(waitUntil([&] { return std::abs(volume->volume() - 0.5625f) < 0.001f; }));
}

// ---- rules, on a fake device --------------------------------------------------------------

class VolumeRules : public tindral::test::ShellFixture {
protected:
    // The shell's trust checks say yes, so "hudReplacement" stays on.
    void SetUp() override
    {
        ShellFixture::SetUp();
        trusted.emplace();
    }
    void TearDown() override
    {
        trusted.reset();
        ShellFixture::TearDown();
    }
    std::optional<test::TrustedHudServices> trusted;
    // Builds a manager on a new fake device. Each call points out at that device, which the
    // returned manager owns, so out must not be used once the manager is gone. With hasMute false
    // the device has no mute of its own, and the manager has to mute in software.
    std::unique_ptr<VolumeManager> make(bool hasMute, float level, bool muted = false)
    {
        auto device = std::make_unique<test::FakeAudioOutput>();
        device->mute = hasMute;
        device->level = level;
        device->muted = muted;
        out = device.get();
        return std::make_unique<VolumeManager>(std::move(device));
    }
    test::FakeAudioOutput* out = nullptr;
};

TEST_F(VolumeRules, KeyStepsFineStepsAndTheEdges)
{
    struct Row {
        const char* what;
        float start;
        bool up;
        float divisor;
        float expected;
    };
    // A full step is 1/16 = 0.0625, and the divisor makes it finer: 0.0625 / 4 = 0.015625.
    const Row rows[] = {
        {"one step up", 0.5f, true, 1, 0.5625f},
        {"one step down", 0.5f, false, 1, 0.4375f},
        {"fine step (Alt+Shift)", 0.5f, true, 4, 0.515625f},
        {"full stays full", 1.0f, true, 1, 1.0f},
        // Set over 100 % in a mixer: a step up keeps it, a step down goes one step down.
        {"over full stays where it is", 1.5f, true, 1, 1.5f},
        {"over full steps down from where it is", 1.5f, false, 1, 1.4375f},
        {"near zero clamps to zero", 0.03f, false, 1, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto volume = make(true, r.start);
        r.up ? volume->volumeUp(r.divisor) : volume->volumeDown(r.divisor);
        // The device is written during the key press itself; the published level is compared only
        // after the pending work has run.
        EXPECT_FLOAT_EQ(out->level, r.expected);
        clock.runPending();
        EXPECT_FLOAT_EQ(volume->volume(), r.expected);
        EXPECT_TRUE(volume->lastChange().isValid());
    }
}

// A step goes to the next mark of its size whose shown percentage differs: the levels the
// server keeps for whole percentages sit a hair under them.
TEST_F(VolumeRules, StepsLandOnTheNextMarkThatShows)
{
    // This is 0.699997, just under 0.7, so a step that took it as lying below a 70% mark would
    // seem to do nothing.
    const float seventy = 45875 / 65536.0f;   // "70%" as the server keeps it
    struct Row {
        const char* what;
        float from;
        float delta;
        float expected;
    };
    // Marks are whole multiples of the step. From 0.7 a fine step up would first meet 45/64 =
    // 0.703125, which still shows 70%, so it goes on to 46/64 = 0.71875. The marks continue above
    // full: 1.3 lies between 20/16 and 21/16, so a step down gives 1.25 rather than 1.2375.
    const Row rows[] = {
        {"from 70 up: 75", seventy, 0.0625f, 0.75f},
        {"from 70 down: 68.75", seventy, -0.0625f, 0.6875f},
        {"on a mark: one step", 0.5f, 0.0625f, 0.5625f},
        {"a hair under a mark counts as on it", 0.5f - 1e-7f, 0.0625f, 0.5625f},
        {"a mark that shows the same percentage is passed", 0.7f, 0.015625f, 0.71875f},
        {"fine step down from 68.75", 0.6875f, -0.015625f, 0.671875f},
        {"full stays full", 1.0f, 0.0625f, 1.0f},
        {"just under full goes to full", 0.996f, 0.0625f, 1.0f},
        {"near zero goes to zero", 0.03f, -0.0625f, 0.0f},
        // Over 100 % (set in a mixer): down goes one step from where it is, up stays.
        {"over the range steps down from where it is", 1.3f, -0.0625f, 1.25f},
        {"over the range stays on a step up", 1.3f, 0.0625f, 1.3f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_FLOAT_EQ(VolumeManager::steppedLevel(r.from, r.delta), r.expected);
    }
    // Sixteen steps from silence are full; every fine step shows a new percentage.
    float level = 0;
    for (int i = 0; i < 16; ++i)
        level = VolumeManager::steppedLevel(level, 0.0625f);
    EXPECT_FLOAT_EQ(level, 1.0f);
    // Fine marks are 1.5625 points apart, more than one whole percentage, so two neighbours never
    // round to the same figure. The loop relies on each step moving up: one that stayed in place
    // below 1 would keep it from ending.
    for (float from = 0; from < 1; from = VolumeManager::steppedLevel(from, 0.015625f))
        EXPECT_NE(levels::percent(VolumeManager::steppedLevel(from, 0.015625f)), levels::percent(from)) << from;
}

TEST_F(VolumeRules, TwentyQuickPressesMoveTwentySteps)
{
    auto volume = make(true, 0.0f);
    // No pending work runs between the presses, so each step has to build on the level the press
    // before it set. Ten steps give 10 × 0.0625 = 0.625, and ten fine ones add 0.15625 to reach
    // 0.78125.
    for (int i = 0; i < 10; ++i)
        volume->volumeUp();
    EXPECT_FLOAT_EQ(out->level, 0.625f);
    for (int i = 0; i < 10; ++i)
        volume->volumeUp(4);
    EXPECT_FLOAT_EQ(out->level, 0.625f + 10 * 0.015625f);
    clock.runPending();
    EXPECT_FLOAT_EQ(volume->volume(), 0.78125f);
}

TEST_F(VolumeRules, StepsAskForTheVolumePeekOnlyWithHudReplacement)
{
    for (bool replacement : {false, true}) {
        SCOPED_TRACE(replacement);
        write(keys::hudReplacement, replacement);
        // The coordinator is shared and outlives each round, so the peek is first set to a hidden
        // one of another type. What is found afterwards then comes from this key press.
        VessaViewCoordinator::shared().assignSneakPeek(SneakPeek{false, SneakContentType::music, 0, QString()});
        clock.runPending();
        auto volume = make(true, 0.5f);
        volume->volumeUp();
        clock.runPending();
        const SneakPeek& peek = VessaViewCoordinator::shared().sneakPeek();
        EXPECT_DOUBLE_EQ(VessaViewCoordinator::shared().sneakPeekDuration(), 1.5);
        EXPECT_EQ(peek.show, replacement);
        if (replacement) {
            EXPECT_EQ(peek.type, SneakContentType::volume);
            EXPECT_DOUBLE_EQ(peek.value, 0.5625);
        }
    }
}

TEST_F(VolumeRules, SoftwareMuteRemembersTheLevel)
{
    struct Row {
        const char* what;
        float start;
        float restored;
    };
    // Muting stores a level only if it is above 0.001. From 0.001 itself the stored value stays at
    // its initial 0.2, so unmuting brings back something that can be heard rather than near
    // silence.
    const Row rows[] = {
        {"a level is remembered", 0.6f, 0.6f},
        {"a level of 0.001 or less keeps the remembered one (0.2 at first)", 0.001f, 0.2f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        write(keys::hudReplacement, true);
        // The device has no mute of its own, so muting means writing level 0 and unmuting means
        // writing the remembered level back.
        auto volume = make(false, r.start);
        volume->toggleMuteFromKey();
        EXPECT_TRUE(volume->softwareMuted());
        EXPECT_FLOAT_EQ(out->level, 0.0f);
        clock.runPending();
        EXPECT_TRUE(volume->isMuted());
        EXPECT_DOUBLE_EQ(VessaViewCoordinator::shared().sneakPeek().value, 0.0);

        volume->toggleMuteFromKey();
        EXPECT_FALSE(volume->softwareMuted());
        EXPECT_FLOAT_EQ(out->level, r.restored);
        clock.runPending();
        EXPECT_FALSE(volume->isMuted());
        EXPECT_FLOAT_EQ(volume->volume(), r.restored);
        // The peek shows the restored level, not the 0 the device held while muted.
        EXPECT_DOUBLE_EQ(VessaViewCoordinator::shared().sneakPeek().value, double(r.restored));
    }
}

TEST_F(VolumeRules, MuteKeyOnADeviceMuteShowsZeroThenTheLevel)
{
    write(keys::hudReplacement, true);
    auto volume = make(true, 0.7f);
    volume->toggleMuteFromKey();
    clock.runPending();
    EXPECT_TRUE(out->muted);
    // The device keeps its level while its own mute is on, so the peek's 0 stands for the mute and
    // not for the level.
    EXPECT_DOUBLE_EQ(VessaViewCoordinator::shared().sneakPeek().value, 0.0);
    volume->toggleMuteFromKey();
    clock.runPending();
    EXPECT_FALSE(out->muted);
    // The float 0.7f is not exactly 0.7 once widened to double, hence the tolerance.
    EXPECT_NEAR(VessaViewCoordinator::shared().sneakPeek().value, 0.7, 1e-6);
}

TEST_F(VolumeRules, DeviceReportsMarkChangesAndTellOthersFromOurs)
{
    auto volume = make(true, 0.5f);
    QSignalSpy external(volume.get(), &VolumeManager::externalChange);
    // The fake passes its report on during the call, so no pending work has to run before the
    // checks.
    out->changeElsewhere(0.3f, false);
    EXPECT_FLOAT_EQ(volume->volume(), 0.3f);
    ASSERT_EQ(external.count(), 1);
    // The level is the same as before and only the mute differs, yet this counts as a change. The
    // signal carries 0, the level as heard, instead of the stored 0.3.
    out->changeElsewhere(0.3f, true);
    ASSERT_EQ(external.count(), 2);
    EXPECT_FLOAT_EQ(external.last().at(0).toFloat(), 0.0f);

    volume->setOutputVolume(0.9);   // unmutes and sets: our own
    // The device reports back exactly the state the manager has just set. Such an echo must not be
    // taken for someone else's change, so the count stays at 2.
    out->changeElsewhere(out->level, out->muted);
    EXPECT_EQ(external.count(), 2);
}
