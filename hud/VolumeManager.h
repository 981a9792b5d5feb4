#pragma once

#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QObject>
#include <memory>

namespace tindral {

// The default audio output device as the volume service sees it. A back end that has no
// device (or no mute switch on it) says so, and the service keeps a mute of its own.
class AudioOutputDevice {
public:
    virtual ~AudioOutputDevice() = default;
    // Whether there is a default output device at all.
    virtual bool isAvailable() const = 0;
    // Whether the device has a mute switch of its own.
    virtual bool hasMute() const = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;
    // Volume scalar 0…1.
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
};

// The output-volume service: reads and writes the default output device's mute switch
// and volume, and publishes the level and mute state the notch shows. This first form
// carries the operations the closed notch uses; without a device back end it keeps the
// level and a software mute in memory. Main thread only.
class VolumeManager : public QObject, public SharedInstance<VolumeManager> {
    Q_OBJECT
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY changed)
    Q_PROPERTY(float volume READ volume NOTIFY changed)
    Q_PROPERTY(QDateTime lastChange READ lastChange NOTIFY changed)
public:
    explicit VolumeManager(std::unique_ptr<AudioOutputDevice> device = nullptr, QObject* parent = nullptr);
    ~VolumeManager() override;

    static VolumeManager* createShared();   // the application's

    // The default output device's mute switch, or the software mute when it has none.
    bool isOutputMuted() const;
    // Flips the device mute (or the software mute) and publishes the new state.
    void toggleMute();
    // Clamps to 0…1 and writes the device's volume scalar (kept in memory without a device).
    void setDeviceVolume(float volume);
    // On the next turn of the main loop: sets the published mute flag and level and, when
    // `markChanged` is true, the time of the last change.
    void publish(bool isMuted, bool markChanged, float volume);

    // Published values.
    bool isMuted() const { return m_isMuted; }
    float volume() const { return m_volume; }
    QDateTime lastChange() const { return m_lastChange; }

    AudioOutputDevice* device() const { return m_device.get(); }

signals:
    void changed();

private:
    float currentVolume() const;

    std::unique_ptr<AudioOutputDevice> m_device;
    bool m_softwareMute = false;
    float m_softwareVolume = 0.5f;
    bool m_isMuted = false;
    float m_volume = 0.5f;
    QDateTime m_lastChange;
};

} // namespace tindral
