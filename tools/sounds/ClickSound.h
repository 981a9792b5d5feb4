#pragma once

// The six key clicks: short mechanical clicks synthesised as complete WAV files, 16-bit
// mono PCM. Pure functions: the same index and rate always give the same bytes.

#include <QByteArray>
#include <cstdint>

namespace tindral {

inline constexpr int kClickVariants = 6;
inline constexpr int kClickSampleRate = 44100;

// Tick and body frequencies of a variant (hertz) and its noise seed.
double clickTickFrequency(int index);
double clickBodyFrequency(int index);
std::uint32_t clickNoiseSeed(int index);

// The whole WAV file of click `index` (0 to 5) at `sampleRate`: 45 ms of samples after the
// 44-byte header, normalised to 85 % of full scale. A rate of 0 gives the bare header.
QByteArray makeClickSound(int index, int sampleRate);

// The 44-byte header of a mono 16-bit PCM file holding `sampleBytes` bytes of samples.
QByteArray wavData(std::uint32_t sampleBytes, std::uint32_t sampleRate);

} // namespace tindral
