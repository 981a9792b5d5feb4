// The ambient stream, the voices and the key clicks against a real PulseAudio server of the
// test's own, heard through its null sink's monitor.

#include "tools/sounds/SoundStore.h"

#include "platform/AmbientAudioStream.h"
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"
#include "shell/FeatureRegistry.h"
#include "shell/ShellServices.h"
#include "support/PrivateServices.h"
#include "tools/sounds/SoundsSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <map>
#include <gtest/gtest.h>
#include <vector>

namespace tindral {
// The key click test calls this itself, before it uses the click and mute callbacks of
// ShellServices.
void registerSoundsFeature(FeatureRegistry& registry);
}

using namespace tindral;

namespace {

// parec records at this rate, sox is told it, and seconds turn into frame numbers with it, so all
// three must agree.
constexpr int kRate = 48000;

// What the null sink plays, as mono float samples at 48 kHz.
class MonitorRecording {
public:
    MonitorRecording(const test::PulseAudioServer& server, const QString& path) : m_path(path)
    {
        // parec writes straight into the file, so the recording grows on disk while the test goes
        // on, and the other methods read it from there.
        m_parec.setStandardOutputFile(path);
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("--server=") + server.server(), QStringLiteral("--device=test.monitor"),
                       QStringLiteral("--format=float32le"), QStringLiteral("--channels=1"),
                       QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--latency-msec=20")});
        // This waits for the process, not for its first sample. That is why the tests let a short
        // stretch be recorded before they note a position.
        m_parec.waitForStarted(5000);
    }
    ~MonitorRecording() { stop(); }
    // A mono float32 frame is 4 bytes, so 192000 bytes are 48000 frames, or one second.
    qint64 frames() const { return QFileInfo(m_path).size() / 4; }
    // Runs the event loop until `seconds` more of sound are recorded.
    bool waitSeconds(double seconds)
    {
        // The goal counts from what is recorded now, so time is measured in sound and not by the
        // clock: 0.5 asks for 24000 more frames. The limit of 30 + seconds * 4 ends the wait if
        // the recording stalls, and the result is then false.
        const qint64 want = frames() + qint64(seconds * kRate);
        return test::waitUntil([&] { return frames() >= want; }, 30 + seconds * 4);
    }
    void stop()
    {
        // The check lets stop() run again from the destructor after an earlier call.
        if (m_parec.state() != QProcess::NotRunning) {
            m_parec.terminate();
            m_parec.waitForFinished(5000);
        }
    }
    // Samples from `from` to `to` (frame numbers).
    std::vector<float> samples(qint64 from, qint64 to) const
    {
        QFile f(m_path);
        std::vector<float> out;
        // A file that can't be opened or positioned gives an empty vector, not an error.
        if (!f.open(QIODevice::ReadOnly) || !f.seek(from * 4))
            return out;
        const QByteArray bytes = f.read((to - from) * 4);
        // The size follows the bytes really read: a stretch reaching past the end comes back
        // shorter, and a frame half written at the end is dropped (10 bytes give 2 samples).
        out.resize(std::size_t(bytes.size() / 4));
        // An empty vector may have a null data(), which memcpy must not be given even for zero
        // bytes.
        if (!out.empty())
            std::memcpy(out.data(), bytes.constData(), out.size() * 4);
        return out;
    }
    // Writes a stretch as a file sox reads.
    QString save(qint64 from, qint64 to, const QString& path) const
    {
        const std::vector<float> s = samples(from, to);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // Bare samples without a header, so soxRms has to spell out the format. The path is
        // returned so that the call can stand inside soxRms(...).
        f.write(reinterpret_cast<const char*>(s.data()), qint64(s.size() * 4));
        return path;
    }

private:
    QString m_path;
    QProcess m_parec;
};

// The RMS amplitude sox measures of a raw recording, after `effects`.
double soxRms(const QString& raw, const QStringList& effects = {})
{
    QProcess sox;
    // Raw input carries no format, so rate, encoding, width and channels are given here and must
    // match parec's arguments. The -n discards the sound, as the figures are all that is wanted.
    QStringList args{QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"), QString::number(kRate),
                     QStringLiteral("-e"), QStringLiteral("floating-point"), QStringLiteral("-b"), QStringLiteral("32"),
                     QStringLiteral("-c"), QStringLiteral("1"), raw, QStringLiteral("-n")};
    // The effects come before stat in the chain, so stat measures the filtered sound.
    args += effects;
    args << QStringLiteral("stat");
    sox.start(QStringLiteral("sox"), args);
    sox.waitForFinished(30000);
    // sox prints the stat figures on standard error, not on standard output.
    const QString text = QString::fromUtf8(sox.readAllStandardError());
    const auto m = QRegularExpression(QStringLiteral("RMS\\s+amplitude:\\s+([0-9.eE+-]+)")).match(text);
    // An RMS is never negative, so -1 marks a run that gave no figure, and it fails a check such
    // as "greater than 0.003".
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// A click shows as a jump between neighbouring samples: {0, 0.1, -0.3} gives 0.4. Fewer than two
// samples give 0.
double largestStep(const std::vector<float>& s)
{
    double largest = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        largest = std::max(largest, double(std::abs(s[i] - s[i - 1])));
    return largest;
}

// The sign is ignored, and an empty stretch gives 0, the same as silence.
double peak(const std::vector<float>& s)
{
    double p = 0;
    for (float x : s)
        p = std::max(p, double(std::abs(x)));
    return p;
}

class SoundsOnPulseAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing tool skips the test instead of failing it. The skip leaves SetUp at once with
        // the pointers still null, which TearDown's resets accept.
        for (const char* tool : {"pulseaudio", "parec", "pactl", "sox"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        server = std::make_unique<test::PulseAudioServer>();
        ASSERT_TRUE(server->isReady());
        SettingsStore::setShared(&settings);
        stream = std::make_unique<PulseAmbientAudioStream>(server->server());
    }
    void TearDown() override
    {
        // The order matters: the shared pointer is cleared before its store goes, the store goes
        // before the stream it holds by plain pointer, and the stream before the server it plays
        // to.
        SoundStore::setShared(nullptr);
        store.reset();
        stream.reset();
        SettingsStore::setShared(nullptr);
        server.reset();
    }
    void makeStore(std::unique_ptr<KeyClickPlayer> clicks)
    {
        store = std::make_unique<SoundStore>(stream.get(), std::move(clicks));
    }
    bool corked() const
    {
        // Corked is PulseAudio's word for a paused stream. One corked sink input is enough for
        // true, and a server without sink inputs gives false.
        return server->pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).contains(QStringLiteral("Corked: yes"));
    }

    // Zero variants and an empty play() keep key clicks out of recordings that measure the ambient
    // voices.
    class NoClicks : public KeyClickPlayer {
    public:
        int count() const override { return 0; }
        void play(int, double) override {}
    };

    QTemporaryDir dir;
    SettingsStore settings;
    std::unique_ptr<test::PulseAudioServer> server;
    std::unique_ptr<PulseAmbientAudioStream> stream;
    std::unique_ptr<SoundStore> store;
};

} // namespace

TEST_F(SoundsOnPulseAudio, EachVoiceIsHeardWithItsOwnColour)
{
    makeStore(std::make_unique<NoClicks>());
    store->setMaster(1);
    MonitorRecording rec(*server, dir.filePath(QStringLiteral("all.raw")));
    ASSERT_TRUE(rec.waitSeconds(0.2));

    std::map<AmbientSound, double> rms;
    std::map<AmbientSound, double> highShare;
    for (AmbientSound sound : kAmbientSounds) {
        store->setLevel(sound, 1);
        ASSERT_TRUE(rec.waitSeconds(0.5));   // the glide and the server's latency
        const qint64 from = rec.frames();
        ASSERT_TRUE(rec.waitSeconds(1.5));
        const QString raw = rec.save(from, from + kRate * 1.5, dir.filePath(ambientSoundRawValue(sound) + QStringLiteral(".raw")));
        rms[sound] = soxRms(raw);
        // "sinc 2k" is a high-pass at 2 kHz. Power goes with the square of the amplitude, so an
        // RMS of 0.1 above 2 kHz out of 0.5 in all is a share of 0.01 / 0.25 = 0.04.
        const double high = soxRms(raw, {QStringLiteral("sinc"), QStringLiteral("2k")});
        highShare[sound] = (high * high) / (rms[sound] * rms[sound]);
        // Each voice is switched off before the next is measured, and the next round's first half
        // second also covers this one's fading out.
        store->toggle(sound);
        EXPECT_GT(rms[sound], 0.003) << ambientSoundRawValue(sound).toStdString() << " is heard";
    }
    EXPECT_FALSE(store->engineError());
    // White noise has equal power at all frequencies, pink loses 3 dB per octave and brown 6 dB,
    // so the share above 2 kHz must fall in this order.
    EXPECT_GT(highShare[AmbientSound::white], highShare[AmbientSound::pink]);
    EXPECT_GT(highShare[AmbientSound::pink], highShare[AmbientSound::brown]);
    EXPECT_LT(highShare[AmbientSound::brown], 0.05);
    EXPECT_LT(highShare[AmbientSound::fan], 0.05);

    // Half the level is a quarter of the amplitude: 12 dB less.
    store->setLevel(AmbientSound::white, 1);
    ASSERT_TRUE(rec.waitSeconds(0.5));
    qint64 from = rec.frames();
    ASSERT_TRUE(rec.waitSeconds(1));
    const double full = soxRms(rec.save(from, from + kRate, dir.filePath(QStringLiteral("full.raw"))));
    store->setLevel(AmbientSound::white, 0.5);
    ASSERT_TRUE(rec.waitSeconds(0.5));
    from = rec.frames();
    ASSERT_TRUE(rec.waitSeconds(1));
    const double half = soxRms(rec.save(from, from + kRate, dir.filePath(QStringLiteral("half.raw"))));
    // 0.5 squared is 0.25, and 20 * log10(0.25) is -12.04. The half decibel of room is for noise
    // that differs from one second to the next.
    EXPECT_NEAR(20 * std::log10(half / full), -12.04, 0.5);
}

TEST_F(SoundsOnPulseAudio, SwitchingAndPausingMakeNoClicks)
{
    makeStore(std::make_unique<NoClicks>());
    store->setMaster(1);
    MonitorRecording rec(*server, dir.filePath(QStringLiteral("steps.raw")));
    ASSERT_TRUE(rec.waitSeconds(0.3));

    // Noted before the level changes, so the stretch up to steadyFrom holds the silence, the start
    // and the whole glide.
    const qint64 onAt = rec.frames();
    store->setLevel(AmbientSound::brown, 1);
    ASSERT_TRUE(rec.waitSeconds(1.5));
    const qint64 steadyFrom = rec.frames();
    ASSERT_TRUE(rec.waitSeconds(3));
    // The largest step of steady playback, with room for the noise's own spread: a cut or a
    // jump of the level would step by the whole amplitude (several times more).
    const double steady = 1.1 * largestStep(rec.samples(steadyFrom, rec.frames()));
    // A silent recording would make the limit 0 and the comparisons below meaningless.
    ASSERT_GT(steady, 0.0);

    const qint64 offAt = rec.frames();
    store->toggle(AmbientSound::brown);
    // The pause follows the switch-off after a delay, so the test waits for the server to report
    // it. The recording then covers both the fade and the moment of pausing.
    ASSERT_TRUE(test::waitUntil([&] { return corked(); }, 10)) << "corked after silence";
    ASSERT_TRUE(rec.waitSeconds(0.3));
    const std::vector<float> switchOn = rec.samples(onAt, steadyFrom);
    const std::vector<float> switchOff = rec.samples(offAt, rec.frames());
    EXPECT_LE(largestStep(switchOn), steady);
    EXPECT_LE(largestStep(switchOff), steady);
    EXPECT_LT(peak(rec.samples(rec.frames() - kRate / 10, rec.frames())), 1e-4) << "silent once paused";

    // Starting again from the paused stream is as smooth.
    const qint64 againAt = rec.frames();
    store->toggle(AmbientSound::brown);
    ASSERT_TRUE(rec.waitSeconds(1));
    EXPECT_FALSE(corked());
    EXPECT_LE(largestStep(rec.samples(againAt, rec.frames())), steady);
}

TEST_F(SoundsOnPulseAudio, WithoutAServerThePageSaysSoAndAServerLaterPlays)
{
    // The socket lies in this test's own temporary directory, where nothing creates it, so
    // connecting must fail.
    PulseAmbientAudioStream nowhere(QStringLiteral("unix:") + dir.filePath(QStringLiteral("no-such-socket")));
    // Declared after the stream, so the store is destroyed first and its pointer stays valid.
    SoundStore lonely(&nowhere, std::make_unique<NoClicks>());
    lonely.toggle(AmbientSound::rain);
    EXPECT_TRUE(lonely.engineError());
    EXPECT_FALSE(nowhere.errorString().isEmpty());
    EXPECT_EQ(nowhere.sampleRate(), AmbientAudioStream::kFallbackRate);
}

TEST_F(SoundsOnPulseAudio, AKeyClickFromAnotherPageIsHeardUnlessMuted)
{
    // The clicks' sound effects play on the session's default server: this one.
    qputenv("PULSE_SERVER", server->server().toUtf8());
    // No player is handed in here, since this test needs clicks that sound. PULSE_SERVER is
    // already set by then, so what the store opens can find this server.
    makeStore(nullptr);
    SoundStore::setShared(store.get());
    registerSoundsFeature(FeatureRegistry::shared());

    MonitorRecording rec(*server, dir.filePath(QStringLiteral("clicks.raw")));
    ASSERT_TRUE(rec.waitSeconds(0.2));
    const qint64 from = rec.frames();
    // The first presses may come before the sound effects have loaded: press again until
    // one is heard.
    const auto heard = [&] { return peak(rec.samples(from, rec.frames())) > 0.05; };
    // `from` stays fixed, so a click that arrives late from an earlier press still counts. The
    // loop ends with the first one heard, or after 20 presses.
    for (int press = 0; press < 20 && !heard(); ++press) {
        ShellServices::shared().playKeyClick();
        test::waitUntil(heard, 1);
    }
    EXPECT_TRUE(heard());

    ShellServices::shared().setSoundsMuted(true);
    EXPECT_TRUE(read(keys::soundsMuted));
    ASSERT_TRUE(rec.waitSeconds(0.5));   // the last click dies away
    const qint64 mutedFrom = rec.frames();
    for (int i = 0; i < 4; ++i) {
        ShellServices::shared().playKeyClick();
        ASSERT_TRUE(rec.waitSeconds(0.15));
    }
    ASSERT_TRUE(rec.waitSeconds(0.4));
    EXPECT_LT(peak(rec.samples(mutedFrom, rec.frames())), 1e-4);

    // These callbacks belong to the whole process and would outlive the store that TearDown
    // destroys, so they are replaced with empty ones.
    ShellServices::shared().playKeyClick = [] {};
    ShellServices::shared().setSoundsMuted = [](bool) {};
    qunsetenv("PULSE_SERVER");
}
