/*
 * Checks the closed notch layer by layer, from pure rules up to the live model. The first tests
 * build an Inputs value and ask topRow, sneakRow and the size functions for an answer, with no
 * state outside that value. The next ones send a level through sendEventBack into volume and
 * brightness managers that sit on fake devices, and read what those devices were asked to do. The
 * last group drives ClosedNotchModel through the shared stores, the coordinator and the view
 * model, then covers the texts and the greeting. In the fixture tests deferred work runs only when
 * the test turns the clock, so what is asserted before and after runPending() or advance() tells
 * immediate effects from queued ones.
 */
#include "ContentViewFixture.h"
#include "support/FakeAudioOutput.h"

#include "shell/ClosedDuvivSize.h"
#include "duviv/ClosedNotchModel.h"
#include "duviv/ClosedGreetingState.h"
#include "hud/HudSettings.h"
#include "hud/BrightnessManager.h"
#include "hud/VolumeManager.h"
#include "shell/LiveActivityState.h"
#include "tasks/TasksFeature.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace tindral;
using namespace tindral::closedcontent;
using S = SneakContentType;

namespace {

// A closed notch 185 × 32 with nothing to show.
Inputs base()
{
    // All other fields keep their defaults, and the tables rely on them: base() itself stands for
    // "paused, player idle" and for "no peek".
    Inputs in;
    in.notch.W = 185;
    in.notch.H = 32;
    return in;
}

// Each change of the inputs, one after the other.
using Change = std::function<void(Inputs&)>;

// Starts from a fresh base() each time, so rows cannot affect one another. Where two changes write
// the same field, the later one wins.
Inputs with(std::initializer_list<Change> changes)
{
    Inputs in = base();
    for (const Change& c : changes)
        c(in);
    return in;
}

const Change open = [](Inputs& in) { in.notch.open = true; };
const Change hidden = [](Inputs& in) { in.notch.hideOnClosed = true; };
const Change message = [](Inputs& in) { in.notch.hasLiveMessage = true; };
const Change focusSession = [](Inputs& in) { in.notch.hasFocusSessions = true; };
const Change focusOff = [](Inputs& in) { in.notch.showTaskFocusLiveActivity = false; };
const Change liveTimers = [](Inputs& in) { in.notch.hasLiveTimers = true; };
const Change timersOff = [](Inputs& in) { in.notch.showTimersLiveActivity = false; };
// Both fields are set because either one is enough for the music row: a paused player that is not
// idle shows it too.
const Change playing = [](Inputs& in) {
    in.notch.isPlaying = true;
    in.notch.isPlayerIdle = false;
};
const Change pausedNotIdle = [](Inputs& in) {
    in.notch.isPlaying = false;
    in.notch.isPlayerIdle = false;
};
const Change musicOff = [](Inputs& in) { in.notch.musicLiveActivityEnabled = false; };
const Change face = [](Inputs& in) { in.notch.showNotHumanFace = true; };
const Change inlineHUD = [](Inputs& in) { in.inlineHUD = true; };
const Change inlineStyle = [](Inputs& in) { in.notch.inlineSneakPeekStyle = true; };
const Change powerOff = [](Inputs& in) { in.notch.showPowerStatusNotifications = false; };

// The type is captured by value, since the returned function runs after this call has ended.
Change expanding(S type)
{
    return [type](Inputs& in) {
        in.notch.expandingShow = true;
        in.notch.expandingType = type;
    };
}

// A peek is kept beside the notch inputs, not in the expanding fields, so one row can hold an
// expanding battery item and a volume peek at the same time.
Change peek(S type)
{
    return [type](Inputs& in) {
        in.sneakShow = true;
        in.sneakType = type;
    };
}

} // namespace

// ---- the rules --------------------------------------------------------------------------

TEST(ClosedNotchRules, TopRowTakesTheFirstRuleThatApplies)
{
    struct Row {
        const char* what;
        Inputs in;
        TopRow expected;
    };
    // Most rows set several things at once, so that the result fixes which rule wins. An expanding
    // battery item holds back the activities even when its own row is switched off: with powerOff,
    // message and playing set, the result is plain. An expanding music item holds back only the
    // message and lets music through. The inline HUD takes volume and download peeks here, but not
    // battery, music, task or wellness ones.
    const std::vector<Row> rows = {
        {"nothing to show", base(), TopRow::plain},
        {"open", with({open}), TopRow::header},
        {"open with everything", with({open, message, playing, expanding(S::battery), peek(S::volume), inlineHUD}),
         TopRow::header},
        // Power event.
        {"battery item", with({expanding(S::battery), message, playing}), TopRow::battery},
        {"battery item, setting off: blocks the activities", with({expanding(S::battery), powerOff, message, playing}),
         TopRow::plain},
        {"battery item, setting off, inline HUD peek",
         with({expanding(S::battery), powerOff, inlineHUD, peek(S::volume)}), TopRow::inlineHUD},
        {"battery item, setting off, idle face", with({expanding(S::battery), powerOff, face}), TopRow::plain},
        {"battery peek (not the expanding item)", with({peek(S::battery), inlineHUD, message}), TopRow::message},
        // Inline HUD.
        {"volume peek, inline HUD", with({peek(S::volume), inlineHUD, playing}), TopRow::inlineHUD},
        {"download peek, inline HUD", with({peek(S::download), inlineHUD}), TopRow::inlineHUD},
        {"volume peek, HUD under the notch", with({peek(S::volume), playing}), TopRow::music},
        {"music peek, inline HUD", with({peek(S::music), inlineHUD, playing}), TopRow::music},
        {"task peek, inline HUD", with({peek(S::task), inlineHUD}), TopRow::plain},
        {"wellness peek, inline HUD", with({peek(S::wellness), inlineHUD, focusSession}), TopRow::taskFocus},
        // Message, then focus, then timers.
        {"message over focus and timers", with({message, focusSession, liveTimers, playing}), TopRow::message},
        {"focus over timers", with({focusSession, liveTimers, playing}), TopRow::taskFocus},
        {"timers", with({liveTimers, playing}), TopRow::timers},
        {"focus switched off: timers", with({focusSession, focusOff, liveTimers}), TopRow::timers},
        {"timers switched off", with({liveTimers, timersOff}), TopRow::plain},
        {"message while hidden", with({message, hidden}), TopRow::plain},
        {"message under an expanding music item", with({message, expanding(S::music), playing}), TopRow::music},
        // Music.
        {"playing", with({playing}), TopRow::music},
        {"paused, player not idle", with({pausedNotIdle}), TopRow::music},
        {"paused, player idle", base(), TopRow::plain},
        {"playing, activity switched off", with({playing, musicOff}), TopRow::plain},
        {"playing, hidden", with({playing, hidden}), TopRow::plain},
        {"playing with an expanding music item", with({playing, expanding(S::music), inlineStyle}), TopRow::music},
        // Idle face.
        {"idle face", with({face}), TopRow::quibPeek},
        {"idle face while hidden", with({face, hidden}), TopRow::plain},
        {"music off, paused not idle, face on", with({musicOff, pausedNotIdle, face}), TopRow::plain},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The names are compared rather than the enum values, so a mismatch is readable in the
        // failure text.
        EXPECT_EQ(caseName(topRow(r.in)), caseName(r.expected));
    }
    // The greeting overrides the rows (the model shows it alone).
    EXPECT_TRUE(showsGreeting(with({[](Inputs& in) { in.notch.helloAnimationRunning = true; }})));
    EXPECT_FALSE(showsGreeting(with({message})));
}

TEST(ClosedNotchRules, SneakRowFollowsThePeekKind)
{
    struct Row {
        const char* what;
        Inputs in;
        SneakRow expected;
    };
    // The system kinds (volume, brightness, backlight, mic, download) share one row. A volume peek
    // still shows on a hidden notch, where wellness and music do not. The inline HUD removes the
    // volume row because the top row shows it instead, but it leaves wellness alone.
    const std::vector<Row> rows = {
        {"no peek", base(), SneakRow::none},
        {"volume", with({peek(S::volume)}), SneakRow::systemIndicator},
        {"brightness", with({peek(S::brightness)}), SneakRow::systemIndicator},
        {"backlight", with({peek(S::backlight)}), SneakRow::systemIndicator},
        {"mic", with({peek(S::mic)}), SneakRow::systemIndicator},
        {"download", with({peek(S::download)}), SneakRow::systemIndicator},
        {"volume with the inline HUD", with({peek(S::volume), inlineHUD}), SneakRow::none},
        {"volume while open", with({peek(S::volume), open}), SneakRow::none},
        {"volume while hidden", with({peek(S::volume), hidden}), SneakRow::systemIndicator},
        {"wellness", with({peek(S::wellness), inlineHUD}), SneakRow::wellness},
        {"wellness while hidden", with({peek(S::wellness), hidden}), SneakRow::none},
        {"task", with({peek(S::task)}), SneakRow::task},
        {"task while open", with({peek(S::task), open}), SneakRow::none},
        {"music, standard style", with({peek(S::music), playing}), SneakRow::music},
        {"music, inline style", with({peek(S::music), inlineStyle}), SneakRow::none},
        {"music while hidden", with({peek(S::music), hidden}), SneakRow::none},
        {"battery", with({peek(S::battery)}), SneakRow::none},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(caseName(sneakRow(r.in)), caseName(r.expected));
    }
}

TEST(ClosedNotchRules, ActivitySizesAtHeightZeroAndThirtyTwo)
{
    // The expected numbers follow from W = 185: 459 is 185 + 274, 179 is 185 − 6, 165 is 185 − 20
    // and the battery block's 195 is 185 + 10. Activity heights are H + 12, so they stay at 12
    // when H is 0.
    const double W = 185;
    // H = 0: the notch hidden on a display without a camera housing.
    EXPECT_EQ(messageActivitySize(W, 0), (Size{459, 12}));
    EXPECT_EQ(messageActivitySize(W, 32), (Size{459, 44}));
    EXPECT_EQ(activityBlockWidth(W), 179);
    EXPECT_EQ(sideActivityWidth(W), 459);
    EXPECT_EQ(activityHeight(0), 12);
    EXPECT_EQ(activityHeight(32), 44);
    EXPECT_EQ(quibPeekStripSize(W, 0), (Size{195, 0}));
    EXPECT_EQ(quibPeekStripSize(W, 32), (Size{215, 32}));
    EXPECT_EQ(plainStripSize(W, 0), (Size{165, 0}));
    EXPECT_EQ(plainStripSize(W, 32), (Size{165, 32}));
    // A notch narrower than the 20 taken off would give 12 − 20 = −8; the width is held at 0.
    EXPECT_EQ(plainStripSize(12, 32), (Size{0, 32}));
    EXPECT_EQ(batteryBlockWidth(W), 195);
    // The header is at least 34 high and grows with the notch only beyond that, as 40 shows.
    EXPECT_EQ(headerHeight(0), 34);
    EXPECT_EQ(headerHeight(32), 34);
    EXPECT_EQ(headerHeight(40), 40);

    // Opacity falls by 0.1 for each unit of progress in either direction and stops at 0.7.
    // Progress −2 gives 1 − 0.2 = 0.8; 3 just reaches the floor, and −30 is held there.
    const std::pair<double, double> fades[] = {{0, 1.0}, {1, 0.9}, {-2, 0.8}, {3, 0.7}, {-30, 0.7}};
    for (auto [progress, opacity] : fades)
        EXPECT_NEAR(headerOpacity(progress), opacity, 1e-12) << progress;
}

// ---- the level sent back by the system HUD ---------------------------------------------

namespace {

// Stands in for the display's backlight and answers within setLevel itself, so any delay a test
// sees comes from the manager and not from the device.
class FakeBacklight : public DisplayBacklight {
public:
    std::optional<float> level() const override { return current; }
    void setLevel(float l, std::function<void(bool)> done) override
    {
        // Recorded before the answer is decided, so refused levels are listed as well.
        requested.push_back(l);
        // A refusal leaves the current level as it was and reports false through the callback.
        if (accept)
            current = l;
        done(accept);
    }
    std::optional<float> current = 0.4f;
    bool accept = true;
    std::vector<float> requested;
};

} // namespace

class SendEventBackTest : public tindral::test::ShellFixture {
protected:
    VolumeManager makeVolume(bool muted)
    {
        auto device = std::make_unique<test::FakeAudioOutput>();
        device->muted = muted;
        // The pointer has to be taken before the move, which leaves `device` null. The manager
        // owns the fake from then on, so `output` is valid only while that manager lives.
        output = device.get();
        // Returned as a temporary, it is constructed directly in the caller's variable and needs
        // no move constructor; a named local would need one.
        return VolumeManager(std::move(device));
    }
    test::FakeAudioOutput* output = nullptr;
};

TEST_F(SendEventBackTest, VolumeUnmutesMutesAndClamps)
{
    struct Row {
        const char* what;
        bool muted;
        double level;
        std::vector<std::string> calls;
        bool mutedAfter;
        float published;
    };
    // The order of the calls matters. A muted output is unmuted before a level above 0 is set, and
    // for level 0 the volume goes first and the mute follows. An output already muted gets no
    // second mute. Levels are clamped to 0..1 before use, so 1.7 reaches the device as 100 and
    // minus infinity as 0.
    const std::vector<Row> rows = {
        {"1.7, not muted: level 1, mute left alone", false, 1.7, {"volume 100"}, false, 1.0f},
        {"1.7, muted: unmuted first", true, 1.7, {"unmute", "volume 100"}, false, 1.0f},
        {"0.5, muted: unmuted first", true, 0.5, {"unmute", "volume 50"}, false, 0.5f},
        {"0, not muted: muted after", false, 0, {"volume 0", "mute"}, true, 0.0f},
        {"0, muted: stays muted", true, 0, {"volume 0"}, true, 0.0f},
        {"-0.3, not muted: clamped to 0 and muted", false, -0.3, {"volume 0", "mute"}, true, 0.0f},
        {"minus infinity, muted", true, -std::numeric_limits<double>::infinity(), {"volume 0"}, true, 0.0f},
        {"0.25, not muted", false, 0.25, {"volume 25"}, false, 0.25f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // New managers for each row, so the list of calls starts empty and holds this row's calls
        // alone.
        VolumeManager volume = makeVolume(r.muted);
        BrightnessManager brightness(std::make_unique<FakeBacklight>());
        sendEventBack(S::volume, r.level, volume, brightness);
        EXPECT_EQ(output->calls, r.calls);
        EXPECT_EQ(volume.isOutputMuted(), r.mutedAfter);
        // The device's mute is checked straight after the call; the published mute, volume and
        // time of change are read once the queued work has run.
        clock.runPending();
        EXPECT_EQ(volume.isMuted(), r.mutedAfter);
        EXPECT_FLOAT_EQ(volume.volume(), r.published);
        EXPECT_TRUE(volume.lastChange().isValid());
    }
}

TEST_F(SendEventBackTest, VolumeWithoutADeviceMuteUsesTheSoftwareMute)
{
    auto device = std::make_unique<test::FakeAudioOutput>();
    // The fake now offers no mute of its own, so the manager has to remember the mute itself.
    device->mute = false;
    test::FakeAudioOutput* out = device.get();
    VolumeManager volume(std::move(device));
    BrightnessManager brightness(std::make_unique<FakeBacklight>());
    sendEventBack(S::volume, 0, volume, brightness);
    EXPECT_TRUE(volume.isOutputMuted());
    // No "mute" call reaches the device, yet the output counts as muted.
    EXPECT_EQ(out->calls, std::vector<std::string>{"volume 0"});
    // A level above 0 lifts the software mute too, just as it lifts a device's.
    sendEventBack(S::volume, 0.6, volume, brightness);
    EXPECT_FALSE(volume.isOutputMuted());
    EXPECT_FLOAT_EQ(out->level, 0.6f);
}

TEST_F(SendEventBackTest, BrightnessGoesOnTheNextTurnClampedAndOtherKindsDoNothing)
{
    VolumeManager volume = makeVolume(false);
    auto backlight = std::make_unique<FakeBacklight>();
    FakeBacklight* light = backlight.get();
    BrightnessManager brightness(std::move(backlight));
    // Created before the first change, so that the single report expected below is the one for
    // level 1.
    QSignalSpy changed(&brightness, &BrightnessManager::changed);

    sendEventBack(S::brightness, 1.7, volume, brightness);
    EXPECT_TRUE(light->requested.empty());   // not synchronously
    clock.runPending();
    ASSERT_EQ(light->requested, std::vector<float>{1.0f});
    EXPECT_FLOAT_EQ(brightness.brightness(), 1.0f);
    EXPECT_EQ(changed.count(), 1);

    sendEventBack(S::brightness, -2, volume, brightness);
    // The list now holds 1 and 0, hence the look at its last entry: −2 is clamped to 0.
    clock.runPending();
    EXPECT_FLOAT_EQ(light->requested.back(), 0.0f);

    // A refused level schedules a refresh instead of publishing the request.
    light->accept = false;
    light->current = 0.3f;
    sendEventBack(S::brightness, 0.8, volume, brightness);
    // Two turns are needed: the first sends 0.8 and is refused, the second runs the refresh, which
    // reads the device's 0.3.
    clock.runPending();
    clock.runPending();
    EXPECT_FLOAT_EQ(brightness.brightness(), 0.3f);

    // Counted after the refused request, which is in the list as well, so growth from here on
    // could come only from the calls below.
    const size_t before = light->requested.size();
    // Backlight and mic have an indicator row like volume does, but a level sent back for them
    // reaches neither device.
    for (S other : {S::backlight, S::mic, S::music, S::battery, S::download, S::wellness, S::task})
        sendEventBack(other, 0.5, volume, brightness);
    clock.runPending();
    EXPECT_EQ(light->requested.size(), before);
    EXPECT_TRUE(output->calls.empty());

    // A level that is not a number changes nothing.
    sendEventBack(S::volume, std::numeric_limits<double>::quiet_NaN(), volume, brightness);
    // NaN compares false with both bounds, so clamping alone would let it through to the device.
    sendEventBack(S::brightness, std::numeric_limits<double>::quiet_NaN(), volume, brightness);
    clock.runPending();
    EXPECT_TRUE(output->calls.empty());
    EXPECT_EQ(light->requested.size(), before);
}

// ---- the model over the shared state --------------------------------------------------

class ClosedNotchModelTest : public tindral::test::ContentViewFixture {
protected:
    void SetUp() override
    {
        ContentViewFixture::SetUp();
        model = std::make_unique<ClosedNotchModel>();
        model->setVm(vm.get());
        clock.runPending();   // the view model derives whether the closed notch hides
        // Stops here if the notch hides, because the activities the tests below expect do not show
        // on a hidden notch.
        ASSERT_FALSE(vm->hideOnClosed());
    }
    void TearDown() override
    {
        // The model was given a plain pointer to the fixture's view model, so it goes before the
        // fixture takes that down.
        model.reset();
        // The music manager is shared by the whole process. It is put back to paused and idle so
        // that the next test starts from a plain row.
        MusicManager::shared().setPlaying(false);
        MusicManager::shared().setPlayerIdle(true);
        ContentViewFixture::TearDown();
    }
    std::unique_ptr<ClosedNotchModel> model;
};

TEST_F(ClosedNotchModelTest, FollowsTheStoresAndTheCoordinator)
{
    // Sizes are taken from the view model, not written as numbers, so the expectations below hold
    // for whatever display the fixture sets up.
    const double W = vm->closedDuvivSize().width();
    const double H = vm->effectiveClosedDuvivHeight();
    ASSERT_GT(H, 0);
    EXPECT_EQ(model->topRowName(), "plain");
    EXPECT_DOUBLE_EQ(model->plainStripWidth(), W - 20);
    QSignalSpy changed(model.get(), &ClosedNotchModel::changed);

    // Playing is left alone: a player that is merely not idle is enough for the music row.
    MusicManager::shared().setPlayerIdle(false);
    EXPECT_EQ(model->topRowName(), "music");
    EXPECT_TRUE(model->standardMusic());

    TaskFocusState session;
    session.title = QStringLiteral("Write report");
    // The activities are switched on from the lowest rank upwards and none is removed, so each new
    // row has to displace the one before it.
    session.endsAt = clock.wallNow().addSecs(25 * 60);
    focus.setSessions({session});
    EXPECT_EQ(model->topRowName(), "taskFocus");
    EXPECT_DOUBLE_EQ(model->activityBlockWidth(), W - 6);
    EXPECT_DOUBLE_EQ(model->activityHeight(), H + 12);

    messages.setLive(LiveMessage{QUuid::createUuid(), QStringLiteral("Hi"), clock.wallNow(), std::nullopt});
    EXPECT_EQ(model->topRowName(), "message");
    EXPECT_DOUBLE_EQ(model->messageWidth(), W + 274);
    // A lower bound, since a single change in a store may be reported more than once.
    EXPECT_GE(changed.count(), 3);

    // A volume peek: under the message while the HUD is not inline; in its place when it is.
    coordinator->assignSneakPeek(SneakPeek{true, S::volume, 0.4, QString()});
    EXPECT_EQ(model->topRowName(), "message");
    EXPECT_EQ(model->sneakRowName(), "systemIndicator");
    // Only the setting changes and the peek stays the same: it moves from the row below into the
    // top row, ahead of the message that is still live.
    write(keys::inlineHUD, true);
    EXPECT_EQ(model->topRowName(), "inlineHUD");
    EXPECT_EQ(model->sneakRowName(), "none");

    vm->open();
    clock.runPending();
    EXPECT_EQ(model->topRowName(), "header");
    EXPECT_DOUBLE_EQ(model->headerHeight(), std::max(H, 34.0));
    // Two units of progress take 0.2 off the full opacity; the sign does not matter.
    model->setGestureProgress(-2);
    EXPECT_NEAR(model->headerOpacity(), 0.8, 1e-12);
}

TEST_F(ClosedNotchModelTest, GreetingIsSizedByTheMainDisplayAndEndsThroughTheViewModel)
{
    // A window on the external monitor: the greeting still takes the main display's width.
    VessaViewModel external(test::uuidOf(test::externalMonitor()));
    model->setVm(&external);
    // Music and a volume peek are both set first, so the greeting has to override a top row and a
    // sneak row that would otherwise show.
    MusicManager::shared().setPlaying(true);
    coordinator->assignSneakPeek(SneakPeek{true, S::volume, 0.4, QString()});
    coordinator->setHelloAnimationRunning(true);
    EXPECT_TRUE(model->greeting());
    EXPECT_EQ(model->topRowName(), "greeting");
    EXPECT_EQ(model->sneakRowName(), "none");
    EXPECT_DOUBLE_EQ(model->helloWidth(), closedDuvivSize(std::nullopt).width());
    // Makes sure the two displays really differ in width; without that, the check above would pass
    // whichever display was used.
    EXPECT_NE(model->helloWidth(), external.closedDuvivSize().width());

    model->finishHelloAnimation();
    // Finishing is queued, so the flag is still set when the call returns and falls only once the
    // clock runs.
    EXPECT_TRUE(coordinator->helloAnimationRunning());   // on the next turn
    clock.runPending();
    EXPECT_FALSE(coordinator->helloAnimationRunning());
    EXPECT_FALSE(model->greeting());
    EXPECT_NE(model->topRowName(), "greeting");
}

TEST_F(ClosedNotchModelTest, SendEventBackUsesTheCurrentPeekKind)
{
    auto device = std::make_unique<test::FakeAudioOutput>();
    test::FakeAudioOutput* out = device.get();
    VolumeManager volume(std::move(device));
    // The model's sendEventBack takes only a level, so the manager it should reach is installed as
    // the shared one.
    VolumeManager::setShared(&volume);
    coordinator->assignSneakPeek(SneakPeek{true, S::volume, 0.4, QString()});
    model->sendEventBack(1.7);
    EXPECT_EQ(out->calls, std::vector<std::string>{"volume 100"});
    // The kind is looked up at each call, not remembered: after this switch to music the same
    // method sends nothing, and the count stays at 1.
    coordinator->assignSneakPeek(SneakPeek{true, S::music, 0, QString()});
    model->sendEventBack(0.2);
    EXPECT_EQ(out->calls.size(), 1u);
    // Queued volume work runs while `volume` still exists, and the shared pointer is cleared
    // before this local is destroyed; otherwise later tests would reach a dead manager.
    clock.runPending();
    VolumeManager::setShared(nullptr);
}

// ---- closed notch texts -----------------------------------------------------------------

TEST(ClosedNotchTexts, DurationsAndTimes)
{
    EXPECT_EQ(formatDuration(0), "0:00");
    // Fractions of a second round up: 59.2 becomes 60 and reads 1:00, where rounding to the
    // nearest would give 0:59.
    EXPECT_EQ(formatDuration(59.2), "1:00");
    EXPECT_EQ(formatDuration(61), "1:01");
    EXPECT_EQ(formatDuration(3600), "1:00:00");
    // Hours appear from 3600 on, and the minutes are then padded to two digits: 3725 is 3600 + 2 ×
    // 60 + 5, so 1:02:05.
    EXPECT_EQ(formatDuration(3725), "1:02:05");
    EXPECT_EQ(formatDuration(-5), "0:00");
    EXPECT_EQ(formatDuration(std::numeric_limits<double>::quiet_NaN()), "0:00");

    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    TaskFocusState running;
    running.endsAt = now.addSecs(90);
    EXPECT_DOUBLE_EQ(focusRemaining(running, now), 90);
    // By then the end lies 110 seconds in the past, and the remainder is held at 0 instead of
    // going negative.
    EXPECT_DOUBLE_EQ(focusRemaining(running, now.addSecs(200)), 0);
    TaskFocusState paused;
    // A paused session has no end time set here; its stored remainder is returned whatever `now`
    // is.
    paused.remainingWhenPaused = 42;
    EXPECT_DOUBLE_EQ(focusRemaining(paused, now), 42);
}

TEST_F(ClosedNotchModelTest, GreetingFinishesOnce)
{
    ClosedNotchGreetingState greeting;
    QSignalSpy finished(&greeting, &ClosedNotchGreetingState::finished);
    greeting.start();
    // Half way through, the mascot is up and nothing has been reported yet.
    clock.advance(ClosedNotchGreetingState::kDefaultDuration / 2);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(greeting.mascotVisible());
    clock.advance(ClosedNotchGreetingState::kDefaultDuration);
    // One and a half durations have passed, so the greeting has ended. Starting it again must not
    // replay it: two further durations bring no second report, and progress stays at 1.
    greeting.start();
    clock.advance(ClosedNotchGreetingState::kDefaultDuration * 2);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_DOUBLE_EQ(greeting.progress(), 1.0);
}
