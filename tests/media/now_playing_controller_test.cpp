/*
 * Drives a NowPlayingController without its live stream: JSON text goes in through handleOutput,
 * and commands come out as calls recorded by a fake bus. A test usually sets the state with a
 * line, acts on the controller, then reads playbackState or the recorded calls. The bundle
 * identifier in the line picks the player on the bus, so it has to match a name in playerList for
 * a command to be sent.
 */
#include "TestSupport.h"

#include "media/NowPlayingController.h"
#include "support/FakeMediaPlayerBus.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QSignalSpy>

using namespace tindral;

class NowPlayingControllerTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        NowPlayingController::Options o;
        o.bus = &bus;
        // With the stream off, the state changes only through what a test feeds or commands, so
        // the counts of signals and calls are exact.
        o.startStream = false;
        controller = NowPlayingController::create(o);
        ASSERT_TRUE(controller);
        bus.playerList = {FakeMediaPlayerBus::player(QStringLiteral("mpv"))};
    }
    // The line feed is what completes a line; without it the object would stay buffered and the
    // state would not change.
    void line(const QByteArray& json) { controller->handleOutput(json + '\n'); }
    QStringList methods() const
    {
        QStringList out;
        for (const auto& c : bus.calls)
            out << c.method;
        return out;
    }
    void settle() { QCoreApplication::processEvents(); }

    // Declared before the controller, so it is destroyed after it: the controller was handed a
    // pointer to this bus.
    FakeMediaPlayerBus bus;
    std::unique_ptr<NowPlayingController> controller;
};

TEST_F(NowPlayingControllerTest, PublishesThePlaceholderThenEachLine)
{
    EXPECT_EQ(controller->playbackState().title, "I'm Handsome");
    EXPECT_EQ(controller->playbackState().artist, "Me");
    EXPECT_EQ(controller->playbackState().album, "Self Love");
    EXPECT_FALSE(controller->playbackState().isPlaying);
    EXPECT_TRUE(controller->isActive());

    // Created after the controller, so the placeholder is not counted, only the lines that follow.
    QSignalSpy published(controller.get(), &MediaControllerProtocol::playbackStateChanged);
    // The chunk ends inside the second object, which still lacks its outer brace and line feed.
    // Only the first object may be published, hence a count of 1.
    controller->handleOutput(R"({"payload":{"title":"Song","bundleIdentifier":"mpv","playing":true,"duration":60}})"
                             "\n"
                             R"({"diff":true,"payload":{"elapsedTime":5})");
    EXPECT_EQ(published.count(), 1);
    controller->handleOutput("}\n");
    ASSERT_EQ(published.count(), 2);
    const PlaybackState s = controller->playbackState();
    EXPECT_EQ(s.title, "Song");
    // The diff carried only elapsedTime, so the 60 comes from the first line and the 5 from the
    // second.
    EXPECT_EQ(s.duration, 60);
    EXPECT_EQ(s.currentTime, 5);

    // A listing page of a browser is a preview; the page of the video is not.
    line(R"({"payload":{"title":"Clip","bundleIdentifier":"chromium","playing":true,"url":"https://www.youtube.com/"}})");
    EXPECT_TRUE(controller->playbackState().isPreview);
    line(R"({"payload":{"title":"Clip","bundleIdentifier":"chromium","playing":true,"url":"https://www.youtube.com/watch?v=1"}})");
    EXPECT_FALSE(controller->playbackState().isPreview);
}

TEST_F(NowPlayingControllerTest, CommandMap)
{
    // The length of 200 seconds is the upper bound for the seek rows. Shuffle and repeat are left
    // out and so start as off.
    line(R"({"payload":{"title":"Song","bundleIdentifier":"mpv","playing":true,"duration":200}})");
    struct Row {
        const char* what;
        std::function<void(NowPlayingController&)> act;
        QString method;
        QVariantList arguments;
    };
    const QString track = QStringLiteral("/org/tindral/track/1");
    // The rows share one controller and build on each other, so their order matters: the three
    // repeat rows step from off to all to one and back to off. Seconds become whole microseconds
    // by cutting off the rest, so 12.3456789 gives 12345678 and not 12345679. Positions are held
    // between 0 and the duration: -5 gives 0, and 500 gives 200 seconds.
    const Row rows[] = {
        {"toggle while playing", [](NowPlayingController& c) { c.togglePlay(); }, "PlayPause", {}},
        {"next", [](NowPlayingController& c) { c.nextTrack(); }, "Next", {}},
        {"previous", [](NowPlayingController& c) { c.previousTrack(); }, "Previous", {}},
        {"seek in microseconds", [](NowPlayingController& c) { c.seek(12.3456789); }, "SetPosition",
         {QVariant::fromValue(QDBusObjectPath(track)), qlonglong(12345678)}},
        {"seek below 0", [](NowPlayingController& c) { c.seek(-5); }, "SetPosition",
         {QVariant::fromValue(QDBusObjectPath(track)), qlonglong(0)}},
        {"seek past the end", [](NowPlayingController& c) { c.seek(500); }, "SetPosition",
         {QVariant::fromValue(QDBusObjectPath(track)), qlonglong(200'000'000)}},
        {"shuffle on", [](NowPlayingController& c) { c.toggleShuffle(); }, "Set Shuffle", {true}},
        {"repeat: off to all", [](NowPlayingController& c) { c.toggleRepeat(); }, "Set LoopStatus", {"Playlist"}},
        {"repeat: all to one", [](NowPlayingController& c) { c.toggleRepeat(); }, "Set LoopStatus", {"Track"}},
        {"repeat: one to off", [](NowPlayingController& c) { c.toggleRepeat(); }, "Set LoopStatus", {"None"}},
        {"volume clamped", [](NowPlayingController& c) { c.setVolume(1.7); }, "Set Volume", {1.0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Calls of the previous row would otherwise break the count of exactly one below.
        bus.calls.clear();
        bool done = false;
        r.act(*controller);
        settle();
        // Fatal on purpose, since calls[0] is read right after it.
        ASSERT_EQ(bus.calls.size(), 1);
        EXPECT_EQ(bus.calls[0].busName, "org.mpris.MediaPlayer2.mpv");
        EXPECT_EQ(bus.calls[0].method, r.method);
        EXPECT_EQ(bus.calls[0].arguments.size(), r.arguments.size());
        // The size check above does not stop the test, so the loop is bounded by both lists.
        for (int i = 0; i < r.arguments.size() && i < bus.calls[0].arguments.size(); ++i) {
            const QVariant& a = bus.calls[0].arguments[i];
            // Object paths are unwrapped and compared by their text; the other arguments compare
            // directly as variants.
            if (a.userType() == qMetaTypeId<QDBusObjectPath>())
                EXPECT_EQ(a.value<QDBusObjectPath>().path(), r.arguments[i].value<QDBusObjectPath>().path());
            else
                EXPECT_EQ(a, r.arguments[i]);
        }
        (void)done;
    }
    // The state follows the commands that change it locally.
    const PlaybackState s = controller->playbackState();
    EXPECT_TRUE(s.isShuffled);
    EXPECT_EQ(s.repeatMode, RepeatMode::off);
    EXPECT_EQ(s.volume, 1.0);
    // Left by the last seek row, whose 500 was cut to the duration.
    EXPECT_EQ(s.currentTime, 200);
}

TEST_F(NowPlayingControllerTest, PlayingAPausedBrowserAsksForPlay)
{
    line(R"({"payload":{"title":"Clip","bundleIdentifier":"chromium","playing":false}})");
    bus.playerList = {FakeMediaPlayerBus::player(QStringLiteral("chromium"), false)};
    controller->togglePlay();
    // Read without settle(), so the call has to reach the bus before togglePlay returns. A paused
    // source gets Play, while the playing one in CommandMap gets PlayPause.
    EXPECT_EQ(methods(), QStringList{"Play"});
}

TEST_F(NowPlayingControllerTest, CapabilitiesFollowThePlayer)
{
    line(R"({"payload":{"title":"Song","bundleIdentifier":"mpv","playing":true}})");
    EXPECT_TRUE(controller->supportsSeeking());
    EXPECT_TRUE(controller->supportsVolumeControl());
    EXPECT_TRUE(controller->supportsNextTrack());
    EXPECT_FALSE(controller->supportsFavorite());
    MprisPlayer limited = FakeMediaPlayerBus::player(QStringLiteral("mpv"));
    limited.canSeek = false;
    limited.canGoNext = false;
    limited.volume.reset();
    // No new line is fed after this swap, so the answers below have to come from the bus at the
    // time of asking, not from a value kept since the last line.
    bus.playerList = {limited};
    EXPECT_FALSE(controller->supportsSeeking());
    EXPECT_FALSE(controller->supportsVolumeControl());
    EXPECT_FALSE(controller->supportsNextTrack());
    // Only canGoNext was cleared; the two directions are independent of each other.
    EXPECT_TRUE(controller->supportsPreviousTrack());

    // Volume without a player volume: only the state changes.
    bus.calls.clear();
    controller->setVolume(0.3);
    EXPECT_TRUE(bus.calls.isEmpty());
    EXPECT_EQ(controller->playbackState().volume, 0.3);

    // A source with no player on the bus: nothing is sent, nothing can be done.
    line(R"({"payload":{"title":"Other","bundleIdentifier":"vlc","playing":true}})");
    EXPECT_FALSE(controller->supportsSeeking());
    bus.calls.clear();
    bool done = false;
    // The callback has to run even though no call is made, or a caller waiting for it would hang.
    controller->nextTrack([&] { done = true; });
    // Lets a queued callback run while done, which it captures by reference, is still in scope.
    settle();
    EXPECT_TRUE(bus.calls.isEmpty());
    EXPECT_TRUE(done);
}
