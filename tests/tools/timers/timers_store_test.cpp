/*
 * Drives TimersStore on a virtual clock, with a settings store and an announcement recorder that
 * belong to the fixture. A test makes a store through makeStore, which takes its list from
 * whichever SettingsStore is shared at that moment, then calls operations and advances the clock
 * so that waits come due. Results are read in three places: the store's items, the list read back
 * from settings, and the recorded sounds and banners. The restart tests let one store go, move the
 * wall clock and make another over the same settings, so the settings to use must be shared before
 * the store is made.
 */
#include "tools/timers/TimersStore.h"

#include "platform/Diagnostics.h"
#include "platform/SettingsStore.h"
#include "tools/timers/TimersSettings.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using namespace tindral;

namespace {

// Stands in for the sound and banner outputs and keeps what the store asked for, in order. The
// callbacks hold a pointer to this object, so it must stay where it is for as long as a store uses
// them; emptying it by assignment keeps that pointer good.
struct Announcements {
    QStringList sounds;
    QStringList banners;   // "text|symbol|seconds"
    TimersStore::Announcer announcer()
    {
        return {[this](const QString& s) { sounds.append(s); },
                [this](const QString& text, const QString& symbol, double seconds) {
                    // One joined string lets a single comparison check text, symbol and length
                    // together; 6.0 seconds prints as "6".
                    banners.append(text + u'|' + symbol + u'|' + QString::number(seconds));
                }};
    }
};

class TimersStoreTest : public ::testing::Test {
protected:
    TimersStoreTest()
    {
        // A fixed start in UTC keeps the expected ends free of the machine's own date and time
        // zone.
        clock.setWallNow(QDateTime(QDate(2026, 3, 7), QTime(10, 0), Qt::UTC));
        SettingsStore::setShared(&settings);
    }
    // Runs before the members are destroyed, so the shared pointer is cleared while settings still
    // exists.
    ~TimersStoreTest() override { SettingsStore::setShared(nullptr); }

    std::unique_ptr<TimersStore> makeStore() { return std::make_unique<TimersStore>(heard.announcer()); }
    static QString idOf(const TimersStore& s, TimerKind kind, int nth = 0)
    {
        // The kind is tested first, so nth counts down only on items of that kind: nth = 1 passes
        // over the first match and returns the second. With too few matches the id is empty.
        for (const TimerItem& t : s.items())
            if (t.kind == kind && nth-- == 0)
                return t.id;
        return {};
    }
    // Decodes the list from settings instead of asking the store, so it shows what a restart would
    // find.
    QList<TimerItem> stored() { return read(keys::timerItems, settings); }

    // Declared first, so the virtual clock is in place before the settings and the recorder are
    // built and is removed after them.
    VirtualScheduler::Installed clock;
    SettingsStore settings;
    Announcements heard;
};

} // namespace

TEST_F(TimersStoreTest, BuiltInsOnceAndNotWrittenUntilAChange)
{
    auto store = makeStore();
    ASSERT_EQ(store->count(), 3);
    EXPECT_EQ(store->items()[0].title, QStringLiteral("Pomodoro"));
    EXPECT_EQ(store->items()[2].accent, TimerAccent::sky);
    // The built-ins live in memory until something changes; merely making a store must leave
    // settings untouched.
    EXPECT_FALSE(settings.hasStored(QStringLiteral("timerItems")));

    // A stored list without hydration gains one at the end, once.
    QList<TimerItem> list = {TimerItem::builtIns()[1], TimerItem::builtIns()[0]};
    write(keys::timerItems, list, settings);
    // The new store is built before the assignment destroys the old one. The stored order,
    // stopwatch then pomodoro, is kept, and the missing hydration timer goes to the end instead of
    // to its built-in place.
    store = makeStore();
    ASSERT_EQ(store->count(), 3);
    EXPECT_EQ(store->items()[0].kind, TimerKind::stopwatch);
    EXPECT_EQ(store->items()[2].kind, TimerKind::hydration);
    EXPECT_EQ(store->items()[2].duration, 3600);
}

TEST_F(TimersStoreTest, CountdownAccentsAndLengths)
{
    auto store = makeStore();
    QList<TimerAccent> accents;
    for (int i = 0; i < 8; ++i) {
        store->add(QStringLiteral("T%1").arg(i), 60);
        accents.append(store->items().last().accent);
    }
    using A = TimerAccent;
    // Six accents are handed out in turn and then start over, so the seventh add is indigo again.
    // Sky comes fifth although the built-in hydration timer already has it: the built-ins' accents
    // do not count as taken.
    EXPECT_EQ(accents, (QList<A>{A::indigo, A::pink, A::amber, A::mint, A::sky, A::orange, A::indigo, A::pink}));

    // Removing the indigo one makes indigo free again.
    settings.removeObject(QStringLiteral("timerItems"));
    // With the stored list gone this store starts from the three built-ins, so index 3 is its
    // first countdown, "a". Once that is removed, "b" still holds pink; a choice made by counting
    // countdowns would give pink a second time, while a choice by use gives indigo.
    auto fresh = makeStore();
    fresh->add("a", 60);
    fresh->add("b", 60);
    fresh->remove(fresh->items()[3].id);
    fresh->add("c", 60);
    EXPECT_EQ(fresh->items().last().accent, A::indigo);

    // 0 s and values JSON cannot hold become one running second.
    for (double bad : {0.0, std::nan(""), double(INFINITY)}) {
        fresh->add("x", bad);
        EXPECT_EQ(fresh->items().last().duration, 1);
        EXPECT_EQ(fresh->items().last().status, TimerStatus::running);
    }
    EXPECT_EQ(stored(), fresh->items());   // every change written
}

TEST_F(TimersStoreTest, OperationsThatDoNotApplyWriteNothing)
{
    auto store = makeStore();
    // Starting one timer puts a list in settings and one wait in the scheduler, so the checks at
    // the end have something real to compare with.
    store->start(idOf(*store, TimerKind::hydration));
    const QList<TimerItem> before = stored();
    int changes = 0;
    QObject::connect(store.get(), &TimersStore::itemsChanged, [&] { ++changes; });
    // Built-in timers cannot be removed; the call is ignored just like one with an unknown id.
    store->remove(idOf(*store, TimerKind::pomodoro));
    store->remove(QStringLiteral("no-such-id"));
    store->start(idOf(*store, TimerKind::hydration));   // already running
    store->pause(idOf(*store, TimerKind::stopwatch));   // not running
    store->lap(idOf(*store, TimerKind::stopwatch));     // not running
    // Glasses belong to hydration and phases to the pomodoro, so an id of another kind is ignored.
    store->logGlass(idOf(*store, TimerKind::pomodoro));
    store->skipPhase(idOf(*store, TimerKind::stopwatch));
    // Unlike add, which turns a value that is not finite into one second, these two drop it and
    // leave the timer as it was.
    store->addTime(idOf(*store, TimerKind::pomodoro), std::nan(""));
    store->setDuration(idOf(*store, TimerKind::pomodoro), INFINITY);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(store->waitCount(), 1);   // the hydration timer's, no second one
}

TEST_F(TimersStoreTest, SkipOnAnIdlePomodoroAndDurations)
{
    auto store = makeStore();
    const QString pomodoro = idOf(*store, TimerKind::pomodoro);
    // A skip on an idle pomodoro starts it and at once moves on, leaving the short break paused
    // with its full five minutes banked. The skipped focus counts as completed, but nothing is
    // announced, and a paused phase has no end to wait for.
    store->skipPhase(pomodoro);
    TimerItem p = *store->item(pomodoro);
    EXPECT_EQ(p.status, TimerStatus::paused);
    EXPECT_EQ(p.phase, PomodoroPhase::shortBreak);
    EXPECT_EQ(p.banked, 300);   // no time passes between the two steps here
    EXPECT_EQ(p.completedFocus, 1);
    EXPECT_FALSE(store->hasWait(pomodoro));
    EXPECT_TRUE(heard.sounds.isEmpty());

    store->add("Tea", 300);
    const QString tea = store->items().last().id;
    const QDateTime end = *store->item(tea)->endsAt;
    store->setDuration(tea, 600);
    EXPECT_EQ(*store->item(tea)->endsAt, end);   // a running countdown keeps its end

    const QString water = idOf(*store, TimerKind::hydration);
    store->start(water);
    clock.advance(100);
    // Hydration starts its interval afresh instead of keeping its end: 100 s into the run a new
    // length of 1800 s puts the end 1900 s after the start.
    store->setDuration(water, 1800);
    EXPECT_EQ(*store->item(water)->endsAt, clock.wallNow().addSecs(1800));
}

TEST_F(TimersStoreTest, LiveItemsOrderAndTheStrict60Seconds)
{
    auto store = makeStore();
    store->add("Ends in 5", 300);
    store->add("Ends in 2", 120);
    store->add("Done", 30);
    store->start(idOf(*store, TimerKind::stopwatch));
    store->start(idOf(*store, TimerKind::hydration));
    // The countdowns now have 240 s and 60 s left. Finished ones come first, then the running ones
    // by nearest end, then the stopwatch; hydration runs too but is not listed.
    clock.advance(60);   // "Done" finished 30 s ago
    QStringList titles;
    for (const TimerItem& t : store->liveItems())
        titles.append(t.title);
    EXPECT_EQ(titles, (QStringList{"Done", "Ends in 2", "Ends in 5", "Stopwatch"}));
    // "Done" ended at 30 s and the clock now stands at 89.9 s, so it has been finished for 59.9 s
    // and is still live.
    clock.advance(29.9);
    EXPECT_EQ(store->liveItems().first().title, QStringLiteral("Done"));
    clock.advance(0.1);   // exactly 60 s: gone
    EXPECT_NE(store->liveItems().first().title, QStringLiteral("Done"));
}

TEST_F(TimersStoreTest, ACountdownFiresOnceAndLeavesTheLiveTimers)
{
    auto store = makeStore();
    store->add("Tea", 10);
    const QString tea = store->items().last().id;
    int changes = 0;
    QObject::connect(store.get(), &TimersStore::itemsChanged, [&] { ++changes; });
    clock.advance(9.9);
    EXPECT_TRUE(heard.sounds.isEmpty());
    clock.advance(0.1);
    EXPECT_EQ(heard.sounds, QStringList{"Glass"});
    EXPECT_EQ(heard.banners, QStringList{"Time's up · Tea|timer|6"});
    EXPECT_EQ(store->item(tea)->status, TimerStatus::finished);
    EXPECT_EQ(store->item(tea)->finishedAt, clock.wallNow());
    EXPECT_EQ(store->liveItems().size(), 1);
    // Counting starts over here, so the one signal expected is the one for the countdown leaving
    // the live timers 60 s after its end. No item changes then, yet listeners must hear of it to
    // drop the timer from view.
    changes = 0;
    clock.advance(60);
    EXPECT_EQ(changes, 1);   // told once, list unchanged
    EXPECT_TRUE(store->liveItems().isEmpty());
    clock.advance(3600);
    EXPECT_EQ(heard.sounds.size(), 1);
}

TEST_F(TimersStoreTest, PomodoroAnnouncements)
{
    // Focus length in seconds, focus rounds already done, the phase that is about to end, and the
    // banner its end must give.
    struct Case {
        double focus;
        int completedBefore;
        PomodoroPhase phase;
        const char* banner;
    };
    // The long break follows the fourth focus: three done before plus the one ending here make
    // four. The last row shows minutes cut down, not rounded, since 90 s is 1.5 min and reads "1
    // min".
    const Case cases[] = {
        {1500, 0, PomodoroPhase::focus, "Nice work · 5 min break|cup.and.saucer.fill|6"},
        {1500, 3, PomodoroPhase::focus, "Nice work · 15 min long break|cup.and.saucer.fill|6"},
        {1500, 1, PomodoroPhase::shortBreak, "Break's over · 25 min focus|brain.head.profile|6"},
        {90, 1, PomodoroPhase::longBreak, "Break's over · 1 min focus|brain.head.profile|6"},
    };
    for (const Case& c : cases) {
        heard = {};
        auto store = makeStore();
        const QString id = idOf(*store, TimerKind::pomodoro);
        QList<TimerItem> items = store->items();
        items[0].duration = c.focus;
        items[0].completedFocus = c.completedBefore;
        items[0].phase = c.phase;
        // The edited list has to go in before start, because the phase and the focus length decide
        // how long the started phase runs.
        store->setItems(items);
        store->start(id);
        // Advancing by exactly one phase length ends this phase and no later one, so one banner
        // and one sound are expected.
        clock.advance(store->item(id)->phaseLength());
        EXPECT_EQ(heard.banners, QStringList{QString::fromUtf8(c.banner)}) << c.banner;
        EXPECT_EQ(heard.sounds, QStringList{"Glass"});
        EXPECT_EQ(store->item(id)->status, TimerStatus::running);   // the next phase runs
        // Settings outlive the store of this round. Without the reset the next round's store would
        // read back a running pomodoro.
        store->reset(id);
    }
}

TEST_F(TimersStoreTest, HydrationRepeatsAndAGlassPushesIt)
{
    auto store = makeStore();
    const QString water = idOf(*store, TimerKind::hydration);
    store->start(water);
    clock.advance(3600);
    EXPECT_EQ(heard.sounds, QStringList{"Tink"});
    EXPECT_EQ(heard.banners, QStringList{"Time for some water|drop.fill|6"});
    clock.advance(1800);
    // The glass comes at 5400 s, when the next reminder was due at 7200 s, and moves it to 9000 s.
    // The clock then runs to 8999 s, past the old time, in silence, and rings one second later.
    store->logGlass(water);   // next reminder one interval after the glass
    clock.advance(3599);
    EXPECT_EQ(heard.sounds.size(), 1);
    clock.advance(1);
    EXPECT_EQ(heard.sounds.size(), 2);
}

TEST_F(TimersStoreTest, PauseAndAddTimeMoveTheAlarm)
{
    auto store = makeStore();
    store->add("Tea", 60);
    const QString tea = store->items().last().id;
    clock.advance(59);
    // One second stays banked. The hour that follows must not use it up or set off the wait of the
    // earlier run.
    store->pause(tea);   // a second before the end
    clock.advance(3600);
    EXPECT_TRUE(heard.sounds.isEmpty());
    EXPECT_EQ(store->item(tea)->status, TimerStatus::paused);

    store->start(tea);
    // One banked second plus 60 makes 61 s. The first step of 1 s reaches the end as it was before
    // the addition, where a leftover wait would ring; the next 60 s reach the new end.
    store->addTime(tea, 60);   // one wait, for the new end
    clock.advance(1);
    EXPECT_TRUE(heard.sounds.isEmpty());
    clock.advance(60);
    EXPECT_EQ(heard.sounds, QStringList{"Glass"});
    clock.advance(600);
    EXPECT_EQ(heard.sounds.size(), 1);
}

TEST_F(TimersStoreTest, AWakeWithTimeLeftWaitsAgain)
{
    auto store = makeStore();
    store->add("Tea", 120);
    // The wall clock is set back 30 s while the wait sleeps: the wake finds time left and
    // waits for it, announcing once, at the end.
    clock.advance(60);
    clock.setWallNow(clock.wallNow().addSecs(-30));
    // The countdown ends at 10:02:00. The wait wakes after its 120 s, but the wall clock, set back
    // from 10:01:00 to 10:00:30, shows only 10:01:30, so 30 s remain.
    clock.advance(60);
    EXPECT_TRUE(heard.sounds.isEmpty());
    clock.advance(30);
    EXPECT_EQ(heard.sounds, QStringList{"Glass"});
}

TEST_F(TimersStoreTest, LongWaitsSleepAnHourAtATimeAndResumeRearms)
{
    auto store = makeStore();
    store->add("Two days", 2 * 86400);
    const QString id = store->items().last().id;
    // A long countdown still has a single scheduled wake, not one for each hour.
    EXPECT_EQ(clock.pendingCount(), 1);
    clock.advance(3600);
    EXPECT_TRUE(store->hasWait(id));   // woke once, waits again
    // A suspend: the wall clock jumps past the end while the scheduler's timers stood still.
    clock.setWallNow(clock.wallNow().addSecs(2 * 86400));
    // 47 hours were left and the wall clock jumped 48, so the end is an hour past. Arming again
    // measures from the wall clock and makes the wait due at once; runPending then runs it without
    // moving time.
    store->rearmAll();
    clock.runPending();
    EXPECT_EQ(heard.sounds, QStringList{"Glass"});
}

TEST_F(TimersStoreTest, RestartRestoresEachKind)
{
    QTemporaryDir dir;
    SettingsStore file(dir.filePath(QStringLiteral("settings.json")));
    SettingsStore::setShared(&file);
    QString countdownId;
    QString futureId;
    {
        auto store = makeStore();
        store->add("Ended while closed", 60);
        countdownId = store->items().last().id;
        store->add("Still running", 7200);
        futureId = store->items().last().id;
        store->start(idOf(*store, TimerKind::pomodoro));
        store->start(idOf(*store, TimerKind::hydration));
    }
    // After 3601 s the 60 s countdown and the 1500 s focus are over, hydration is one second past
    // its hour, and the 7200 s countdown has 3599 s left.
    clock.setWallNow(clock.wallNow().addSecs(3601));   // the app was closed an hour

    SettingsStore reopened(dir.filePath(QStringLiteral("settings.json")));
    SettingsStore::setShared(&reopened);
    auto store = makeStore();
    const TimerItem ended = *store->item(countdownId);
    EXPECT_EQ(ended.status, TimerStatus::finished);
    EXPECT_FALSE(ended.finishedAt);   // silent: not among the live timers
    EXPECT_TRUE(store->hasWait(futureId));
    const TimerItem pomodoro = *store->item(idOf(*store, TimerKind::pomodoro));
    // The focus that ended meanwhile is counted and the break is made ready, but it does not start
    // by itself.
    EXPECT_EQ(pomodoro.status, TimerStatus::idle);
    EXPECT_EQ(pomodoro.phase, PomodoroPhase::shortBreak);
    EXPECT_EQ(pomodoro.completedFocus, 1);
    const TimerItem water = *store->item(idOf(*store, TimerKind::hydration));
    EXPECT_EQ(*water.endsAt, clock.wallNow().addSecs(3600));   // one interval after launch
    EXPECT_TRUE(heard.sounds.isEmpty());
    // The settings stores above are locals, so the shared pointer is moved off them before they
    // are destroyed.
    SettingsStore::setShared(&settings);
}

// Making the store calls out to no settings observer: one that reached for the shared store
// then would re-enter its making and hang the launch. What the restore changed is written
// on the next turn, for every kind a restore changes.
TEST_F(TimersStoreTest, RestoreWritesOnlyOnceTheStoreIsMade)
{
    QString countdownId;
    {
        auto store = makeStore();
        store->add("Ended while closed", 60);
        countdownId = store->items().last().id;
        store->start(countdownId);
        store->start(idOf(*store, TimerKind::pomodoro));
        store->start(idOf(*store, TimerKind::hydration));
    }
    clock.setWallNow(clock.wallNow().addSecs(3601));

    // Attached after the first store's own writes and before the second store is made, so it
    // counts just what the restore writes.
    QSignalSpy settingsChanged(&settings, &SettingsStore::valueChanged);
    auto store = makeStore();
    EXPECT_EQ(settingsChanged.count(), 0);
    EXPECT_EQ(store->item(countdownId)->status, TimerStatus::finished);

    clock.runPending();
    // Three timers were changed by the restore, yet they go out together in one write.
    EXPECT_EQ(settingsChanged.count(), 1);
    const QList<TimerItem> written = stored();
    const auto find = [&](auto pred) { return *std::find_if(written.begin(), written.end(), pred); };
    EXPECT_EQ(find([&](const TimerItem& t) { return t.id == countdownId; }).status, TimerStatus::finished);
    EXPECT_EQ(find([](const TimerItem& t) { return t.kind == TimerKind::pomodoro; }).status, TimerStatus::idle);
    EXPECT_EQ(*find([](const TimerItem& t) { return t.kind == TimerKind::hydration; }).endsAt,
              clock.wallNow().addSecs(3600));

    // Nothing to restore: nothing written.
    settingsChanged.clear();
    // The list written above is already settled: the countdown is finished, the pomodoro idle, and
    // the next water reminder an hour ahead.
    auto again = makeStore();
    clock.runPending();
    EXPECT_EQ(settingsChanged.count(), 0);
}

// A stored list with a garbled timer text and an element of another kind keeps every readable
// timer (a running one included) in its order, names the key in one log line, and keeps the
// file as it was beside it before the next change writes the list.
TEST_F(TimersStoreTest, UnreadableStoredTimersAreLeftOutLoggedAndKeptAside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    TimerItem tea = TimerItem::make(TimerKind::countdown, "Tea", TimerAccent::indigo, 180);
    tea.start(clock.wallNow());
    const TimerItem bread = TimerItem::make(TimerKind::countdown, "Bread", TimerAccent::amber, 3600);
    {
        SettingsStore file(path);
        QVariantList list = SettingCodec<QList<TimerItem>>::encode({tea})->toList();
        // JSON text that breaks off halfway, placed between two good timers, so the test also
        // shows that reading goes on after a bad element.
        list.append(QStringLiteral("{\"id\":\"x\",\"kind\":"));
        list.append(SettingCodec<QList<TimerItem>>::encode({bread})->toList());
        file.setObject("timerItems", list);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // Puts an element of another kind, with a value that is no number, at the head of the array.
    // The changed bytes are kept to compare with the copy set aside later.
    bytes.replace("\"array\": [", "\"array\": [{\"integer\": \"not-a-number\"},");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    QStringList lines;
    diag::setSink([&](const QString& l) { lines << l; });
    SettingsStore damaged(path);
    SettingsStore::setShared(&damaged);
    auto store = makeStore();
    store->add("Next", 60);   // the next write
    // The sink refers to the local list of lines, so it is taken out before that list goes.
    diag::setSink(nullptr);

    // A new store over the same path reads what reached the disk, not what the damaged store holds
    // in memory.
    SettingsStore reloaded(path);
    const QList<TimerItem> kept = read(keys::timerItems, reloaded);
    // Tea, bread and "Next" make three; a lower bound leaves room for the built-ins the store
    // adds.
    ASSERT_GE(kept.size(), 3);
    EXPECT_EQ(kept[0], tea);
    EXPECT_EQ(kept[1], bread);
    EXPECT_EQ(std::count_if(lines.cbegin(), lines.cend(), [](const QString& l) { return l.contains("\"timerItems\""); }),
              1);
    const QStringList aside = QDir(dir.path()).entryList({"settings.json.corrupt-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile copy(dir.filePath(aside.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy must match byte for byte, damage included, so nothing unreadable is lost when the
    // list is written over.
    EXPECT_EQ(copy.readAll(), bytes);
    SettingsStore::setShared(&settings);
}
