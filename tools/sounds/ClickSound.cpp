/*
 * Builds a key click in memory as a whole WAV file. The index picks a tick frequency, a body
 * frequency and a noise seed, and makeClickSound sums the two decaying sines with a short noise
 * burst. The samples wait as doubles, because the scale depends on the peak of the whole click,
 * and are then appended as 16-bit values behind the header from wavData.
 */
#include "ClickSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tindral {

namespace {

void appendU32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

void appendU16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

} // namespace

double clickTickFrequency(int index)
{
    // Steps through 2300, 2440 and 2580 while the body alternates between two values, so indexes 0
    // to 5 get six different pairs.
    return 2300.0 + 140.0 * (index % 3);
}

double clickBodyFrequency(int index)
{
    return index % 2 == 1 ? 188.0 : 170.0;
}

std::uint32_t clickNoiseSeed(int index)
{
    // Must not come out as 0, because the xorshift in makeClickSound would then stay at 0; indexes
    // 0 to 5 all give non-zero seeds.
    return std::uint32_t(index) * 0x9E3779B1u + 0x9E3779B9u;
}

QByteArray wavData(std::uint32_t sampleBytes, std::uint32_t sampleRate)
{
    QByteArray out;
    out.reserve(44);
    out.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    appendU32(out, sampleBytes + 36);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    appendU32(out, 16);
    appendU16(out, 1); // integer PCM
    appendU16(out, 1); // one channel
    appendU32(out, sampleRate);
    appendU32(out, sampleRate * 2);
    appendU16(out, 2);
    appendU16(out, 16);
    out.append("data", 4);
    appendU32(out, sampleBytes);
    return out;
}

QByteArray makeClickSound(int index, int sampleRate)
{
    // Truncates: 44100 gives 1984 samples.
    const int n = sampleRate > 0 ? int(0.045 * sampleRate) : 0;
    const double w1 = 2 * std::numbers::pi * clickTickFrequency(index);
    const double w2 = 2 * std::numbers::pi * clickBodyFrequency(index);
    std::uint32_t state = clickNoiseSeed(index);
    double prev = 0;
    double peak = 0;
    std::vector<double> samples(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double r = double(std::int32_t(state)) / 2147483647.0;
        const double t = double(i) / sampleRate;
        // Subtracting the previous random value thins out the low frequencies of the noise.
        const double noise = std::exp(-t / 0.0012) * (r - prev) * 0.5;
        prev = r;
        const double tick = 0.45 * std::exp(-t / 0.004) * std::sin(w1 * t);
        const double body = 0.4 * std::exp(-t / 0.011) * std::sin(w2 * t);
        // Ramps up from 0 over the first 0.2 ms, so the click starts without a step.
        const double attack = std::min(t / 0.0002, 1.0);
        const double s = attack * ((tick + noise) + body);
        samples[std::size_t(i)] = s;
        peak = std::max(peak, std::abs(s));
    }
    const double scale = peak > 0 ? 0.85 / peak : 0;
    QByteArray out = wavData(std::uint32_t(2 * n), std::uint32_t(std::max(sampleRate, 0)));
    out.reserve(44 + 2 * n);
    for (double s : samples) {
        const double v = s * scale;
        // Keeps the product within 16 bits; the peak lands at 27851.
        const double clamped = (v >= 1 || std::isnan(v)) ? 1.0 : std::max(v, -1.0);
        appendU16(out, std::uint16_t(std::int16_t(clamped * 32767)));
    }
    return out;
}

} // namespace tindral
