/*
 * Checks an ambient voice and its mixer by rendering into plain buffers and reading back gain,
 * phases and noise state, with no audio device. Tests set a target, call render(), then inspect
 * what moved: the gain glides towards the target while samples are written, and the returned bool
 * tells whether the output was silent. The global allocation operators are replaced for the whole
 * test program, but they count only while a flag is raised, so a test can bracket the render calls
 * it wants to prove allocation-free.
 */
#include "tools/sounds/AmbientMixer.h"
#include "tools/sounds/AmbientVoice.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <vector>

// Counts the allocations made while `counting` is set, whichever thread makes them.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

// Array new forwards here by default, so a vector's storage and new[] are both counted.
void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory, so a request for zero
    // bytes asks for one.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
// The compiler may call this form where it knows the size; both forms must release with free()
// because the memory came from malloc().
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

using namespace tindral;

TEST(AmbientVoice, GlidesWithAnEightyMillisecondTimeConstant)
{
    AmbientVoice voice(AmbientSound::white, 48000);
    // 80 ms at 48 kHz is 3840 samples, and 1 - exp(-1/3840) is about 0.00026038 per sample.
    EXPECT_NEAR(voice.smoothing(), 0.00026038, 1e-8);
    voice.setTarget(0.36f);
    std::vector<float> buffer(3840);
    EXPECT_FALSE(voice.render(buffer.data(), buffer.size()));
    // After 3840 samples, one full time constant, the gain has covered 1 - 1/e, about 63 %, of the
    // way.
    EXPECT_NEAR(voice.gain() / 0.36f, 1 - std::exp(-1.0), 0.002);
    // A target read once per buffer: a later change waits for the next one.
    voice.setTarget(0);
    EXPECT_FLOAT_EQ(voice.target(), 0);
}

TEST(AmbientVoice, FallsSilentOnlyBelowTheThreshold)
{
    AmbientVoice voice(AmbientSound::rain, 48000);
    // Filled with 9 so that the zeros found later prove the silent path overwrites the buffer.
    std::vector<float> buffer(256, 9.0f);
    voice.setGainForTesting(0.00005f);
    const auto rng = voice.noiseState();
    EXPECT_TRUE(voice.render(buffer.data(), buffer.size()));
    for (float s : buffer)
        ASSERT_EQ(s, 0.0f);
    EXPECT_EQ(voice.gain(), 0.0f);
    // The silent path draws no noise, so the generator stays where it was.
    EXPECT_EQ(voice.noiseState(), rng);

    voice.setGainForTesting(0.0002f);
    EXPECT_FALSE(voice.render(buffer.data(), buffer.size()));
    EXPECT_NE(voice.noiseState(), rng);
    EXPECT_LT(voice.gain(), 0.0002f);
    bool any = false;
    for (float s : buffer)
        any = any || s != 0.0f;
    EXPECT_TRUE(any);
}

TEST(AmbientVoice, EveryVoiceStaysWithinItsGainForTenSeconds)
{
    for (AmbientSound sound : kAmbientSounds) {
        AmbientVoice voice(sound, 48000);
        voice.setTarget(1.0f);
        std::vector<float> buffer(480);
        double energy = 0;
        for (int b = 0; b < 1000; ++b) {
            const float before = voice.gain();
            voice.render(buffer.data(), buffer.size());
            // The gain moves steadily from one end of the buffer to the other, so its larger end
            // bounds each sample.
            const float bound = std::max(before, voice.gain());
            for (float s : buffer) {
                ASSERT_TRUE(std::isfinite(s)) << ambientSoundRawValue(sound).toStdString();
                ASSERT_LE(std::abs(s), bound) << ambientSoundRawValue(sound).toStdString();
                energy += double(s) * s;
            }
            for (double phase : {voice.phaseA(), voice.phaseB(), voice.phaseC()}) {
                ASSERT_GE(phase, 0.0);
                ASSERT_LT(phase, 1.0);
            }
        }
        EXPECT_GT(energy, 0.0) << ambientSoundRawValue(sound).toStdString();
    }
}

TEST(AmbientVoice, RawValuesAndDrives)
{
    EXPECT_EQ(ambientSoundFromRawValue(QStringLiteral("fire")), AmbientSound::fire);
    EXPECT_EQ(ambientSoundFromRawValue(QStringLiteral("Fire")), std::nullopt);
    EXPECT_EQ(ambientSoundFromRawValue(QString()), std::nullopt);
    for (AmbientSound sound : kAmbientSounds) {
        EXPECT_EQ(ambientSoundFromRawValue(ambientSoundRawValue(sound)), sound);
        AmbientVoice voice(sound, 48000);
        // The starting phase comes from the length of the raw value: "fire" has 4 letters and
        // starts at 0.548.
        EXPECT_DOUBLE_EQ(voice.phaseA(), ambientSoundRawValue(sound).size() * 0.137);
        // A xorshift generator started at zero would stay at zero, and a set low bit rules that
        // out.
        EXPECT_NE(voice.noiseState() & 1u, 0u);
    }
    // The white voice at full gain is the soft-clipped noise itself.
    AmbientVoice white(AmbientSound::white, 48000);
    white.setTarget(1);
    // Gain and target are both 1, so the glide changes nothing and the sample shows the noise
    // alone.
    white.setGainForTesting(1);
    std::uint32_t rng = white.noiseState();
    float sample = 0;
    white.render(&sample, 1);
    // One xorshift step done by hand, from the state copied before the render; the order of the
    // shifts matters.
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    // The signed 32-bit state times 2^-31 lies in [-1, 1); it is then scaled by 0.18 and passed
    // through tanh.
    EXPECT_FLOAT_EQ(sample, std::tanh(float(std::int32_t(rng)) * 0x1p-31f * 0.18f));
}

TEST(AmbientVoice, RenderingAllocatesNothing)
{
    AmbientMixer mixer(48000);
    for (AmbientSound sound : kAmbientSounds)
        mixer.voice(sound).setTarget(0.5f);
    std::vector<float> buffer(4800);
    allocations = 0;
    counting = true;
    for (int b = 0; b < 1000; ++b)
        mixer.render(buffer.data(), b % 2 ? buffer.size() : 1200);
    // Lowered before the assertion, because the test framework may allocate too.
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    // Fading out and silent voices too.
    for (AmbientSound sound : kAmbientSounds)
        mixer.voice(sound).setTarget(0);
    counting = true;
    bool silent = false;
    // 1000 buffers of 0.1 s far outlast the fade from 0.5, so this covers both the fade and the
    // silence after it.
    for (int b = 0; b < 1000; ++b)
        silent = mixer.render(buffer.data(), buffer.size());
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_TRUE(silent);
}

TEST(AmbientVoice, TheBufferSizeDoesNotChangeTheSound)
{
    // The slow oscillators are stepped within a buffer from their exact phase: a second in
    // one buffer sounds as a second rendered a sample at a time.
    for (AmbientSound sound : {AmbientSound::waves, AmbientSound::wind, AmbientSound::fan, AmbientSound::rain}) {
        AmbientVoice whole(sound, 48000);
        AmbientVoice single(sound, 48000);
        whole.setTarget(0.7f);
        single.setTarget(0.7f);
        std::vector<float> a(48000);
        std::vector<float> b(48000);
        whole.render(a.data(), a.size());
        for (std::size_t i = 0; i < b.size(); ++i)
            single.render(&b[i], 1);
        double worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, double(std::abs(a[i] - b[i])));
        EXPECT_LT(worst, 1e-6) << ambientSoundRawValue(sound).toStdString();
        // Compared exactly, unlike the samples: the phase carried between buffers must not depend
        // on how they are split.
        EXPECT_EQ(whole.phaseA(), single.phaseA());
    }
}
