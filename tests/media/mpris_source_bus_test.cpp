/*
 * Runs an MprisSourceController against a fake player on a private session bus, once for each of
 * two profiles. A player starts, changes its title and quits, twice over with the same controller,
 * while the published states collect in one list. After each step the test waits for the visible
 * effect and then checks that the clock holds no more work.
 */
#include "FakeMprisPlayer.h"
#include "PrivateSessionBus.h"
#include "TestSupport.h"
#include "support/PrivateServices.h"

#include "media/MprisSourceController.h"
#include "platform/MediaPlayerBus.h"

using namespace tindral;

using MprisSourceOnTheBus = test::ShellFixture;

// The player's start, its changes and its quit reach the controller over a real session bus,
// through the bus's own signals: at no point is anything armed to look again later.
TEST_F(MprisSourceOnTheBus, FollowsThePlayersStartAndQuitWithoutPolling)
{
    test::PrivateSessionBus privateBus;
    if (!privateBus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    struct Row {
        MprisSourceController::Profile profile;
        QString playerName;
    };
    const Row rows[] = {
        {MprisSourceController::spotify(), QStringLiteral("spotify")},
        {MprisSourceController::libraryPlayer(QStringLiteral("rhythmbox")), QStringLiteral("rhythmbox")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.playerName.toStdString());
        DBusMediaPlayerBus bus(privateBus.connection(QStringLiteral("controller-") + row.playerName));
        MprisSourceController::Options options;
        options.bus = &bus;
        // Image requests are swallowed and their completion is never called, so a picture cannot
        // add a published state of its own.
        options.fetchImage = [](const QUrl&, QObject*, MprisSourceController::ImageDone) {};
        MprisSourceController controller(row.profile, options);
        QList<PlaybackState> published;
        QObject::connect(&controller, &MediaControllerProtocol::playbackStateChanged,
                         [&](const PlaybackState& s) { published << s; });
        // Runs the clock's pending work, then demands that nothing is left. A timer that rearms
        // itself, as a poll would, keeps the count above zero and fails the check.
        auto settled = [&] {
            clock.runPending();
            return clock.pendingCount() == 0;
        };
        QCoreApplication::processEvents();
        EXPECT_FALSE(controller.isActive());
        EXPECT_TRUE(settled());

        for (int start = 1; start <= 2; ++start) {   // seen again after a quit
            auto player = std::make_unique<test::FakeMprisPlayer>(privateBus.address(), row.playerName,
                                                                  QStringLiteral("Song %1").arg(start), true);
            ASSERT_TRUE(player->registered());
            // The list is not cleared between the two starts, so the number in the title matters:
            // on the second start the states of the first are still there, and only "Song 2" ends
            // the wait. The empty check comes first because last() needs at least one element.
            ASSERT_TRUE(test::waitUntil([&] {
                return !published.isEmpty() && published.last().title == QStringLiteral("Song %1").arg(start);
            }, 5));
            EXPECT_TRUE(controller.isActive());
            EXPECT_TRUE(published.last().isPlaying);
            EXPECT_EQ(published.last().bundleIdentifier, row.profile.bundleIdentifier);
            EXPECT_TRUE(settled());

            player->setTitle(QStringLiteral("Next"));
            // No empty check is needed here, since the wait above has already seen a state.
            ASSERT_TRUE(test::waitUntil([&] { return published.last().title == QStringLiteral("Next"); }, 5));
            EXPECT_TRUE(settled());

            player.reset();   // the player quits
            ASSERT_TRUE(test::waitUntil([&] { return !controller.isActive(); }, 5));
            EXPECT_TRUE(settled());
        }
    }
}
