// GIO's headers use a word Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "TestSupport.h"
#include "support/FakeAudioOutput.h"
#include "support/TrustedHudServices.h"
#include "hud/BrightnessManager.h"
#include "hud/HudSettings.h"
#include "hud/MediaKeyInterceptor.h"
#include "hud/VolumeManager.h"
#include "hud/XPCHelperClient.h"
#include "support/PrivateServices.h"
#include "shell/ShellServices.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tindral;
using K = MediaKeyAction::Kind;

namespace {

// Reads the held keys from letters in any order: S is Shift, A is Alt, W is Super and C is
// Control. The braces fill MediaKeyModifiers by position, so their order has to match its members.
// "WAS" sets Shift, Alt and Super and leaves Control false.
MediaKeyModifiers mods(const char* held)
{
    const std::string s(held);
    return {s.find('S') != std::string::npos, s.find('A') != std::string::npos, s.find('W') != std::string::npos,
            s.find('C') != std::string::npos};
}

// The defaults describe a plain step: divisor 1, no delta, the volume indicator and no sound. The
// table test compares whole actions, so a row passes only the fields that differ from these.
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

// A key source driven by hand. The test sets available to decide whether the next grab succeeds,
// and grabs counts every attempt, refused ones too, which is how the tests see retries.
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
    // Emits whether or not the keys are grabbed, so a test that cares about the grab has to check
    // it separately.
    void press(MediaKey k, const char* held = "") { emit pressed(k, mods(held)); }
    bool available = true;
    bool grabbed = false;
    int grabs = 0;
};

// A light level held in memory. Both calls answer through the Scheduler rather than at once, so a
// test has to run the clock before it looks at current or sets. The posted work keeps a pointer to
// this object, which must still exist when it runs.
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
            // Counted when the write is carried out, not when it is asked for, so writes still
            // waiting do not show here.
            ++sets;
            done(true);
        });
    }
    float current = 0.5f;
    int sets = 0;
};

// An environment variable as it was, put back when this goes.
class EnvironmentKept {
public:
    // m_set is kept apart from the value because qgetenv gives an empty array both for a variable
    // that is unset and for one set to nothing. Only the pointer to the name is stored, so the
    // name has to outlive this object; the callers pass literals.
    explicit EnvironmentKept(const char* name) : m_name(name), m_set(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name)) {}
    // Unsets the variable if it was not there before, so that later tests do not find an empty one
    // in its place.
    ~EnvironmentKept() { m_set ? qputenv(m_name, m_value) : qunsetenv(m_name); }

private:
    const char* m_name;
    bool m_set;
    QByteArray m_value;
};

// Answers the permission questions with a fixed value, and does so inside the call. That lets a
// test check the interceptor straight after start() without running the clock.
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
    // Volume and brightness carry a fine step differently. Volume keeps delta 0 and sets divisor
    // 4, while brightness puts the signed, already quartered step in delta and leaves divisor at
    // 1. With a step of 0.0625, both come to 0.015625.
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
    // actionFor needs no interceptor object, grab or clock, so the table is checked without the
    // fixture.
    for (const Row& r : rows)
        EXPECT_EQ(MediaKeyInterceptor::actionFor(r.key, mods(r.held), r.option), r.expected) << r.what;
}

class MediaKeys : public tindral::test::ShellFixture {
protected:
    // Builds from the inside out: settings and the shared managers come first and the interceptor
    // last, so that the interceptor finds all of them in place.
    void SetUp() override
    {
        ShellFixture::SetUp();
        trusted.emplace();
        // The qualifier names the namespace although the fixture also has a member called keys,
        // because lookup before :: ignores variables.
        write(keys::hudReplacement, true);

        // The plain pointer is taken before the unique_ptr is moved away. VolumeManager then owns
        // the fake, and output stays valid only as long as volume does. The two backlights below
        // follow the same pattern.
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
        // Runs what the managers posted while they were being built, so that it does not mix with
        // what a test sets off later.
        clock.advance(0.1);

        interceptor = std::make_unique<MediaKeyInterceptor>();
        // Replaces the desktop's player with a counter, so no program is started by these tests
        // unless one asks for it.
        interceptor->playFeedbackSound = [this] { ++sounds; };
        auto source = std::make_unique<FakeKeys>();
        keys = source.get();
        interceptor->setKeySource(std::move(source));
    }
    // Undoes SetUp in reverse. The interceptor goes first, while the managers it uses are still
    // shared. Then the shared pointers are cleared, because the managers and the client die only
    // with the fixture object and must not be reachable through them after that.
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
    // The parameter hides the fixture's member of the same name. The client has to be shared
    // before start(), which needs the answer about permission; a test therefore sets
    // keys->available and the settings it needs before calling this.
    void startTrusted(bool trusted)
    {
        client = std::make_unique<TrustingClient>(trusted);
        XPCHelperClient::setShared(client.get());
        interceptor->start(false);
    }

    // Optional so that it can be created after the base SetUp and destroyed before the base
    // TearDown, rather than living as long as the fixture.
    std::optional<test::TrustedHudServices> trusted;
    // These four pointers are borrowed. The first three point into the managers and keys points
    // into the interceptor, so keys must not be used once the interceptor has been reset.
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
    // Ten plain steps of 0.0625 and then ten fine ones of 0.015625 take the level from 0 to
    // 0.78125. The volume is read right after the loop, with no clock run in between.
    for (int i = 0; i < 20; ++i)
        keys->press(MediaKey::soundUp, i < 10 ? "" : "AS");
    EXPECT_FLOAT_EQ(output->level, 10 * 0.0625f + 10 * 0.015625f);
    EXPECT_EQ(sounds, 20);

    display->current = 0;
    keyboard->current = 0;
    // Even turns hold Super and reach the keyboard, odd turns reach the display, ten each. All
    // twenty presses come before the clock runs, so steps must add up even while earlier writes
    // are still waiting.
    for (int i = 0; i < 20; ++i)
        keys->press(MediaKey::brightnessUp, i % 2 ? "" : "W");   // every other one to the backlight
    clock.advance(1);
    // One write for each press, with none merged or dropped, and 10 * 0.0625 = 0.625 at the end.
    EXPECT_EQ(display->sets, 10);
    EXPECT_FLOAT_EQ(display->current, 10 * 0.0625f);
    EXPECT_EQ(keyboard->sets, 10);
    EXPECT_FLOAT_EQ(keyboard->current, 10 * 0.0625f);
    EXPECT_TRUE(VessaViewCoordinator::shared().sneakPeek().show);

    interceptor->stop();
    EXPECT_FALSE(interceptor->holdsKeys());
    EXPECT_FALSE(interceptor->isIntercepting());
}

TEST_F(MediaKeys, FeedbackSoundStartsOnlyOnceTheVolumeHasChanged)
{
    // The player starts after the change is under way, so that starting it never holds up
    // the indicator; the sound then plays at the new level.
    startTrusted(true);
    struct Row {
        const char* what;
        MediaKey key;
        const char* held;
        std::vector<float> heardAt;   // the device's level each time the sound started
    };
    // Each row starts at 0.5 and moves by 0.0625, or by 0.015625 for the fine step. These are sums
    // of powers of two, which a float holds exactly, so the vectors can be compared with plain
    // equality. An empty list means that no sound may start.
    const Row rows[] = {
        {"up", MediaKey::soundUp, "", {0.5625f}},
        {"down", MediaKey::soundDown, "", {0.4375f}},
        {"fine step up", MediaKey::soundUp, "AS", {0.515625f}},
        {"mute: silent", MediaKey::mute, "", {}},
        {"Alt: the action only, silent", MediaKey::soundUp, "A", {}},
        {"brightness: silent", MediaKey::brightnessUp, "", {}},
    };
    for (const Row& r : rows) {
        // Level and mute are both put back for each row, since the rows before have changed the
        // level and the mute key may have changed the other.
        output->level = 0.5f;
        output->muted = false;
        std::vector<float> heardAt;
        // Takes the place of the fixture's counter and notes the level at the moment the sound
        // starts. It refers to this turn's heardAt, so every turn has to install its own before
        // pressing a key.
        interceptor->playFeedbackSound = [&] { heardAt.push_back(output->level); };
        keys->press(r.key, r.held);
        // Compared before the clock moves, so the volume change and the start of the sound both
        // have to happen within the press itself.
        EXPECT_EQ(heardAt, r.heardAt) << r.what;
        // Lets anything this row left waiting finish before the next row resets the level.
        clock.advance(2);
    }
}

TEST_F(MediaKeys, KeysHeldElsewhereFallBackToObservingWithOneLine)
{
    // Has to come before startTrusted, since the first grab is tried during start().
    keys->available = false;
    startTrusted(true);
    EXPECT_FALSE(interceptor->holdsKeys());
    EXPECT_EQ(diagnostics.lines.size(), 1);
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("another program holds the level keys")));

    output->changeElsewhere(0.25f);   // e.g. pactl from a terminal
    // The change reaches the indicator through posted work, so the peek is read only after that
    // has run.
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
    // One attempt at start and one after each of the three intervals make four. The single line in
    // the log shows that repeated refusals are not written again.
    EXPECT_EQ(keys->grabs, 4);
    EXPECT_FALSE(interceptor->holdsKeys());
    EXPECT_EQ(diagnostics.lines.size(), 1);

    keys->available = true;   // the other program let go
    // The interceptor is not told that the keys are free. It finds out at its next attempt, so up
    // to one interval can pass.
    clock.advance(MediaKeyInterceptor::regrabInterval);
    EXPECT_TRUE(interceptor->holdsKeys());
    output->level = 0.5f;
    keys->press(MediaKey::soundUp);
    EXPECT_FLOAT_EQ(output->level, 0.5625f);

    // Taken away later (the keyboard changed and a key could not be had again).
    keys->grabbed = false;
    // The fake does not clear its own flag on this signal, so the test clears grabbed first to
    // match what a real loss leaves behind.
    emit keys->grabLost();
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("the level keys were lost")));
    clock.advance(MediaKeyInterceptor::regrabInterval);
    EXPECT_TRUE(interceptor->holdsKeys());

    interceptor->stop();
    // The count is taken after stop() and compared two intervals later, which shows that the
    // repeating attempt ended with it.
    const int grabs = keys->grabs;
    clock.advance(MediaKeyInterceptor::regrabInterval * 2);
    EXPECT_EQ(keys->grabs, grabs);   // stopped: nothing asked for
}

TEST_F(MediaKeys, MissedPressesTakeTheKeysAgainWithOneLine)
{
    startTrusted(true);
    ASSERT_EQ(keys->grabs, 1);

    // A press went to another program (it holds the keyboard): the keys are taken again,
    // and while they keep going elsewhere, no further line is written.
    for (int i = 0; i < 3; ++i)
        emit keys->keysMissed();
    // The attempt at start plus one for each of the three misses. The clock has not moved, so a
    // miss is answered at once rather than at the next interval.
    EXPECT_EQ(keys->grabs, 4);
    EXPECT_TRUE(interceptor->holdsKeys());
    EXPECT_EQ(diagnostics.lines.size(), 1);
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("a level key went to another program")));

    // A press arrives again: the keys work, and a later miss is reported anew.
    output->level = 0.5f;
    // An arriving press does two things here: it steps the volume, and it ends the run of misses,
    // so the next miss counts as new and gets its own line.
    keys->press(MediaKey::soundUp);
    EXPECT_FLOAT_EQ(output->level, 0.5625f);
    emit keys->keysMissed();
    EXPECT_EQ(diagnostics.lines.size(), 2);

    // Taking them again is refused (the other program grabbed the key itself): observing,
    // asked for again later, still one line for this loss.
    keys->available = false;
    // Once more a press arrives first, so the refusal that follows is a new loss and brings the
    // log from two lines to three.
    keys->press(MediaKey::soundUp);
    emit keys->keysMissed();
    EXPECT_FALSE(interceptor->holdsKeys());
    EXPECT_EQ(diagnostics.lines.size(), 3);
    // With the keys gone, the interceptor has to be following changes made elsewhere again, or the
    // indicator would not show 0.25.
    output->changeElsewhere(0.25f);
    clock.runPending();
    EXPECT_DOUBLE_EQ(VessaViewCoordinator::shared().sneakPeek().value, 0.25);
    keys->available = true;
    clock.advance(MediaKeyInterceptor::regrabInterval);
    EXPECT_TRUE(interceptor->holdsKeys());
    // Getting the keys back writes nothing, so the count stays at three.
    EXPECT_EQ(diagnostics.lines.size(), 3);

    // Stopped: a miss asks for nothing.
    interceptor->stop();
    const int grabs = keys->grabs;
    emit keys->keysMissed();
    EXPECT_EQ(keys->grabs, grabs);
}

TEST_F(MediaKeys, UntrustedSessionsOnlyObserve)
{
    startTrusted(false);
    // Without permission the grab is not even tried, which is stricter than a grab that was tried
    // and refused.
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
    // The test changed the fake directly, behind the manager's back. The manager has to read the
    // level again, and the clock has to run for the answer to arrive, before the key can show 0.3.
    backlight->refresh();
    clock.advance(0.1);
    keys->press(MediaKey::brightnessUp, "AW");
    clock.runPending();
    EXPECT_EQ(keyboard->sets, 0);
    EXPECT_EQ(VessaViewCoordinator::shared().sneakPeek().type, SneakContentType::backlight);
    // The peek holds a double, and 0.3 has no exact binary form, so the value is narrowed to float
    // before it is compared. The tests that use 0.25 or 0.75 do not need this.
    EXPECT_FLOAT_EQ(float(VessaViewCoordinator::shared().sneakPeek().value), 0.3f);
}

// Alt with a level key opens this desktop's settings page: the program runs with its
// argument list. Every program of the desktops' table is a stand-in on PATH that records its
// name and arguments.
TEST_F(MediaKeys, AltOpensTheDesktopsSettingsPageElseTheNotchsHUDsPane)
{
    write(keys::optionKeyAction, OptionKeyAction::openSettings);
    startTrusted(true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString record = dir.filePath(QStringLiteral("record"));
    QDir().mkpath(bin);
    const QStringList programs{"gnome-control-center", "systemsettings", "kcmshell5", "pavucontrol",
                               "xfce4-display-settings", "xfce4-keyboard-settings", "cinnamon-settings",
                               "mate-volume-control", "mate-display-properties", "pavucontrol-qt",
                               "lxqt-config-monitor", "lxqt-config-input"};
    // Each call's record, its name and arguments each ended by a NUL and the whole by \001,
    // is written under a lock on the file, so that calls never interleave.
    for (const QString& name : programs) {
        QFile f(QDir(bin).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\n{ /usr/bin/flock 9; printf '%s\\0' \"${0##*/}\" >&9\n"
                               "  for a in \"$@\"; do printf '%s\\0' \"$a\"; done >&9; printf '\\001' >&9; } 9>> '%1'\n")
                    .arg(record)
                    .toUtf8());
        // Closing writes out the buffered text and ends write access; Linux refuses to run a file
        // that is still open for writing.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    // Reads the whole record file again on each call and returns one list per program run. A run
    // of systemsettings with kcm_kscreen is stored as the two words, each followed by a NUL, then
    // \001, and comes back as a list of two.
    const auto records = [&] {
        QFile f(record);
        QList<QStringList> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& call : f.readAll().split('\001')) {
            // Splitting leaves an empty piece after the last \001.
            if (call.isEmpty())
                continue;
            QStringList argv;
            for (const QByteArray& a : call.split('\0'))
                argv.append(QString::fromUtf8(a));
            argv.removeLast();   // after the last NUL
            out.append(argv);
        }
        return out;
    };
    QString shownTab;
    int shown = 0;
    // Stands in for opening the settings window. The count tells whether it was asked for at all,
    // and the tag tells which pane, empty when none was named.
    ShellServices::shared().showSettings = [&](std::optional<SettingsPane> pane) {
        shownTab = pane ? settingsPaneTag(*pane) : QString();
        ++shown;
    };
    // Both keepers are created before the variables are changed, and they restore them on every
    // way out, including an ASSERT that returns early.
    const EnvironmentKept keptPath("PATH");
    const EnvironmentKept keptDesktop("XDG_CURRENT_DESKTOP");
    qputenv("PATH", bin.toUtf8());

    struct Row {
        const char* desktop;
        MediaKey key;
        const char* held;
        QStringList expected;   // empty: the notch's own settings on the HUDs pane
    };
    // XDG_CURRENT_DESKTOP is a list separated by colons, so "ubuntu:GNOME" matches through its
    // second entry. The text with a semicolon is a single entry that matches no desktop and falls
    // back to the notch's own settings.
    const Row rows[] = {
        {"GNOME", MediaKey::soundUp, "A", {"gnome-control-center", "sound"}},
        {"ubuntu:GNOME", MediaKey::brightnessDown, "A", {"gnome-control-center", "display"}},
        {"GNOME", MediaKey::brightnessUp, "AW", {"gnome-control-center", "keyboard"}},
        {"GNOME", MediaKey::keyboardBrightnessUp, "A", {"gnome-control-center", "keyboard"}},
        {"KDE", MediaKey::mute, "A", {"systemsettings", "kcm_pulseaudio"}},
        {"KDE", MediaKey::brightnessUp, "A", {"systemsettings", "kcm_kscreen"}},
        {"XFCE", MediaKey::soundDown, "A", {"pavucontrol"}},
        {"XFCE", MediaKey::brightnessUp, "A", {"xfce4-display-settings"}},
        {"X-Cinnamon", MediaKey::soundUp, "A", {"cinnamon-settings", "sound"}},
        {"X-Cinnamon", MediaKey::brightnessDown, "A", {"cinnamon-settings", "display"}},
        {"MATE", MediaKey::soundUp, "A", {"mate-volume-control"}},
        {"MATE", MediaKey::brightnessUp, "A", {"mate-display-properties"}},
        {"LXQt", MediaKey::soundUp, "A", {"pavucontrol-qt"}},
        {"LXQt", MediaKey::brightnessUp, "A", {"lxqt-config-monitor"}},
        {"openbox", MediaKey::soundUp, "A", {}},
        {"", MediaKey::brightnessUp, "A", {}},
        // Outside text never becomes part of a command.
        {"GNOME;gnome-control-center sound", MediaKey::soundUp, "A", {}},
        {"Unity", MediaKey::soundUp, "A", {"gnome-control-center", "sound"}},
    };
    // The record file is not emptied between rows, so this is a running total that grows only for
    // rows that start a program.
    int expectedRecords = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.desktop) + " " + std::to_string(int(r.key)) + " " + r.held);
        qputenv("XDG_CURRENT_DESKTOP", r.desktop);
        const int shownBefore = shown;
        shownTab.clear();
        keys->press(r.key, r.held);
        // The fallback runs inside the press, so it is checked without waiting, unlike the
        // programs below.
        if (r.expected.isEmpty()) {
            EXPECT_EQ(shown, shownBefore + 1);
            EXPECT_EQ(shownTab, QStringLiteral("HUD"));
            continue;
        }
        ++expectedRecords;
        EXPECT_EQ(shown, shownBefore);
        // The program runs as a separate process, so its record appears some time after the press.
        // The wait accepts more records than expected, and the exact count on the next line
        // catches a program started twice.
        ASSERT_TRUE(test::waitUntil([&] { return records().size() >= expectedRecords; }));
        EXPECT_EQ(records().size(), expectedRecords);
        EXPECT_EQ(records().last(), r.expected);
    }

    // A desktop whose settings program is not installed: the notch's own settings.
    QFile::remove(QDir(bin).filePath(QStringLiteral("gnome-control-center")));
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    keys->press(MediaKey::soundUp, "A");
    // The last row cleared shownTab and opened no settings, so this tag can come only from the
    // press just made.
    EXPECT_EQ(shownTab, QStringLiteral("HUD"));

    // Nothing changed a level, and no feedback sound played.
    EXPECT_EQ(sounds, 0);
    EXPECT_FLOAT_EQ(output->level, 0.5f);
    EXPECT_EQ(display->sets + keyboard->sets, 0);
}

// The feedback sound is the theme's "audio-volume-change" through the desktop's player, run
// as an argument list, and only while the desktop's event sounds are on (GNOME's switch,
// through GSettings on the memory back end).
TEST_F(MediaKeys, FeedbackSoundFollowsTheDesktopsEventSoundsSwitch)
{
    // g_settings_new ends the whole process when its schema is missing, so this has to be checked
    // before it is called.
    if (!QFile::exists(QStringLiteral("/usr/share/glib-2.0/schemas/org.gnome.desktop.sound.gschema.xml")))
        GTEST_SKIP() << "gsettings-desktop-schemas is not installed";
    // The memory back end keeps the test away from the user's stored settings. GIO picks its
    // default back end once in a process, so this has to be set before the first GSettings object
    // is made; a value given from outside is respected.
    if (!qEnvironmentVariableIsSet("GSETTINGS_BACKEND"))
        qputenv("GSETTINGS_BACKEND", "memory");
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("record"));
    const QString player = dir.filePath(QStringLiteral("canberra-gtk-play"));
    {
        QFile f(player);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "$*" joins the arguments with spaces, so each run of the player leaves one line.
        f.write(QStringLiteral("#!/bin/sh\n{ /usr/bin/flock 9; printf '%s\\n' \"$*\" >&9; } 9>> '%1'\n").arg(record).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    const EnvironmentKept keptPath("PATH");
    const EnvironmentKept keptDesktop("XDG_CURRENT_DESKTOP");
    qputenv("PATH", dir.path().toUtf8() + ":/usr/bin:/bin");
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    const auto lines = [&] {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    };

    // The fixture's interceptor has its player replaced by a counter, so a second one is made
    // here. It is neither started nor given a key source; only its sound function is used.
    MediaKeyInterceptor desktops;   // with the desktop's own player
    GSettings* sound = g_settings_new("org.gnome.desktop.sound");
    g_settings_set_boolean(sound, "event-sounds", FALSE);
    // Waits until the change has been handed to the back end, so that the switch is already off
    // when the sound is asked for.
    g_settings_sync();
    desktops.playFeedbackSound();
    g_settings_set_boolean(sound, "event-sounds", TRUE);
    g_settings_sync();
    desktops.playFeedbackSound();
    g_object_unref(sound);
    ASSERT_TRUE(test::waitUntil([&] { return !lines().isEmpty(); }));
    // Both calls used the same player, so exactly one line means that the call made with the
    // switch off started nothing.
    EXPECT_EQ(lines(), QStringList{QStringLiteral("-i audio-volume-change")});
}

// ---- the real X server (Xvfb in `make test`) ----------------------------------------------

#include "platform/X11MediaKeys.h"
#include "support/PrivateServices.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>

#include "platform/X11ErrorTrap.h"
#include <X11/XF86keysym.h>
#include <X11/extensions/XInput2.h>

// Uses real grabs and real key events sent by xdotool, so the key names, the modifiers and the
// refusal all come from the X server.
TEST(X11MediaKeys, GrabbedKeysArriveWithTheirModifiersAndAHeldKeyIsRefused)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs an X display and xdotool";
    X11MediaKeys keys;
    ASSERT_TRUE(keys.grab());
    QSignalSpy pressed(&keys, &MediaKeySource::pressed);
    tindral::test::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("XF86AudioRaiseVolume")});
    tindral::test::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+shift+XF86AudioLowerVolume")});
    // Events arrive through the event loop, which waitUntil has to run; five seconds is the limit,
    // not a fixed delay.
    ASSERT_TRUE(tindral::test::waitUntil([&] { return pressed.count() == 2; }, 5));
    // In the spy, the first index picks the emission and the second its argument: 0 is the key, 1
    // the modifiers.
    EXPECT_EQ(pressed.at(0).at(0).value<MediaKey>(), MediaKey::soundUp);
    EXPECT_EQ(pressed.at(1).at(0).value<MediaKey>(), MediaKey::soundDown);
    const auto m = pressed.at(1).at(1).value<MediaKeyModifiers>();
    EXPECT_TRUE(m.alt && m.shift && !m.super);

    // Another program already holds the keys: the grab is refused and nothing is held.
    X11MediaKeys other;
    // The X server refuses a key grab only when a different client holds the same key and
    // modifiers; a client may repeat its own.
    EXPECT_FALSE(other.grab());
    EXPECT_FALSE(other.isGrabbed());
    keys.release();
    EXPECT_TRUE(other.grab());
}

namespace {

bool haveXTools()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty();
}

// A second client of the same X server: holds the keyboard, changes the mapping, and tells
// whether a key is grabbed by someone (its own grab of it is refused).
class OtherClient {
public:
    // The connection may fail to open, which leaves display null. The tests check it before they
    // call anything else here, and the destructor then has nothing to undo.
    OtherClient() : display(XOpenDisplay(nullptr))
    {
        if (display)
            x11::adoptDisplay(display);
    }
    ~OtherClient()
    {
        if (!display)
            return;
        // The counterpart of adoptDisplay, done while the connection is still open.
        x11::releaseDisplay(display);
        XCloseDisplay(display);
    }
    // Tries to grab the key without modifiers and reports whether the server refused. A refusal
    // comes back as an X error some time after the request, so the trap waits for the server
    // before it is read. A grab that succeeded is undone at once, or this probe would itself keep
    // the key from the code under test.
    bool keyHeldElsewhere(KeyCode code)
    {
        x11::ErrorTrap trap(display);
        XGrabKey(display, code, 0, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
        const bool refused = !trap.sync().isEmpty();
        if (!refused)
            XUngrabKey(display, code, 0, DefaultRootWindow(display));
        // Waits again, so that the key is free on the server before the caller goes on.
        trap.sync();
        return refused;
    }
    // Gives 0 when no key carries the symbol, which is why the tests assert the result before
    // using it.
    KeyCode codeOf(KeySym sym) { return XKeysymToKeycode(display, sym); }
    // A keycode of the keyboard's range that carries nothing.
    KeyCode spareCode()
    {
        // Searches down from the highest code and stops at the first whose every entry is
        // NoSymbol. The map has per entries for each code, counted from low: with low 8 and per 7,
        // code 10 uses entries 14 to 20. The result is 0 when every code is taken, as X keycodes
        // start at 8.
        int low = 0, high = 0, per = 0;
        XDisplayKeycodes(display, &low, &high);
        KeySym* map = XGetKeyboardMapping(display, KeyCode(low), high - low + 1, &per);
        KeyCode spare = 0;
        for (int code = high; code >= low && !spare; --code) {
            bool empty = true;
            for (int i = 0; i < per; ++i)
                empty = empty && map[(code - low) * per + i] == NoSymbol;
            if (empty)
                spare = KeyCode(code);
        }
        XFree(map);
        return spare;
    }
    // Leaves the code with this one symbol, or with none for NoSymbol. The server tells its
    // clients about the new mapping, and the sync makes sure it has taken the change before the
    // test goes on.
    void setKey(KeyCode code, KeySym sym)
    {
        KeySym syms[1] = {sym};
        XChangeKeyboardMapping(display, code, 1, syms, 1);
        XSync(display, False);
    }

    Display* display;
};

// The server's keyboard description now, put back when the test ends.
class KeymapRestorer {
public:
    // Picks the names out of the printed description. From a line like xkb_keycodes { include
    // "evdev+aliases(qwerty)" } it keeps evdev+aliases(qwerty). A pattern that does not match
    // leaves its name empty, and valid() then reports it.
    KeymapRestorer()
    {
        const QString print = tindral::test::run(QStringLiteral("setxkbmap"), {QStringLiteral("-print")});
        const QRegularExpression keycodes(QStringLiteral("xkb_keycodes\\s*\\{\\s*include \"([^\"]+)\""));
        const QRegularExpression symbols(QStringLiteral("xkb_symbols\\s*\\{\\s*include \"([^\"]+)\""));
        m_keycodes = keycodes.match(print).captured(1);
        m_symbols = symbols.match(print).captured(1);
    }
    ~KeymapRestorer()
    {
        // With either name missing nothing is changed, since half a description would not bring
        // the old keyboard back.
        if (!m_keycodes.isEmpty() && !m_symbols.isEmpty())
            tindral::test::run(QStringLiteral("setxkbmap"),
                               {QStringLiteral("-keycodes"), m_keycodes, QStringLiteral("-symbols"), m_symbols});
    }
    bool valid() const { return !m_keycodes.isEmpty() && !m_symbols.isEmpty(); }
    QString symbols() const { return m_symbols; }

private:
    QString m_keycodes;
    QString m_symbols;
};

void pressRaiseVolume()
{
    tindral::test::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("XF86AudioRaiseVolume")});
}

} // namespace

TEST(X11MediaKeys, KeysFollowTheKeyboardWhenItsMappingChanges)
{
    if (!haveXTools())
        GTEST_SKIP() << "needs an X display, xdotool and setxkbmap";
    // Declared first and so destroyed last, after the grabs and the second connection are gone.
    KeymapRestorer restore;
    ASSERT_TRUE(restore.valid());
    OtherClient other;
    ASSERT_TRUE(other.display);
    X11MediaKeys keys;
    QSignalSpy pressed(&keys, &MediaKeySource::pressed);
    QSignalSpy lost(&keys, &MediaKeySource::grabLost);
    ASSERT_TRUE(keys.grab());
    const KeyCode original = other.codeOf(XF86XK_AudioRaiseVolume);
    ASSERT_TRUE(original);
    // Shows that the probe does see the grab, without which the later checks on the new codes
    // would prove little.
    ASSERT_TRUE(other.keyHeldElsewhere(original));

    // The core mapping moves the key to another code (xmodmap does this).
    const KeyCode spare = other.spareCode();
    ASSERT_TRUE(spare);
    // The new code gets the symbol before the old one loses it, so there is no moment when no key
    // carries it.
    other.setKey(spare, XF86XK_AudioRaiseVolume);
    other.setKey(original, NoSymbol);
    EXPECT_TRUE(tindral::test::waitUntil([&] { return other.keyHeldElsewhere(spare); }, 5));
    // Not given a wait of its own: by the time the new code is held, the old one must already be
    // free.
    EXPECT_FALSE(other.keyHeldElsewhere(original));   // the old code was let go
    pressRaiseVolume();
    ASSERT_TRUE(tindral::test::waitUntil([&] { return pressed.count() == 1; }, 5));
    EXPECT_EQ(pressed.at(0).at(0).value<MediaKey>(), MediaKey::soundUp);

    // A new keyboard description (setxkbmap) with other codes for the same keys.
    tindral::test::run(QStringLiteral("setxkbmap"), {QStringLiteral("-keycodes"), QStringLiteral("xfree86"),
                                                     QStringLiteral("-symbols"), restore.symbols()});
    // A different code shows that the new description is in force. It could also be 0, if no key
    // carried the symbol, so the assertion below rules that out.
    ASSERT_TRUE(tindral::test::waitUntil([&] { return other.codeOf(XF86XK_AudioRaiseVolume) != spare; }, 5));
    const KeyCode moved = other.codeOf(XF86XK_AudioRaiseVolume);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(tindral::test::waitUntil([&] { return other.keyHeldElsewhere(moved); }, 5));
    pressRaiseVolume();
    EXPECT_TRUE(tindral::test::waitUntil([&] { return pressed.count() == 2; }, 5));
    // Following a new mapping is not a loss; grabLost here would have sent the interceptor back to
    // observing.
    EXPECT_EQ(lost.count(), 0);
}

TEST(X11MediaKeys, APressThatWentElsewhereIsNoticedAndTheKeysComeBack)
{
    if (!haveXTools())
        GTEST_SKIP() << "needs an X display, xdotool and setxkbmap";
    X11MediaKeys keys;
    // From XInput 2.1 on, raw key events are delivered even while another client holds a grab.
    // Without them, a press that went elsewhere could not be noticed.
    if (!keys.watchesRawPresses())
        GTEST_SKIP() << "the X server has no XInput 2.1";
    QSignalSpy pressed(&keys, &MediaKeySource::pressed);
    QSignalSpy missed(&keys, &MediaKeySource::keysMissed);
    ASSERT_TRUE(keys.grab());

    // Another program holds the whole keyboard: the press goes to it.
    OtherClient other;
    ASSERT_TRUE(other.display);
    // An active grab of the whole keyboard wins over grabs of single keys, so the next press goes
    // to this client although the keys are still grabbed.
    ASSERT_EQ(XGrabKeyboard(other.display, DefaultRootWindow(other.display), False, GrabModeAsync, GrabModeAsync,
                            CurrentTime),
              GrabSuccess);
    XSync(other.display, False);
    pressRaiseVolume();
    ASSERT_TRUE(tindral::test::waitUntil([&] { return missed.count() == 1; }, 5));
    EXPECT_EQ(pressed.count(), 0);
    // Has to be given up before the next press, or that press would go to the other client as
    // well.
    XUngrabKeyboard(other.display, CurrentTime);
    XSync(other.display, False);
    keys.release();
    ASSERT_TRUE(keys.grab());
    pressRaiseVolume();
    ASSERT_TRUE(tindral::test::waitUntil([&] { return pressed.count() == 1; }, 5));

    // Another program took the key after us through XInput 2 (a desktop daemon does): its
    // grab comes first, until the keys are taken again.
    const KeyCode code = other.codeOf(XF86XK_AudioRaiseVolume);
    // A bit mask with room for every XInput 2 event type, zeroed so that only the key press set
    // below is asked for.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_KeyPress);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    // One entry with no modifiers, so the grab covers the bare key, which is how pressRaiseVolume
    // sends it.
    XIGrabModifiers modifiers{0, 0};
    int keyboard = 0;
    // The client pointer is a pointer device, but a key grab needs a keyboard. The device's
    // attachment field names the master keyboard paired with it.
    XIGetClientPointer(other.display, None, &keyboard);
    int ndevices = 0;
    XIDeviceInfo* info = XIQueryDevice(other.display, keyboard, &ndevices);
    ASSERT_TRUE(info && ndevices == 1);
    keyboard = info->attachment;   // the pointer's paired keyboard
    XIFreeDeviceInfo(info);
    XIGrabKeycode(other.display, keyboard, code, DefaultRootWindow(other.display), XIGrabModeAsync, XIGrabModeAsync,
                  False, &mask, 1, &modifiers);
    XSync(other.display, False);
    pressRaiseVolume();
    // The counts run on from the first half: the second miss makes two, while pressed stays at one
    // until the keys are released and taken again.
    ASSERT_TRUE(tindral::test::waitUntil([&] { return missed.count() == 2; }, 5));
    EXPECT_EQ(pressed.count(), 1);
    keys.release();
    ASSERT_TRUE(keys.grab());
    pressRaiseVolume();
    EXPECT_TRUE(tindral::test::waitUntil([&] { return pressed.count() == 2; }, 5));
}
