/*
 * Checks what the timer cards and the live panel show and do. The first tests call plain functions
 * on hand-built items, mostly as tables of input and expected text. The later ones share a fixture
 * with a virtual clock, a settings store and a timers store, and drive the page, list, card and
 * panel objects through it. There a change is made through the store or a button press and read
 * back from the state object, and time passes when a test advances the clock.
 */
#include "tools/timers/TimerCards.h"

#include "platform/SettingsStore.h"
#include "tools/timers/TimersStore.h"
#include "tools/timers/TimersFeature.h"
#include "shell/LabelText.h"
#include "support/VirtualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tindral;
using namespace tindral::timercards;

namespace {

// A whole second in UTC, so the clock face cases can land exactly on a second or half a second
// after it.
const QDateTime t0(QDate(2026, 3, 7), QTime(10, 0), Qt::UTC);

// Writes the status straight into the item instead of calling start() or pause(), so tests that
// need an end time, a start time or banked seconds must set those fields themselves.
TimerItem timer(TimerKind kind, TimerStatus status, double duration = 1500)
{
    TimerItem t = TimerItem::make(kind, QStringLiteral("Tea"), TimerAccent::indigo, duration);
    t.status = status;
    return t;
}

} // namespace

TEST(TimerCards, StatusLines)
{
    const QString today = QStringLiteral("2026-3-7");
    struct Case {
        TimerItem item;
        const char* line;
    };
    auto with = [](TimerItem t, auto change) {
        change(t);
        return t;
    };
    using K = TimerKind;
    using S = TimerStatus;
    // The paused countdown has 12 s banked yet shows 25 min, because the line names the full 1500
    // s and not what is left. Rounds come from completedFocus modulo 4 plus one: 5 finished gives
    // 5 % 4 + 1 = round 2, and 3 gives round 4.
    const Case cases[] = {
        {timer(K::countdown, S::idle, 300), "Goal · 5 min"},
        {timer(K::countdown, S::running), "Ends 3:45"},
        {with(timer(K::countdown, S::paused), [](TimerItem& t) { t.banked = 12; }), "Paused · 25 min"},
        {timer(K::countdown, S::finished), "Time's up"},
        {timer(K::pomodoro, S::idle, 1500), "25 min focus · 5 min break"},
        {with(timer(K::pomodoro, S::paused), [](TimerItem& t) { t.phase = PomodoroPhase::longBreak; }),
         "Paused · Long break"},
        {with(timer(K::pomodoro, S::running), [](TimerItem& t) { t.completedFocus = 5; }), "Focus · round 2 of 4"},
        {with(timer(K::pomodoro, S::finished), [](TimerItem& t) { t.completedFocus = 3; }), "Focus · round 4 of 4"},
        {with(timer(K::pomodoro, S::running), [](TimerItem& t) { t.phase = PomodoroPhase::shortBreak; }),
         "Short break · until 3:45"},
        {timer(K::stopwatch, S::idle), "Ready when you are"},
        {timer(K::stopwatch, S::paused), "Paused"},
        {timer(K::stopwatch, S::running), "Running"},
        {with(timer(K::stopwatch, S::running), [](TimerItem& t) { t.laps = {4}; }), "1 lap"},
        {with(timer(K::stopwatch, S::running), [](TimerItem& t) { t.laps = {4, 8, 9}; }), "3 laps"},
        {with(timer(K::hydration, S::running, 3600),
              [&](TimerItem& t) {
                  t.glasses = 9;
                  t.glassesDay = today;
              }),
         "Next sip 3:45 · 9 of 8 glasses"},
        // Yesterday's glasses do not count today.
        {with(timer(K::hydration, S::idle, 3600),
              [](TimerItem& t) {
                  t.glasses = 5;
                  t.glassesDay = QStringLiteral("2026-3-6");
              }),
         "Every 1 hr · 0 of 8 glasses"},
    };
    // The end time goes in as ready text, so these lines depend neither on a locale nor on the
    // item's endsAt.
    for (const Case& c : cases)
        EXPECT_EQ(statusLine(c.item, today, QStringLiteral("3:45")), QString::fromUtf8(c.line)) << c.line;
}

TEST(TimerCards, EndTimeIsTheLocalesShortTime)
{
    TimerItem t = timer(TimerKind::countdown, TimerStatus::running);
    EXPECT_EQ(endTimeText(t), QString());
    // Built in local time, because the text shows the local wall clock. The German and C texts
    // drop the 30 s.
    t.endsAt = QDateTime(QDate(2026, 3, 7), QTime(15, 45, 30));
    EXPECT_EQ(endTimeText(t, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("15:45"));
    EXPECT_EQ(endTimeText(t, QLocale::c()), QStringLiteral("15:45"));
    // Only the beginning is compared, since the kind of space before PM varies with the version of
    // the locale data.
    EXPECT_TRUE(endTimeText(t, QLocale(QLocale::English, QLocale::UnitedStates)).startsWith(QStringLiteral("3:45")));
}

TEST(TimerCards, SymbolsBadgeAndRoundButton)
{
    using K = TimerKind;
    using S = TimerStatus;
    TimerItem brk = timer(K::pomodoro, S::running);
    brk.phase = PomodoroPhase::shortBreak;
    const std::pair<TimerItem, const char*> symbols[] = {
        {timer(K::countdown, S::finished), "bell.and.waves.left.and.right.fill"},
        {timer(K::countdown, S::paused), "timer"},
        {timer(K::pomodoro, S::idle), "brain.head.profile"},
        {brk, "cup.and.saucer.fill"},
        {timer(K::stopwatch, S::running), "stopwatch.fill"},
        {timer(K::hydration, S::idle), "drop.fill"},
    };
    for (const auto& [item, symbol] : symbols)
        EXPECT_EQ(cardSymbol(item), QLatin1String(symbol)) << symbol;

    EXPECT_EQ(badgeText(0), QStringLiteral("Nothing running"));
    EXPECT_EQ(badgeText(3), QStringLiteral("3 running"));
    EXPECT_EQ(badgeText(-1), QStringLiteral("-1 running"));

    const RoundButton idle = roundButton(timer(K::countdown, S::idle));
    EXPECT_EQ(idle.symbol, QStringLiteral("play.fill"));
    EXPECT_EQ(idle.accessibleName, QStringLiteral("Start Tea"));
    EXPECT_EQ(idle.action, QStringLiteral("start"));
    for (S s : {S::running, S::paused, S::finished}) {
        const RoundButton b = roundButton(timer(K::countdown, s));
        EXPECT_EQ(b.symbol, QStringLiteral("stop.fill"));
        EXPECT_EQ(b.tooltip, QStringLiteral("Stop"));
        EXPECT_EQ(b.action, QStringLiteral("reset"));   // a paused or finished timer goes back to idle
    }
}

TEST(TimerCards, ContextMenus)
{
    // Flattens a menu into one string so that a single comparison covers order, titles and flags:
    // a divider becomes -, a disabled entry gains (off), a destructive one (!) and a checked one
    // ✓. Submenus are left out and compared separately through children.
    auto titles = [](const QList<MenuEntry>& menu) {
        QStringList out;
        for (const MenuEntry& e : menu)
            out << (e.type == MenuEntry::Type::divider ? QStringLiteral("-") : e.title) +
                       (e.enabled ? QString() : QStringLiteral(" (off)")) +
                       (e.destructive ? QStringLiteral(" (!)") : QString()) + (e.checked ? QStringLiteral(" ✓") : QString());
        return out.join(u'|');
    };
    using K = TimerKind;
    using S = TimerStatus;
    TimerItem brk = timer(K::pomodoro, S::running);
    brk.phase = PomodoroPhase::longBreak;
    TimerItem lapped = timer(K::stopwatch, S::running);
    lapped.laps = {3};
    const std::pair<TimerItem, const char*> cases[] = {
        {timer(K::countdown, S::idle), "Restart|Add 5 Minutes|-|Remove (!)"},
        {timer(K::pomodoro, S::idle), "Focus Length|Skip to Break|Reset Rounds"},
        {brk, "Focus Length|Skip to Focus|Reset Rounds"},
        {timer(K::stopwatch, S::running), "Clear Laps (off)|Reset"},
        {lapped, "Clear Laps|Reset"},
        {timer(K::hydration, S::idle, 3600), "Remind Every|Log a Glass"},
    };
    for (const auto& [item, expected] : cases)
        EXPECT_EQ(titles(contextMenu(item)), QString::fromUtf8(expected)) << expected;

    // Submenus: the item of the duration's whole minutes is checked.
    const std::pair<double, const char*> focus[] = {
        {1500, "15 min|25 min ✓|30 min|45 min|50 min"},
        {1530, "15 min|25 min ✓|30 min|45 min|50 min"},
        {1200, "15 min|25 min|30 min|45 min|50 min"},
    };
    for (const auto& [duration, expected] : focus)
        EXPECT_EQ(titles(contextMenu(timer(K::pomodoro, S::idle, duration))[0].children), QString::fromUtf8(expected));
    const QList<MenuEntry> every = contextMenu(timer(K::hydration, S::idle, 5400))[0].children;
    EXPECT_EQ(titles(every), QString::fromUtf8("30 min|45 min|1 hr|1 hr 30 min ✓|2 hr"));
    // Entry 4 is 2 hr, so choosing it must send setDuration with 2 * 3600 = 7200 s.
    EXPECT_EQ(every[4].action, QStringLiteral("setDuration"));
    EXPECT_EQ(every[4].seconds, 7200);
    EXPECT_EQ(every[4].toVariant().value(QStringLiteral("type")).toString(), QStringLiteral("action"));
}

TEST(TimerCards, Pills)
{
    using K = TimerKind;
    using S = TimerStatus;
    struct Case {
        TimerItem item;
        const char* primary;
        // Title and action joined by a slash, then the seconds sent with the action, which are 0
        // for actions other than addTime.
        const char* secondary;
        bool enabled;
    };
    // A countdown's secondary pill changes from adding time to dismissing once it has finished. A
    // paused stopwatch keeps its Lap pill but disabled, because its elapsed time stands still.
    const Case cases[] = {
        {timer(K::countdown, S::running), "Pause/toggle", "+1 min/addTime 60", true},
        {timer(K::countdown, S::paused), "Resume/toggle", "+1 min/addTime 60", true},
        {timer(K::countdown, S::finished), "Restart/restart", "Dismiss/reset 0", true},
        {timer(K::pomodoro, S::running), "Pause/toggle", "Skip/skipPhase 0", true},
        {timer(K::stopwatch, S::running), "Pause/toggle", "Lap/lap 0", true},
        {timer(K::stopwatch, S::paused), "Resume/toggle", "Lap/lap 0", false},
        {timer(K::hydration, S::running), "Pause/toggle", "Drank/logGlass 0", true},
    };
    for (const Case& c : cases) {
        const Pills p = pills(c.item);
        EXPECT_EQ(p.primaryTitle + u'/' + p.primaryAction, QLatin1String(c.primary));
        EXPECT_EQ(p.secondaryTitle + u'/' + p.secondaryAction + u' ' + QString::number(p.secondarySeconds),
                  QLatin1String(c.secondary));
        EXPECT_EQ(p.secondaryEnabled, c.enabled) << c.secondary;
    }
}

TEST(TimerCards, ClockFaces)
{
    using K = TimerKind;
    using S = TimerStatus;
    TimerItem running = timer(K::countdown, S::running);
    // 0.2 s left must read 0:01: a countdown rounds up, so 0:00 appears only when the time is out.
    running.endsAt = t0.addMSecs(200);
    TimerItem paused = timer(K::countdown, S::paused);
    paused.banked = 90;
    TimerItem watch = timer(K::stopwatch, S::running);
    // 61 s since the start plus 0.5 s banked from before makes 61.5 s, shown as 1:01 and .50.
    watch.startedAt = t0.addSecs(-61);
    watch.banked = 0.5;
    TimerItem stopped = watch;
    stopped.status = S::paused;
    stopped.startedAt.reset();
    // The blink counts half seconds since 2001: the first half of a whole second is dim.
    struct Case {
        TimerItem item;
        QDateTime at;
        const char* text;
        const char* hundredths;
        bool accent;
        double opacity;
    };
    // Both paused faces are dimmed to 0.55. A finished one alternates between 0.35 and 1.0 by the
    // instant passed in, so the same item gives different opacities at t0 and 500 ms later.
    const Case cases[] = {
        {running, t0, "0:01", "", false, 1.0},
        {paused, t0, "1:30", "", false, 0.55},
        {timer(K::countdown, S::finished), t0, "0:00", "", true, 0.35},
        {timer(K::countdown, S::finished), t0.addMSecs(500), "0:00", "", true, 1.0},
        {watch, t0, "1:01", ".50", false, 1.0},
        {stopped, t0, "0:00", ".50", false, 0.55},
    };
    for (const Case& c : cases) {
        const ClockFace f = clockFace(c.item, c.at);
        EXPECT_EQ(f.text, QLatin1String(c.text)) << c.text;
        EXPECT_EQ(f.hundredths, QLatin1String(c.hundredths)) << c.text;
        EXPECT_EQ(f.inAccent, c.accent) << c.text;
        EXPECT_DOUBLE_EQ(f.opacity, c.opacity) << c.text;
    }
}

TEST(TimerCards, PomodoroRounds)
{
    TimerItem p = timer(TimerKind::pomodoro, TimerStatus::running, 1000);
    // 6 % 4 = 2, so two rounds of the current set are full and the third shows the running focus:
    // (1000 - 600) / 1000 = 0.4.
    p.completedFocus = 6;
    p.endsAt = t0.addSecs(600);   // 40 % of the focus done
    auto fills = roundFills(p, t0);
    EXPECT_DOUBLE_EQ(fills[0], 1);
    EXPECT_DOUBLE_EQ(fills[1], 1);
    EXPECT_NEAR(fills[2], 0.4, 1e-9);
    EXPECT_DOUBLE_EQ(fills[3], 0);

    p.completedFocus = 4;   // right after the fourth focus: the long break, all empty
    p.phase = PomodoroPhase::longBreak;
    fills = roundFills(p, t0);
    // Four finished focuses wrap to zero. The end time is still set, so this also shows that a
    // break's progress fills no round.
    EXPECT_EQ(fills, (std::array<double, 4>{0, 0, 0, 0}));
    EXPECT_EQ(roundsDone(p), 0);
}

TEST(TimerCards, LapChipsAndColours)
{
    using T = LapChip::Tone;
    // Laps are running totals, so each chip shows the difference to the one before: 10, 25, 45
    // gives 10, 15 and 20 s, newest first. A single lap has nothing to compare with and stays
    // plain. Two equal laps are both fastest and slowest, and fastest wins.
    const std::pair<QList<double>, QList<LapChip>> cases[] = {
        {{10, 25, 45},
         {{"L3", "0:20.00", T::slowest}, {"L2", "0:15.00", T::plain}, {"L1", "0:10.00", T::fastest}}},
        {{12.5}, {{"L1", "0:12.50", T::plain}}},
        {{10, 20}, {{"L2", "0:10.00", T::fastest}, {"L1", "0:10.00", T::fastest}}},
        {{}, {}},
    };
    for (const auto& [laps, chips] : cases)
        EXPECT_EQ(lapChips(laps), chips) << laps.size();

    const QColor primary(Qt::white);
    EXPECT_EQ(lapColour(T::fastest, false, primary), QColor::fromRgbF(0.3f, 0.92f, 0.42f));
    EXPECT_EQ(lapColour(T::fastest, true, primary), QColor::fromRgbF(0.09f, 0.55f, 0.22f));
    EXPECT_EQ(lapColour(T::slowest, true, primary), QColor::fromRgbF(0.84f, 0.2f, 0.46f));
    EXPECT_EQ(lapColour(T::slowest, false, primary), QColor::fromRgbF(1.0f, 0.47f, 0.67f));
    EXPECT_EQ(lapColour(T::plain, true, primary), primary);
}

// ---- the state objects, on the virtual clock against a store ----------------------------

class TimerViewStateTest : public ::testing::Test {
protected:
    // The order matters: the clock is set first, the settings are shared before the store is
    // created, and the store is shared before a test builds a page, card or panel, since those
    // take no store argument and reach it through the shared pointer.
    TimerViewStateTest()
    {
        clock.setWallNow(t0);
        SettingsStore::setShared(&settings);
        store = std::make_unique<TimersStore>(TimersStore::Announcer{[](const QString&) {},
                                                                     [](const QString&, const QString&, double) {}});
        TimersStore::setShared(store.get());
    }
    ~TimerViewStateTest() override
    {
        // Takes the shared pointer away before the store is destroyed, so it never points at a
        // dead object. The settings stay shared until the store is gone.
        TimersStore::setShared(nullptr);
        store.reset();
        SettingsStore::setShared(nullptr);
    }
    // Returns the first item of the kind in store order, or an empty string if there is none. The
    // tests use it for the kinds the store starts with.
    QString idOf(TimerKind kind) const
    {
        for (const TimerItem& t : store->items())
            if (t.kind == kind)
                return t.id;
        return {};
    }

    // Declared first and therefore destroyed last, so the settings and the store go away while the
    // virtual clock is still installed.
    VirtualScheduler::Installed clock;
    SettingsStore settings;
    std::unique_ptr<TimersStore> store;
};

TEST_F(TimerViewStateTest, PageCountsAndStartsCountdowns)
{
    TimersPageState page;
    EXPECT_EQ(page.badgeText(), QStringLiteral("Nothing running"));
    page.startCountdown(600, QStringLiteral("Eggs"));
    EXPECT_EQ(store->items().last().title, QStringLiteral("Eggs"));
    EXPECT_EQ(store->items().last().status, TimerStatus::running);
    EXPECT_EQ(page.badgeText(), QStringLiteral("1 running"));
    // Hydration counts like any other.
    store->start(idOf(TimerKind::hydration));
    EXPECT_EQ(page.runningCount(), 2);
}

TEST_F(TimerViewStateTest, ListRowsFollowTheStoreOneByOne)
{
    TimersListModel rows;
    // A reset would make a view throw away its delegates, so the spies check that adding and
    // removing timers reaches the model as single row inserts and removals.
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    EXPECT_EQ(rows.rowCount(), 3);
    store->add(QStringLiteral("Eggs"), 600);
    store->add(QStringLiteral("Tea"), 180);
    EXPECT_EQ(inserted.count(), 2);
    store->start(idOf(TimerKind::stopwatch));   // a state change moves no row
    EXPECT_EQ(inserted.count() + removed.count(), 2);
    const QString eggs = store->items()[3].id;
    store->remove(eggs);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);

    // Whatever the change, the rows end in the store's order.
    QStringList target = rows.ids();
    std::reverse(target.begin(), target.end());
    // Rows A B C D are reversed to D C B A, lose C and gain a new row: D B new A. One sync() thus
    // has to move, remove and insert. The id new belongs to no timer, so sync() works from the ids
    // alone.
    target.removeAt(1);
    target.insert(2, QStringLiteral("new"));
    rows.sync(target);
    EXPECT_EQ(rows.ids(), target);
    EXPECT_EQ(rows.data(rows.index(2), TimersListModel::TimerIdRole).toString(), QStringLiteral("new"));
}

TEST_F(TimerViewStateTest, CardShakesOnlyWhenItsCountdownRunsOut)
{
    // add() also starts the countdown: the card is not removable at first, and the time runs out
    // below without a call to start().
    store->add(QStringLiteral("Eggs"), 10);
    const QString id = store->items().last().id;
    TimerCardState card;
    // Connected before the id is set, so a signal sent while the card takes up its timer would be
    // counted too.
    QSignalSpy ranOut(&card, &TimerCardState::ranOut);
    card.setTimerId(id);
    EXPECT_EQ(card.symbol(), QStringLiteral("timer"));
    EXPECT_FALSE(card.removable());

    clock.advance(11);
    EXPECT_EQ(card.status(), QStringLiteral("finished"));
    EXPECT_EQ(card.statusLine(), QStringLiteral("Time's up"));
    EXPECT_EQ(ranOut.count(), 1);

    // A card first shown with its timer finished does not shake; the round button resets.
    TimerCardState later;
    QSignalSpy laterRanOut(&later, &TimerCardState::ranOut);
    later.setTimerId(id);
    later.pressRound();
    EXPECT_EQ(later.status(), QStringLiteral("idle"));
    EXPECT_TRUE(later.removable());
    EXPECT_EQ(laterRanOut.count(), 0);
    EXPECT_EQ(ranOut.count(), 1);

    // Menu actions reach the store; an unknown one changes nothing.
    later.trigger(QStringLiteral("addTime"), 300);
    EXPECT_EQ(store->item(id)->status, TimerStatus::running);
    later.trigger(QStringLiteral("nonsense"));
    // The remove action works on a running timer here. The card object outlives its timer and
    // reports the loss through exists().
    later.trigger(QStringLiteral("remove"));
    EXPECT_FALSE(later.exists());
}

TEST_F(TimerViewStateTest, LivePanelRedrawsOnlyWhileShownAndMoving)
{
    // A stopwatch has no end to schedule, so any pending task here can only be the panel's redraw.
    const QString watch = idOf(TimerKind::stopwatch);
    TimerLiveState live;
    live.setTimerId(watch);
    store->start(watch);
    EXPECT_EQ(clock.pendingCount(), 0);   // not shown: no redraws

    live.setActive(true);
    EXPECT_NEAR(live.tickInterval(), 1.0 / 30, 1e-9);
    clock.advance(1.5);
    EXPECT_EQ(live.clockText(), QStringLiteral("0:01"));
    EXPECT_EQ(live.hundredths(), QStringLiteral(".50"));
    EXPECT_TRUE(live.secondaryEnabled());
    live.pressSecondary();
    EXPECT_TRUE(live.showsLaps());
    EXPECT_EQ(live.laps().size(), 1);

    live.pressPrimary();   // pause: the clock freezes and nothing ticks
    EXPECT_EQ(live.primaryTitle(), QStringLiteral("Resume"));
    EXPECT_FALSE(live.secondaryEnabled());
    EXPECT_EQ(live.tickInterval(), 0);
    EXPECT_DOUBLE_EQ(live.clockOpacity(), 0.55);
    // Taken while paused and shown, as the level that the hidden but running panel must not
    // exceed.
    const int pending = clock.pendingCount();
    live.setActive(false);
    live.pressPrimary();   // running again, but hidden
    EXPECT_LE(clock.pendingCount(), pending);

    // A countdown redraws twice a second; its finished clock blinks in the accent.
    store->add(QStringLiteral("Tea"), 2);
    TimerLiveState tea;
    tea.setTimerId(store->items().last().id);
    tea.setActive(true);
    EXPECT_DOUBLE_EQ(tea.tickInterval(), 0.5);
    clock.advance(0.5);
    EXPECT_EQ(tea.clockText(), QStringLiteral("0:02"));
    clock.advance(2);
    EXPECT_TRUE(tea.clockInAccent());
    EXPECT_EQ(tea.primaryTitle(), QStringLiteral("Restart"));
    EXPECT_EQ(tea.secondaryTitle(), QStringLiteral("Dismiss"));
    // Half a second later the blink is in its other half, so the opacity must differ; which half
    // comes first is not checked.
    const double first = tea.clockOpacity();
    clock.advance(0.5);
    EXPECT_NE(tea.clockOpacity(), first);
    tea.pressSecondary();   // dismiss: idle, nothing left to redraw
    EXPECT_EQ(store->items().last().status, TimerStatus::idle);
    EXPECT_EQ(tea.tickInterval(), 0);
}

TEST_F(TimerViewStateTest, LivePanelGlassesAndRounds)
{
    const QString water = idOf(TimerKind::hydration);
    TimerLiveState live;
    live.setTimerId(water);
    store->start(water);
    EXPECT_TRUE(live.showsGlasses());
    for (int i = 0; i < 8; ++i)
        live.pressSecondary();
    EXPECT_EQ(live.glasses(), 8);
    EXPECT_TRUE(live.goalReached());
    EXPECT_EQ(live.glassesLabel(), QStringLiteral("8 of 8 glasses today"));

    const QString tomato = idOf(TimerKind::pomodoro);
    TimerLiveState rounds;
    rounds.setTimerId(tomato);
    store->start(tomato);
    rounds.setActive(true);
    // Half of the focus length has passed, so the first round is half full. The tolerance leaves
    // room for a reading taken at the last redraw.
    clock.advance(store->item(tomato)->duration / 2);
    EXPECT_NEAR(rounds.roundFills()[0].toDouble(), 0.5, 0.01);
    EXPECT_EQ(rounds.roundsLabel(), QStringLiteral("0 of 4 rounds done"));
    // Skipping counts the focus as done although only half of it has run.
    rounds.pressSecondary();   // skip to the break
    EXPECT_EQ(rounds.roundsLabel(), QStringLiteral("1 of 4 rounds done"));
}

// A timer named with megabytes (by hand in the settings file, or by another program) shows a
// bounded part of its name on the card, the round button and the closed notch.
TEST_F(TimerViewStateTest, AHugeTitleShowsABoundedPart)
{
    const QString title = QString(2'000'000, QLatin1Char('e'));
    store->add(title, 600);
    const QString id = store->items().last().id;
    TimerCardState card;
    card.setTimerId(id);
    EXPECT_EQ(card.title().size(), labelTextLimit + 1);
    EXPECT_TRUE(card.title().startsWith(QStringLiteral("eeee")));
    // A name such as Start Tea puts a verb before the title: Start and its space take 6 of the 8
    // extra characters, and the cut title 1.
    EXPECT_LE(card.roundAccessibleName().size(), labelTextLimit + 8);
    store->start(id);
    const TimersActivityFrame frame = timersActivityFrame({store->items().last()}, clock.wallNow(), 4);
    EXPECT_EQ(frame.title.size(), labelTextLimit + 1);
    EXPECT_LE(frame.accessibleName.size(), labelTextLimit + 40);
    EXPECT_EQ(store->items().last().title, title) << "the timer keeps its name whole";
}
