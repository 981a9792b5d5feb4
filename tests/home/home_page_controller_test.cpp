// The home page's work on a virtual clock with recording stand-ins: the appear order, the
// statistics viewer counted up and down, the background task and its five-minute reload,
// drops and the shelf toast.
#include "TestSupport.h"
#include "home/HomePageController.h"
#include "platform/TypedSettings.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"

#include <memory>

namespace tindral::test {
namespace {

// Drives the home page controller with callbacks that write to a log, then compares the log with
// the expected order of calls. Time is a virtual clock moved by hand, so waits of minutes pass at
// once and their edges can be hit exactly. work() binds the callbacks to the fixture's members,
// and take() empties the log so that a check sees only what happened since the last one. The
// shelf's load callback is stored in shelfLoaded for the test to fire, which separates a drop from
// its toast. A coordinator with home as its current view is shared for the length of each test.
class HomePageControllerTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
        coordinator->setCurrentView(DuvivViews::home);
    }
    void TearDown() override
    {
        // The shared pointer is cleared before the coordinator is destroyed, so it does not dangle
        // in between.
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        ShellFixture::TearDown();
    }

    // Every call is logged; the calendar's steps finish at once.
    HomePageWork work()
    {
        // The callbacks capture the fixture, so a controller must not outlive it. The tests keep
        // theirs as locals, and the log is still there when a destructor writes to it.
        HomePageWork w;
        w.refreshPlayback = [this] { log << "playback"; };
        w.recomputeQuickAccess = [this] { log << "quickAccess"; };
        // The counter goes up on start and down on stop, so a value other than zero after the page
        // has gone means an unbalanced pair.
        w.startStats = [this] { log << "statsStart"; ++statsViewers; };
        w.stopStats = [this] { log << "statsStop"; --statsViewers; };
        w.startActivity = [this] { log << "activity"; };
        w.evaluateWellness = [this](const QDateTime&) { log << "wellness"; };
        w.requestCalendarAccess = [this](HomePageWork::Then then) { log << "calendarAccess"; then(); };
        w.requestReminderAccess = [this](HomePageWork::Then then) { log << "reminderAccess"; then(); };
        // Calling then() inside the step makes the whole appear chain run within setShown(true),
        // with no clock advance. A test that needs a slow answer replaces this callback.
        w.readDay = [this](const QDateTime&, HomePageWork::Then then) { log << "day"; then(); };
        w.refreshSuggestions = [this](const QDateTime&) { log << "suggestions"; };
        w.reloadCalendar = [this](const QDateTime& now, HomePageWork::Then then) {
            log << "reload";
            reloadedAt << now;
            then();
        };
        // The setting is read at each call, so a test can switch the shelf on after the controller
        // has been built.
        w.shelfEnabled = [] { return read(keys::vessaShelf); };
        w.addToShelf = [this](const QList<ItemProvider>& providers) {
            dropped << providers;
            return !providers.isEmpty();
        };
        w.onShelfLoaded = [this](QObject*, std::function<void(int)> loaded) {
            // The callback is kept, not called, and stays here after use, which lets a test fire
            // an old one again. The default Connection returned below refers to no real
            // connection.
            shelfLoaded = std::move(loaded);
            return QMetaObject::Connection();
        };
        return w;
    }
    QStringList take()
    {
        const QStringList l = log;
        log.clear();
        return l;
    }
    // Only URLs are made; no file is created on disk.
    static QList<QUrl> files(int n)
    {
        QList<QUrl> urls;
        for (int i = 0; i < n; ++i)
            urls << QUrl::fromLocalFile(QStringLiteral("/tmp/file%1.txt").arg(i));
        return urls;
    }

    std::unique_ptr<VessaViewCoordinator> coordinator;
    QStringList log;
    int statsViewers = 0;
    QList<QDateTime> reloadedAt;
    QList<QList<ItemProvider>> dropped;
    std::function<void(int)> shelfLoaded;
};

TEST_F(HomePageControllerTest, NothingHappensUntilThePageIsShown)
{
    HomePageController home(work());
    // A thousand seconds would hold three reloads if the timer ran from construction.
    clock.advance(1000);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(statsViewers, 0);
}

TEST_F(HomePageControllerTest, AppearsInOrderThenReloadsEveryFiveMinutesUntilItGoes)
{
    HomePageController home(work());
    home.setShown(true);
    EXPECT_EQ(take(), (QStringList{"playback", "quickAccess", "statsStart", "activity", "wellness", "calendarAccess",
                                   "reminderAccess", "day", "suggestions"}));
    // 299 and then 1 second pin the first reload to exactly 300 seconds after the page appeared.
    clock.advance(299);
    EXPECT_TRUE(take().isEmpty());
    clock.advance(1);
    EXPECT_EQ(take(), QStringList{"reload"});
    // One advance across two intervals must give two reloads, not a single merged one.
    clock.advance(600);
    EXPECT_EQ(take(), (QStringList{"reload", "reload"}));

    // Leaving cuts the wait short: one last reload, then none.
    clock.advance(100);
    home.setShown(false);
    // Only 100 of the 300 seconds have passed, so this reload comes from the wait being ended by
    // leaving. The hour that follows shows that the loop has stopped.
    EXPECT_EQ(take(), (QStringList{"statsStop", "reload"}));
    clock.advance(3600);
    EXPECT_TRUE(take().isEmpty());
    EXPECT_EQ(statsViewers, 0);

    // Coming back starts again from the access requests: one more suggestion refresh.
    home.setShown(true);
    EXPECT_EQ(take().count(QStringLiteral("suggestions")), 1);
    clock.advance(300);
    EXPECT_EQ(take(), QStringList{"reload"});
}

TEST_F(HomePageControllerTest, StatisticsViewersBalanceWhenThePageGoesWhileShown)
{
    {
        // The inner block destroys the controller while the page is still shown. Show, hide, show
        // leaves one viewer, not two, and the log is cleared just before the end so that the check
        // below sees only what the destructor did.
        HomePageController home(work());
        home.setShown(true);
        home.setShown(false);
        home.setShown(true);
        EXPECT_EQ(statsViewers, 1);
        clock.advance(10);
        log.clear();
    }
    EXPECT_EQ(statsViewers, 0);
    EXPECT_EQ(take(), (QStringList{"statsStop", "reload"}));
    clock.advance(900);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(HomePageControllerTest, LeavingBeforeTheWeekLoadsRefreshesNothing)
{
    HomePageWork w = work();
    // Holds the continuation of the day's read so that it can be answered late. It is declared
    // before the controller, since the callback refers to it.
    HomePageWork::Then pending;
    w.readDay = [&](const QDateTime&, HomePageWork::Then then) { log << "day"; pending = then; };
    HomePageController home(std::move(w));
    home.setShown(true);
    home.setShown(false);
    take();
    // The answer arrives after the page was hidden: it must neither refresh the suggestions nor
    // start the reload loop, which 900 seconds would otherwise show three times.
    pending();
    clock.advance(900);
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(HomePageControllerTest, ToastCountsWhatTheShelfAdded)
{
    HomePageController home(work());
    home.setShown(true);
    struct Case {
        int dropped, added;
        const char* toast;
    };
    // The toast follows the number the shelf reports, not the number dropped: 3 dropped and 2
    // added says 2 items. With 2 dropped and none added the drop is still accepted, but no toast
    // appears.
    for (const Case& c : {Case{1, 1, "Added to Shelf"}, Case{3, 3, "Added 3 items to Shelf"},
                          Case{3, 2, "Added 2 items to Shelf"}, Case{2, 0, ""}}) {
        SCOPED_TRACE(c.toast);
        // Ten seconds outlast the previous case's toast, so the empty check after the drop is not
        // spoiled by old text.
        clock.advance(10);
        EXPECT_TRUE(home.drop(files(c.dropped), {}));
        EXPECT_EQ(home.shelfToast(), QString());   // nothing until the shelf has loaded
        shelfLoaded(c.added);
        EXPECT_EQ(home.shelfToast(), QString::fromUtf8(c.toast));
        // The clock has not moved since the load, so the hold on auto-close can be compared
        // exactly: three seconds from now.
        if (c.added > 0)
            EXPECT_EQ(coordinator->suppressAutoCloseUntil(), clock.wallNow().addSecs(3));
    }
    // An empty drop reaches no load, shows nothing and is refused to its source.
    clock.advance(10);
    EXPECT_FALSE(home.drop({}, {}));
    EXPECT_EQ(home.shelfToast(), QString());
}

TEST_F(HomePageControllerTest, ASecondToastRestartsTheCountAndViewGoesToTheShelf)
{
    HomePageController home(work());
    home.showShelfToast(1);
    clock.advance(1);
    home.showShelfToast(4);
    EXPECT_EQ(home.shelfToast(), QStringLiteral("Added 4 items to Shelf"));
    // This is 3.4 seconds after the first toast but 2.4 after the second. The text survives
    // because the second restarted the count, and the next tenth completes its 2.5 seconds.
    clock.advance(2.4);
    EXPECT_EQ(home.shelfToast(), QStringLiteral("Added 4 items to Shelf"));
    clock.advance(0.1);
    EXPECT_EQ(home.shelfToast(), QString());

    home.showShelfToast(2);
    home.viewShelf();
    EXPECT_EQ(home.shelfToast(), QString());
    EXPECT_EQ(coordinator->currentView(), DuvivViews::shelf);
    // Going to the shelf sets a hold of 2.5 seconds, shorter than the three that a landed drop
    // gives.
    EXPECT_EQ(coordinator->suppressAutoCloseUntil(), clock.wallNow().addMSecs(2500));
}

TEST_F(HomePageControllerTest, ADropIsRefusedWhileTheShelfIsOff)
{
    write(keys::vessaShelf, false);
    HomePageController home(work());
    home.setDropHover(true);
    EXPECT_FALSE(home.dropTargeted());
    EXPECT_FALSE(home.drop(files(2), {}));
    // The refusal comes before the shelf is reached, so no provider was handed over.
    EXPECT_TRUE(dropped.isEmpty());
    EXPECT_EQ(home.shelfToast(), QString());

    write(keys::vessaShelf, true);
    home.setDropHover(true);
    EXPECT_TRUE(home.dropTargeted());
    // Text without any file is enough for a drop; it arrives as the text of the first provider.
    // Accepting it also ends the hover state, as the last check shows.
    EXPECT_TRUE(home.drop({}, QStringLiteral("some text")));
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.at(0).at(0).text, QStringLiteral("some text"));
    EXPECT_FALSE(home.dropTargeted());
}

TEST_F(HomePageControllerTest, NotchDropsWhileHomeIsCurrentToastWhatLanded)
{
    HomePageController home(work());
    home.setShown(true);
    emit coordinator->homeShelfDropped(2);
    EXPECT_EQ(home.shelfToast(), QString());
    // Two were announced by the signal but one was loaded, so the toast uses the singular.
    shelfLoaded(1);
    EXPECT_EQ(home.shelfToast(), QStringLiteral("Added to Shelf"));
    // Three seconds outlast the 2.5 of the toast, so the final check starts from an empty text.
    clock.advance(3);
    emit coordinator->homeShelfDropped(0);   // nothing handed over: no load, no toast
    // A drop of zero registers no new callback, so this calls the one left from the first drop.
    // That one has already served its load and must not raise a second toast.
    shelfLoaded(5);                          // someone else's load
    EXPECT_EQ(home.shelfToast(), QString());
}

} // namespace
} // namespace tindral::test
