/*
 * Puts a fake MPRIS player on a private session bus and checks that its track reaches MusicManager
 * and that the manager's commands come back to it as MPRIS calls. SetUp builds the chain from the
 * bus upward, and TearDown takes it down from the manager. Both directions are asynchronous, so
 * the test waits for one visible effect before it checks the rest.
 */
#include "FakeMprisPlayer.h"
#include "PrivateSessionBus.h"
#include "TestSupport.h"

#include "media/MusicManager.h"
#include "media/NowPlayingController.h"
#include "platform/MediaPlayerBus.h"
#include "shell/VessaViewCoordinator.h"

#include <QTest>

using namespace tindral;

// Any player on the session bus reaches the music manager's fields: a fake MPRIS player,
// the adapter program, the system route and the manager, nothing faked in between.
class NowPlayingPipelineTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (!QFileInfo(nowPlayingAdapterPath()).isExecutable() || !privateBus.isRunning())
            GTEST_SKIP() << "no adapter program or no private session bus";
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
        bus = std::make_unique<DBusMediaPlayerBus>(privateBus.connection(QStringLiteral("pipeline-test")));
        MusicManager::Options o;
        // The requested type is ignored: whichever source the manager asks for, it gets the system
        // route on this test's bus. The controller receives a raw pointer, so bus must outlive
        // music.
        o.makeController = [this](MediaControllerType) -> std::unique_ptr<MediaControllerProtocol> {
            NowPlayingController::Options c;
            c.bus = bus.get();
            return NowPlayingController::create(c);
        };
        o.checkDeprecation = [](QObject* context, std::function<void(MediaChecker::Result)> done) {
            auto* checker = new MediaChecker(QString(), context);
            checker->checkDeprecationStatus(done);
        };
        o.appIcon = [](const QString&) { return std::optional<QImage>(); };
        music = std::make_unique<MusicManager>(o);
    }
    void TearDown() override
    {
        // The manager goes first because its controller points into bus. The connection is closed
        // by the name under which SetUp opened it, after its user is gone.
        music.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("pipeline-test"));
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        ShellFixture::TearDown();
    }
    template<typename F>
    bool waitFor(F f)
    {
        return QTest::qWaitFor([&] {
            // Work due on the fixture's clock runs at each poll, while qWaitFor turns the event
            // loop that carries the D-Bus traffic.
            clock.runPending();
            return f();
        }, 10000);
    }

    test::PrivateSessionBus privateBus;
    std::unique_ptr<VessaViewCoordinator> coordinator;
    std::unique_ptr<DBusMediaPlayerBus> bus;
    std::unique_ptr<MusicManager> music;
};

TEST_F(NowPlayingPipelineTest, APlayerOnTheBusShowsAndTakesCommands)
{
    test::FakeMprisPlayer player(privateBus.address(), QStringLiteral("pipeplayer"), QStringLiteral("Pipe Song"), true);
    ASSERT_TRUE(player.registered());
    music->start();
    ASSERT_TRUE(waitFor([&] { return music->songTitle() == QLatin1String("Pipe Song"); })) << music->songTitle().toStdString();
    EXPECT_FALSE(music->isNowPlayingDeprecated());
    EXPECT_EQ(music->artistName(), "Fake Band, Guest");
    EXPECT_EQ(music->album(), "Fakes");
    EXPECT_EQ(music->songDuration(), 180);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(music->isPlayerIdle());
    EXPECT_EQ(music->bundleIdentifier(), QStringLiteral("pipeplayer"));

    ASSERT_TRUE(waitFor([&] { return music->canSeek(); }));
    music->togglePlay();
    music->nextTrack();
    music->seek(42);
    // SetPosition is sent last, so its arrival shows that the two earlier calls can be checked
    // too.
    ASSERT_TRUE(waitFor([&] { return player.positionsSet.size() == 1; }));
    EXPECT_EQ(player.calls, (QStringList{"PlayPause", "Next", "SetPosition"}));
    // MPRIS counts positions in microseconds: 42 s times 1'000'000.
    EXPECT_EQ(player.positionsSet, QList<qlonglong>{42'000'000});

    player.setPlaying(false);
    ASSERT_TRUE(waitFor([&] { return !music->isPlaying(); }));
    EXPECT_EQ(music->songTitle(), "Pipe Song");
}
