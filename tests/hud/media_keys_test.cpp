#include "TestSupport.h"
#include "support/FakeAudioOutput.h"
#include "support/TrustedHudServices.h"
#include "hud/BrightnessManager.h"
#include "hud/HudSettings.h"
#include "hud/MediaKeyInterceptor.h"
#include "hud/VolumeManager.h"
#include "hud/XPCHelperClient.h"
#include "shell/ShellServices.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"

using namespace tindral;
using K = MediaKeyAction::Kind;

namespace {

MediaKeyModifiers mods(const char* held)
{
    const std::string s(held);
    return {s.find('S') != std::string::npos, s.find('A') != std::string::npos, s.find('W') != std::string::npos,
            s.find('C') != std::string::npos};
}

MediaKeyAction action(K kind, float divisor = 1, float delta = 0, SneakContentType shows = SneakContentType::volume,
                      bool sound = false)
{
    MediaKeyAction a;
    a.kind = kind;
    a.divisor = divisor;
    a.delta = delta;
    a.shows = shows;
    a.feedbackSound = sound;
    return a;
}

class FakeKeys : public MediaKeySource {
public:
    bool grab() override
    {
        ++grabs;
        grabbed = available;
        return grabbed;
    }
    void release() override { grabbed = false; }
    bool isGrabbed() const override { return grabbed; }
    void press(MediaKey k, const char* held = "") { emit pressed(k, mods(held)); }
    bool available = true;
    bool grabbed = false;
    int grabs = 0;
};

class RecordingLevel : public DisplayBacklight {
public:
    void readLevel(std::function<void(std::optional<float>)> done) override
    {
        Scheduler::shared().soon([this, done] { done(current); });
    }
    void setLevel(float level, std::function<void(bool)> done) override
    {
        Scheduler::shared().soon([this, level, done] {
            current = level;
            ++sets;
            done(true);
        });
    }
    float current = 0.5f;
    int sets = 0;
};

class TrustingClient : public XPCHelperClient {
public:
    explicit TrustingClient(bool t) : XPCHelperClient(QDBusConnection(QString())), trusted(t) {}
    void isAccessibilityAuthorized(Reply reply) override { reply(trusted); }
    void ensureAccessibilityAuthorization(bool, Reply reply) override { reply(trusted); }
    bool trusted;
};

} // namespace

TEST(MediaKeyTable, KeysByModifier)
{
    const float s = MediaKeyInterceptor::step;
    struct Row {
        const char* what;
        MediaKey key;
        const char* held;
        OptionKeyAction option;
        MediaKeyAction expected;
    };
    const Row rows[] = {
        {"volume up", MediaKey::soundUp, "", OptionKeyAction::openSettings, action(K::volumeUp, 1, 0, SneakContentType::volume, true)},
        {"Shift alone: a normal step", MediaKey::soundDown, "S", OptionKeyAction::openSettings,
         action(K::volumeDown, 1, 0, SneakContentType::volume, true)},
        {"Alt+Shift: a fine step", MediaKey::soundUp, "AS", OptionKeyAction::openSettings,
         action(K::volumeUp, 4, 0, SneakContentType::volume, true)},
        {"mute: no sound", MediaKey::mute, "", OptionKeyAction::openSettings, action(K::mute)},
        {"brightness up", MediaKey::brightnessUp, "", OptionKeyAction::openSettings, action(K::display, 1, s)},
        {"Super sends brightness to the backlight", MediaKey::brightnessDown, "W", OptionKeyAction::openSettings,
         action(K::keyboard, 1, -s)},
        {"Super+Alt+Shift: fine backlight step", MediaKey::brightnessUp, "WAS", OptionKeyAction::openSettings,
         action(K::keyboard, 1, s / 4)},
        {"backlight key", MediaKey::keyboardBrightnessDown, "AS", OptionKeyAction::openSettings, action(K::keyboard, 1, -s / 4)},
        {"Alt: the settings action", MediaKey::soundUp, "A", OptionKeyAction::openSettings, action(K::openSettings)},
        {"Alt: show the display level", MediaKey::brightnessUp, "A", OptionKeyAction::showHUD,
         action(K::showLevel, 1, 0, SneakContentType::brightness)},
        {"Alt+Super: show the backlight", MediaKey::brightnessDown, "AW", OptionKeyAction::showHUD,
         action(K::showLevel, 1, 0, SneakContentType::backlight)},
        {"Alt with none: nothing, still swallowed", MediaKey::keyboardBrightnessUp, "A", OptionKeyAction::none,
         action(K::nothing, 1, 0, SneakContentType::backlight)},
        {"Control alone changes nothing", MediaKey::soundUp, "C", OptionKeyAction::none,
         action(K::volumeUp, 1, 0, SneakContentType::volume, true)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MediaKeyInterceptor::actionFor(r.key, mods(r.held), r.option), r.expected) << r.what;
}

class MediaKeys : public tindral::test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        trusted.emplace();
        write(keys::hudReplacement, true);

        auto out = std::make_unique<test::FakeAudioOutput>();
        output = out.get();
        volume = std::make_unique<VolumeManager>(std::move(out));
        VolumeManager::setShared(volume.get());
        auto d = std::make_unique<RecordingLevel>();
        display = d.get();
        brightness = std::make_unique<BrightnessManager>(std::move(d));
        BrightnessManager::setShared(brightness.get());
        auto k = std::make_unique<RecordingLevel>();
        keyboard = k.get();
        backlight = std::make_unique<KeyboardBacklightManager>(std::move(k));
        KeyboardBacklightManager::setShared(backlight.get());
        clock.advance(0.1);

        interceptor = std::make_unique<MediaKeyInterceptor>();
        interceptor->playFeedbackSound = [this] { ++sounds; };
        auto source = std::make_unique<FakeKeys>();
        keys = source.get();
        interceptor->setKeySource(std::move(source));
    }
    void TearDown() override
    {
        interceptor.reset();
        XPCHelperClient::setShared(nullptr);
        KeyboardBacklightManager::setShared(nullptr);
        BrightnessManager::setShared(nullptr);
        VolumeManager::setShared(nullptr);
        trusted.reset();
        ShellFixture::TearDown();
    }
    void startTrusted(bool trusted)
    {
        client = std::make_unique<TrustingClient>(trusted);
        XPCHelperClient::setShared(client.get());
        interceptor->start(false);
    }

    std::optional<test::TrustedHudServices> trusted;
    test::FakeAudioOutput* output = nullptr;
    RecordingLevel* display = nullptr;
    RecordingLevel* keyboard = nullptr;
    FakeKeys* keys = nullptr;
    std::unique_ptr<VolumeManager> volume;
    std::unique_ptr<BrightnessManager> brightness;
    std::unique_ptr<KeyboardBacklightManager> backlight;
    std::unique_ptr<TrustingClient> client;
    std::unique_ptr<MediaKeyInterceptor> interceptor;
    int sounds = 0;
};

TEST_F(MediaKeys, TrustedTakesTheKeysAndTwentyPressesMoveTwentySteps)
{
    startTrusted(true);
    EXPECT_TRUE(interceptor->isIntercepting());
    EXPECT_TRUE(interceptor->holdsKeys());
    output->level = 0;
    for (int i = 0; i < 20; ++i)
        keys->press(MediaKey::soundUp, i < 10 ? "" : "AS");
    EXPECT_FLOAT_EQ(output->level, 10 * 0.0625f + 10 * 0.015625f);
    EXPECT_EQ(sounds, 20);

    display->current = 0;
    keyboard->current = 0;
    for (int i = 0; i < 20; ++i)
        keys->press(MediaKey::brightnessUp, i % 2 ? "" : "W");   // every other one to the backlight
    clock.advance(1);
    EXPECT_EQ(display->sets, 10);
    EXPECT_FLOAT_EQ(display->current, 10 * 0.0625f);
    EXPECT_EQ(keyboard->sets, 10);
    EXPECT_FLOAT_EQ(keyboard->current, 10 * 0.0625f);
    EXPECT_TRUE(VessaViewCoordinator::shared().sneakPeek().show);

    interceptor->stop();
    EXPECT_FALSE(interceptor->holdsKeys());
    EXPECT_FALSE(interceptor->isIntercepting());
}

TEST_F(MediaKeys, KeysHeldElsewhereFallBackToObservingWithOneLine)
{
    keys->available = false;
    startTrusted(true);
    EXPECT_FALSE(interceptor->holdsKeys());
    EXPECT_EQ(diagnostics.lines.size(), 1);
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("another program holds the level keys")));

    output->changeElsewhere(0.25f);   // e.g. pactl from a terminal
    clock.runPending();
    const SneakPeek& peek = VessaViewCoordinator::shared().sneakPeek();
    EXPECT_TRUE(peek.show);
    EXPECT_EQ(peek.type, SneakContentType::volume);
    EXPECT_DOUBLE_EQ(peek.value, 0.25);
}

TEST_F(MediaKeys, LostKeysAreAskedForAgainWithOneLine)
{
    keys->available = false;
    startTrusted(true);
    clock.advance(MediaKeyInterceptor::regrabInterval * 3);   // still held elsewhere
    EXPECT_EQ(keys->grabs, 4);
    EXPECT_FALSE(interceptor->holdsKeys());
    EXPECT_EQ(diagnostics.lines.size(), 1);

    keys->available = true;   // the other program let go
    clock.advance(MediaKeyInterceptor::regrabInterval);
    EXPECT_TRUE(interceptor->holdsKeys());
    output->level = 0.5f;
    keys->press(MediaKey::soundUp);
    EXPECT_FLOAT_EQ(output->level, 0.5625f);

    // Taken away later (the keyboard changed and a key could not be had again).
    keys->grabbed = false;
    emit keys->grabLost();
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("the level keys were lost")));
    clock.advance(MediaKeyInterceptor::regrabInterval);
    EXPECT_TRUE(interceptor->holdsKeys());

    interceptor->stop();
    const int grabs = keys->grabs;
    clock.advance(MediaKeyInterceptor::regrabInterval * 2);
    EXPECT_EQ(keys->grabs, grabs);   // stopped: nothing asked for
}

TEST_F(MediaKeys, UntrustedSessionsOnlyObserve)
{
    startTrusted(false);
    EXPECT_EQ(keys->grabs, 0);
    EXPECT_FALSE(interceptor->isIntercepting());
    output->changeElsewhere(0.75f);
    clock.runPending();
    EXPECT_DOUBLE_EQ(VessaViewCoordinator::shared().sneakPeek().value, 0.75);
}

TEST_F(MediaKeys, AltShowsTheLevelWithoutChangingIt)
{
    write(keys::optionKeyAction, OptionKeyAction::showHUD);
    startTrusted(true);
    keyboard->current = 0.3f;
    backlight->refresh();
    clock.advance(0.1);
    keys->press(MediaKey::brightnessUp, "AW");
    clock.runPending();
    EXPECT_EQ(keyboard->sets, 0);
    EXPECT_EQ(VessaViewCoordinator::shared().sneakPeek().type, SneakContentType::backlight);
    EXPECT_FLOAT_EQ(float(VessaViewCoordinator::shared().sneakPeek().value), 0.3f);
}

// ---- the real X server (Xvfb in `make test`) ----------------------------------------------

#include "platform/X11MediaKeys.h"
#include "support/PrivateServices.h"

#include <QSignalSpy>
#include <QStandardPaths>

TEST(X11MediaKeys, GrabbedKeysArriveWithTheirModifiersAndAHeldKeyIsRefused)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs an X display and xdotool";
    X11MediaKeys keys;
    ASSERT_TRUE(keys.grab());
    QSignalSpy pressed(&keys, &MediaKeySource::pressed);
    tindral::test::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("XF86AudioRaiseVolume")});
    tindral::test::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+shift+XF86AudioLowerVolume")});
    ASSERT_TRUE(tindral::test::waitUntil([&] { return pressed.count() == 2; }, 5));
    EXPECT_EQ(pressed.at(0).at(0).value<MediaKey>(), MediaKey::soundUp);
    EXPECT_EQ(pressed.at(1).at(0).value<MediaKey>(), MediaKey::soundDown);
    const auto m = pressed.at(1).at(1).value<MediaKeyModifiers>();
    EXPECT_TRUE(m.alt && m.shift && !m.super);

    // Another program already holds the keys: the grab is refused and nothing is held.
    X11MediaKeys other;
    EXPECT_FALSE(other.grab());
    EXPECT_FALSE(other.isGrabbed());
    keys.release();
    EXPECT_TRUE(other.grab());
}
