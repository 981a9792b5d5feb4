/*
 * Makes endless noise textures one sample at a time from a random generator, simple filters,
 * decaying envelopes and slow oscillators. render() picks the generator for the voice's sound, and
 * run() shapes each sample with tanh and a gain that glides to the target. Filter, envelope and
 * phase values live in the object and carry over from block to block, so the blocks join without a
 * seam and must be rendered in order by one thread at a time. Only the target is read atomically.
 */
#include "AmbientVoice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tindral {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr float kTwoPiF = float(2 * std::numbers::pi);
const double kSin13 = std::sin(1.3);
const double kCos13 = std::cos(1.3);

// The coefficient of a one-pole low-pass at `hz`.
float onePole(float hz, float sampleRate)
{
    // Computes 1 − e^(−2π·hz/rate), with expm1 keeping the digits for small arguments. For 500 Hz
    // at 48000 Hz the exponent is −0.0654 and the coefficient about 0.063.
    return -std::expm1(-kTwoPiF * hz / sampleRate);
}

// A phase in cycles, kept in [0, 1).
inline void advance(double& phase, double increment)
{
    // One subtraction is enough as long as the increment stays below a whole cycle per sample.
    phase += increment;
    if (phase >= 1.0)
        phase -= 1.0;
}

// A stable 32-bit hash of the raw value (FNV-1a), so a voice's noise is the same from run
// to run.
std::uint32_t seedOf(const QString& raw)
{
    std::uint32_t h = 2166136261u;
    for (const QChar c : raw) {
        h ^= std::uint32_t(c.unicode());
        h *= 16777619u;
    }
    // Sets the lowest bit so that the seed is never 0, a state the shifts in white() could not
    // leave.
    return h | 1u;
}

} // namespace

QString ambientSoundRawValue(AmbientSound sound)
{
    switch (sound) {
    case AmbientSound::rain: return QStringLiteral("rain");
    case AmbientSound::waves: return QStringLiteral("waves");
    case AmbientSound::wind: return QStringLiteral("wind");
    case AmbientSound::fire: return QStringLiteral("fire");
    case AmbientSound::fan: return QStringLiteral("fan");
    case AmbientSound::white: return QStringLiteral("white");
    case AmbientSound::pink: return QStringLiteral("pink");
    case AmbientSound::brown: return QStringLiteral("brown");
    }
    return {};
}

// Searches through ambientSoundRawValue(), so the two directions share one list of names; the
// match is exact, including case.
std::optional<AmbientSound> ambientSoundFromRawValue(const QString& raw)
{
    for (AmbientSound s : kAmbientSounds)
        if (ambientSoundRawValue(s) == raw)
            return s;
    return std::nullopt;
}

// The factor before tanh in run(): a larger one makes the voice louder and also flattens its peaks
// more.
float ambientSoundDrive(AmbientSound sound)
{
    switch (sound) {
    case AmbientSound::rain: return 0.75f;
    case AmbientSound::waves: return 1.3f;
    case AmbientSound::wind: return 1.7f;
    case AmbientSound::fire: return 0.5f;
    case AmbientSound::fan: return 0.38f;
    case AmbientSound::white: return 0.18f;
    case AmbientSound::pink: return 0.6f;
    case AmbientSound::brown: return 0.65f;
    }
    return 1.0f;
}

AmbientVoice::AmbientVoice(AmbientSound sound, double sampleRate)
    : m_sound(sound), m_sampleRate(float(sampleRate)), m_drive(ambientSoundDrive(sound))
{
    // 1 − e^−x, without the rounding of e^−x near 1.
    m_smoothing = -std::expm1(-1.0f / (m_sampleRate * 0.08f));
    const QString raw = ambientSoundRawValue(sound);
    m_rng = seedOf(raw);
    m_phaseA = double(raw.size()) * 0.137;

    const float sr = m_sampleRate;
    m_c500 = onePole(500, sr);
    m_c180 = onePole(180, sr);
    m_c2500 = onePole(2500, sr);
    m_c400 = onePole(400, sr);
    m_c1800 = onePole(1800, sr);
    m_c900 = onePole(900, sr);
    m_c700 = onePole(700, sr);
    // The slow increments are about a millionth of a cycle, so phases and steps are kept in
    // double.
    const double rate = double(m_sampleRate);
    switch (sound) {
    case AmbientSound::waves:
        // Cycles of 9 s and 13.7 s meet again only after 1233 s, so the swell does not sound like
        // a loop.
        m_incA = (1.0 / 9.0) / rate;
        m_incB = (1.0 / 13.7) / rate;
        break;
    case AmbientSound::wind:
        m_incA = 0.071 / rate;
        m_incB = 0.113 / rate;
        m_incC = 0.031 / rate;
        break;
    case AmbientSound::fan:
        m_incA = 17.0 / rate;
        m_incB = 100.0 / rate;
        m_incC = 200.0 / rate;
        break;
    default:
        break;
    }
    m_rotorA.setIncrement(m_incA);
    m_rotorB.setIncrement(m_incB);
    m_rotorC.setIncrement(m_incC);
    // Events per second divided by samples per second gives a chance per sample, on average 45
    // drops a second whatever the rate.
    m_dropChance = 45.0f / sr;
    m_crackleChance = 14.0f / sr;
    m_popChance = 0.7f / sr;
}

void AmbientVoice::Rotor::setIncrement(double cycles)
{
    stepSin = std::sin(kTwoPi * cycles);
    stepCos = std::cos(kTwoPi * cycles);
}

void AmbientVoice::Rotor::startAt(double phase)
{
    sin = std::sin(kTwoPi * phase);
    cos = std::cos(kTwoPi * phase);
}

float AmbientVoice::white() noexcept
{
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    // The bits read as a signed number and scaled by 2^-31 give a value from -1 to 1.
    return float(std::int32_t(m_rng)) * 0x1p-31f;
}

float AmbientVoice::pink(float w) noexcept
{
    m_p0 = m_p0 * 0.99886f + w * 0.0555179f;
    m_p1 = m_p1 * 0.99332f + w * 0.0750759f;
    m_p2 = m_p2 * 0.969f + w * 0.153852f;
    m_p3 = m_p3 * 0.8665f + w * 0.3104856f;
    m_p4 = m_p4 * 0.55f + w * 0.5329522f;
    m_p5 = m_p5 * -0.7616f + w * -0.016898f;
    // m_p6 is added before it is renewed, so it brings in the previous sample's noise; swapping
    // the two lines changes the filter.
    const float value = m_p0 + m_p1 + m_p2 + m_p3 + m_p4 + m_p5 + m_p6 + w * 0.5362f;
    m_p6 = w * 0.115926f;
    return value;
}

float AmbientVoice::brown(float w) noexcept
{
    // The division makes the sum leak: a steady input of 1 settles at 1 and does not grow without
    // end.
    m_brownState = (m_brownState + w * 0.02f) / 1.02f;
    return m_brownState * 3.5f;
}

float AmbientVoice::rain() noexcept
{
    const float p = pink(white()) * 0.11f;
    const float b = brown(white());
    m_lpA += m_c500 * (p - m_lpA);
    m_lpB += m_c180 * (b - m_lpB);
    if (uniform() < m_dropChance) {
        const float u = uniform();
        // Squaring favours quiet drops: u = 0.5 gives 0.325, not 0.55. A new drop restarts the one
        // envelope and cuts off the drop before it.
        m_envAmp = 0.1f + 0.9f * u * u;
        m_env = 0.9988f;
    } else {
        m_env *= 0.9988f;
    }
    const float w = white();
    m_lpC += m_c2500 * (w - m_lpC);
    const float drop = (w - m_lpC) * m_env * m_envAmp;
    return drop * 0.6f + ((p - m_lpA) * 0.9f + m_lpB * 0.5f);
}

float AmbientVoice::waves() noexcept
{
    // The phases are advanced beside the rotors, though the sound uses only the rotors, because
    // render() sets the rotors from them at the next block.
    advance(m_phaseA, m_incA);
    advance(m_phaseB, m_incB);
    m_rotorA.step();
    m_rotorB.step();
    const float ra = float(0.5 - 0.5 * m_rotorA.cos);
    const float rb = float(0.5 - 0.5 * m_rotorB.cos);
    // With both cycles halfway, 0.5^1.6 gives a swell of about 0.33, hence a cutoff near 745 Hz
    // and a level of about 0.41. Brightness and loudness thus rise together.
    const float swell = std::pow(ra * 0.6f + rb * 0.4f, 1.6f);
    const float fc = 250.0f + 1500.0f * swell;
    // Worked out for each sample, because the cutoff moves with the swell.
    const float c = -std::expm1(-kTwoPiF * fc / m_sampleRate);
    const float w1 = white();
    const float b = brown(white());
    const float x = w1 * 0.6f + b * 0.4f;
    m_lpA += c * (x - m_lpA);
    m_lpB += c * (m_lpA - m_lpB);
    return m_lpB * (0.12f + 0.88f * swell) * 1.8f;
}

float AmbientVoice::wind() noexcept
{
    advance(m_phaseA, m_incA);
    advance(m_phaseB, m_incB);
    advance(m_phaseC, m_incC);
    m_rotorA.step();
    m_rotorB.step();
    m_rotorC.step();
    const float m = float(0.6 * m_rotorA.sin + 0.4 * m_rotorB.sin);
    // sin(b + 1.3) from the sine and cosine of b.
    const float g = float(0.5 * m_rotorC.sin + 0.5 * (m_rotorB.sin * kCos13 + m_rotorB.cos * kSin13));
    // m runs from -1 to 1, so the centre moves between 320 and 740 Hz.
    const float fc = 320.0f + 420.0f * (0.5f + 0.5f * m);
    const float f = 2.0f * std::sin(float(std::numbers::pi) * fc / m_sampleRate);
    const float w = white();
    // A state-variable filter: low uses the former band, high the new low, and band the new high,
    // so the order is part of the filter. The small factor 0.32 is the damping and gives the
    // whistle its resonance.
    m_svfLow += f * m_svfBand;
    const float high = w - m_svfLow - 0.32f * m_svfBand;
    m_svfBand += f * high;
    return m_svfBand * (0.3f + 0.7f * (0.5f + 0.5f * g)) * 0.45f;
}

float AmbientVoice::fire() noexcept
{
    const float b = brown(white());
    m_lpA += m_c400 * (b - m_lpA);
    if (uniform() < m_crackleChance) {
        const float u = uniform();
        // Cubing makes most crackles faint: u = 0.5 gives 0.15.
        m_envAmp = 0.05f + 0.8f * u * u * u;
        m_env = 0.992f;
    } else {
        m_env *= 0.992f;
    }
    const float w4 = white();
    m_lpB += m_c1800 * (w4 - m_lpB);
    const float crackle = m_env * (w4 - m_lpB);
    if (uniform() < m_popChance)
        m_env2 = 0.9975f;
    else
        m_env2 *= 0.9975f;
    const float w6 = white();
    m_lpC += m_c900 * (w6 - m_lpC);
    return m_lpA * 1.4f + crackle * m_envAmp * 2.2f + m_env2 * m_lpC * 1.6f;
}

float AmbientVoice::fan() noexcept
{
    const float p = pink(white()) * 0.11f;
    m_lpA += m_c700 * (p - m_lpA);
    // The same low-pass a second time, for a steeper fall above 700 Hz.
    m_lpB += m_c700 * (m_lpA - m_lpB);
    advance(m_phaseA, m_incA);
    advance(m_phaseB, m_incB);
    advance(m_phaseC, m_incC);
    m_rotorA.step();
    m_rotorB.step();
    m_rotorC.step();
    const float am = float(1.0 + 0.06 * m_rotorA.sin);
    const float hum = float(0.02 * m_rotorB.sin + 0.008 * m_rotorC.sin);
    return m_lpB * 2.2f * am + hum;
}

template<float (AmbientVoice::*generate)() noexcept>
void AmbientVoice::run(float* buffer, std::size_t count, float target) noexcept
{
    for (std::size_t i = 0; i < count; ++i) {
        // Moved at every sample, so a changed target causes no click. It is applied after tanh, so
        // a fade alters the level and not the tone.
        m_gain += (target - m_gain) * m_smoothing;
        const float s = (this->*generate)();
        buffer[i] = std::tanh(s * m_drive) * m_gain;
    }
}

float AmbientVoice::whiteNoise() noexcept
{
    return white();
}

float AmbientVoice::pinkNoise() noexcept
{
    return pink(white()) * 0.11f;
}

float AmbientVoice::brownNoise() noexcept
{
    return brown(white());
}

bool AmbientVoice::render(float* buffer, std::size_t count) noexcept
{
    // Read once, so the whole block heads for one target; relaxed order is enough because no other
    // data depends on the value.
    const float t = m_target.load(std::memory_order_relaxed);
    // The glide only creeps up on 0, so a gain below 0.0001 is taken as silence. The generator
    // then rests, and its phases go on from the same place when the voice returns.
    if (t == 0.0f && m_gain < 0.0001f) {
        m_gain = 0;
        std::fill(buffer, buffer + count, 0.0f);
        return true;
    }
    // Set afresh from the phases at each block, so rounding errors from repeated rotation do not
    // build up. Voices without oscillators skip the sines.
    if (m_incA != 0) {
        m_rotorA.startAt(m_phaseA);
        m_rotorB.startAt(m_phaseB);
        m_rotorC.startAt(m_phaseC);
    }
    // One loop per generator, so each sample runs its generator without a choice.
    switch (m_sound) {
    case AmbientSound::rain: run<&AmbientVoice::rain>(buffer, count, t); break;
    case AmbientSound::waves: run<&AmbientVoice::waves>(buffer, count, t); break;
    case AmbientSound::wind: run<&AmbientVoice::wind>(buffer, count, t); break;
    case AmbientSound::fire: run<&AmbientVoice::fire>(buffer, count, t); break;
    case AmbientSound::fan: run<&AmbientVoice::fan>(buffer, count, t); break;
    case AmbientSound::white: run<&AmbientVoice::whiteNoise>(buffer, count, t); break;
    case AmbientSound::pink: run<&AmbientVoice::pinkNoise>(buffer, count, t); break;
    case AmbientSound::brown: run<&AmbientVoice::brownNoise>(buffer, count, t); break;
    }
    return false;
}

} // namespace tindral
