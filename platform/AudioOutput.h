#pragma once

#include <functional>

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
    // Volume scalar: 0 silent, 1 the device's 100 %; more where the sound server amplifies.
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;

    // Called on the main thread whenever the device reports a change of its volume or mute,
    // or the default device itself changes (made elsewhere or by us).
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

protected:
    void notifyChanged()
    {
        if (m_changed)
            m_changed();
    }

private:
    std::function<void()> m_changed;
};

} // namespace tindral
