#include "MediaKeyInterceptor.h"

#include "BrightnessManager.h"
#include "HudSettings.h"
#include "LevelPeek.h"
#include "VolumeManager.h"
#include "XPCHelperClient.h"
#include "platform/DesktopSettings.h"
#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "platform/X11MediaKeys.h"
#include "shell/ShellServices.h"
#include "shell/ShellSettings.h"

#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace tindral {

namespace {

using K = MediaKeyAction::Kind;

// How the sound theme's "audio-volume-change" is played, the way the desktop plays its own:
// canberra-gtk-play, else paplay with the freedesktop theme's file; empty without either.
// Looked up once.
const QStringList& volumeChangeSoundCommand()
{
    static const QStringList command = [] {
        const QString player = QStandardPaths::findExecutable(QStringLiteral("canberra-gtk-play"));
        if (!player.isEmpty())
            return QStringList{player, QStringLiteral("-i"), QStringLiteral("audio-volume-change")};
        const QString file = QStringLiteral("/usr/share/sounds/freedesktop/stereo/audio-volume-change.oga");
        const QString paplay = QStandardPaths::findExecutable(QStringLiteral("paplay"));
        if (!paplay.isEmpty() && QFile::exists(file))
            return QStringList{paplay, file};
        return QStringList();
    }();
    return command;
}

// Plays `command` as an argument list (no shell), one sound at a time: a press while the
// last sound still plays ends that one first, so the sound starts over as the level moves
// and quick presses never pile up players. posix_spawn, unlike fork, does not copy this
// process's memory map, which would hold up the calling thread (and make each of the main
// thread's first writes afterwards copy a page). Called on a background thread; the wait
// lasts as long as the sound.
void playToEnd(const QStringList& command)
{
    static std::mutex mutex;
    static pid_t playing = 0;   // the player still to be reaped; guarded by `mutex`
    if (command.isEmpty())
        return;
    QList<QByteArray> args;
    for (const QString& a : command)
        args.append(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    bool started = false;
    {
        // Under the lock a player is ended only while it is unreaped, so the id is its own.
        std::lock_guard lock(mutex);
        if (playing > 0)
            kill(playing, SIGTERM);
        started = posix_spawn(&pid, argv.front(), &files, nullptr, argv.data(), environ) == 0;
        if (started)
            playing = pid;
    }
    posix_spawn_file_actions_destroy(&files);
    if (!started)
        return;
    siginfo_t info{};
    while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex);
    if (playing == pid)
        playing = 0;
    waitpid(pid, nullptr, 0);
}

// The desktop's volume feedback sound, when the desktop's event sounds are on. Off the main
// thread: the sound starts while the notch draws the change.
void playVolumeChangeSound()
{
    if (!desktopsettings::eventSoundsEnabled())
        return;
    Scheduler::shared().background([] { playToEnd(volumeChangeSoundCommand()); }, {});
}

// The desktop's settings page for a level key with Alt: sound for the volume keys, the
// keyboard for the backlight (and the brightness keys with Super), else the displays.
desktopsettings::Page settingsPageFor(MediaKey key, bool super)
{
    switch (key) {
    case MediaKey::soundUp:
    case MediaKey::soundDown:
    case MediaKey::mute:
        return desktopsettings::Page::sound;
    case MediaKey::brightnessUp:
    case MediaKey::brightnessDown:
        return super ? desktopsettings::Page::keyboard : desktopsettings::Page::display;
    case MediaKey::keyboardBrightnessUp:
    case MediaKey::keyboardBrightnessDown:
        return desktopsettings::Page::keyboard;
    }
    return desktopsettings::Page::sound;
}

} // namespace

MediaKeyInterceptor::MediaKeyInterceptor(QObject* parent) : QObject(parent), playFeedbackSound(playVolumeChangeSound) {}

MediaKeyInterceptor::~MediaKeyInterceptor() = default;

MediaKeyAction MediaKeyInterceptor::actionFor(MediaKey key, MediaKeyModifiers m, OptionKeyAction optionAction)
{
    const bool toBacklight = m.super;
    if (m.alt && !m.shift) {
        MediaKeyAction a;
        switch (optionAction) {
        case OptionKeyAction::openSettings:
            a.kind = K::openSettings;
            break;
        case OptionKeyAction::showHUD:
            a.kind = K::showLevel;
            break;
        case OptionKeyAction::none:
            a.kind = K::nothing;   // still swallowed: the key is held
            break;
        }
        switch (key) {
        case MediaKey::soundUp:
        case MediaKey::soundDown:
        case MediaKey::mute:
            a.shows = SneakContentType::volume;
            break;
        case MediaKey::brightnessUp:
        case MediaKey::brightnessDown:
            a.shows = toBacklight ? SneakContentType::backlight : SneakContentType::brightness;
            break;
        case MediaKey::keyboardBrightnessUp:
        case MediaKey::keyboardBrightnessDown:
            a.shows = SneakContentType::backlight;
            break;
        }
        return a;
    }
    const float divisor = m.alt && m.shift ? 4 : 1;
    MediaKeyAction a;
    switch (key) {
    case MediaKey::soundUp:
        a.kind = K::volumeUp;
        a.divisor = divisor;
        a.feedbackSound = true;
        break;
    case MediaKey::soundDown:
        a.kind = K::volumeDown;
        a.divisor = divisor;
        a.feedbackSound = true;
        break;
    case MediaKey::mute:
        a.kind = K::mute;
        break;
    case MediaKey::brightnessUp:
    case MediaKey::brightnessDown:
        a.kind = toBacklight ? K::keyboard : K::display;
        a.delta = (key == MediaKey::brightnessUp ? step : -step) / divisor;
        break;
    case MediaKey::keyboardBrightnessUp:
    case MediaKey::keyboardBrightnessDown:
        a.kind = K::keyboard;
        a.delta = (key == MediaKey::keyboardBrightnessUp ? step : -step) / divisor;
        break;
    }
    return a;
}

void MediaKeyInterceptor::handle(MediaKey key, MediaKeyModifiers modifiers)
{
    const MediaKeyAction a = actionFor(key, modifiers, read(keys::optionKeyAction));
    switch (a.kind) {
    case K::volumeUp:
        VolumeManager::shared().volumeUp(a.divisor);
        break;
    case K::volumeDown:
        VolumeManager::shared().volumeDown(a.divisor);
        break;
    case K::mute:
        VolumeManager::shared().toggleMuteFromKey();
        break;
    case K::display:
        BrightnessManager::shared().adjust(a.delta);
        break;
    case K::keyboard:
        KeyboardBacklightManager::shared().adjust(a.delta);
        break;
    case K::showLevel: {
        double level = 0;
        if (a.shows == SneakContentType::volume)
            level = VolumeManager::shared().isMuted() ? 0 : VolumeManager::shared().volume();
        else if (a.shows == SneakContentType::brightness)
            level = BrightnessManager::shared().brightness();
        else
            level = KeyboardBacklightManager::shared().brightness();
        hud::requestLevelPeek(a.shows, level);
        break;
    }
    case K::openSettings:
        openSettingsPage(key, modifiers.super);
        break;
    case K::nothing:
        break;
    }
    // After the change, so that the notch's indicator is not held up by the player starting
    // (the sound then plays at the new level, as before).
    if (a.feedbackSound && playFeedbackSound)
        playFeedbackSound();
}

void MediaKeyInterceptor::openSettingsPage(MediaKey key, bool super)
{
    // The desktop's own page where it has one; else the notch's own settings on its HUDs
    // pane, where the level keys are set up.
    if (desktopsettings::open(settingsPageFor(key, super)))
        return;
    ShellServices::shared().showSettings(SettingsPane::hud);
}

void MediaKeyInterceptor::setKeySource(std::unique_ptr<MediaKeySource> source)
{
    m_source = std::move(source);
    if (!m_source)
        return;
    connect(m_source.get(), &MediaKeySource::pressed, this, [this](MediaKey key, MediaKeyModifiers modifiers) {
        m_lossReported = false;   // the keys work: a later loss is reported anew
        handle(key, modifiers);
    });
    connect(m_source.get(), &MediaKeySource::grabLost, this,
            [this] { keysLost(QStringLiteral("the level keys were lost")); });
    connect(m_source.get(), &MediaKeySource::keysMissed, this, &MediaKeyInterceptor::keysMissed);
}

void MediaKeyInterceptor::start(bool promptIfNeeded)
{
    if (!read(keys::hudReplacement)) {
        stop();
        return;
    }
    if (m_intercepting)
        return;
    QPointer<MediaKeyInterceptor> self(this);
    XPCHelperClient::shared().isAccessibilityAuthorized([self, promptIfNeeded](bool trusted) {
        if (!self)
            return;
        if (trusted) {
            self->takeKeys();
            return;
        }
        if (!promptIfNeeded) {
            self->observeLevels();
            return;
        }
        XPCHelperClient::shared().ensureAccessibilityAuthorization(true, [self](bool granted) {
            if (!self)
                return;
            granted ? self->takeKeys() : self->observeLevels();
        });
    });
}

void MediaKeyInterceptor::takeKeys()
{
    if (m_intercepting)
        return;
    if (!m_source)
        setKeySource(std::make_unique<X11MediaKeys>());
    if (!m_source->grab())
        keysLost(QStringLiteral("another program holds the level keys"));
    observeLevels();
    setIntercepting(true);
}

void MediaKeyInterceptor::keysLost(const QString& why)
{
    // One line per loss; meanwhile the notch observes, and the keys are asked for again
    // now and then until they can be had.
    if (!m_lossReported)
        diag::component(QStringLiteral("MediaKeyInterceptor"),
                        QStringLiteral("⚠️ ") + why + QStringLiteral("; showing changes as they happen instead"));
    m_lossReported = true;
    m_retry.cancel();
    m_retry = Scheduler::shared().after(regrabInterval, this, [this] {
        m_retry = ScheduledWork();
        if (!m_intercepting || !m_source || m_source->isGrabbed())
            return;
        if (m_source->grab())
            m_lossReported = false;   // held again; a later loss is reported anew
        else
            keysLost(QString());
    });
}

void MediaKeyInterceptor::keysMissed()
{
    // A press went to another program while the keys counted as ours: it holds the
    // keyboard, or took the key after us. Taking the keys again puts us first; where that is
    // refused, the notch observes and asks again now and then. One line until the keys work.
    if (!m_intercepting || !m_source)
        return;
    if (!m_lossReported)
        diag::component(QStringLiteral("MediaKeyInterceptor"),
                        QStringLiteral("⚠️ a level key went to another program; taking the keys again and "
                                       "showing changes as they happen meanwhile"));
    m_lossReported = true;
    m_source->release();
    if (!m_source->grab())
        keysLost(QString());
}

void MediaKeyInterceptor::observeLevels()
{
    // Changes made anywhere (another program, the desktop's own keys) show in the notch.
    if (m_observing)
        return;
    m_observing = true;
    connect(&VolumeManager::shared(), &VolumeManager::externalChange, this, [](float level) {
        if (read(keys::hudReplacement))
            hud::requestLevelPeek(SneakContentType::volume, level);
    });
}

void MediaKeyInterceptor::stop()
{
    m_retry.cancel();
    m_retry = ScheduledWork();
    if (m_source)
        m_source->release();
    setIntercepting(false);
}

void MediaKeyInterceptor::setIntercepting(bool on)
{
    if (on == m_intercepting)
        return;
    m_intercepting = on;
    emit interceptingChanged();
}

} // namespace tindral
