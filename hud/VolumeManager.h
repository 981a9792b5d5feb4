#pragma once

#include "platform/AudioOutput.h"
#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QObject>
#include <memory>
#include <optional>

namespace tindral {

// The output-volume service: reads, writes and observes the default output device's volume
// and mute (PulseAudio in the application), steps the volume for the media keys, emulates
// mute on a device without a mute switch, and publishes the level and mute state the notch
// shows. Main thread only; publication always happens on a later turn of the main loop.
class VolumeManager : public QObject, public SharedInstance<VolumeManager> {
    Q_OBJECT
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY changed)
    Q_PROPERTY(float volume READ volume NOTIFY changed)
    Q_PROPERTY(QDateTime lastChange READ lastChange NOTIFY changed)
public:
    // One step of a volume key: a sixteenth of the range.
    static constexpr float step = 0.0625f;

    explicit VolumeManager(std::unique_ptr<AudioOutputDevice> device = nullptr, QObject* parent = nullptr);
    ~VolumeManager() override;

    static VolumeManager* createShared();   // the application's: the PulseAudio default sink

    // The device's volume; none without a device.
    std::optional<float> readDeviceVolume() const;
    // The default output device's mute switch, or the software mute when it has none.
    bool isOutputMuted() const;
    // Flips the device mute (or the software mute) and publishes the new state.
    void toggleMute();
    // Clamps to 0…1 (or up to the device's own level where that is over 1) and writes the
    // device's volume scalar (kept in memory without a device).
    void setDeviceVolume(float volume);
    // On the next turn of the main loop: sets the published mute flag and level and, when
    // `markChanged` is true, the time of the last change.
    void publish(bool isMuted, bool markChanged, float volume);

    // The level bar: sets the level (clamped) with the mute rule; no peek.
    void setOutputVolume(double level);
    // The volume keys: one step (divisor 1) or a fine step (divisor 4) from the level a
    // pending key step is heading to, else from the device's, with the mute rule and a peek.
    // A step lands on the next multiple of its size (sixteenths, or sixty-fourths for a fine
    // step) whose shown percentage differs from the current one: from 70 % one step up is
    // 75 %, as the mixers count it, and sixteen steps go from silence to full.
    void volumeUp(float divisor = 1);
    void volumeDown(float divisor = 1);
    // The mute key: toggles and shows 0 when muting, the device's level when unmuting.
    void toggleMuteFromKey();
    // Where a key step of `delta` (±size) from `current` lands, clamped to 0…1; from a level
    // over 1 (set elsewhere) a step up stays there and a step down goes one step down.
    static float steppedLevel(float current, float delta);

    // Published values.
    bool isMuted() const { return m_isMuted; }
    float volume() const { return m_volume; }
    QDateTime lastChange() const { return m_lastChange; }
    bool softwareMuted() const { return m_softwareMute; }
    float previousVolumeBeforeMute() const { return m_previousVolumeBeforeMute; }
    // Whether the device has been read once (its first report).
    bool hasFetched() const { return m_didInitialFetch; }

    AudioOutputDevice* device() const { return m_device.get(); }

signals:
    void changed();
    // The device reported a level or mute that this manager did not set: someone else
    // changed it (another program, the desktop's own keys). `level` is the new level (0
    // when muted).
    void externalChange(float level);

private:
    float currentVolume() const;
    void applyLevelWithMuteRule(float level);
    void writeLevel(float level);
    void stepBy(float delta);
    void toggleSoftwareMute(float currentVolume);
    void fetchFromDevice();

    std::unique_ptr<AudioOutputDevice> m_device;
    bool m_softwareMute = false;
    float m_softwareVolume = 0.5f;
    float m_previousVolumeBeforeMute = 0.2f;
    bool m_isMuted = false;
    float m_volume = 0.5f;
    QDateTime m_lastChange;
    bool m_didInitialFetch = false;
    // What this manager last wrote, to tell its own changes from others' when the device
    // reports them.
    std::optional<float> m_written;
    std::optional<bool> m_writtenMute;
    std::optional<float> m_lastSeen;
    std::optional<bool> m_lastSeenMute;
};

} // namespace tindral
