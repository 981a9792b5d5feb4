#pragma once

#include "SharedInstance.h"

#include <QObject>
#include <QString>
#include <cstddef>
#include <memory>

namespace tindral {

// What a playback stream plays: called on the stream's own thread, once per buffer the
// server asks for. It must not block, lock or allocate.
class AudioRenderSource {
public:
    virtual ~AudioRenderSource() = default;
    // Fills `frames` mono samples (-1…1); true when they are all silence.
    virtual bool render(float* out, std::size_t frames) noexcept = 0;
};

// One mono 32-bit float playback stream to the default output, for synthesised sound.
// Prepared once with its source, then started (uncorked) and paused (corked) as often as
// needed. Main thread only, except the source's render().
class AmbientAudioStream : public QObject, public SharedInstance<AmbientAudioStream> {
    Q_OBJECT
public:
    static constexpr double kFallbackRate = 48000;

    // The default output's sample rate; kFallbackRate when it gives none (no server).
    virtual double sampleRate() = 0;
    // Connects the stream at `rate`, not playing; `source` is rendered from until
    // shutdown(). False (with errorString()) when the server cannot be reached: start()
    // tries again.
    virtual bool prepare(AudioRenderSource* source, double rate) = 0;
    // Plays, connecting again first when the server went away; false with errorString()
    // when it cannot.
    virtual bool start() = 0;
    // Stops asking the source for samples; the stream stays connected.
    virtual void pause() = 0;
    virtual bool isRunning() const = 0;
    // Why the last prepare() or start() failed, in the sound server's words.
    virtual QString errorString() const = 0;
    // Pauses, disconnects and stops the stream's thread; the source is never called again.
    virtual void shutdown() = 0;

    // The application's stream: the session's PulseAudio server (PipeWire's included).
    static AmbientAudioStream* createShared();

signals:
    // The sound server or its default output changed (announced on the main thread).
    void configurationChanged();
};

// The stream on a PulseAudio server through libpulse, on a threaded main loop of its own.
// The server moves the stream to a new default output itself.
class PulseAmbientAudioStream : public AmbientAudioStream {
    Q_OBJECT
public:
    // `server` empty: the session's default server.
    explicit PulseAmbientAudioStream(const QString& server = {}, QObject* parent = nullptr);
    ~PulseAmbientAudioStream() override;

    double sampleRate() override;
    bool prepare(AudioRenderSource* source, double rate) override;
    bool start() override;
    void pause() override;
    bool isRunning() const override;
    QString errorString() const override;
    void shutdown() override;

    // How often the server ran out of samples to play (for the benchmark).
    unsigned underflows() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace tindral
