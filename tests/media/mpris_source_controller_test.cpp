/*
 * Drives MprisSourceController through a fake bus that holds two players, Spotify first and the
 * library player second, and checks the states it publishes and the calls it sends. make() builds
 * a controller, records its published states and lets the creation refresh finish; image downloads
 * are only recorded, so a test decides when and how each one ends. Delayed refreshes run on the
 * fixture's clock and move only when a test advances it. The last test stands apart and checks how
 * the default application for a media type is looked up in files under temporary directories.
 */
#include "TestSupport.h"
#include "support/FakeMediaPlayerBus.h"

#include "media/MprisSourceController.h"
#include "platform/DefaultApplications.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace tindral;
using Command = MprisSourceController::Command;

namespace {

// Several rounds, because handling one queued event can post another that the same round may not
// reach.
void pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class MprisSourceTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the bus is filled, so that both players are
        // present before a test creates a controller.
        ShellFixture::SetUp();
        MprisPlayer p = FakeMediaPlayerBus::player(QStringLiteral("spotify"));
        p.metadata.insert("xesam:title", "Song");
        p.metadata.insert("xesam:artist", QStringList{"A", "B"});
        p.metadata.insert("xesam:album", "Record");
        p.metadata.insert("mpris:length", qlonglong(500'000));
        p.metadata.insert("mpris:artUrl", "https://img.example/1.jpg");
        p.shuffle = true;
        p.loopStatus = "None";
        bus.playerList = {p};
        // Positions are in microseconds and kept per bus name; this one reads back as 12.5 s. The
        // library player gets no entry, which makes its position unreadable.
        bus.positions.insert(p.busName, 12'500'000);
        lib = FakeMediaPlayerBus::player(QStringLiteral("org.gnome.Rhythmbox3"));
        lib.metadata.insert("xesam:title", "Tune");
        bus.playerList << lib;
    }
    // The controller keeps a pointer to the fixture's bus, so it must not outlive the test. Its
    // states go into the shared published list, which is why loops over several controllers clear
    // that list between rounds.
    std::unique_ptr<MprisSourceController> make(const MprisSourceController::Profile& profile)
    {
        MprisSourceController::Options o;
        o.bus = &bus;
        // Keeps the completion instead of calling it. The position in downloads follows the order
        // of the requests, and a test finishes a download by calling the stored function with
        // bytes or with nullopt for a failure.
        o.fetchImage = [this](const QUrl& url, QObject*, MprisSourceController::ImageDone done) {
            fetched << url.toString();
            downloads << done;
        };
        auto c = std::make_unique<MprisSourceController>(profile, o);
        QObject::connect(c.get(), &MediaControllerProtocol::playbackStateChanged,
                         [this](const PlaybackState& s) { published << s; });
        pump();
        return c;
    }
    // Returns a reference to the first entry of the list, so changes go straight to what the bus
    // reports. Once that entry is removed, the same call would reach the library player instead.
    MprisPlayer& spotifyPlayer() { return bus.playerList[0]; }
    FakeMediaPlayerBus bus;
    MprisPlayer lib;
    QStringList fetched;
    QList<MprisSourceController::ImageDone> downloads;
    QList<PlaybackState> published;
};

TEST_F(MprisSourceTest, RefreshMapsThePlayersReport)
{
    struct Case {
        const char* name;
        bool spotify;
        QString loop;
        RepeatMode repeat;
    };
    // The same loop status maps differently by profile: "Track" is RepeatMode::one for the library
    // player but RepeatMode::all for Spotify, where repeat is just on or off. An empty status
    // counts as off.
    const QList<Case> cases{
        {"spotify off", true, "None", RepeatMode::off},
        {"spotify track is on", true, "Track", RepeatMode::all},
        {"spotify playlist is on", true, "Playlist", RepeatMode::all},
        {"library track", false, "Track", RepeatMode::one},
        {"library playlist", false, "Playlist", RepeatMode::all},
        {"library unreported", false, "", RepeatMode::off},
    };
    for (const auto& c : cases) {
        const auto profile = c.spotify ? MprisSourceController::spotify()
                                       : MprisSourceController::libraryPlayer(QStringLiteral("org.gnome.Rhythmbox3"));
        // The status must be set before make(), because the state examined below is the one from
        // the creation refresh.
        bus.playerList[c.spotify ? 0 : 1].loopStatus = c.loop;
        auto controller = make(profile);
        ASSERT_FALSE(published.isEmpty()) << c.name;   // the creation refresh
        const PlaybackState s = published.last();
        EXPECT_EQ(s.repeatMode, c.repeat) << c.name;
        EXPECT_EQ(s.bundleIdentifier, profile.bundleIdentifier) << c.name;
        if (c.spotify) {
            EXPECT_EQ(s.title, "Song");
            EXPECT_EQ(s.artist, "A, B");
            EXPECT_EQ(s.album, "Record");
            EXPECT_DOUBLE_EQ(s.duration, 0.5);        // microseconds to seconds
            EXPECT_DOUBLE_EQ(s.currentTime, 12.5);
            EXPECT_TRUE(s.isShuffled);
            EXPECT_DOUBLE_EQ(s.volume, 0.8);
            EXPECT_TRUE(s.isPlaying);
        } else {
            EXPECT_EQ(s.title, "Tune");
            EXPECT_EQ(s.artist, "Unknown");           // nothing reported
            EXPECT_EQ(s.album, "Unknown");
            EXPECT_DOUBLE_EQ(s.currentTime, 0);       // position unreadable
        }
        EXPECT_FALSE(controller->supportsFavorite());
        published.clear();
    }
}

TEST_F(MprisSourceTest, FlagsFollowWhatThePlayerAccepts)
{
    auto c = make(MprisSourceController::spotify());
    EXPECT_TRUE(c->supportsSeeking());
    EXPECT_TRUE(c->supportsVolumeControl());
    // The player is changed behind the controller's back, with no change signal and no event
    // processing, so the flags must be read from the player at the moment they are asked for.
    spotifyPlayer().canSeek = false;
    spotifyPlayer().volume.reset();
    EXPECT_FALSE(c->supportsSeeking());
    EXPECT_FALSE(c->supportsVolumeControl());
    EXPECT_TRUE(c->isActive());
    bus.playerList.removeFirst();
    EXPECT_FALSE(c->isActive());
}

TEST_F(MprisSourceTest, ArtworkIsFetchedOncePerAddress)
{
    auto c = make(MprisSourceController::spotify());
    // The creation refresh inside make() has already asked for the picture.
    ASSERT_EQ(fetched, QStringList{"https://img.example/1.jpg"});
    EXPECT_FALSE(published.last().artwork);   // first without a picture
    // Taking the completion out of the list leaves it empty, so the next request is both its first
    // and its last entry.
    downloads.takeFirst()(QByteArray("one"));
    pump();
    EXPECT_EQ(published.last().artwork, QByteArray("one"));

    // The same address: the picture at once, no download.
    c->updatePlaybackInfo();
    pump();
    EXPECT_EQ(fetched.size(), 1);
    EXPECT_EQ(published.last().artwork, QByteArray("one"));

    // A new address: without a picture, then with the new one.
    spotifyPlayer().metadata.insert("mpris:artUrl", "https://img.example/2.jpg");
    c->updatePlaybackInfo();
    pump();
    EXPECT_EQ(fetched.size(), 2);
    EXPECT_FALSE(published.last().artwork);
    // A refresh while it downloads does not start a second download.
    c->updatePlaybackInfo();
    pump();
    EXPECT_EQ(fetched.size(), 2);
    downloads.takeLast()(QByteArray("two"));
    // No events are processed in between: the completion itself has to publish the state with the
    // picture.
    EXPECT_EQ(published.last().artwork, QByteArray("two"));

    // No address: no picture, no download.
    spotifyPlayer().metadata.remove("mpris:artUrl");
    c->updatePlaybackInfo();
    pump();
    EXPECT_EQ(fetched.size(), 2);
    EXPECT_FALSE(published.last().artwork);
}

TEST_F(MprisSourceTest, AFailedDownloadIsRetriedAndALateOneForAnOldTrackDropped)
{
    auto c = make(MprisSourceController::spotify());
    // A failed download must not be remembered as an answer for its address, or the refresh below
    // would ask for nothing.
    downloads.takeFirst()(std::nullopt);
    c->updatePlaybackInfo();
    pump();
    EXPECT_EQ(fetched.size(), 2);   // tried again

    spotifyPlayer().metadata.insert("mpris:artUrl", "https://img.example/3.jpg");
    c->updatePlaybackInfo();
    pump();
    const int before = int(published.size());
    // The first completion was taken out above, so this list now holds the retry for the first
    // address and then the request for the third. Calling the older one must publish nothing,
    // because the track has moved on to another address.
    downloads.first()(QByteArray("old"));   // the abandoned download for the old address
    EXPECT_EQ(published.size(), before);
    downloads.last()(QByteArray("three"));
    EXPECT_EQ(published.last().artwork, QByteArray("three"));
}

TEST_F(MprisSourceTest, CommandsAndTheRefreshesAfterThem)
{
    struct Case {
        bool spotify;
        Command command;
        QString sent;
        int refreshAtOnce;
        int refreshAfterDelay;
    };
    // The two numbers count published states: those that appear right after the command, and those
    // added once the profile's delay has passed. A library seek refreshes at once, a Spotify seek
    // only after the delay, and next and togglePlay cause no refresh here for either profile. A
    // favourite sends nothing to the player.
    const QList<Case> cases{
        {true, Command::seek, "SetPosition", 0, 1},
        {true, Command::next, "Next", 0, 0},
        {true, Command::previous, "Previous", 0, 1},
        {true, Command::togglePlay, "PlayPause", 0, 0},
        {true, Command::shuffle, "Set Shuffle", 0, 1},
        {true, Command::repeat, "Set LoopStatus", 0, 1},
        {true, Command::volume, "Set Volume", 0, 1},
        {true, Command::favorite, "", 0, 0},
        {false, Command::seek, "SetPosition", 1, 0},
        {false, Command::next, "Next", 0, 0},
        {false, Command::previous, "Previous", 0, 0},
        {false, Command::togglePlay, "PlayPause", 0, 0},
        {false, Command::shuffle, "Set Shuffle", 0, 1},
        {false, Command::repeat, "Set LoopStatus", 0, 1},
        {false, Command::volume, "Set Volume", 0, 1},
        {false, Command::favorite, "", 0, 0},
    };
    for (const auto& c : cases) {
        const auto profile = c.spotify ? MprisSourceController::spotify()
                                       : MprisSourceController::libraryPlayer(QStringLiteral("org.gnome.Rhythmbox3"));
        auto controller = make(profile);
        // Cleared after make(), so that the creation refresh is not counted as an effect of the
        // command. The downloads stay unanswered throughout, which keeps pictures out of the
        // counts as well.
        bus.calls.clear();
        published.clear();
        bool done = false;
        auto d = [&done] { done = true; };
        // The completion has to be called for each command, even for the favourite that sends
        // nothing; the check at the end of the round covers this.
        switch (c.command) {
        case Command::seek: controller->seek(42, d); break;
        case Command::next: controller->nextTrack(d); break;
        case Command::previous: controller->previousTrack(d); break;
        case Command::togglePlay: controller->togglePlay(d); break;
        case Command::shuffle: controller->toggleShuffle(d); break;
        case Command::repeat: controller->toggleRepeat(d); break;
        case Command::volume: controller->setVolume(0.456, d); break;
        case Command::favorite: controller->setFavorite(true, d); break;
        }
        const QString label = QStringLiteral("%1 %2").arg(c.spotify ? "spotify" : "library").arg(int(c.command));
        pump();
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(bus.calls.isEmpty()) << label.toStdString();
        } else {
            ASSERT_EQ(bus.calls.size(), 1) << label.toStdString();
            EXPECT_EQ(bus.calls[0].method, c.sent) << label.toStdString();
            // Both players are on the bus, so the call must also name the one that belongs to the
            // profile.
            EXPECT_EQ(bus.calls[0].busName, mpris::servicePrefix + profile.applicationId);
        }
        EXPECT_EQ(published.size(), c.refreshAtOnce) << label.toStdString();
        // Stops one millisecond short of the delay, then steps two milliseconds on. A refresh that
        // comes early fails the first count, and one that comes late or not at all fails the
        // second.
        clock.advance(profile.commandUpdateDelay - 0.001);
        pump();
        EXPECT_EQ(published.size(), c.refreshAtOnce) << label.toStdString();
        clock.advance(0.002);
        pump();
        EXPECT_EQ(published.size(), c.refreshAtOnce + c.refreshAfterDelay) << label.toStdString();
        EXPECT_TRUE(done) << label.toStdString();
    }
}

TEST_F(MprisSourceTest, CommandArguments)
{
    auto spotify = make(MprisSourceController::spotify());
    spotify->seek(12);
    spotify->setVolume(0.456);
    spotify->toggleRepeat();
    spotify->toggleShuffle();
    pump();
    // The calls were not cleared after make(), so exactly four also shows that the creation
    // refresh adds no call to this list.
    ASSERT_EQ(bus.calls.size(), 4);
    EXPECT_EQ(bus.calls[0].arguments[0].value<QDBusObjectPath>().path(), "/org/tindral/track/1");
    // 12 s becomes 12,000,000 microseconds. The fake track is only 0.5 s long, so the controller
    // passes the position on without limiting it to the length.
    EXPECT_EQ(bus.calls[0].arguments[1].toLongLong(), 12'000'000);
    // The volume is cut down to a whole percent, not rounded: 0.456 is 45.6 percent and is sent as
    // 0.45.
    EXPECT_DOUBLE_EQ(bus.calls[1].arguments[0].toDouble(), 0.45);
    // The player starts with loop "None" and shuffle on, so the toggles send "Playlist" and false.
    EXPECT_EQ(bus.calls[2].arguments[0].toString(), "Playlist");
    EXPECT_EQ(bus.calls[3].arguments[0].toBool(), false);

    struct Cycle {
        QString now, next;
    };
    auto library = make(MprisSourceController::libraryPlayer(QStringLiteral("org.gnome.Rhythmbox3")));
    // The library player steps through three states, None to Playlist to Track and back to None.
    // Each round sets the current state by hand, so it does not depend on the fake applying the
    // previous command.
    for (const auto& c : QList<Cycle>{{"None", "Playlist"}, {"Playlist", "Track"}, {"Track", "None"}}) {
        bus.playerList[1].loopStatus = c.now;
        bus.calls.clear();
        library->toggleRepeat();
        // No events are processed first, so the call must have been made by the time
        // toggleRepeat() returns.
        ASSERT_EQ(bus.calls.size(), 1);
        EXPECT_EQ(bus.calls[0].arguments[0].toString(), c.next) << c.now.toStdString();
    }
    // Values are limited to the range from 0 to 1 and then cut to whole percents: 0.999 gives
    // 0.99, while exactly 1 stays 1.
    for (const auto& [in, out] : QList<std::pair<double, double>>{{-0.2, 0}, {0.999, 0.99}, {1, 1}, {7, 1}})
        EXPECT_DOUBLE_EQ(MprisSourceController::wholePercent(in), out) << in;
}

TEST_F(MprisSourceTest, EachReportedChangeRefreshes)
{
    auto c = make(MprisSourceController::spotify());
    published.clear();
    spotifyPlayer().metadata.insert("xesam:title", "Other");
    // Unlike a plain edit of the list, this makes the bus report the change. Exactly one state
    // must follow, without a call to updatePlaybackInfo().
    bus.update(spotifyPlayer());
    pump();
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.last().title, "Other");
}

// ---- the library player -------------------------------------------------------------------

TEST(DefaultApplications, FirstInstalledEntryOfTheFirstFileWins)
{
    QTemporaryDir home, config;
    // All four variables point into temporary directories, so the lookup cannot pick up the
    // settings of the machine that runs the test.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_CONFIG_DIRS", (home.path() + "/etc").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_DATA_DIRS", (home.path() + "/share").toUtf8());
    QDir().mkpath(home.path() + "/share/applications");
    // ASSERT_TRUE needs a function that returns nothing, and on failure it leaves only this
    // lambda: the failure is recorded but the test goes on. The file is flushed and closed when
    // the lambda ends.
    auto put = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    put(config.path() + "/mimeapps.list",
        "[Added Associations]\naudio/mpeg=wrong.desktop;\n[Default Applications]\naudio/mpeg=gone.desktop;org.gnome.Rhythmbox3.desktop;\n");
    put(home.path() + "/share/applications/defaults.list", "[Default Applications]\naudio/flac=vlc.desktop\n");
    // The predicate gets names without the ".desktop" ending; with the ending, "gone.desktop"
    // would pass as installed and be returned for audio/mpeg.
    auto installed = [](const QString& id) { return id != "gone" && id != "wrong"; };
    EXPECT_EQ(defaultApplicationFor(QStringLiteral("audio/mpeg"), installed), "org.gnome.Rhythmbox3");
    // Types are tried in order: audio/ogg has no entry, so audio/flac decides, and its entry comes
    // from defaults.list in the data directory.
    EXPECT_EQ(defaultApplicationFor(QStringList{"audio/ogg", "audio/flac"}, installed), "vlc");
    EXPECT_EQ(defaultApplicationFor(QStringLiteral("audio/ogg"), installed), "");
    // The variables belong to the whole process, and the directories they name are deleted when
    // this test returns.
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
        qunsetenv(v);
}
