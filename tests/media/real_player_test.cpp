/*
 * Makes two short tagged sound files, lets mpv play them and compares what NowPlayingController
 * reports with what the player itself answers. SetUp checks for the needed programs, creates the
 * files and starts the player; the test then creates the controller and sends pause, seek and next
 * in that order. Every command takes effect in another process, so its result is polled for with a
 * time limit.
 */
#include "PrivateSessionBus.h"
#include "TestSupport.h"

#include "media/NowPlayingController.h"
#include "platform/MediaPlayerBus.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tindral;

// The system route against a real player: mpv with its MPRIS plug-in, playing tones made
// here, on a session bus of the test's own. Commands go through the controller; what the
// player did is read back with playerctl.
class RealPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp at once and the test body does not run, but TearDown still does. It
        // therefore has to cope with an empty controller and a player that was never started.
        for (const char* tool : {"mpv", "playerctl", "sox"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (tools/debian-packages.txt)";
        if (!QFileInfo(nowPlayingAdapterPath()).isExecutable() || !privateBus.isRunning())
            GTEST_SKIP() << "no adapter program or no private session bus";
        bus = std::make_unique<DBusMediaPlayerBus>(privateBus.connection(QStringLiteral("real-player-test")));
        ASSERT_TRUE(dir.isValid());
        // The titles differ so that the test can tell which file is playing, and with it whether
        // the next command worked.
        for (const auto& [file, title] : {std::pair{"one.ogg", "Tone One"}, std::pair{"two.ogg", "Tone Two"}}) {
            QProcess sox;
            sox.start(QStringLiteral("sox"),
                      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                       QStringLiteral("2"), QStringLiteral("--comment"), QString(), QStringLiteral("--add-comment"),
                       QStringLiteral("TITLE=") + title, QStringLiteral("--add-comment"),
                       QStringLiteral("ARTIST=Test Band"), dir.filePath(file), QStringLiteral("synth"),
                       QStringLiteral("60"), QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("vol"),
                       QStringLiteral("0.1")});
            // This is also false when sox could not be started, so the exit code below is read
            // only after a real run.
            ASSERT_TRUE(sox.waitForFinished(20000));
            ASSERT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
        }
        mpv.setProgram(QStringLiteral("mpv"));
        // The null audio output needs no sound device. Two files are queued so that there is a
        // next track, and with idle off mpv exits at the end of the list.
        mpv.setArguments({QStringLiteral("--no-video"), QStringLiteral("--ao=null"), QStringLiteral("--no-terminal"),
                          QStringLiteral("--idle=no"), dir.filePath(QStringLiteral("one.ogg")),
                          dir.filePath(QStringLiteral("two.ogg"))});
        mpv.start();
        ASSERT_TRUE(mpv.waitForStarted(5000));
    }
    void TearDown() override
    {
        controller.reset();
        // The player is asked to end first and is killed only if it has not gone within five
        // seconds.
        if (mpv.state() != QProcess::NotRunning) {
            mpv.terminate();
            if (!mpv.waitForFinished(5000))
                mpv.kill();
        }
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("real-player-test"));
    }
    QString playerctl(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"), QStringLiteral("mpv")} + args);
        QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 5000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    template<typename F>
    bool waitFor(F f, int ms = 10000)
    {
        return QTest::qWaitFor(f, ms);
    }

    test::PrivateSessionBus privateBus;
    std::unique_ptr<DBusMediaPlayerBus> bus;
    QTemporaryDir dir;
    QProcess mpv;
    std::unique_ptr<NowPlayingController> controller;
};

TEST_F(RealPlayerTest, StreamsTheTrackAndCommandsReachThePlayer)
{
    NowPlayingController::Options options;
    options.bus = bus.get();
    controller = NowPlayingController::create(options);
    ASSERT_TRUE(controller);

    // The adapter streams the title, the length and the position.
    ASSERT_TRUE(waitFor([&] {
        const PlaybackState s = controller->playbackState();
        return s.title == QLatin1String("Tone One") && s.isPlaying && s.duration > 0;
    })) << controller->playbackState().title.toStdString();
    PlaybackState s = controller->playbackState();
    EXPECT_EQ(s.artist, "Test Band");
    EXPECT_EQ(s.bundleIdentifier, "mpv");
    EXPECT_NEAR(s.duration, 60, 0.5);
    EXPECT_GE(s.currentTime, 0);
    // Playback must still be before 30 s, so that the later seek to 30 is a real move.
    EXPECT_LT(s.currentTime, 30);
    ASSERT_TRUE(waitFor([&] { return !bus->busNameFor(QStringLiteral("mpv")).isEmpty(); }));
    EXPECT_TRUE(controller->supportsSeeking());

    // Pause.
    controller->togglePlay();
    ASSERT_TRUE(waitFor([&] { return !controller->playbackState().isPlaying; }));
    EXPECT_EQ(playerctl({QStringLiteral("status")}), "Paused");

    // Seek.
    controller->seek(30);
    // The state takes the target before the player has answered. The two waits below then check
    // the player itself and the position streamed back. The track is paused by now, so the
    // position does not run on and 1.5 s of tolerance is enough.
    EXPECT_EQ(controller->playbackState().currentTime, 30);   // moved at once
    ASSERT_TRUE(waitFor([&] { return std::abs(playerctl({QStringLiteral("position")}).toDouble() - 30) < 1.5; }));
    ASSERT_TRUE(waitFor([&] { return std::abs(controller->playbackState().currentTime - 30) < 1.5; }));

    // Next.
    controller->nextTrack();
    ASSERT_TRUE(waitFor([&] { return controller->playbackState().title == QLatin1String("Tone Two"); }));
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}), "Tone Two");
}
