/*
 * Drives one view coordinator, supplied by the fixture, through page changes, file drops, search
 * focus, stored preferences, screen choice and HUD interception. Time comes from the fixture's
 * clock, so deferred work shows up after advance() or runPending(), and several tests check the
 * state both before and after that step. Permission requests collect in the fake helper until
 * answerAll() replies, which lets a test change settings while a request is still open. Tests that
 * build a second coordinator on a settings store of their own make that store the shared one
 * first, and hand the role back to the fixture's store before theirs goes away.
 */
#include "app/ShellStateFixture.h"
#include "home/HomeSettings.h"

#include "platform/NotificationCenter.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tindral;
using tindral::test::ShellStateFixture;

namespace {

class CoordinatorTest : public ShellStateFixture {
protected:
    // Expected times are built from the same clock the coordinator runs on, so they can be
    // compared exactly, without a tolerance.
    QDateTime now() const { return clock.wallNow(); }
    // A page with no recorded use has no entry in the stored map; value() then gives an empty
    // list, which counts as 0.
    int usesOf(DuvivViews v) const { return int(read(keys::quickAccessUsage).value(v.rawValue()).size()); }
    // Counts the posts delivered while the action runs, because the total is read as soon as it
    // returns. The observer writes to a local variable, so it must not outlive this call; that is
    // why it is registered with a context object local to the function.
    int countPosts(const QString& name, const std::function<void()>& action)
    {
        int posts = 0;
        QObject context;
        NotificationCenter::shared().addObserver(name, &context, [&posts](const Notification&) { ++posts; });
        action();
        return posts;
    }
};

} // namespace

TEST_F(CoordinatorTest, ShowViewSwitchesHoldsOpenAndCountsUses)
{
    struct Row {
        DuvivViews start, view;
        double seconds;
        DuvivViews expectedPage;
        bool holds;
        int uses;
    };
    // The first two rows ask for pages that are refused: the start page stays, nothing is held
    // open and no use is counted. Going to home is held for 3 s but not counted as a use. From
    // home to timers counts once, while asking for timers when it is already showing renews the
    // hold, here 2 s, and counts nothing.
    const Row rows[] = {
        {DuvivViews::home, DuvivViews::revenue, 3, DuvivViews::home, false, 0},
        {DuvivViews::weather, DuvivViews::analytics, 3, DuvivViews::weather, false, 0},
        {DuvivViews::weather, DuvivViews::home, 3, DuvivViews::home, true, 0},
        {DuvivViews::home, DuvivViews::timers, 5, DuvivViews::timers, true, 1},
        {DuvivViews::timers, DuvivViews::timers, 2, DuvivViews::timers, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.view.rawValue().toStdString());
        // Two rows show timers; without this, the use recorded by the first of them would still be
        // there when the second expects 0.
        store->removeObject(keys::quickAccessUsage.name);
        coordinator->setCurrentView(r.start);
        // Clears the hold left by the row before, so that a refused page can be recognised by the
        // value still being distantPast().
        coordinator->setSuppressAutoCloseUntil(VessaViewCoordinator::distantPast());
        coordinator->showView(r.view, r.seconds);
        EXPECT_EQ(coordinator->currentView(), r.expectedPage);
        // Must come before the clock moves, since now() is part of the expected value: 3 s gives
        // now plus 3000 ms.
        EXPECT_EQ(coordinator->suppressAutoCloseUntil(),
                  r.holds ? now().addMSecs(qint64(r.seconds * 1000)) : VessaViewCoordinator::distantPast());
        // Written a moment later, out of the page's opening.
        EXPECT_EQ(usesOf(r.view), 0);
        // One second is enough for the pending write to happen.
        clock.advance(1);
        EXPECT_EQ(usesOf(r.view), r.uses);
    }
}

TEST_F(CoordinatorTest, QuickAccessKeepsTheLastFiftyUsesInSecondsSince1970)
{
    // Two more than the limit, one second apart, so the uses of passes 0 and 1 have to drop out.
    for (int i = 0; i < 52; ++i) {
        clock.advance(1);
        // Going back to home makes the next call a real page change; showing notes while it is
        // already the page would not be counted.
        coordinator->setCurrentView(DuvivViews::home);
        coordinator->showView(DuvivViews::notes, 1);
    }
    // Taken before the clock moves on, so that the time of showing and the time of writing differ
    // by up to 5 s and cannot be confused below.
    const QDateTime lastShown = now();
    clock.advance(5);
    const QList<double> uses = read(keys::quickAccessUsage).value("notes");
    // Stops the test here if the list is short, because first() and last() need a list that is not
    // empty.
    ASSERT_EQ(uses.size(), 50);
    // Each use carries the time its page was shown, not the time it was written.
    EXPECT_DOUBLE_EQ(uses.last(), double(lastShown.toMSecsSinceEpoch()) / 1000.0);
    // Fifty uses one second apart span 49 seconds: the first kept is from pass 2, the last from
    // pass 51.
    EXPECT_DOUBLE_EQ(uses.first(), uses.last() - 49);
}

TEST_F(CoordinatorTest, DropTargetView)
{
    // An empty expected value means that the drop leads to no other page.
    struct Row {
        bool open;
        DuvivViews page;
        std::optional<double> filesSeenAgo;   // none: never
        std::optional<DuvivViews> expected;
    };
    // While closed, the files page is the target if it was visible less than 90 s ago: 89 gives
    // files, exactly 90 gives the shelf, and so does a page that was never seen. While open, the
    // current page decides, even with files seen 10 s ago: home and files give no target,
    // clipboard and shelf give the shelf.
    const Row rows[] = {
        {false, DuvivViews::home, 89, DuvivViews(DuvivViews::files)},
        {false, DuvivViews::home, 90, DuvivViews(DuvivViews::shelf)},
        {false, DuvivViews::weather, std::nullopt, DuvivViews(DuvivViews::shelf)},
        {true, DuvivViews::home, 10, std::nullopt},
        {true, DuvivViews::files, 10, std::nullopt},
        {true, DuvivViews::clipboard, 10, DuvivViews(DuvivViews::shelf)},
        {true, DuvivViews::shelf, 10, DuvivViews(DuvivViews::shelf)},
    };
    for (const Row& r : rows) {
        coordinator->setCurrentView(r.page);
        // Seconds become milliseconds before the subtraction, so 89 is 89000 ms before now;
        // "never" is stored as distantPast(), which lies far beyond the limit.
        coordinator->setFilesLastVisible(r.filesSeenAgo ? now().addMSecs(-qint64(*r.filesSeenAgo * 1000))
                                                        : VessaViewCoordinator::distantPast());
        EXPECT_EQ(coordinator->dropTargetView(r.open), r.expected)
            << r.open << " " << r.page.rawValue().toStdString();
    }
}

TEST_F(CoordinatorTest, ShelfDropsFollowThePage)
{
    // The shelf keeps files that exist, and each thing once.
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("a.png"));
    const QString jpg = folder.filePath(QStringLiteral("b.jpg"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. Both files stay empty but exist, which is what the shelf asks for.
    QFile(png).open(QIODevice::WriteOnly);
    QFile(jpg).open(QIODevice::WriteOnly);
    // One file and one piece of text, so that a page taking both can be told from a page taking
    // files alone.
    const QList<ItemProvider> two{{QUrl::fromLocalFile(png), {}}, {{}, QStringLiteral("note")}};
    // Different things from the first list, because dropping the same ones again would not raise
    // the shelf's count.
    const QList<ItemProvider> twoMore{{QUrl::fromLocalFile(jpg), {}}, {{}, QStringLiteral("other note")}};
    QSignalSpy homeDrops(coordinator.get(), &VessaViewCoordinator::homeShelfDropped);
    QSignalSpy shareDrops(coordinator.get(), &VessaViewCoordinator::shelfShareDropped);

    // Home: into the shelf, then the count (also 0 for nothing).
    coordinator->setCurrentView(DuvivViews::home);
    EXPECT_TRUE(coordinator->acceptsShelfDrops());
    // With the setting off, home no longer reports that it accepts drops, yet the drops routed
    // below still reach the shelf. Whoever routes a drop has to ask acceptsShelfDrops() first.
    write(keys::vessaShelf, false);
    EXPECT_FALSE(coordinator->acceptsShelfDrops());
    coordinator->routeShelfDrop({}, {});
    coordinator->routeShelfDrop(two, {});
    clock.runPending();
    // Both signals are needed before they can be indexed; the empty drop was routed first, so its
    // 0 comes before the 2.
    ASSERT_EQ(homeDrops.size(), 2);
    EXPECT_EQ(homeDrops[0][0].toInt(), 0);
    EXPECT_EQ(homeDrops[1][0].toInt(), 2);
    EXPECT_EQ(shelf.count(), 2);

    // Shelf page: inside the share zone to the zone, outside into the shelf.
    coordinator->setCurrentView(DuvivViews::shelf);
    // The zone covers x from 400 to 600 and y from 100 to 180. The point (450, 150) is inside it
    // and (100, 150) is to its left.
    coordinator->setShelfShareFrame(QRectF(400, 100, 200, 80));
    coordinator->routeShelfDrop(two, QPointF(450, 150));
    coordinator->routeShelfDrop(twoMore, QPointF(100, 150));
    clock.runPending();
    EXPECT_EQ(shareDrops.size(), 1);
    // The two things dropped outside the zone raise the count from 2 to 4.
    EXPECT_EQ(shelf.count(), 4);
    // Drops on the shelf page do not send home's signal, so the count is still the one from the
    // home part.
    EXPECT_EQ(homeDrops.size(), 2);

    // File press: the files only, on a later turn.
    coordinator->setCurrentView(DuvivViews::files);
    coordinator->routeShelfDrop(two, {});
    // Nothing may have started yet; the job appears when the pending work runs.
    EXPECT_EQ(files.jobCount(), 0);
    clock.runPending();
    // One job from two dropped things: the text is left out.
    ASSERT_EQ(files.jobCount(), 1);
    // The press works on its own copy of what was dropped.
    EXPECT_EQ(files.jobs().first().name, QFileInfo(png).fileName());
    QFile copy(files.jobs().first().sourcePath), original(png);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    // The original could still be opened, so the drop copied the file and did not move it.
    EXPECT_EQ(copy.readAll(), original.readAll());

    // Any other page takes nothing.
    coordinator->setCurrentView(DuvivViews::clipboard);
    EXPECT_FALSE(coordinator->acceptsShelfDrops());
    coordinator->routeShelfDrop(two, {});
    clock.runPending();
    // The same totals as before this drop, read after the pending work has run, so a late effect
    // would show too.
    EXPECT_EQ(shelf.count(), 4);
    EXPECT_EQ(files.jobCount(), 1);
}

TEST_F(CoordinatorTest, SearchFocusRequests)
{
    // On home: no page change, but a new token, a pending focus and 2.5 s held open.
    coordinator->setCurrentView(DuvivViews::home);
    // The token is compared before and after because on home the page gives no sign that a request
    // was made.
    QUuid before = coordinator->focusSearchToken();
    coordinator->focusHomeSearch();
    EXPECT_EQ(coordinator->currentView(), DuvivViews::home);
    EXPECT_NE(coordinator->focusSearchToken(), before);
    EXPECT_TRUE(coordinator->pendingSearchFocus());
    // The clock has not moved since the request, so the hold can be checked to the millisecond.
    EXPECT_EQ(coordinator->suppressAutoCloseUntil(), now().addMSecs(2500));
    EXPECT_FALSE(coordinator->headerSearchOpen());

    coordinator->setCurrentView(DuvivViews::weather);
    // Unlike focusHomeSearch(), this opens the search in place and leaves the weather page
    // showing.
    coordinator->openHeaderSearch();
    EXPECT_TRUE(coordinator->headerSearchOpen());
    EXPECT_EQ(coordinator->currentView(), DuvivViews::weather);

    // Read again because the first request already changed the token; compared with the older
    // value, the check would pass even if this request did nothing.
    before = coordinator->focusSearchToken();
    coordinator->focusHomeSearch();
    EXPECT_EQ(coordinator->currentView(), DuvivViews::home);
    EXPECT_NE(coordinator->focusSearchToken(), before);
}

TEST_F(CoordinatorTest, StoredPreferencesArePlainWithDefaults)
{
    // The store holds none of these keys yet, so the values come from the getters' own defaults.
    EXPECT_TRUE(coordinator->firstLaunch());
    EXPECT_TRUE(coordinator->musicLiveActivityEnabled());
    EXPECT_FALSE(coordinator->protoDockVertical());
    EXPECT_TRUE(coordinator->protoDarkMode());
    EXPECT_TRUE(coordinator->alwaysShowTabs());
    EXPECT_FALSE(coordinator->openLastTabByDefault());
    for (const char* key : {"firstLaunch", "musicLiveActivityEnabled", "protoDockVertical", "protoDarkMode",
                            "alwaysShowTabs", "openLastTabByDefault"}) {
        // Checked after the getters have run, which shows that reading a preference neither
        // registers its default nor writes it.
        EXPECT_FALSE(store->isRegistered(key)) << key;
        EXPECT_FALSE(store->hasStored(key)) << key;
    }
    QSignalSpy changed(coordinator.get(), &VessaViewCoordinator::protoDarkModeChanged);
    // The default is true, so this is a real change and must send the signal once.
    coordinator->setProtoDarkMode(false);
    EXPECT_EQ(store->storedObject("protoDarkMode"), QVariant(false));
    EXPECT_FALSE(coordinator->protoDarkMode());
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(CoordinatorTest, TabPreferencesPullEachOther)
{
    // Turning "alwaysShowTabs" off returns to home and turns "openLastTabByDefault" off…
    coordinator->setOpenLastTabByDefault(true);
    EXPECT_TRUE(coordinator->alwaysShowTabs());
    coordinator->setCurrentView(DuvivViews::weather);
    coordinator->setAlwaysShowTabs(false);
    // It was turned on at the start of the test, so false here comes from the other setter.
    EXPECT_FALSE(coordinator->openLastTabByDefault());
    EXPECT_EQ(coordinator->currentView(), DuvivViews::home);

    // …unless the shelf holds items and opens by default.
    putOnShelf();
    coordinator->setCurrentView(DuvivViews::weather);
    coordinator->setAlwaysShowTabs(false);
    EXPECT_EQ(coordinator->currentView(), DuvivViews::weather);

    // Turning "openLastTabByDefault" on turns "alwaysShowTabs" on.
    coordinator->setOpenLastTabByDefault(true);
    // This preference has been off since the first part, so true can only be the work of the
    // setter above.
    EXPECT_TRUE(coordinator->alwaysShowTabs());
    EXPECT_EQ(coordinator->currentView(), DuvivViews::weather);
}

TEST_F(CoordinatorTest, PreferredScreenSetterPostsAndSelects)
{
    const QString external = test::uuidOf(test::externalMonitor());
    const QString panel = test::uuidOf(test::housingPanel());
    EXPECT_EQ(coordinator->preferredScreenUUID(), panel);   // stored at creation: the main display
    EXPECT_EQ(coordinator->selectedScreenUUID(), panel);

    // The helper stops counting when the setter returns, so the notification has to be posted
    // during the call.
    EXPECT_EQ(countPosts("SelectedScreenChanged", [&] { coordinator->setPreferredScreenUUID(external); }), 1);
    EXPECT_EQ(coordinator->selectedScreenUUID(), external);

    EXPECT_EQ(countPosts("SelectedScreenChanged", [&] { coordinator->setPreferredScreenUUID(std::nullopt); }), 1);
    EXPECT_FALSE(store->hasStored("preferred_screen_uuid"));
    // Clearing the preference removes the stored key and posts, but the screen selected last stays
    // selected.
    EXPECT_EQ(coordinator->selectedScreenUUID(), external);
}

TEST_F(CoordinatorTest, DisplayPreferenceMigration)
{
    const QString panel = test::uuidOf(test::housingPanel());
    const QString external = test::uuidOf(test::externalMonitor());
    struct Row {
        std::optional<QString> storedUUID;
        std::optional<QString> legacyName;
        std::optional<QString> expected;
        QString log;
        bool legacyRemains;
    };
    // A legacy name that matches a display becomes its UUID; one that matches nothing, or none at
    // all, gives the main display, and the legacy key is gone afterwards. A stored UUID wins
    // outright: "KEPT" belongs to no display and is still taken as it is, with the legacy name
    // left in the store.
    const Row rows[] = {
        {std::nullopt, QStringLiteral("DP-1"), external, "✅ Migrated display preference from name 'DP-1' to UUID '" + external + "'", false},
        {std::nullopt, QStringLiteral("Gone"), panel, "⚠️ Could not find display named 'Gone', falling back to main screen", false},
        {std::nullopt, std::nullopt, panel, {}, false},
        {QStringLiteral("KEPT"), QStringLiteral("DP-1"), QStringLiteral("KEPT"), {}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.legacyName.value_or("-").toStdString());
        SettingsStore fresh;
        // The coordinator reads its preferences while it is being made, so the fresh store has to
        // be the shared one, and filled, before that.
        SettingsStore::setShared(&fresh);
        test::DiagCapture logs;
        if (r.storedUUID)
            fresh.setObject("preferred_screen_uuid", *r.storedUUID);
        if (r.legacyName)
            fresh.setObject("preferred_screen_name", *r.legacyName);
        int posts = 0;
        {
            // The inner scope ends the coordinator and the observer's context before the store
            // they were used with.
            QObject context;
            // Registered before the coordinator exists, because the migration posts from within
            // its construction.
            NotificationCenter::shared().addObserver("SelectedScreenChanged", &context,
                                                     [&posts](const Notification&) { ++posts; });
            VessaViewCoordinator made;
            EXPECT_EQ(made.preferredScreenUUID(), r.expected);
            EXPECT_EQ(made.selectedScreenUUID(), r.expected.value_or(QString()));
            EXPECT_EQ(fresh.hasStored("preferred_screen_name"), r.legacyRemains);
        }
        // Each row without a stored UUID selects a screen and posts once, also when there was no
        // legacy name to migrate.
        EXPECT_EQ(posts, r.storedUUID ? 0 : 1);
        if (r.log.isEmpty())
            EXPECT_TRUE(logs.lines.isEmpty()) << logs.lines.join("\n").toStdString();
        else
            EXPECT_TRUE(logs.lines.contains(r.log)) << logs.lines.join("\n").toStdString();
        // The fresh store is destroyed at the end of this pass, so the shared pointer must leave
        // it first.
        SettingsStore::setShared(store.get());
    }
}

TEST_F(CoordinatorTest, NoMainDisplayLeavesTheSelectionEmpty)
{
    // An empty list with -1 as the main index: there is no display to fall back to.
    screens.setScreens({}, -1);
    SettingsStore fresh;
    SettingsStore::setShared(&fresh);
    // Declared after its store, and therefore destroyed before it.
    VessaViewCoordinator made;
    EXPECT_EQ(made.preferredScreenUUID(), std::nullopt);
    EXPECT_EQ(made.selectedScreenUUID(), QString());
    SettingsStore::setShared(store.get());
}

TEST_F(CoordinatorTest, HudReplacementDrivesTheInterception)
{
    clock.runPending();   // start-up task and the first (off) value
    // Drops the requests made at start-up, so that the count below covers the switch alone.
    helper.calls.clear();

    // Granted: the interception starts without a prompt of its own.
    write(keys::hudReplacement, true);
    clock.runPending();
    ASSERT_EQ(helper.calls.size(), 1u);
    // Turning the setting on is what may prompt the user, through the helper; the interceptor is
    // then started without asking a second time.
    EXPECT_TRUE(helper.calls[0].prompt);
    helper.answerAll(true);
    clock.runPending();   // the trust notification's own start
    EXPECT_TRUE(interceptor.isIntercepting());
    EXPECT_FALSE(interceptor.lastPrompt);

    // Off stops it.
    write(keys::hudReplacement, false);
    clock.runPending();
    EXPECT_FALSE(interceptor.isIntercepting());

    // Refused: the setting goes back off.
    write(keys::hudReplacement, true);
    clock.runPending();
    helper.answerAll(false);
    clock.runPending();
    // The refusal is written back into the setting, so it does not claim an interception that is
    // not running.
    EXPECT_FALSE(read(keys::hudReplacement));
    EXPECT_FALSE(interceptor.isIntercepting());
}

TEST_F(CoordinatorTest, QuickOffOnOffEndsStopped)
{
    clock.runPending();
    helper.calls.clear();
    write(keys::hudReplacement, true);
    clock.runPending();
    write(keys::hudReplacement, false);
    clock.runPending();
    // Switching on asked once and switching off asked nothing; that one request is still
    // unanswered.
    ASSERT_EQ(helper.calls.size(), 1u);
    // Taken after the switch off, so a start caused by the late answer would show as a difference.
    const int startsBefore = interceptor.starts;
    helper.answerAll(true);   // the cancelled request answers late
    EXPECT_EQ(interceptor.starts, startsBefore);
    EXPECT_FALSE(interceptor.isIntercepting());
    EXPECT_TRUE(read(keys::hudReplacement) == false);
}

TEST_F(CoordinatorTest, StartUpChecksTrustOnceWithoutPrompt)
{
    // The granted pass runs first and leaves the interception on, which is why each pass stops it
    // before making its coordinator.
    for (bool trusted : {true, false}) {
        SCOPED_TRACE(trusted);
        write(keys::hudReplacement, true);
        clock.runPending();
        helper.calls.clear();
        interceptor.stop();
        // A second coordinator beside the fixture's, made while the setting is already on, as when
        // the application starts with it stored.
        VessaViewCoordinator made;
        made.setHelloAnimationRunning(true);
        clock.runPending();
        EXPECT_FALSE(made.helloAnimationRunning());
        // The start-up question (no prompt) comes with the subscription's enable task.
        bool sawStartupQuestion = false;
        // Looks for one request without a prompt instead of counting, since the task that enables
        // the interception asks as well.
        for (const auto& c : helper.calls)
            sawStartupQuestion = sawStartupQuestion || !c.prompt;
        EXPECT_TRUE(sawStartupQuestion);
        helper.answerAll(trusted);
        clock.runPending();
        // A yes keeps the setting on and starts the interception; a no turns the setting off and
        // leaves it stopped.
        EXPECT_EQ(read(keys::hudReplacement), trusted);
        EXPECT_EQ(interceptor.isIntercepting(), trusted);
    }
}

TEST_F(CoordinatorTest, TrustNotificationStartsInterceptionOnlyWithHudReplacement)
{
    clock.runPending();
    const int before = interceptor.starts;
    // Trust is granted, but the setting is off, so nothing may start.
    NotificationCenter::shared().post("accessibilityAuthorizationChanged", nullptr, {{"granted", true}});
    clock.runPending();
    EXPECT_EQ(interceptor.starts, before);

    write(keys::hudReplacement, true);
    clock.runPending();
    helper.calls.clear();
    // Starts caused by switching the setting on are already included here, so the difference below
    // belongs to the notification.
    const int afterOn = interceptor.starts;
    NotificationCenter::shared().post("accessibilityAuthorizationChanged", nullptr, {{"granted", false}});
    clock.runPending();
    // The notification said false and one start still follows: the setting decides whether to
    // start, not the value sent along.
    EXPECT_EQ(interceptor.starts, afterOn + 1);
}
