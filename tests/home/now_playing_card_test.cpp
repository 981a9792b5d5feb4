// The Now Playing card: time texts, the transport row by source, seeking through the
// slider, the 2.5 s hold and the progress tick that runs only while something plays.
#include "TestSupport.h"
#include "home/NowPlayingCardModel.h"
#include "media/MusicManager.h"
#include "shell/VessaViewCoordinator.h"

#include <cmath>
#include <limits>
#include <memory>

namespace tindral::test {
namespace {

// Checks the playback time format, the transport buttons for each kind of source, and the card
// model driven by a real `MusicManager` with stubbed surroundings. The first two are plain
// functions and need no fixture. For the card, `play` feeds a playback state into the shared
// manager, and the model is then read back. Time moves only through the fixture's clock, so ticks,
// elapsed texts and the panel's hold can be compared exactly.
TEST(FormatPlaybackTime, Table)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* text;
    };
    // Fractions are cut off, not rounded: 3599.99 stays 59:59 and does not become an hour. 3725 is
    // 3600 + 2 * 60 + 5, and minutes get two digits once there are hours. Negative and non-finite
    // values read as zero.
    for (const Case& c : {Case{-5, "0:00"}, Case{0, "0:00"}, Case{59.9, "0:59"}, Case{75, "1:15"},
                          Case{3599.99, "59:59"}, Case{3600, "1:00:00"}, Case{3725, "1:02:05"},
                          Case{std::nan(""), "0:00"}, Case{inf, "0:00"}, Case{-inf, "0:00"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(nowplaying::formatPlaybackTime(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(TransportButtons, LayoutBySource)
{
    using A = TransportButton::Action;
    struct Case {
        const char* name;
        std::optional<QString> source;
        bool canSeek;
        QStringList symbols;
        QList<bool> enabled;
    };
    const QStringList three{"gobackward.15", "play.fill", "goforward.15"};
    const QStringList five{"backward.fill", "play.fill", "forward.fill", "gobackward.15", "goforward.15"};
    // Browsers get the short row, whose two skip buttons follow `canSeek`. Other players, and no
    // source at all, get five buttons; the player's row stays enabled even with `canSeek` false.
    for (const Case& c : {Case{"browser", QStringLiteral("chromium"), true, three, {true, true, true}},
                          Case{"browser that cannot seek", QStringLiteral("org.mozilla.firefox"), false, three,
                               {false, true, false}},
                          Case{"other player", QStringLiteral("spotify"), false, five, {true, true, true, true, true}},
                          Case{"no source", std::nullopt, true, five, {true, true, true, true, true}}}) {
        SCOPED_TRACE(c.name);
        const QList<TransportButton> buttons = nowplaying::transportButtons(c.source, c.canSeek, false);
        QStringList symbols;
        QList<bool> enabled;
        for (const TransportButton& b : buttons) {
            symbols << b.symbol;
            enabled << b.enabled;
            // A disabled button is dimmed and must carry a help text, while an enabled one has
            // none.
            EXPECT_DOUBLE_EQ(b.opacity, b.enabled ? 1.0 : 0.35);
            EXPECT_EQ(b.help.isEmpty(), b.enabled);
        }
        EXPECT_EQ(symbols, c.symbols);
        EXPECT_EQ(enabled, c.enabled);
        // Play/pause sits at index 1 in both layouts; the card test below relies on this when it
        // calls `press(1)`.
        EXPECT_EQ(buttons.at(1).action, A::playPause);
    }
    EXPECT_EQ(nowplaying::transportButtons(std::nullopt, true, true).at(1).symbol, QStringLiteral("pause.fill"));
}

class NowPlayingCardTest : public ShellFixture {
protected:
    // The base fixture comes first, then the coordinator, then the manager. The options keep real
    // players out: no controller is made, the deprecation check never answers, and opening an app
    // only records its id and reports success.
    void SetUp() override
    {
        ShellFixture::SetUp();
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
        MusicManager::Options o;
        o.makeController = [](MediaControllerType) { return nullptr; };
        o.checkDeprecation = [](QObject*, std::function<void(MediaChecker::Result)>) {};
        o.appIcon = [](const QString&) { return std::optional<QImage>(); };
        o.openApp = [this](const QString& id, std::function<void(bool, const QString&)> done) {
            opened << id;
            done(true, {});
        };
        music = std::make_unique<MusicManager>(o);
        MusicManager::setShared(music.get());
    }
    // Undoes `SetUp` in reverse. Each shared pointer is cleared before its object is destroyed, so
    // nothing can reach a dead object through it.
    void TearDown() override
    {
        MusicManager::setShared(nullptr);
        music.reset();
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        ShellFixture::TearDown();
    }
    // Stamps the state with the test clock, so the position counts on from `at` as that clock
    // advances. Pending work is run before returning, so callers can check the card at once.
    void play(bool playing, double duration, double at = 10, const QString& source = QStringLiteral("spotify"))
    {
        PlaybackState s;
        s.bundleIdentifier = source;
        s.isPlaying = playing;
        s.title = QStringLiteral("Track <i>one</i>");
        s.artist = QStringLiteral("Artist");
        s.currentTime = at;
        s.duration = duration;
        s.lastUpdated = clock.wallNow();
        music->updateFromPlaybackState(s);
        clock.runPending();
    }

    std::unique_ptr<VessaViewCoordinator> coordinator;
    std::unique_ptr<MusicManager> music;
    QStringList opened;
};

TEST_F(NowPlayingCardTest, TicksEveryTenthOfASecondOnlyWhilePlayingAndShown)
{
    NowPlayingCardModel card;
    play(true, 200);
    EXPECT_FALSE(card.ticking());   // not shown yet
    card.setActive(true);
    EXPECT_TRUE(card.ticking());
    const int before = card.tickCount();
    clock.advance(1.0);
    // One second at a tick every 0.1 s gives ten; the tolerance of one allows for where the first
    // tick falls.
    EXPECT_NEAR(card.tickCount() - before, 10, 1);
    // The state started at 10 s and the clock moved by one, hence 0:11.
    EXPECT_EQ(card.elapsedText(), QStringLiteral("0:11"));

    play(false, 200, 11);
    EXPECT_FALSE(card.ticking());
    const int paused = card.tickCount();
    clock.advance(30);
    // At the playing rate, thirty seconds would have added about 300 ticks.
    EXPECT_EQ(card.tickCount(), paused);

    play(true, 0);   // no duration: no progress row, no tick
    EXPECT_FALSE(card.showsProgress());
    EXPECT_FALSE(card.ticking());

    play(true, 200);
    EXPECT_TRUE(card.ticking());
    card.setActive(false);
    EXPECT_FALSE(card.ticking());
}

TEST_F(NowPlayingCardTest, UnusableDurationsCountAsZero)
{
    NowPlayingCardModel card;
    for (double d : {std::nan(""), std::numeric_limits<double>::infinity(), -3.0}) {
        play(false, d);
        EXPECT_EQ(card.durationText(), QStringLiteral("0:00"));
        EXPECT_FALSE(card.showsProgress());
        // An upper bound of 1 keeps the slider's range from being empty when there is no usable
        // duration.
        EXPECT_DOUBLE_EQ(card.sliderUpper(), 1);
    }
    // Half a second is a valid duration but still below the smallest upper bound of 1.
    play(false, 0.5);
    EXPECT_DOUBLE_EQ(card.sliderUpper(), 1);
}

TEST_F(NowPlayingCardTest, DraggingShowsTheKnobsValueAndReleaseSeeks)
{
    NowPlayingCardModel card;
    card.setActive(true);
    play(true, 300, 20);
    // The model learns of a drag through these two calls; from then on the elapsed text comes from
    // the knob, 120 s, and not from the player's 20 s.
    card.sliderEdited(120);
    card.sliderMoved(120);
    EXPECT_TRUE(card.draggingSlider());
    EXPECT_EQ(card.elapsedText(), QStringLiteral("2:00"));
    clock.advance(1);
    EXPECT_EQ(card.elapsedText(), QStringLiteral("2:00"));   // the player does not move the knob
    card.sliderEdited(150);
    // The release ends the drag and seeks to 150 s. No new playback state is fed in here, so 2:30
    // has to show without waiting for the player to report it.
    card.sliderReleased(150);
    EXPECT_FALSE(card.draggingSlider());
    EXPECT_EQ(card.lastSliderDrag(), clock.wallNow());
    EXPECT_EQ(card.elapsedText(), QStringLiteral("2:30"));
}

TEST_F(NowPlayingCardTest, TransportHoldsThePanelOpenButArtworkDoesNot)
{
    NowPlayingCardModel card;
    EXPECT_TRUE(card.transport().isEmpty());   // nothing plays: the hidden row makes no buttons
    play(true, 300);
    EXPECT_EQ(card.transport().size(), 5);
    const QDateTime before = coordinator->suppressAutoCloseUntil();
    card.openPlayer();
    // Opening the player from the artwork leaves the hold time as it was, unlike the button press
    // below.
    EXPECT_EQ(coordinator->suppressAutoCloseUntil(), before);
    EXPECT_EQ(opened, QStringList{QStringLiteral("spotify")});
    card.press(1);
    EXPECT_EQ(coordinator->suppressAutoCloseUntil(), clock.wallNow().addMSecs(2500));

    play(true, 300, 10, QStringLiteral("org.mozilla.firefox"));
    // The press above moved the hold, so it is set back first; otherwise a hold set by the
    // disabled button at the same clock time would go unnoticed.
    coordinator->setSuppressAutoCloseUntil(before);
    card.press(0);   // disabled: nothing at all
    EXPECT_EQ(coordinator->suppressAutoCloseUntil(), before);
}

} // namespace
} // namespace tindral::test
