#include "AmbientMixer.h"

#include <algorithm>

namespace tindral {

AmbientMixer::AmbientMixer(double sampleRate) : m_sampleRate(sampleRate)
{
    for (AmbientSound s : kAmbientSounds)
        m_voices[std::size_t(s)] = std::make_unique<AmbientVoice>(s, sampleRate);
}

bool AmbientMixer::render(float* out, std::size_t frames) noexcept
{
    // The first voice writes the buffer; the others are rendered a chunk at a time and
    // added, skipping their chunks of silence.
    bool silent = m_voices[0]->render(out, frames);
    for (std::size_t v = 1; v < m_voices.size(); ++v) {
        for (std::size_t done = 0; done < frames;) {
            const std::size_t n = std::min(kChunk, frames - done);
            if (!m_voices[v]->render(m_scratch.data(), n)) {
                silent = false;
                float* dst = out + done;
                for (std::size_t i = 0; i < n; ++i)
                    dst[i] += m_scratch[i];
            }
            done += n;
        }
    }
    return silent;
}

} // namespace tindral
