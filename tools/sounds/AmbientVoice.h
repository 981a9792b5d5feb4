#pragma once

// The eight ambient sounds, each synthesised live from seeded noise, filters, slow
// oscillators and random events. One voice per sound renders on the audio thread; the main
// thread reaches it only through its target level.

#include <QList>
#include <QString>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tindral {

enum class AmbientSound { rain, waves, wind, fire, fan, white, pink, brown };

inline constexpr int kAmbientSoundCount = 8;
// The sounds in their order (the page's tiles, the mix).
inline constexpr std::array<AmbientSound, kAmbientSoundCount> kAmbientSounds{
    AmbientSound::rain, AmbientSound::waves, AmbientSound::wind, AmbientSound::fire,
    AmbientSound::fan,  AmbientSound::white, AmbientSound::pink, AmbientSound::brown};

QString ambientSoundRawValue(AmbientSound sound);
// The sound of exactly that raw value; none for any other text.
std::optional<AmbientSound> ambientSoundFromRawValue(const QString& raw);
// The constant that scales a sound's generator before the soft clipper.
float ambientSoundDrive(AmbientSound sound);

// One sound's synthesiser. Made on the main thread; from then on render() runs on the audio
// thread only, and the main thread only stores targets (setTarget). render() allocates
// nothing, takes no lock and makes no system call.
class AmbientVoice {
public:
    AmbientVoice(AmbientSound sound, double sampleRate);
    AmbientVoice(const AmbientVoice&) = delete;
    AmbientVoice& operator=(const AmbientVoice&) = delete;

    // Any thread: the amplitude the gain glides to (80 ms time constant).
    void setTarget(float target) { m_target.store(target, std::memory_order_relaxed); }
    float target() const { return m_target.load(std::memory_order_relaxed); }

    // Fills `count` samples; true when they are all silence (the target is 0 and the gain
    // has died away: the generator then does not run and its state stays as it was).
    bool render(float* buffer, std::size_t count) noexcept;

    AmbientSound sound() const { return m_sound; }
    float sampleRate() const { return m_sampleRate; }
    float smoothing() const { return m_smoothing; }
    float gain() const { return m_gain; }
    std::uint32_t noiseState() const { return m_rng; }
    double phaseA() const { return m_phaseA; }
    double phaseB() const { return m_phaseB; }
    double phaseC() const { return m_phaseC; }

    // For tests: the gain as if it had glided there.
    void setGainForTesting(float gain) { m_gain = gain; }

private:
    float white() noexcept;
    float uniform() noexcept { return white() * 0.5f + 0.5f; }
    float pink(float w) noexcept;
    float brown(float w) noexcept;
    float whiteNoise() noexcept;
    float pinkNoise() noexcept;
    float brownNoise() noexcept;
    template<float (AmbientVoice::*generate)() noexcept>
    void run(float* buffer, std::size_t count, float target) noexcept;
    float rain() noexcept;
    float waves() noexcept;
    float wind() noexcept;
    float fire() noexcept;
    float fan() noexcept;

    AmbientSound m_sound;
    std::atomic<float> m_target{0.0f};
    float m_sampleRate;
    float m_smoothing;
    float m_gain = 0;
    std::uint32_t m_rng;
    float m_p0 = 0, m_p1 = 0, m_p2 = 0, m_p3 = 0, m_p4 = 0, m_p5 = 0, m_p6 = 0;
    float m_brownState = 0;
    float m_lpA = 0, m_lpB = 0, m_lpC = 0;
    float m_svfLow = 0, m_svfBand = 0;
    float m_env = 0, m_envAmp = 0, m_env2 = 0;
    double m_phaseA = 0, m_phaseB = 0, m_phaseC = 0;

    // The sine and cosine of a phase, stepped by rotation from sample to sample and taken
    // afresh from the phase at the start of each buffer: within a buffer they agree with
    // sin and cos of the phase to far below a float's precision, at a fraction of the cost.
    struct Rotor {
        double sin = 0, cos = 1;
        double stepSin = 0, stepCos = 1;
        void setIncrement(double cycles);
        void startAt(double phase);
        void step()
        {
            const double s = sin * stepCos + cos * stepSin;
            cos = cos * stepCos - sin * stepSin;
            sin = s;
        }
    };
    Rotor m_rotorA, m_rotorB, m_rotorC;
    double m_incA = 0, m_incB = 0, m_incC = 0;

    // Per-sample constants of the sample rate, worked out once.
    float m_drive;
    float m_c500 = 0, m_c180 = 0, m_c2500 = 0, m_c400 = 0, m_c1800 = 0, m_c900 = 0, m_c700 = 0;
    float m_dropChance = 0, m_crackleChance = 0, m_popChance = 0;
};

} // namespace tindral
