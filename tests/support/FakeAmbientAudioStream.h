#pragma once

#include "platform/AmbientAudioStream.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tindral::test {

// An ambient output that records what is asked of it ("rate", "prepare 48000", "start",
// "pause", "shutdown"); `failStarts` makes starts fail with `failure` as the server's words.
class FakeAmbientAudioStream : public AmbientAudioStream {
public:
    double sampleRate() override
    {
        calls.append(QStringLiteral("rate"));
        return rate;
    }
    bool prepare(AudioRenderSource* s, double r) override
    {
        calls.append(QStringLiteral("prepare %1").arg(r));
        source = s;
        return !failStarts;
    }
    bool start() override
    {
        calls.append(QStringLiteral("start"));
        if (failStarts) {
            running = false;
            return false;
        }
        running = true;
        return true;
    }
    void pause() override
    {
        calls.append(QStringLiteral("pause"));
        running = false;
    }
    bool isRunning() const override { return running; }
    QString errorString() const override { return failStarts ? failure : QString(); }
    void shutdown() override
    {
        calls.append(QStringLiteral("shutdown"));
        running = false;
        source = nullptr;
    }

    // The server changed its default output.
    void changeConfiguration() { emit configurationChanged(); }
    // Renders `frames` samples as the server's thread would.
    std::vector<float> pull(std::size_t frames)
    {
        std::vector<float> out(frames);
        if (source)
            source->render(out.data(), frames);
        return out;
    }

    double rate = 48000;
    bool running = false;
    bool failStarts = false;
    QString failure = QStringLiteral("Connection refused");
    AudioRenderSource* source = nullptr;
    QStringList calls;
};

} // namespace tindral::test
