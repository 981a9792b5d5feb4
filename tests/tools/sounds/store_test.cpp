/*
 * Checks the store's rules for levels, master, mute, pausing and clicks with a fake output stream,
 * a click player that takes notes and a clock moved by hand, so no sound server is needed. A
 * change to the store sets the targets of the mixer's voices and starts the stream or schedules
 * its pause; the tests read the outcome from the stream's call log, the voices and the saved
 * settings. The store takes its saved values when it is built, so tests that need certain values
 * write them before makeStore(). Stores made in one test share the stream, its log and the
 * settings.
 */
#include "tools/sounds/SoundStore.h"

#include "TestSupport.h"
#include "platform/TypedSettings.h"
#include "shell/ShellServices.h"
#include "shell/SoundMuteButtonModel.h"
#include "support/FakeAmbientAudioStream.h"
#include "tools/sounds/AmbientMixer.h"
#include "tools/sounds/SoundsSettings.h"

#include <QSignalSpy>
#include <cmath>
#include <limits>

using namespace tindral;

namespace {

class RecordingClicks : public KeyClickPlayer {
public:
    // The list belongs to the test, because the store takes ownership of the player. It must
    // outlive the store.
    explicit RecordingClicks(QList<int>* played, int variants = 6) : m_played(played), m_variants(variants) {}
    int count() const override { return m_variants; }
    void play(int variant, double volume) override
    {
        // Checked at each click: the volume is fixed and does not follow the master.
        EXPECT_DOUBLE_EQ(volume, 0.45);
        m_played->append(variant);
    }

private:
    QList<int>* m_played;
    int m_variants;
};

class SoundStoreTest : public test::ShellFixture {
protected:
    // The caller owns the store and can destroy it in mid-test, while the stream and the list stay
    // in the fixture for inspection.
    std::unique_ptr<SoundStore> makeStore()
    {
        return std::make_unique<SoundStore>(&stream, std::make_unique<RecordingClicks>(&played));
    }
    test::FakeAmbientAudioStream stream;
    QList<int> played;
};

constexpr AmbientSound rain = AmbientSound::rain;
constexpr AmbientSound fire = AmbientSound::fire;
constexpr AmbientSound brown = AmbientSound::brown;

} // namespace

TEST_F(SoundStoreTest, NothingTouchesTheOutputUntilSomethingShouldPlay)
{
    auto store = makeStore();
    store->setMaster(0.5);
    store->setMuted(true);
    store->toggle(rain);   // on, but muted
    store->setMuted(false);
    EXPECT_TRUE(stream.calls.contains(QStringLiteral("start")));
    // The log opening with these three shows that the calls before the unmuting left no trace. The
    // rate is asked first because the source is prepared for it, and both come before the start.
    EXPECT_EQ(stream.calls.mid(0, 3),
              (QStringList{QStringLiteral("rate"), QStringLiteral("prepare 48000"), QStringLiteral("start")}));

    auto quiet = makeStore();
    // Cleared after the second store is built, so that just its own changes are looked at.
    stream.calls.clear();
    quiet->setMaster(0.001);
    quiet->toggle(fire);
    quiet->setLevel(brown, 0.7);
    EXPECT_TRUE(stream.calls.isEmpty()) << "a master of 0.001 is silence";
}

TEST_F(SoundStoreTest, PausesSixTenthsOfASecondAfterSilenceUnlessSomethingChanges)
{
    auto store = makeStore();
    store->toggle(rain);
    ASSERT_TRUE(stream.running);
    store->toggle(rain);
    // 0.59 is just short of the delay of 0.6, and the next 0.02 make it 0.61, just past it.
    clock.advance(0.59);
    EXPECT_TRUE(stream.running);
    clock.advance(0.02);
    EXPECT_FALSE(stream.running);
    EXPECT_EQ(stream.calls.last(), QStringLiteral("pause"));

    // Off, then another sound on within the delay: the pause is called off.
    store->toggle(rain);
    store->toggle(rain);
    clock.advance(0.3);
    store->toggle(fire);
    // The cancelled pause would have come 0.3 into this stretch.
    clock.advance(2);
    EXPECT_TRUE(stream.running);

    // Any update cancels a pending pause, even one that leaves nothing to play; the next
    // update schedules it again.
    store->setMuted(true);
    clock.advance(0.4);
    store->setMaster(0.3);
    // 0.8 has passed since muting but 0.4 since the master changed, so the stream still runs. The
    // 0.3 that follow make it 0.7 and the pause comes.
    clock.advance(0.4);
    EXPECT_TRUE(stream.running);
    clock.advance(0.3);
    EXPECT_FALSE(stream.running);

    // A master of 0.001 pauses too, though the targets are not quite 0.
    store->setMuted(false);
    ASSERT_TRUE(stream.running);
    store->setMaster(0.001);
    // The target is 0.36 * 0.001 * 0.001, tiny but above 0, so the pause can't depend on the
    // targets being exactly 0.
    EXPECT_GT(store->target(fire), 0.0f);
    clock.advance(0.6);
    EXPECT_FALSE(stream.running);
    const int starts = int(stream.calls.count(QStringLiteral("start")));
    store->setMaster(0.8);
    // Counted against the earlier total: raising the master must start the stream exactly once.
    EXPECT_EQ(stream.calls.count(QStringLiteral("start")), starts + 1);
}

TEST_F(SoundStoreTest, TargetsFollowLevelMasterAndMute)
{
    auto store = makeStore();
    store->setMaster(0.5);
    store->toggle(rain);   // no level: 0.6
    const AmbientMixer* mixer = store->mixer();
    ASSERT_NE(mixer, nullptr);
    // A target is the level squared times the master squared: 0.6 * 0.6 * 0.5 * 0.5 = 0.09.
    EXPECT_FLOAT_EQ(mixer->voice(rain).target(), float(0.36 * 0.25));
    EXPECT_FLOAT_EQ(mixer->voice(fire).target(), 0.0f);
    EXPECT_TRUE(store->levels().empty()) << "a sound without a level keeps none";
    EXPECT_TRUE(read(keys::ambientLevels).isEmpty());
    // Setting a level also switches the sound on, so no toggle is needed: 0.64 * 0.25 = 0.16.
    store->setLevel(fire, 0.8);
    EXPECT_FLOAT_EQ(mixer->voice(fire).target(), float(0.64 * 0.25));
    store->setMuted(true);
    for (AmbientSound s : kAmbientSounds)
        EXPECT_EQ(mixer->voice(s).target(), 0.0f);
    store->setMuted(false);
    EXPECT_FLOAT_EQ(mixer->voice(fire).target(), float(0.64 * 0.25)) << "unmuting brings the mix back";
}

TEST_F(SoundStoreTest, ToggleAndSetLevelFollowTheLevelRules)
{
    // Two faint levels on either side of a limit: switching on replaces 0.03 with 0.6, as nobody
    // would hear much of it, but keeps 0.05.
    write(keys::ambientLevels, QMap<QString, double>{{QStringLiteral("rain"), 0.03}, {QStringLiteral("fire"), 0.05}});
    auto store = makeStore();
    store->toggle(rain);
    EXPECT_DOUBLE_EQ(store->level(rain), 0.6);
    EXPECT_DOUBLE_EQ(read(keys::ambientLevels).value(QStringLiteral("rain")), 0.6);
    store->toggle(fire);
    EXPECT_DOUBLE_EQ(store->level(fire), 0.05);
    EXPECT_TRUE(store->isOn(rain) && store->isOn(fire));

    struct Case {
        double value;
        bool on;
        double stored;
    };
    // The rows run in order on one sound, so `stored` may come from an earlier row. 1.7 is cut to
    // 1.0; 0.01 and -3 switch off but leave that 1.0 for the next time; 0.02 is still on; NaN
    // switches off and leaves the 0.02.
    const Case cases[] = {
        {1.7, true, 1.0},
        {0.01, false, 1.0},
        {-3, false, 1.0},
        {0.02, true, 0.02},
        {std::numeric_limits<double>::quiet_NaN(), false, 0.02},
        {0.5, true, 0.5},
    };
    for (const Case& c : cases) {
        store->setLevel(brown, c.value);
        EXPECT_EQ(store->isOn(brown), c.on) << c.value;
        EXPECT_DOUBLE_EQ(store->level(brown), c.stored) << c.value;
    }
}

TEST_F(SoundStoreTest, DamagedStoredValuesAreSanitisedAndUnknownKeysDroppedOnWrite)
{
    write(keys::ambientLevels, QMap<QString, double>{{QStringLiteral("rain"), 4.0},
                                                      {QStringLiteral("fire"), -1.0},
                                                      {QStringLiteral("wind"), 0.4},
                                                      {QStringLiteral("thunder"), 0.5}});
    write(keys::ambientMaster, 7.0);
    auto store = makeStore();
    EXPECT_DOUBLE_EQ(store->level(rain), 1.0);
    EXPECT_DOUBLE_EQ(store->level(fire), 0.0);
    EXPECT_DOUBLE_EQ(store->level(AmbientSound::wind), 0.4);
    EXPECT_DOUBLE_EQ(store->master(), 1.0);
    EXPECT_TRUE(read(keys::ambientLevels).contains(QStringLiteral("thunder"))) << "not written at start";
    // The first change writes the whole map anew from the known sounds, so "thunder" goes and rain
    // is saved as the corrected 1.0, not as 4.0.
    store->setLevel(brown, 0.3);
    const QMap<QString, double> stored = read(keys::ambientLevels);
    EXPECT_FALSE(stored.contains(QStringLiteral("thunder")));
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("rain")), 1.0);
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("brown")), 0.3);

    // A full-scale level never drives a voice past full scale.
    store->toggle(rain);
    EXPECT_LE(store->mixer()->voice(rain).target(), 1.0f);

    store->setMaster(-2);
    EXPECT_DOUBLE_EQ(store->master(), 0.0);
    store->setMaster(std::numeric_limits<double>::quiet_NaN());
    // NaN must not replace the 0 that -2 was cut to.
    EXPECT_DOUBLE_EQ(store->master(), 0.0);
    store->setMaster(1.5);
    EXPECT_DOUBLE_EQ(read(keys::ambientMaster), 1.0);
}

TEST_F(SoundStoreTest, NonFiniteStoredValuesAreDropped)
{
    // Whatever reaches the store as not finite (the settings store may refuse to keep it)
    // never reaches a voice.
    SettingsStore::shared().setObject(QStringLiteral("ambientLevels"),
                                     QVariantMap{{QStringLiteral("rain"), std::numeric_limits<double>::quiet_NaN()},
                                                 {QStringLiteral("pink"), 0.25}});
    SettingsStore::shared().setObject(QStringLiteral("ambientMaster"), std::numeric_limits<double>::quiet_NaN());
    auto store = makeStore();
    // The entry is absent, not 0, so switching rain on below starts from the default level.
    EXPECT_EQ(store->levels().count(rain), 0u);
    EXPECT_DOUBLE_EQ(store->level(AmbientSound::pink), 0.25);
    // With its saved value unusable, the master falls back to 0.8.
    EXPECT_DOUBLE_EQ(store->master(), 0.8);
    store->toggle(rain);
    // 4800 samples drawn through the mixer as the output would draw them, so a value that is not
    // finite would show up here.
    std::vector<float> out = stream.pull(4800);
    for (float s : out)
        ASSERT_TRUE(std::isfinite(s));
    // The gain has left 0, so the samples above came from a sounding voice and not just from
    // silence.
    EXPECT_GT(store->mixer()->voice(rain).gain(), 0.0f);
}

TEST_F(SoundStoreTest, AFailedStartIsLoggedPublishedAndTriedAgain)
{
    stream.failStarts = true;
    auto store = makeStore();
    QSignalSpy errors(store.get(), &SoundStore::engineErrorChanged);
    store->toggle(rain);
    EXPECT_TRUE(store->engineError());
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("SoundStore: engine failed to start: Connection refused")));
    EXPECT_EQ(errors.count(), 1);
    store->setLevel(rain, 0.4);
    EXPECT_EQ(stream.calls.count(QStringLiteral("start")), 2) << "each update tries again";
    stream.failStarts = false;
    // A configuration change alone brings the retry, without any change to a level or switch.
    stream.changeConfiguration();
    EXPECT_FALSE(store->engineError());
    EXPECT_TRUE(stream.running);
    // Two signals in all, one when the error appears and one when it clears. The second failed
    // start in between adds none, as the state did not change.
    EXPECT_EQ(errors.count(), 2);
}

TEST_F(SoundStoreTest, AConfigurationChangeOnlyLooksAgainAtTheEngine)
{
    auto store = makeStore();
    store->toggle(rain);
    // Set behind the store's back, so it learns of the stop through the configuration change.
    stream.running = false;   // the server stopped the stream
    stream.calls.clear();
    stream.changeConfiguration();
    // A lone start, without "rate" or "prepare": the engine already built is used again.
    EXPECT_EQ(stream.calls, QStringList{QStringLiteral("start")});
    store->toggle(rain);
    // Longer than the pause delay, so the pause is in the log before it is cleared.
    clock.advance(1);
    stream.calls.clear();
    stream.changeConfiguration();
    EXPECT_TRUE(stream.calls.isEmpty()) << "nothing to play: it stays stopped";
}

TEST_F(SoundStoreTest, TheOutputStopsBeforeTheVoicesGo)
{
    {
        auto store = makeStore();
        store->toggle(rain);
        // The source is set while playing, which gives the null after the store's end its meaning.
        ASSERT_NE(stream.source, nullptr);
    }
    // The stream must let go of its source before the mixer is destroyed, or it could pull samples
    // from freed voices.
    EXPECT_EQ(stream.calls.last(), QStringLiteral("shutdown"));
    EXPECT_EQ(stream.source, nullptr);
}

TEST_F(SoundStoreTest, ClicksRunInTurnAndStaySilentWhileMuted)
{
    auto store = makeStore();
    for (int i = 0; i < 7; ++i)
        store->playClick();
    // Six variants are played in turn, and the seventh click begins again at 0.
    EXPECT_EQ(played, (QList<int>{0, 1, 2, 3, 4, 5, 0}));
    store->setMuted(true);
    store->playClick();
    EXPECT_EQ(played.size(), 7);
    EXPECT_TRUE(read(keys::soundsMuted));
    EXPECT_TRUE(stream.calls.isEmpty()) << "clicks and mute alone need no output";

    QList<int> fewer;
    // With 4 variants the turn wraps after 3, so it follows the player's count() and not a fixed
    // 6.
    SoundStore partial(&stream, std::make_unique<RecordingClicks>(&fewer, 4));
    // The first store saved its mute, and this one starts from that setting.
    partial.setMuted(false);
    for (int i = 0; i < 5; ++i)
        partial.playClick();
    EXPECT_EQ(fewer, (QList<int>{0, 1, 2, 3, 0}));
}

TEST_F(SoundStoreTest, TheMuteButtonFollowsTheSwitchFromAnyPage)
{
    auto store = makeStore();
    ShellServices& services = ShellServices::shared();
    // The callbacks are shared by the whole process, and those set below capture this test's
    // store, so the old ones are kept to be put back.
    const auto saved = std::make_tuple(services.playKeyClick, services.soundsMuted, services.setSoundsMuted);
    services.playKeyClick = [&] { store->playClick(); };
    services.soundsMuted = [] { return read(keys::soundsMuted); };
    services.setSoundsMuted = [&](bool m) { store->setMuted(m); };

    SoundMuteButtonModel first;
    SoundMuteButtonModel second;
    EXPECT_FALSE(first.muted());
    EXPECT_EQ(first.symbol(), QStringLiteral("speaker.wave.2.fill"));
    EXPECT_EQ(first.actionText(), QStringLiteral("Mute sounds"));
    // Two models stand for the buttons of two pages. The toggle goes through setSoundsMuted to the
    // store, and the second model shows the change without being touched.
    first.toggle();
    EXPECT_TRUE(store->muted());
    EXPECT_TRUE(second.muted()) << "the other page's button shows it at once";
    EXPECT_EQ(second.symbol(), QStringLiteral("speaker.slash.fill"));
    EXPECT_EQ(second.actionText(), QStringLiteral("Unmute sounds"));
    services.playKeyClick();
    EXPECT_TRUE(played.isEmpty());
    store->setMuted(false);
    EXPECT_FALSE(first.muted());
    services.playKeyClick();
    // The press made while muted used up no turn, so the first audible click is still variant 0.
    EXPECT_EQ(played, QList<int>{0});

    // This must run before the store goes out of scope. The checks above are EXPECTs, which carry
    // on after a failure; a failing ASSERT would return and leave callbacks pointing at a
    // destroyed store.
    std::tie(services.playKeyClick, services.soundsMuted, services.setSoundsMuted) = saved;
}
