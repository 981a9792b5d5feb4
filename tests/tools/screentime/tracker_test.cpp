// The tracker on fakes and virtual time: what it credits hour by hour, what it leaves out
// (idle, locked, asleep, lockers, itself), what it counts, its timers and its saves.
#include "ScreenTimeFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace tindral;
using namespace tindral::test;

namespace {
const QString editor = QStringLiteral("org.gnome.TextEditor");
const QString terminal = QStringLiteral("org.gnome.Terminal");
const QString player = QStringLiteral("mpv");
} // namespace

TEST_F(TrackerFixture, ASpanAcrossTheHourIsSplitBetweenBothHours)
{
    tracker->start();
    clock.advance(600);   // 09:55 to 10:05, in 30 s ticks
    EXPECT_DOUBLE_EQ(hour("2026-03-04", editor, 9), 300);
    EXPECT_DOUBLE_EQ(hour("2026-03-04", editor, 10), 300);
    const ScreenTimeDay* d = day("2026-03-04");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->firstUse, QDateTime(QDate(2026, 3, 4), QTime(9, 55), berlin()));
    EXPECT_EQ(d->apps.value(editor).category, ScreenTimeCategory::productivity);
    EXPECT_EQ(d->apps.value(editor).name, "Text Editor");
    EXPECT_EQ(d->apps.value(editor).opens, 0);   // in front at start: not an open
}

TEST_F(TrackerFixture, ASpanOverMidnightStartsTheNewDayAtItsMidnight)
{
    setLocal(QDate(2026, 3, 4), QTime(23, 50));
    tracker->start();
    // One span, not ticks: the 20 minutes arrive at once.
    clock.setWallNow(now().addSecs(1200));
    tracker->tick(now());
    EXPECT_DOUBLE_EQ(hour("2026-03-04", editor, 23), 600);
    EXPECT_DOUBLE_EQ(hour("2026-03-05", editor, 0), 600);
    ASSERT_TRUE(day("2026-03-05"));
    EXPECT_EQ(day("2026-03-05")->firstUse, QDateTime(QDate(2026, 3, 5), QTime(0, 0), berlin()));
    EXPECT_EQ(day("2026-03-05")->start, QDateTime(QDate(2026, 3, 5), QTime(0, 0), berlin()));
    EXPECT_EQ(tracker->days().size(), 2);
}

TEST_F(TrackerFixture, IdleTimeIsCutAtTheLimitOfTheCategory)
{
    ClockIdleTime input;
    make(&input);
    struct Case {
        QString app;
        double quietFor;     // seconds without input before the tick
        double credited;     // seconds the tick credits
        bool runReset;
    };
    // The user types for 60 s, then nothing for `quietFor` seconds.
    const QList<Case> cases = {
        {editor, 360, 60, true},        // six minutes away: cut at the last input
        {editor, 300, 60, true},        // exactly the limit counts as away
        {editor, 299, 359, false},      // just under: all of it
        {player, 360, 420, false},      // entertainment tolerates half an hour
        {player, 1800, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app.toStdString() + " " + std::to_string(c.quietFor));
        front.app = appNamed(c.app, c.app);
        make(&input);
        const QDateTime t0 = now();
        input.lastInput = t0;
        tracker->start();
        input.lastInput = t0.addSecs(60);
        clock.setWallNow(t0.addSecs(60 + qint64(c.quietFor)));
        tracker->tick(now());
        EXPECT_DOUBLE_EQ(total(c.app), c.credited);
        EXPECT_EQ(tracker->run() == 0, c.runReset);
        // The next tick starts from this one: nothing of the quiet time comes back later.
        input.lastInput = now();
        clock.setWallNow(now().addSecs(10));
        tracker->tick(now());
        EXPECT_DOUBLE_EQ(total(c.app), c.credited + 10);
        tracker->history().waitForSaves();   // the next case starts without this one's file
        QFile::remove(path());
        setLocal(QDate(2026, 3, 4), QTime(9, 55));
    }
}

TEST_F(TrackerFixture, NoIdleAnswerCountsAsActive)
{
    idle.idle = std::nullopt;
    tracker->start();
    clock.advance(90);
    EXPECT_DOUBLE_EQ(total(editor), 90);
}

TEST_F(TrackerFixture, ItsOwnWindowNeitherTicksNorSwitches)
{
    tracker->start();
    clock.advance(60);
    FrontmostApp self;
    self.isSelf = true;
    front.bringForward(self);
    EXPECT_EQ(tracker->foreground()->bundleID, editor);
    clock.advance(60);
    EXPECT_DOUBLE_EQ(total(editor), 120);
    EXPECT_EQ(day("2026-03-04")->switches, 0);
}

TEST_F(TrackerFixture, AScreenLockerStopsTheCreditWithoutASwitch)
{
    tracker->start();
    clock.advance(60);
    for (const auto& [cls, instance] : {std::pair{"Xscreensaver", "xscreensaver"}, std::pair{"Lightdm-gtk-greeter", "lightdm-gtk-greeter"},
                                        std::pair{"i3lock", "i3lock"}, std::pair{"Light-locker", "light-locker"}}) {
        FrontmostApp locker;
        locker.windowClass = QString::fromLatin1(cls);
        locker.windowInstance = QString::fromLatin1(instance);
        front.bringForward(locker);
        EXPECT_FALSE(tracker->foreground()) << cls;
        clock.advance(120);
    }
    EXPECT_DOUBLE_EQ(total(editor), 60);
    EXPECT_EQ(day("2026-03-04")->switches, 0);
    // Back to work: a switch and an open.
    front.bringForward(appNamed(terminal, QStringLiteral("Terminal")));
    EXPECT_EQ(day("2026-03-04")->switches, 1);
    clock.advance(30);
    EXPECT_DOUBLE_EQ(total(terminal), 30);
}

TEST_F(TrackerFixture, AWindowWithoutAnEntryCountsUnderItsClassWithoutPath)
{
    tracker->start();
    FrontmostApp xterm;
    xterm.name = QStringLiteral("XTerm");
    xterm.windowClass = QStringLiteral("XTerm");
    xterm.windowInstance = QStringLiteral("xterm");
    front.bringForward(xterm);
    clock.advance(30);
    const ScreenTimeApp record = day("2026-03-04")->apps.value(QStringLiteral("XTerm"));
    EXPECT_EQ(record.bundleID, "XTerm");
    EXPECT_FALSE(record.path);
    EXPECT_DOUBLE_EQ(record.total(), 30);
    EXPECT_EQ(record.opens, 1);
    // No window at all: nothing.
    front.bringForward(std::nullopt);
    clock.advance(60);
    EXPECT_DOUBLE_EQ(total(QStringLiteral("XTerm")), 30);
}

TEST_F(TrackerFixture, SwitchesEqualTheSumOfOpensAndNothingCountsWhilePaused)
{
    tracker->start();
    for (const QString& id : {terminal, editor, player, editor, editor}) {
        clock.advance(30);
        front.bringForward(appNamed(id, id));
    }
    const ScreenTimeDay* d = day("2026-03-04");
    qint64 opens = 0;
    for (const ScreenTimeApp& a : d->apps)
        opens += a.opens;
    EXPECT_EQ(d->switches, 4);   // the last one is no change
    EXPECT_EQ(opens, d->switches);
    EXPECT_EQ(d->apps.value(editor).opens, 2);

    session.report(SessionEvents::Event::locked);
    ASSERT_TRUE(tracker->isPaused());
    const double before = day("2026-03-04")->total();
    front.bringForward(appNamed(terminal, QStringLiteral("Terminal")));
    EXPECT_EQ(tracker->foreground()->bundleID, terminal);
    clock.advance(300);
    EXPECT_EQ(day("2026-03-04")->switches, 4);
    EXPECT_DOUBLE_EQ(day("2026-03-04")->total(), before);
}

TEST_F(TrackerFixture, UnlocksCountOncePerHalfMinute)
{
    tracker->start();
    const auto unlocks = [&] { return day("2026-03-04") ? day("2026-03-04")->unlocks : 0; };
    session.report(SessionEvents::Event::locked);
    session.report(SessionEvents::Event::unlocked);
    EXPECT_EQ(unlocks(), 1);
    clock.setWallNow(now().addSecs(20));
    session.report(SessionEvents::Event::locked);
    session.report(SessionEvents::Event::unlocked);
    EXPECT_EQ(unlocks(), 1);   // 20 s after the first
    clock.setWallNow(now().addSecs(20));
    session.report(SessionEvents::Event::unlocked);
    EXPECT_EQ(unlocks(), 2);   // 40 s after the first counted one

    // Waking the screens and unlocking 10 s later: one.
    clock.setWallNow(now().addSecs(600));
    session.report(SessionEvents::Event::sleeping);
    clock.setWallNow(now().addSecs(3600));
    session.report(SessionEvents::Event::woke);
    clock.setWallNow(now().addSecs(10));
    session.report(SessionEvents::Event::unlocked);
    EXPECT_EQ(unlocks(), 3);
}

TEST_F(TrackerFixture, AfterALockOnlyTimeFromTheUnlockIsCredited)
{
    tracker->start();
    clock.advance(60);
    session.report(SessionEvents::Event::locked);
    clock.advance(3600);
    clock.setWallNow(now().addSecs(7200));   // asleep meanwhile: no timer ran
    session.report(SessionEvents::Event::unlocked);
    clock.advance(15);
    tracker->tick(now());
    EXPECT_DOUBLE_EQ(total(editor), 75);
    // A session switched away and back, and a sleep, likewise.
    session.report(SessionEvents::Event::sessionInactive);
    clock.advance(600);
    session.report(SessionEvents::Event::sessionActive);
    session.report(SessionEvents::Event::sleeping);
    clock.setWallNow(now().addSecs(900));
    session.report(SessionEvents::Event::woke);
    clock.advance(30);   // the first tick after the wake comes 15 s after it
    EXPECT_DOUBLE_EQ(total(editor), 90);
}

TEST_F(TrackerFixture, TimersRunEveryThirtySecondsOrFiveWhileShown)
{
    tracker->start();
    EXPECT_DOUBLE_EQ(tracker->currentInterval(), 30);
    idle.queries = 0;
    clock.advance(29.9);
    EXPECT_EQ(idle.queries, 0);
    clock.advance(0.1);
    EXPECT_EQ(idle.queries, 1);

    clock.advance(10);
    tracker->pageShown();   // samples at once, then every 5 s
    EXPECT_EQ(idle.queries, 2);
    EXPECT_EQ(tracker->liveViewers(), 1);
    EXPECT_DOUBLE_EQ(tracker->currentInterval(), 5);
    clock.advance(5);
    EXPECT_EQ(idle.queries, 3);
    clock.advance(15);
    EXPECT_EQ(idle.queries, 6);

    tracker->pageHidden();
    tracker->pageHidden();   // never below 0
    EXPECT_EQ(tracker->liveViewers(), 0);
    EXPECT_DOUBLE_EQ(tracker->currentInterval(), 30);
    const int q = idle.queries;
    clock.advance(29);
    EXPECT_EQ(idle.queries, q);
    clock.advance(1);
    EXPECT_EQ(idle.queries, q + 1);
    tracker->pageShown();
    EXPECT_EQ(tracker->liveViewers(), 1);
}

TEST_F(TrackerFixture, StartingTwiceChangesNothing)
{
    tracker->start();
    clock.advance(45);
    front.app = appNamed(terminal, QStringLiteral("Terminal"));   // unannounced
    tracker->start();
    EXPECT_EQ(tracker->foreground()->bundleID, editor);
    clock.advance(15);
    EXPECT_DOUBLE_EQ(total(editor), 60);
    EXPECT_EQ(clock.pendingCount(), 1);   // one timer
}

TEST_F(TrackerFixture, SavesOnceAMinuteAfterACreditingTickAtPausesAndAtQuit)
{
    tracker->start();
    EXPECT_FALSE(QFile::exists(path()));
    clock.advance(30);   // the first credit: the last save is long ago
    EXPECT_EQ(tracker->saves(), 1);
    EXPECT_TRUE(tracker->history().waitForSaves());
    ASSERT_TRUE(QFile::exists(path()));
    clock.advance(30);
    EXPECT_EQ(tracker->saves(), 1);
    clock.advance(30);   // 60 s since: saved although no new longest run is needed
    EXPECT_EQ(tracker->saves(), 2);
    EXPECT_TRUE(tracker->history().waitForSaves());
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const auto stored = screentime::decode(f.readAll());
        ASSERT_TRUE(stored);
        EXPECT_DOUBLE_EQ(stored->first().apps.value(editor).total(), 90);
    }
    // Ticks that credit nothing do not save.
    front.bringForward(std::nullopt);
    clock.advance(300);
    EXPECT_EQ(tracker->saves(), 2);
    // A pause saves.
    front.bringForward(appNamed(editor, QStringLiteral("Text Editor")));
    clock.advance(10);
    session.report(SessionEvents::Event::locked);   // the tick before it saves too: 5 min since
    EXPECT_EQ(tracker->saves(), 4);
    session.report(SessionEvents::Event::unlocked);

    // Quitting ticks, then saves.
    clock.advance(20);
    clock.setWallNow(now().addSecs(7));
    tracker->aboutToQuit();
    EXPECT_EQ(tracker->saves(), 5);   // the ticks since came within the minute
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto stored = screentime::decode(f.readAll());
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->first().apps.value(editor).total(), 90 + 10 + 27);
    EXPECT_EQ(stored->first().unlocks, 1);
}

TEST_F(TrackerFixture, QuittingOrEndingWithASaveInFlightLosesNothing)
{
    tracker->start();
    // A settled user's history, whose write takes a while.
    QList<ScreenTimeDay> days = largeHistory(QDate(2026, 3, 3));
    days.append(screentime::emptyDay(now(), berlin()));
    tracker->setDays(days);
    auto stored = [this] {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? screentime::decode(f.readAll()) : std::nullopt;
    };

    clock.advance(30);   // a crediting tick saves in the background
    EXPECT_EQ(tracker->saves(), 1);
    clock.advance(10);
    tracker->aboutToQuit();   // ticks and saves while that save may still be written
    EXPECT_EQ(tracker->saves(), 2);
    // Read at once: quitting waited for both.
    auto atQuit = stored();
    ASSERT_TRUE(atQuit);
    ASSERT_EQ(atQuit->size(), 400);
    EXPECT_DOUBLE_EQ(atQuit->last().apps.value(editor).total(), 40);

    // The tracker's end waits too.
    clock.advance(5);
    tracker->tick(now());
    tracker->save();
    tracker.reset();
    auto atEnd = stored();
    ASSERT_TRUE(atEnd);
    EXPECT_DOUBLE_EQ(atEnd->last().apps.value(editor).total(), 45);
}

TEST_F(TrackerFixture, TheLongestRunBelongsToTheDayAndEndsWithASwitch)
{
    tracker->start();
    clock.advance(600);
    front.bringForward(appNamed(terminal, QStringLiteral("Terminal")));
    clock.advance(120);
    const ScreenTimeDay* d = day("2026-03-04");
    EXPECT_DOUBLE_EQ(d->longestRun, 600);
    EXPECT_EQ(d->longestRunApp, "Text Editor");
    EXPECT_DOUBLE_EQ(tracker->run(), 120);
}

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(TrackerFixture, TheHistoryIsReadByAWorkerAndPublishedOnALaterTurn)
{
    // A settled user's year: start returns before its days are in, and the loop turns first.
    QList<ScreenTimeDay> stored = largeHistory(QDate(2026, 3, 3));
    writeFile(path(), screentime::encode(stored));
    int published = 0;
    QObject::connect(tracker.get(), &ScreenTimeTracker::daysChanged, [&] { ++published; });
    tracker->start();
    EXPECT_TRUE(tracker->isLoading());
    EXPECT_TRUE(tracker->days().isEmpty());
    EXPECT_EQ(published, 0);
    clock.runPending();
    EXPECT_FALSE(tracker->isLoading());
    EXPECT_GE(published, 1);
    ASSERT_EQ(tracker->days().size(), 400);
    EXPECT_EQ(tracker->firstDayStart(), stored.first().start);
}

TEST_F(TrackerFixture, TimeRecordedWhileTheHistoryLoadsIsAddedToItAndSavedAfter)
{
    ScreenTimeDay yesterday = screentime::emptyDay(now().addDays(-1), berlin());
    yesterday.unlocks = 4;
    ScreenTimeDay today = screentime::emptyDay(now(), berlin());
    ScreenTimeApp app;
    app.bundleID = editor;
    app.name = QStringLiteral("Text Editor");
    app.category = ScreenTimeCategory::productivity;
    app.hourly[9] = 100;
    app.opens = 2;
    today.apps.insert(editor, app);
    today.unlocks = 1;
    today.firstUse = QDateTime(QDate(2026, 3, 4), QTime(8, 0), berlin());
    const QByteArray original = screentime::encode({yesterday, today});

    for (const bool quitFirst : {false, true}) {
        SCOPED_TRACE(quitFirst ? "quitting before the days land" : "the days land on the loop");
        writeFile(path(), original);
        setLocal(QDate(2026, 3, 4), QTime(9, 55));
        make();
        tracker->start();
        ASSERT_TRUE(tracker->isLoading());
        // A minute in the editor, an unlock and a lock (which saves) before the file is in.
        clock.setWallNow(now().addSecs(60));
        tracker->tick(now());
        tracker->pause();
        tracker->resume();
        tracker->save();
        tracker->history().waitForSaves();
        EXPECT_EQ(fileBytes(path()), original);   // nothing written over the whole history
        if (quitFirst) {
            tracker->aboutToQuit();
        } else {
            clock.runPending();
            tracker->history().waitForSaves();
        }
        EXPECT_FALSE(tracker->isLoading());
        const auto saved = screentime::decode(fileBytes(path()));
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->size(), 2);
        EXPECT_EQ(saved->first().unlocks, 4);
        const ScreenTimeDay& d = saved->last();
        EXPECT_DOUBLE_EQ(d.apps.value(editor).hourly.at(9), 160);
        EXPECT_EQ(d.apps.value(editor).opens, 2);
        EXPECT_EQ(d.unlocks, 2);
        EXPECT_EQ(d.firstUse, today.firstUse);
        EXPECT_DOUBLE_EQ(d.longestRun, 60);
        EXPECT_EQ(tracker->days(), *saved);
    }
}

TEST_F(TrackerFixture, ADamagedHistoryReadByTheWorkerIsSetAsideWhole)
{
    const QByteArray damaged = screentime::encode(largeHistory(QDate(2026, 3, 3))).chopped(1);
    writeFile(path(), damaged);
    tracker->start();
    clock.advance(60);   // the days land, then the ticks credit a minute
    tracker->aboutToQuit();
    const QString aside = tracker->history().setAsidePath();
    ASSERT_TRUE(aside.contains(QStringLiteral(".corrupt-")));
    EXPECT_EQ(fileBytes(aside), damaged);
    const auto saved = screentime::decode(fileBytes(path()));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1);
    EXPECT_DOUBLE_EQ(saved->first().apps.value(editor).total(), 60);
}
