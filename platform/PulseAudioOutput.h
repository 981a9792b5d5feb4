#pragma once

#include "AudioOutput.h"

#include <QObject>
#include <QString>
#include <memory>

namespace tindral {

// The default sink of the PulseAudio server (PipeWire's PulseAudio server included), through
// libpulse on a thread of its own. It follows the default sink as it changes, and reports
// every change of the default sink's volume or mute, made by us or anyone else, on the main
// thread. Volume is the average of the sink's channels as a fraction of the normal volume
// (100 %), clamped to 0…1, as the server's own tools count it; a set scales all channels by
// one factor, keeping the balance. Reads answer from the
// last state the server reported (a set is reflected at once). Without a server (none
// running, or it went away) the device is unavailable; it connects again when a server
// appears.
class PulseAudioOutput : public QObject, public AudioOutputDevice {
    Q_OBJECT
public:
    // `server` empty: the default server of the session.
    explicit PulseAudioOutput(const QString& server = {}, QObject* parent = nullptr);
    ~PulseAudioOutput() override;

    bool isAvailable() const override;
    bool hasMute() const override { return true; }
    bool isMuted() const override;
    void setMuted(bool muted) override;
    float volume() const override;
    void setVolume(float volume) override;

    // The default sink's name; empty when there is none.
    QString sinkName() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace tindral
