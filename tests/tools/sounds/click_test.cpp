/*
 * Checks the key click sounds from their bytes up to the player that stores them. The first tests
 * read the WAV data of makeClickSound through small little-endian readers, comparing header, peak
 * and variety; the next one follows the bytes to disk, where writeIfChanged leaves equal content
 * alone and repairs damaged content, and lets soxi read the result. The last test replaces the
 * scheduler by one that holds background work, so it can look at the player before and after its
 * files are written. That scheduler has to exist before the player, whose constructor queues the
 * work.
 */
#include "tools/sounds/ClickSound.h"
#include "tools/sounds/KeyClicks.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <utility>
#include <vector>
#include <sys/stat.h>

using namespace tindral;

namespace {

// WAV numbers have their lowest byte first: A4 0F 00 00 is 164 + 15 * 256 = 4004. The cast to
// quint8 matters because char may be signed, and a byte such as A4 would otherwise fill the higher
// bits with ones.
quint32 u32At(const QByteArray& b, int offset)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(b[offset + i])) << (8 * i);
    return v;
}

quint16 u16At(const QByteArray& b, int offset)
{
    return quint16(quint8(b[offset]) | (quint8(b[offset + 1]) << 8));
}

// Samples follow the 44-byte header at two bytes each, so sample 3 starts at byte 50. The cast to
// qint16 brings back the sign.
qint16 sampleAt(const QByteArray& wav, int i)
{
    return qint16(u16At(wav, 44 + 2 * i));
}

} // namespace

TEST(KeyClicks, HeaderOfAClickAt44100)
{
    const QByteArray wav = makeClickSound(0, 44100);
    // 44 bytes of header and 1984 samples of 2 bytes, just under 45 ms at this rate.
    ASSERT_EQ(wav.size(), 4012);
    EXPECT_EQ(wav.left(4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4012 - 8.
    EXPECT_EQ(u32At(wav, 4), 4004u);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32At(wav, 16), 16u);
    EXPECT_EQ(u16At(wav, 20), 1);
    EXPECT_EQ(u16At(wav, 22), 1);
    EXPECT_EQ(u32At(wav, 24), 44100u);
    // Bytes a second: 44100 samples of one channel at 2 bytes each.
    EXPECT_EQ(u32At(wav, 28), 88200u);
    EXPECT_EQ(u16At(wav, 32), 2);
    EXPECT_EQ(u16At(wav, 34), 16);
    EXPECT_EQ(wav.mid(36, 4), "data");
    EXPECT_EQ(u32At(wav, 40), 3968u);

    // A rate of 0 gives a header with no samples, still well formed: 36 is 44 - 8.
    const QByteArray empty = makeClickSound(3, 0);
    ASSERT_EQ(empty.size(), 44);
    EXPECT_EQ(u32At(empty, 4), 36u);
    EXPECT_EQ(u32At(empty, 28), 0u);
    EXPECT_EQ(u32At(empty, 40), 0u);
}

TEST(KeyClicks, SixDistinctClicksNormalisedAlike)
{
    std::set<std::pair<double, double>> pairs;
    std::set<QByteArray> bodies;
    for (int i = 0; i < kClickVariants; ++i) {
        const QByteArray wav = makeClickSound(i, 44100);
        ASSERT_EQ(wav.size(), 4012) << i;
        EXPECT_EQ(sampleAt(wav, 0), 0) << i;
        int peak = 0;
        for (int s = 0; s < 1984; ++s)
            peak = std::max(peak, std::abs(int(sampleAt(wav, s))));
        // An equal peak keeps one variant from sounding louder than another by its largest sample.
        // The loop above reads all 1984 samples.
        EXPECT_EQ(peak, 27851) << i;
        EXPECT_EQ(makeClickSound(i, 44100), wav) << "the same bytes every time";
        pairs.insert({clickTickFrequency(i), clickBodyFrequency(i)});
        bodies.insert(wav);
    }
    // A set drops equal members, so a size of six shows that no two variants share their
    // frequencies or their bytes.
    EXPECT_EQ(pairs.size(), 6u);
    EXPECT_EQ(bodies.size(), 6u);
    // Tick frequencies repeat between variants, which is why the pair with the body frequency is
    // compared above.
    EXPECT_EQ(clickTickFrequency(0), clickTickFrequency(3));
    EXPECT_EQ(clickNoiseSeed(0), 2654435769u);
    EXPECT_EQ(clickNoiseSeed(1), 1013904234u);
}

TEST(KeyClicks, WrittenFilesAreReadBySoxAndRewrittenOnlyWhenChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("click-2.wav"));
    ASSERT_TRUE(SoundEffectClickPlayer::writeIfChanged(path, makeClickSound(2, 44100)));
    // A file replaced atomically is a new file (a new inode).
    const auto inode = [&] {
        struct stat st {};
        // A failed stat gives 0, so a missing file does not pass for the one written before.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t written = inode();
    ASSERT_TRUE(SoundEffectClickPlayer::writeIfChanged(path, makeClickSound(2, 44100)));
    EXPECT_EQ(inode(), written) << "the same bytes are not written again";
    {
        // The block closes the file, so the damaged bytes are on disk before the next call
        // compares them.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("damaged");
    }
    ASSERT_TRUE(SoundEffectClickPlayer::writeIfChanged(path, makeClickSound(2, 44100)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), makeClickSound(2, 44100));

    // Comes after the checks that need no tool, so those still run where soxi is missing.
    if (QStandardPaths::findExecutable(QStringLiteral("soxi")).isEmpty())
        GTEST_SKIP() << "soxi is not installed";
    const auto soxi = [&](const char* option) {
        QProcess p;
        p.start(QStringLiteral("soxi"), {QString::fromLatin1(option), path});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(soxi("-c"), QStringLiteral("1"));
    EXPECT_EQ(soxi("-r"), QStringLiteral("44100"));
    EXPECT_EQ(soxi("-s"), QStringLiteral("1984"));
}

namespace tindral {

namespace {

// Holds the background work back, as a busy worker would, until the test runs it.
class HeldBackground : public VirtualScheduler::Installed {
public:
    void background(Work work, Work done) override { held.emplace_back(std::move(work), std::move(done)); }
    void runHeld()
    {
        // The list is emptied before the work runs, so anything queued meanwhile lands in a fresh
        // list and waits for the next call instead of changing the one being walked.
        for (auto& [work, done] : std::exchange(held, {})) {
            work();
            done();
        }
    }
    std::vector<std::pair<Work, Work>> held;
};

} // namespace

// The player is made at the first opening of a page that plays clicks (with the sounds'
// store): it makes the clicks and writes their files on a worker, not in that opening's
// frame, and has its clicks once they are written. Gone before then, it leaves them.
TEST(KeyClicks, ThePlayersFilesAreWrittenOnAWorker)
{
    HeldBackground scheduler;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Sounds"));
    SoundEffectClickPlayer player(folder);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("click-0.wav"))))
        << "the clicks were written on the thread that made the player";
    EXPECT_EQ(player.count(), 0);
    // All the files are one piece of work, and the player reports no clicks until its second half,
    // done, has run.
    ASSERT_EQ(scheduler.held.size(), 1u);
    scheduler.runHeld();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("click-*.wav")}, QDir::Files).size(), kClickVariants);
    EXPECT_EQ(player.count(), kClickVariants);

    // The player is destroyed while its work is still held. Running that work afterwards must not
    // reach into the player; the test passes by getting through it.
    auto gone = std::make_unique<SoundEffectClickPlayer>(folder);
    gone.reset();
    scheduler.runHeld();
}

} // namespace tindral
