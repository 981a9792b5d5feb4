#pragma once

#include "platform/AmbientAudioStream.h"
#include "tools/sounds/AmbientVoice.h"

#include <array>
#include <memory>

namespace tindral {

// The eight voices summed into one mono signal: what the ambient stream plays. Made on the
// main thread; render() runs on the stream's thread and allocates nothing.
class AmbientMixer : public AudioRenderSource {
public:
    explicit AmbientMixer(double sampleRate);

    AmbientVoice& voice(AmbientSound sound) { return *m_voices[std::size_t(sound)]; }
    const AmbientVoice& voice(AmbientSound sound) const { return *m_voices[std::size_t(sound)]; }
    double sampleRate() const { return m_sampleRate; }

    bool render(float* out, std::size_t frames) noexcept override;

private:
    static constexpr std::size_t kChunk = 1024;
    double m_sampleRate;
    std::array<std::unique_ptr<AmbientVoice>, kAmbientSoundCount> m_voices;
    std::array<float, kChunk> m_scratch{};
};

} // namespace tindral
