/*
 * Tests MusicManager with its surroundings replaced by the fixture: fake back ends, a chosen
 * deprecation answer, one known application icon and a recorder for launched applications. A state
 * goes from deliver() through the fake back end to the manager, and settle() then runs the event
 * loop and the clock in turn until the queued work is done. Tests that need no back end hand
 * states to the manager directly. The shared coordinator and the focus mode function are
 * process-wide, so they are installed before the manager is made and taken back after it is
 * destroyed.
 */
#include "FakeMediaController.h"
#include "TestSupport.h"

#include "media/MediaSettings.h"
#include "media/MusicManager.h"
#include "shell/LabelText.h"
#include "shell/ShellServices.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>

using namespace tindral;
using tindral::test::FakeMediaController;

namespace {

// PNG stores colours without loss, so a test can compare a pixel of the decoded cover with exactly
// the colour given here.
QByteArray png(const QColor& color, int side = 4)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The baseline of the numbers in these tests: position 10 s in a track of 200 s, playing, from
// "mpv", the one application that has an icon here.
PlaybackState playing(const QString& title, const QString& artist = QStringLiteral("Band"))
{
    PlaybackState s;
    s.bundleIdentifier = QStringLiteral("mpv");
    s.isPlaying = true;
    s.title = title;
    s.artist = artist;
    s.album = QStringLiteral("Record");
    s.duration = 200;
    s.currentTime = 10;
    s.lastUpdated = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    return s;
}

} // namespace

class MusicManagerTest : public test::ShellFixture {
protected:
    // One test also calls this by hand between its rows, so the recorded values are reset here and
    // not just by the member initialisers.
    void SetUp() override
    {
        ShellFixture::SetUp();
        requested.clear();
        controller = nullptr;
        creatable = {MediaControllerType::nowPlaying, MediaControllerType::appleMusic};
        checkResult = false;
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
        savedFocus = ShellServices::shared().focusModeEnabled;
        // The function captures this fixture, so TearDown() must put the saved one back before the
        // fixture is gone.
        ShellServices::shared().focusModeEnabled = [this] { return focus; };
        MusicManager::Options o;
        o.makeController = [this](MediaControllerType type) -> std::unique_ptr<MediaControllerProtocol> {
            // Recorded before the check, so a source that cannot be made still appears in the
            // list. The fallback tests rely on this to see the order of the attempts.
            requested << type;
            if (!creatable.contains(type))
                return nullptr;
            auto c = std::make_unique<FakeMediaController>();
            c->state.bundleIdentifier = QStringLiteral("mpv");
            // The manager owns the back end; this plain pointer stays valid only until the manager
            // replaces or drops it.
            controller = c.get();
            return c;
        };
        o.checkDeprecation = [this](QObject* context, std::function<void(MediaChecker::Result)> done) {
            // The answer arrives through the event loop, never inside the call, and checkResult is
            // read only then. Qt drops the queued call if the context object is destroyed first.
            QMetaObject::invokeMethod(context, [this, done] { done(checkResult); }, Qt::QueuedConnection);
        };
        o.appIcon = [](const QString& id) -> std::optional<QImage> {
            if (id != QLatin1String("mpv"))
                return std::nullopt;
            QImage icon(16, 16, QImage::Format_ARGB32);
            icon.fill(QColor(0, 200, 0));
            return icon;
        };
        o.openApp = [this](const QString& id, std::function<void(bool, const QString&)> done) {
            opened << id;
            // openOk and openError are read at the time of the call, so a test can change the
            // outcome between two launches.
            done(openOk, openError);
        };
        music = std::make_unique<MusicManager>(o);
    }
    void TearDown() override
    {
        // The order matters: the manager goes first, while the focus function and the coordinator
        // it may use still exist, and the shared pointer is cleared before the coordinator is
        // destroyed.
        music.reset();
        ShellServices::shared().focusModeEnabled = savedFocus;
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        ShellFixture::TearDown();
    }

    // Event loop and clock take turns because one can create work for the other: a queued answer
    // may schedule something on the clock, which may queue another event. Time itself is moved
    // only by clock.advance() in the tests.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            clock.runPending();
        }
    }
    // Starts the manager with a fake back end for the system route.
    FakeMediaController* startWithController()
    {
        music->start();
        settle();
        EXPECT_NE(controller, nullptr);
        return controller;
    }
    // Needs a back end, so startWithController() or an equivalent start has to come first. It uses
    // the current controller, which may be a newer one than a test has kept.
    void deliver(const PlaybackState& s)
    {
        controller->publish(s);
        settle();
    }

    std::unique_ptr<VessaViewCoordinator> coordinator;
    std::unique_ptr<MusicManager> music;
    FakeMediaController* controller = nullptr;
    QList<MediaControllerType> requested;
    QList<MediaControllerType> creatable{MediaControllerType::nowPlaying, MediaControllerType::appleMusic};
    // Either a bool, where true means deprecated, or an error; false lets the system route be
    // used.
    MediaChecker::Result checkResult = false;
    std::function<bool()> savedFocus;
    bool focus = false;
    QStringList opened;
    bool openOk = true;
    QString openError;
};

TEST_F(MusicManagerTest, SourceSelectionFallsBack)
{
    struct Row {
        const char* what;
        MediaControllerType setting;
        MediaChecker::Result check;
        QList<MediaControllerType> creatable;
        QList<MediaControllerType> requested;
        bool hasController;
        bool deprecated;
    };
    using T = MediaControllerType;
    // A source that cannot be made is followed by one attempt with Apple Music, and if that fails
    // too there is no controller. A deprecated system route is not even attempted: only Apple
    // Music appears in the list of requests.
    const Row rows[] = {
        {"system route", T::nowPlaying, false, {T::nowPlaying}, {T::nowPlaying}, true, false},
        {"system route deprecated: Apple Music instead", T::nowPlaying, true, {T::nowPlaying, T::appleMusic},
         {T::appleMusic}, true, true},
        {"a source that cannot be made falls back", T::spotify, false, {T::appleMusic}, {T::spotify, T::appleMusic},
         true, false},
        {"nothing can be made", T::youtubeMusic, false, {}, {T::youtubeMusic, T::appleMusic}, false, false},
        {"a failed check counts as usable", T::nowPlaying, MediaCheckerError::timeout, {T::nowPlaying},
         {T::nowPlaying}, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row needs an untouched manager, so the fixture is taken down and built again by
        // hand; the framework takes down the last one.
        TearDown();
        SetUp();
        // The setting and the answers have to be in place before start(), which begins the check
        // and the choice of source.
        write(keys::mediaController, r.setting);
        checkResult = r.check;
        creatable = r.creatable;
        music->start();
        settle();
        EXPECT_EQ(requested, r.requested);
        EXPECT_EQ(music->activeController() != nullptr, r.hasController);
        EXPECT_EQ(music->isNowPlayingDeprecated(), r.deprecated);
    }
    // The last row chose nowPlaying and had a failed check, so its run accounts for both messages.
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("Failed to check deprecation status: ")));
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("Preferred Media Controller: nowPlaying")));
}

TEST_F(MusicManagerTest, AStaleDeliveryOfAReplacedBackEndIsDropped)
{
    FakeMediaController* first = startWithController();
    EXPECT_EQ(first->refreshes, 1);   // refreshed once when installed
    deliver(playing(QStringLiteral("First")));
    EXPECT_EQ(music->songTitle(), "First");

    // The old back end's state is queued; the source changes before it is applied.
    first->publish(playing(QStringLiteral("Late")));
    // There is no settle() after the publish above, so the late state is still waiting when the
    // source changes. The new type must be creatable before the notification is handled, or the
    // manager would fall back to Apple Music.
    write(keys::mediaController, MediaControllerType::spotify);
    creatable << MediaControllerType::spotify;
    NotificationCenter::shared().post(kMediaControllerChanged);
    settle();
    ASSERT_EQ(requested.size(), 2);   // a new back end (it may reuse the old one's address)
    // From here on the old pointer must not be used, since its back end has been replaced;
    // deliver() reaches the new one.
    EXPECT_NE(music->songTitle(), "Late");
    deliver(playing(QStringLiteral("Second")));
    EXPECT_EQ(music->songTitle(), "Second");
}

TEST_F(MusicManagerTest, IdleRule)
{
    startWithController();
    write(keys::waitInterval, 3.0);
    deliver(playing(QStringLiteral("Song")));
    EXPECT_FALSE(music->isPlayerIdle());

    // Paused with a known length: never idle.
    PlaybackState paused = playing(QStringLiteral("Song"));
    paused.isPlaying = false;
    deliver(paused);
    // Well beyond the 3 s interval, so a wait wrongly started by this pause would have ended by
    // now.
    clock.advance(10);
    EXPECT_FALSE(music->isPlayerIdle());

    // Played untitled with no length, then paused: idle after "waitInterval", not before.
    PlaybackState untitled = playing(QString(), QString());
    // Both texts are passed as empty, because the artist would otherwise default to "Band".
    untitled.duration = 0;
    deliver(untitled);
    EXPECT_FALSE(music->isPlayerIdle());
    untitled.isPlaying = false;
    deliver(untitled);
    // The pause starts a wait of 3 s: at 2.9 s the player is not yet idle, at 3.1 s it is.
    clock.advance(2.9);
    EXPECT_FALSE(music->isPlayerIdle());
    clock.advance(0.2);
    EXPECT_TRUE(music->isPlayerIdle());
    EXPECT_FALSE(music->hasNowPlayingContent());
}

TEST_F(MusicManagerTest, MusicPeekGating)
{
    startWithController();
    struct Row {
        const char* what;
        bool enabled;
        SneakPeekStyle style;
        bool focus;
        QString artist;
        bool peek;
        bool expanding;
    };
    // A peek needs the setting, an artist and no focus mode. The style then decides where it
    // shows: standard uses the sneak peek, inline the expanding view, never both.
    const Row rows[] = {
        {"off by default", false, SneakPeekStyle::standard, false, QStringLiteral("Band"), false, false},
        {"standard", true, SneakPeekStyle::standard, false, QStringLiteral("Band"), true, false},
        {"no artist", true, SneakPeekStyle::standard, false, QString(), false, false},
        {"focus mode", true, SneakPeekStyle::standard, true, QStringLiteral("Band"), false, false},
        {"inline", true, SneakPeekStyle::inlineStyle, false, QStringLiteral("Band"), false, true},
        {"inline in focus mode", true, SneakPeekStyle::inlineStyle, true, QStringLiteral("Band"), false, false},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The coordinator is kept across the rows, so a view opened by one row would otherwise
        // still be showing in the next.
        coordinator->assignSneakPeek(SneakPeek{});
        coordinator->assignExpandingView(ExpandedItem{});
        coordinator->setSneakPeekDuration(4.0);
        write(keys::enableSneakPeek, r.enabled);
        write(keys::sneakPeekStyles, r.style);
        focus = r.focus;
        // The paused state comes first so that the playing one changes both the track and the play
        // state in each row. The counter makes the titles new each time: "Pause 0" and "Track 0",
        // then "Pause 1" and "Track 1".
        PlaybackState paused = playing(QStringLiteral("Pause %1").arg(n));
        paused.isPlaying = false;
        deliver(paused);
        deliver(playing(QStringLiteral("Track %1").arg(n++), r.artist));
        EXPECT_EQ(coordinator->sneakPeek().show, r.peek);
        if (r.peek)
            EXPECT_EQ(coordinator->sneakPeek().type, SneakContentType::music);
        EXPECT_EQ(coordinator->expandingView().show, r.expanding);
        // The inline style leaves the peek duration alone.
        if (r.enabled && r.style == SneakPeekStyle::inlineStyle)
            EXPECT_EQ(coordinator->sneakPeekDuration(), 4.0);
    }
}

TEST_F(MusicManagerTest, SeekSkipAndScrub)
{
    FakeMediaController* c = startWithController();
    struct Row {
        const char* what;
        QString source;
        double duration;
        bool playingNow;
        std::function<void(MusicManager&)> act;
        QList<double> sent;
        QStringList commands;
    };
    // Targets are worked out from position 10 and limited to the track: skipping back 15 s gives
    // -5 and sends 0, and seeking to 500 sends 200. With length 0 there is no upper limit, so 500
    // goes out as it is. For a browser, next and previous become skips of 15 s, so next sends 25;
    // for a player they change the track.
    const Row rows[] = {
        {"seek below 0 sends 0", "mpv", 200, false, [](MusicManager& m) { m.seek(-5); }, {0}, {"seek"}},
        {"seek past the end sends the length", "mpv", 200, false, [](MusicManager& m) { m.seek(500); }, {200}, {"seek"}},
        {"unknown length: unchanged", "mpv", 0, true, [](MusicManager& m) { m.seek(500); }, {500}, {"seek"}},
        {"skip back from 10 s sends 0", "mpv", 200, false, [](MusicManager& m) { m.skip(-15); }, {0}, {"seek"}},
        {"next on a browser skips 15 s", "chromium", 200, false, [](MusicManager& m) { m.nextTrack(); }, {25}, {"seek"}},
        {"previous on a browser skips back", "chromium", 200, false, [](MusicManager& m) { m.previousTrack(); }, {0}, {"seek"}},
        {"next on a player changes track", "mpv", 200, false, [](MusicManager& m) { m.nextTrack(); }, {}, {"next"}},
        {"previous on a player", "mpv", 200, false, [](MusicManager& m) { m.previousTrack(); }, {}, {"previous"}},
        {"toggle", "mpv", 200, false, [](MusicManager& m) { m.togglePlay(); }, {}, {"toggle"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PlaybackState s = playing(QStringLiteral("Song"));
        s.bundleIdentifier = r.source;
        s.duration = r.duration;
        s.isPlaying = r.playingNow;
        deliver(s);
        // Cleared after the delivery, so that only what the row's action sends is compared.
        c->commands.clear();
        c->seeks.clear();
        r.act(*music);
        settle();
        EXPECT_EQ(c->seeks, r.sent);
        EXPECT_EQ(c->commands, r.commands);
        if (!r.sent.isEmpty())
            EXPECT_EQ(music->elapsedTime(), r.sent.last());   // moved at once
    }

    // Seeking refused by the back end: nothing moves, nothing is sent.
    c->seeking = false;
    c->commands.clear();
    // Taken once and compared twice: after the refused seeks, and again after the scrubbing, which
    // must not move the manager's own position either.
    const double before = music->elapsedTime();
    music->seek(50);
    music->skip(15);
    music->requestSeek(70);
    settle();
    EXPECT_TRUE(c->commands.isEmpty());
    EXPECT_EQ(music->elapsedTime(), before);
    c->seeking = true;

    // Scrubbing through 20 positions with a slow player: the first, then the latest after
    // each answer; the manager's own position does not follow the drag.
    c->answerSeeksAtOnce = false;
    c->seeks.clear();
    music->requestSeek(1);
    settle();
    EXPECT_EQ(c->seeks, (QList<double>{1}));
    // The seek to 1 is still unanswered, so these positions only replace one another as the next
    // target. The answer then releases 20, and the 18 in between are never sent.
    for (int i = 2; i <= 20; ++i)
        music->requestSeek(i);
    c->answerSeek();
    settle();
    EXPECT_EQ(c->seeks, (QList<double>{1, 20}));
    // This answers the seek to 20. Nothing newer is waiting, so no third seek goes out and
    // scrubbing counts as finished.
    c->answerSeek();
    settle();
    EXPECT_EQ(c->seeks, (QList<double>{1, 20}));
    EXPECT_FALSE(music->scrubInFlight());
    EXPECT_EQ(music->elapsedTime(), before);
}

// A player may name a song with megabytes: the title the views get is a bounded part of it,
// cleaned for one line.
TEST_F(MusicManagerTest, AHugeTitleReachesTheViewsBounded)
{
    PlaybackState s = playing(QStringLiteral("a\n") + QString(2'000'000, QLatin1Char('t')));
    s.artist = QString(1'000'000, QLatin1Char('r'));
    music->updateFromPlaybackState(s);
    settle();
    // The cut text is one character longer than labelTextLimit, and the line break after the first
    // letter has become a space.
    EXPECT_EQ(music->songTitle().size(), labelTextLimit + 1);
    EXPECT_TRUE(music->songTitle().startsWith(QStringLiteral("a ttt")));
    EXPECT_EQ(music->artistName().size(), labelTextLimit + 1);
}

TEST_F(MusicManagerTest, WithoutBackEndSeekMovesOnlyTheOwnPosition)
{
    // Nothing installed: Firefox refuses, another source moves and sends nothing.
    PlaybackState s = playing(QStringLiteral("Song"));
    s.bundleIdentifier = QStringLiteral("firefox-esr");
    music->updateFromPlaybackState(s);
    EXPECT_FALSE(music->canSeek());
    music->seek(30);
    // Still the position from the delivered state, since the seek was refused.
    EXPECT_EQ(music->elapsedTime(), 10);
    s.bundleIdentifier = QStringLiteral("mpv");
    music->updateFromPlaybackState(s);
    EXPECT_TRUE(music->canSeek());
    music->seek(30);
    settle();
    EXPECT_EQ(music->elapsedTime(), 30);
}

TEST_F(MusicManagerTest, PositionEstimate)
{
    startWithController();
    PlaybackState s = playing(QStringLiteral("Song"));
    // Stamped with the fixture's clock instead of the fixed date in playing(), so that state and
    // clock agree on the present.
    s.lastUpdated = clock.wallNow();
    s.playbackRate = 2;
    deliver(s);
    // Position plus elapsed seconds times the rate: 10 + 5 × 2 = 20. After 500 s that would be
    // 1010 and is held at the length of 200; at 100 s before the stamp it would be -190 and is
    // held at 0.
    EXPECT_DOUBLE_EQ(music->estimatedElapsedTime(s.lastUpdated.addSecs(5)), 20);
    EXPECT_DOUBLE_EQ(music->estimatedElapsedTime(s.lastUpdated.addSecs(500)), 200);   // not past the end
    EXPECT_DOUBLE_EQ(music->estimatedElapsedTime(s.lastUpdated.addSecs(-100)), 0);
    s.isPlaying = false;
    s.currentTime = 250;
    deliver(s);
    // While paused the reported 250 is not carried forward, but it is still limited to the length.
    EXPECT_DOUBLE_EQ(music->estimatedElapsedTime(s.lastUpdated.addSecs(5)), 200);
}

TEST_F(MusicManagerTest, ArtworkIconFlipAndPreview)
{
    startWithController();
    write(keys::coloredSpectrogram, true);
    // No artwork from a new application: its icon, with its colour.
    deliver(playing(QStringLiteral("One")));
    EXPECT_TRUE(music->usingAppIconForArtwork());
    EXPECT_EQ(music->albumArt().pixelColor(0, 0), QColor(0, 200, 0));

    // Artwork: shown, the icon flag cleared, the colour derived.
    PlaybackState two = playing(QStringLiteral("Two"));
    two.artwork = png(QColor(200, 0, 0));
    deliver(two);
    EXPECT_FALSE(music->usingAppIconForArtwork());
    EXPECT_EQ(music->albumArt().pixelColor(0, 0), QColor(200, 0, 0));
    EXPECT_GT(music->avgColor().red(), 150);

    // The next track of the same album, same cover: one flip, and not again on the next
    // state of that track.
    PlaybackState three = playing(QStringLiteral("Three"));
    three.artwork = two.artwork;
    deliver(three);
    // Lets the flip caused by the new track end before the watcher below is connected, so it
    // cannot be taken for a second one.
    clock.advance(0.3);
    bool flipped = false;
    auto countFlip = QObject::connect(music.get(), &MusicManager::playbackChanged, [&] { flipped |= music->isFlipping(); });
    // Same title and cover with a later position, so this is an update of the current track and
    // not a new one.
    three.currentTime = 20;
    deliver(three);
    clock.advance(0.3);
    EXPECT_FALSE(flipped);
    // The lambda writes to a local variable by reference, while the manager lives on until
    // TearDown(), so the connection must end within this test.
    QObject::disconnect(countFlip);

    // Undecodable artwork on a new track is no artwork: the application's icon, never the
    // previous cover.
    PlaybackState four = playing(QStringLiteral("Four"));
    // These bytes are present but are not a picture. The manager must also give up the raw data,
    // not just fall back for the image.
    four.artwork = QByteArray("not an image");
    deliver(four);
    EXPECT_TRUE(music->usingAppIconForArtwork());
    EXPECT_FALSE(music->artworkData());
    // Empty artwork from an application without an icon: the default image.
    PlaybackState five = playing(QStringLiteral("Five"));
    five.bundleIdentifier = QStringLiteral("unknown-player");
    // An empty array is assigned, not the absence of a value, so this takes the path of artwork
    // that was delivered but holds nothing. The fixture has no icon for this application, which
    // leaves only the default image.
    five.artwork = QByteArray();
    deliver(five);
    EXPECT_FALSE(music->usingAppIconForArtwork());
    EXPECT_NE(music->albumArt().pixelColor(0, 0), QColor(200, 0, 0));

    // A preview state empties the track.
    PlaybackState preview = playing(QStringLiteral("Clip"));
    // The title and length are filled in as for a normal track, so the empty values below come
    // from the preview flag alone.
    preview.isPreview = true;
    deliver(preview);
    EXPECT_EQ(music->songTitle(), "");
    EXPECT_EQ(music->artistName(), "");
    EXPECT_EQ(music->songDuration(), 0);
    EXPECT_TRUE(music->isPlayerIdle());
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(music->hasNowPlayingContent());
}

// A player's title, artist and album with terminal colours, controls and a direction
// override reach the views without them.
TEST_F(MusicManagerTest, OutsideControlsNeverReachTheViews)
{
    startWithController();
    // The title holds terminal colour sequences and a bell, the artist a right-to-left override
    // with its closing mark. Only the control characters go; the letters keep their stored order,
    // hence "BanddnaB".
    PlaybackState s = playing(QStringLiteral("\x1b[31mRed\x1b[0m Song\x07"),
                              QStringLiteral("Band") + QChar(0x202E) + QStringLiteral("dnaB") + QChar(0x202C));
    s.album = QStringLiteral("Line\nBreak") + QChar(0x2066) + QStringLiteral("Isolated") + QChar(0x2069);
    deliver(s);
    EXPECT_EQ(music->songTitle(), QStringLiteral("Red Song"));
    EXPECT_EQ(music->artistName(), QStringLiteral("BanddnaB"));
    // A line break becomes a space so that the words stay apart, while the direction marks vanish
    // without one.
    EXPECT_EQ(music->album(), QStringLiteral("Line BreakIsolated"));
    // The same state again is no new track.
    bool changedTrack = false;
    auto watch = QObject::connect(music.get(), &MusicManager::playbackChanged, [&] { changedTrack |= music->isFlipping(); });
    clock.advance(0.3);
    // Reset after the clock has moved, because the end of the first flip may itself have been
    // reported. If the raw title were compared with the cleaned one, the repeated state would look
    // like a new track and set this again.
    changedTrack = false;
    deliver(s);
    EXPECT_FALSE(changedTrack);
    QObject::disconnect(watch);
}

TEST_F(MusicManagerTest, PausedStateKeepsWhatIsShown)
{
    startWithController();
    deliver(playing(QStringLiteral("Song")));
    // Only the application and the album are filled in. The title, artist and length stay as a new
    // PlaybackState has them, and the manager has to keep the ones it already shows.
    PlaybackState paused;
    paused.bundleIdentifier = QStringLiteral("mpv");
    paused.album = QStringLiteral("Record");
    deliver(paused);
    EXPECT_EQ(music->songTitle(), "Song");
    EXPECT_EQ(music->artistName(), "Band");
    EXPECT_EQ(music->songDuration(), 200);
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(MusicManagerTest, InitialPlaceholderAndContent)
{
    EXPECT_EQ(music->songTitle(), "I'm Handsome");
    EXPECT_EQ(music->artistName(), "Me");
    EXPECT_EQ(music->album(), "Self Love");
    EXPECT_TRUE(music->isPlayerIdle());
    EXPECT_FALSE(music->hasNowPlayingContent());
    EXPECT_FALSE(music->albumArt().isNull());   // the default image
    // The placeholder texts are unchanged, so the idle flag alone decides whether there is content
    // to show.
    music->setPlayerIdle(false);
    EXPECT_TRUE(music->hasNowPlayingContent());
}

TEST_F(MusicManagerTest, OpeningThePlayer)
{
    // No state has arrived yet, so there is no application to name: the launcher is not called and
    // only the message appears.
    music->openPlayerApp();
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("Error: appBundleIdentifier is nil")));
    EXPECT_TRUE(opened.isEmpty());
    music->updateFromPlaybackState(playing(QStringLiteral("Song")));
    music->openPlayerApp();
    EXPECT_EQ(opened, QStringList{"mpv"});
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("Launched app with bundle ID: mpv")));
    // A failure without an error text is reported as an application that was not found; once
    // openError has text, the message says that the launch failed and includes it.
    openOk = false;
    music->openPlayerApp();
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("Failed to find app with bundle ID: mpv")));
    openError = QStringLiteral("boom");
    music->openPlayerApp();
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("Failed to launch app with bundle ID: mpv, error: boom")));
}

TEST_F(MusicManagerTest, TearDownDropsTheBackEndAndTheSubscription)
{
    startWithController();
    // The back end is destroyed or released here, so the fixture's controller pointer must not be
    // used afterwards; the rest of the test looks only at the list of requests.
    music->tearDown();
    EXPECT_EQ(music->activeController(), nullptr);
    const int before = requested.size();
    NotificationCenter::shared().post(kMediaControllerChanged);
    settle();
    EXPECT_EQ(requested.size(), before);
}
