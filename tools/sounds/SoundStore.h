#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"
#include "tools/sounds/AmbientVoice.h"
#include "tools/sounds/KeyClicks.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <set>

namespace tindral {

class AmbientAudioStream;
class AmbientMixer;

// The ambient mixer and the key clicks: which of the eight sounds are on, each sound's level
// and the master level (both kept in the settings), the one mute switch ("soundsMuted") that
// silences the mix and the clicks, and the six clicks the file press and converter pages
// play. One store for the whole run, made on first use. Main thread only.
//
// No audio work happens until something should be heard: the first sync that should play
// makes the eight voices at the output's rate and connects the stream; the stream is paused
// 0.6 s after nothing should be heard (the voices have faded by then). A voice is driven
// towards (level × master)², 0 when its sound is off or everything is muted.
class SoundStore : public QObject, public SharedInstance<SoundStore> {
    Q_OBJECT
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(double master READ master WRITE setMaster NOTIFY masterChanged)
    Q_PROPERTY(bool engineError READ engineError NOTIFY engineErrorChanged)
public:
    static constexpr double kClickVolume = 0.45;
    // The level of a sound that is on without a level of its own.
    static constexpr double kDefaultLevel = 0.6;
    // Below this a set level switches its sound off.
    static constexpr double kOffThreshold = 0.02;
    // A sound toggled on from a stored level below this comes back at the default.
    static constexpr double kLowestToggleLevel = 0.05;
    static constexpr double kSilentMaster = 0.001;
    static constexpr double kPauseDelay = 0.6;

    // `stream`: the output (the application's when none is given, asked for only once
    // something should play); `clicks`: the click player (the cache folder's sound effects
    // when none is given).
    explicit SoundStore(AmbientAudioStream* stream = nullptr, std::unique_ptr<KeyClickPlayer> clicks = nullptr,
                        QObject* parent = nullptr);
    ~SoundStore() override;

    bool muted() const { return m_muted; }
    void setMuted(bool muted);
    double master() const { return m_master; }
    // Clamped to [0, 1]; not a number counts as 0.
    void setMaster(double master);
    const std::set<AmbientSound>& active() const { return m_active; }
    bool isOn(AmbientSound sound) const { return m_active.count(sound) > 0; }
    // Replaces the set of sounds on; sync() makes it heard.
    void setActive(const std::set<AmbientSound>& active);
    const std::map<AmbientSound, double>& levels() const { return m_levels; }
    // The sound's level, kDefaultLevel when it has none.
    double level(AmbientSound sound) const;

    // Sets a level (clamped to [0, 1]): below kOffThreshold the sound goes off and keeps its
    // stored level; otherwise the level is stored and the sound goes on. Then syncs.
    void setLevel(AmbientSound sound, double value);
    // Switches a sound off, or on (a stored level below kLowestToggleLevel becoming the
    // default). Then syncs.
    void toggle(AmbientSound sound);
    // Stores one level and writes every level to the settings; does not sync.
    void storeLevel(AmbientSound sound, double value);
    // Pushes the state into the voices and the stream.
    void sync();
    bool shouldPlay() const;
    // The amplitude a sound's voice is driven towards.
    float target(AmbientSound sound) const;

    // The last start of the output failed (no sound server); cleared by a start that works.
    bool engineError() const { return m_engineError; }
    // The voices and stream exist (the first sync that should play made them).
    bool engineReady() const { return m_engineReady; }
    const AmbientMixer* mixer() const { return m_mixer.get(); }

    // Plays the next of the clicks in turn, unless muted.
    Q_INVOKABLE void playClick();

    // Pauses and disconnects the output for good (the application quits): nothing renders
    // the voices afterwards.
    void shutdownEngine();

signals:
    void mutedChanged();
    void masterChanged();
    void activeChanged();
    void levelsChanged();
    void engineErrorChanged();

private:
    void prepareGraph();
    void updateEngine();
    void pauseEngine();
    void setEngineError(bool error);

    bool m_muted = false;
    std::set<AmbientSound> m_active;
    std::map<AmbientSound, double> m_levels;
    double m_master = 0.8;

    AmbientAudioStream* m_stream = nullptr;
    std::unique_ptr<AmbientMixer> m_mixer;
    bool m_engineReady = false;
    bool m_prepared = false;
    bool m_engineError = false;
    bool m_shutDown = false;
    ScheduledWork m_pauseWork;

    std::unique_ptr<KeyClickPlayer> m_clicks;
    int m_clickIndex = 0;
};

} // namespace tindral
