// The usage page's presenters and its model, without a window.

#include "TestSupport.h"
#include "platform/AnimationBeat.h"
#include "platform/ReduceMotion.h"
#include "shell/ShellSettings.h"
#include "support/FakeHaptics.h"
#include "support/FakePasteboard.h"
#include "tools/agentusage/AgentUsageSettings.h"
#include "tools/agentusage/ClaudeCards.h"
#include "tools/agentusage/ClaudePageModel.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace tindral;
using namespace tindral::test;
using namespace tindral::claudecards;

namespace {

// A fixed UTC moment for the tests that pass the time in themselves, so hours and ages come out
// the same on every machine. The fixture tests read `clock.wallNow()` instead, because their time
// has to move.
const QDateTime kNow(QDate(2026, 3, 11), QTime(14, 30), QTimeZone::utc());

// Keeps each scan's callback instead of calling it, so a scan runs for as long as a test likes and
// ends when the test calls `answer`.
class FakeScanService : public ClaudeScanService {
public:
    void scan(const QString&, const QString&, const QDateTime&, std::function<void(std::optional<ClaudeSnapshot>)> done) override
    {
        pending.append(std::move(done));
    }
    void answer(std::optional<ClaudeSnapshot> s)
    {
        // Each callback is taken off the list before it is called, so one that starts another scan
        // can append safely, and the loop then answers that scan too. With nothing pending this
        // does nothing.
        while (!pending.isEmpty())
            pending.takeFirst()(s);
    }
    QList<std::function<void(std::optional<ClaudeSnapshot>)>> pending;
};

// A snapshot with sessions, enough to give the page its dashboard body. `limits` adds one session
// window at 40 percent with no reset time, which is what changes the bottom row.
ClaudeSnapshot dashboardSnapshot(bool limits)
{
    ClaudeSnapshot s;
    s.isEmpty = false;
    // Every range gets an entry, so a test can switch the range without running into a gap in the
    // map.
    for (ClaudeRange r : allClaudeRanges())
        s.ranges[r] = ClaudeRangeStats();
    // The values are positional. By the strip test below, the fourth is the prompts, the sixth the
    // sessions, the seventh the cost and the eighth the lines added.
    s.ranges[ClaudeRange::day].current = {1000, 10, 4, 2, 3, 1, 1.5, 0};
    s.topModel = QStringLiteral("Opus 4.1");
    if (limits)
        s.limits = ClaudeLimits{true, {{ClaudeLimitWindow::Kind::session, 40, std::nullopt}}, std::nullopt};
    return s;
}

// Gives each test a store on an empty temporary home, with the scans, haptics and clipboard under
// the test's control. Tests build their own page on the store, before or after data arrives, since
// that order is often what they check.
class ClaudePage : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        auto service = std::make_unique<FakeScanService>();
        // Taken before the move, because the store owns the service afterwards. The pointer is
        // good only while `store` lives.
        fake = service.get();
        store = std::make_unique<ClaudeStatsStore>(std::move(service), home.path());
    }
    void TearDown() override
    {
        // The store goes first, while what the base fixture set up is still there. `fake` must not
        // be used after this.
        store.reset();
        ShellFixture::TearDown();
    }
    // Takes the store through a whole refresh: the folder exists, a scan is asked for, and the
    // answer arrives before this returns. A scan that was already pending gets the same snapshot.
    // Calling it again is fine, as `mkpath` accepts a folder that exists.
    void grant(const ClaudeSnapshot& s)
    {
        QDir(home.path()).mkpath(".claude/projects");
        store->refresh();
        fake->answer(s);
    }
    QTemporaryDir home;
    FakeScanService* fake = nullptr;
    std::unique_ptr<ClaudeStatsStore> store;
    FakeHaptics::Installed haptics;
    FakePasteboard::Installed pasteboard;
};

} // namespace

// The steps build on one another in the same home folder: nothing read yet, no folder, a folder
// without projects, a scan that found no sessions, then real data. Changing their order changes
// what each one checks.
TEST_F(ClaudePage, AccessPicksTheBodyAndTheMenu)
{
    ClaudePageModel page(store.get(), nullptr);
    struct Row { const char* body; const char* kind; bool copy; };
    EXPECT_EQ(page.body(), "skeleton");
    EXPECT_FALSE(page.copyEnabled());
    store->refresh();   // no ".claude": not installed
    EXPECT_EQ(page.body(), "empty");
    EXPECT_EQ(page.emptyKind(), "notInstalled");
    EXPECT_EQ(page.emptyAction(), "Get Claude Code");
    // Only the outer folder exists here. Without `projects` inside it the page asks for a folder,
    // and there is still nothing to copy or show.
    QDir(home.path()).mkpath(".claude");
    store->refresh();
    EXPECT_EQ(page.emptyKind(), "needsFolder");
    EXPECT_EQ(page.emptyAction(), QStringLiteral("Choose Folder…"));
    EXPECT_TRUE(page.emptyMessage().endsWith("Nothing leaves your computer."));
    EXPECT_FALSE(page.copyEnabled());
    EXPECT_FALSE(page.showLogsEnabled());
    ClaudeSnapshot empty;
    // `isEmpty` is left at its default, which is what separates this snapshot from the dashboard
    // one. Having a range entry does not make it count as having sessions.
    empty.ranges[ClaudeRange::day] = ClaudeRangeStats();
    grant(empty);
    EXPECT_EQ(page.emptyKind(), "noSessions");
    EXPECT_EQ(page.emptyAction(), "Open Claude");
    EXPECT_TRUE(page.copyEnabled());
    grant(dashboardSnapshot(false));
    EXPECT_EQ(page.body(), "dashboard");
    EXPECT_EQ(page.mostlyText(), "Mostly Opus 4.1");
}

// Limits make the row taller (66 against 46) and shorten the timeline's title. The timeline itself
// belongs to the day range only, so choosing another range hides it and leaves the projects.
TEST_F(ClaudePage, BottomRowByLimitsAndRange)
{
    ClaudePageModel page(store.get(), nullptr);
    grant(dashboardSnapshot(false));
    EXPECT_EQ(page.bottomRowHeight(), 46);
    EXPECT_TRUE(page.showTimeline());
    EXPECT_EQ(page.timelineTitle(), "TODAY'S SESSIONS");
    grant(dashboardSnapshot(true));
    EXPECT_EQ(page.bottomRowHeight(), 66);
    EXPECT_TRUE(page.showLimits());
    EXPECT_EQ(page.timelineTitle(), "TODAY");
    page.selectRange("7D");
    EXPECT_FALSE(page.showTimeline());
    EXPECT_EQ(page.projectsTitle(), "PROJECTS");
    // An unknown stored code reads as the day.
    write(keys::claudeRange, QStringLiteral("2W"));
    // The setting was written behind the page's back, so this also shows that the page reads the
    // stored code afresh and does not keep the 7D chosen above.
    EXPECT_EQ(page.rangeCode(), "1D");
    EXPECT_TRUE(page.showTimeline());
}

TEST_F(ClaudePage, ViewersRangeHapticsAndCopies)
{
    grant(dashboardSnapshot(false));
    // The second pass leaves through `disappear`, the other two only by destroying the page.
    // Either way the page must give back its one view exactly once: a view kept or given back
    // twice would spoil the count of 1 in the next pass or the 0 at the end.
    for (int i = 0; i < 3; ++i) {
        ClaudePageModel page(store.get(), nullptr);
        page.appear();
        // A repeated `appear` must not count the same page as a second viewer.
        page.appear();
        EXPECT_EQ(store->visibleCount(), 1);
        EXPECT_TRUE(page.ticking());
        if (i == 1)
            page.disappear();
    }
    EXPECT_EQ(store->visibleCount(), 0);
    EXPECT_FALSE(store->isViewing());

    ClaudePageModel page(store.get(), nullptr);
    int writes = 0;
    QObject::connect(&SettingsStore::shared(), &SettingsStore::valueChanged, [&](const QString& k) { writes += k == "claudeRange"; });
    // 1D is already the current range, so choosing it writes nothing and gives no haptic.
    page.selectRange("1D");
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(haptics.totalCount(), 0);
    page.selectRange("1M");
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(haptics.count(Haptics::Pattern::alignment), 1);
    write(keys::enableHaptics, false);
    page.selectRange("1Y");
    // The total stays at 1 because haptics are off, but the range still changes: the summary
    // copied below speaks of the last 12 months.
    EXPECT_EQ(haptics.totalCount(), 1);

    // The copy: on the clipboard, "copied" for 1.6 s from the first copy, not extended.
    write(keys::enableHaptics, true);
    page.copySummary();
    EXPECT_TRUE(QString::fromUtf8(pasteboard.contents().value("text/plain")).startsWith(QStringLiteral("Claude Code — the last 12 months")));
    EXPECT_TRUE(page.copied());
    EXPECT_EQ(haptics.count(Haptics::Pattern::levelChange), 1);
    clock.advance(1.0);
    page.copySummary();
    // This is 1.61 s after the first copy and 0.61 s after the second. Had the second copy
    // restarted the time, the mark would stay until 2.6 s.
    clock.advance(0.61);
    EXPECT_FALSE(page.copied());
    clock.advance(1.0);
    // Now 2.61 s in, past the point where a reset belonging to the second copy would have come;
    // the mark has not returned.
    EXPECT_FALSE(page.copied());
}

// Before any snapshot the summary is empty, and copying it must leave the user's clipboard as it
// was and not claim a copy was made.
TEST_F(ClaudePage, AnEmptySummaryCopiesNothingAndTheResetsGoWithThePage)
{
    pasteboard.copyText("before");
    {
        ClaudePageModel page(store.get(), nullptr);
        page.copySummary();
        EXPECT_FALSE(page.copied());
        EXPECT_EQ(pasteboard.contents().value("text/plain"), "before");
        grant(dashboardSnapshot(false));
        page.copySummary();
        EXPECT_TRUE(page.copied());
    }
    // Two seconds is past the 1.6 s reset, so a callback still queued would run here on a page
    // that no longer exists.
    clock.advance(2);   // the page's reset went with it
}

TEST_F(ClaudePage, RefreshTurns)
{
    QDir(home.path()).mkpath(".claude/projects");
    ClaudePageModel page(store.get(), nullptr);
    page.tapRefresh();   // a tap, and the scan it starts
    EXPECT_EQ(page.turns(), 2);
    page.tapRefresh();   // a scan is running: one turn only
    EXPECT_EQ(page.turns(), 3);
    fake->answer(dashboardSnapshot(false));
    // Only the start of a scan turns the button; its end adds nothing.
    EXPECT_EQ(page.turns(), 3);
}

// The rescans every 5 s that end at once leave the button still (nothing to draw); a scan still
// running a moment after it started turns it once, and none turns it once the page is hidden.
TEST_F(ClaudePage, QuickRescansLeaveTheButtonStillAndALongScanTurnsIt)
{
    grant(dashboardSnapshot(false));
    ClaudePageModel page(store.get(), nullptr);
    int turnsChanges = 0;
    QObject::connect(&page, &ClaudePageModel::turnsChanged, [&] { ++turnsChanges; });
    page.appear();
    // Finishes whatever scan showing the page started, so the loop begins with none running.
    fake->answer(dashboardSnapshot(false));
    for (int i = 0; i < 3; ++i) {
        clock.advance(5);
        // Without a running scan the answer below would do nothing and the test would pass without
        // having checked a quick rescan.
        ASSERT_TRUE(store->isScanning());
        fake->answer(dashboardSnapshot(false));
    }
    // Gives a late turn, left over from one of the answered scans, time to show itself. It also
    // leaves 4 s to the next rescan, which the step below uses up.
    clock.advance(1);
    EXPECT_EQ(turnsChanges, 0);
    clock.advance(4);   // a rescan that runs on
    clock.advance(ClaudePageModel::kSpinAfterSeconds);
    EXPECT_EQ(page.turns(), 1);
    clock.advance(1);
    // A long scan gives one turn, not one for each moment it goes on.
    EXPECT_EQ(page.turns(), 1);
    fake->answer(dashboardSnapshot(false));
    page.disappear();
    // The store can still scan with the page hidden, so it is the page that must ignore this scan.
    store->refresh();
    clock.advance(1);
    EXPECT_EQ(page.turns(), 1);
    fake->answer(dashboardSnapshot(false));
}

// ---- Strip -----------------------------------------------------------------------------------

TEST(ClaudeStrip, DeltasNotesAndSpend)
{
    ClaudeRangeStats s;
    s.current = {1'150, 5, 9, 3, 150, 1, 1.5, 0};
    s.previous = {100, 0, 9, 0, 100, 0, 0, 0};
    const auto cells = statCells(s, ClaudeRange::day, true);
    ASSERT_EQ(cells.size(), 4);
    // (1150 − 100) / 100 is 10.5, which rounds up to 11. A rise this large is written as a
    // multiple, while 150 against 100 below reads as 50%.
    EXPECT_EQ(cells[0].delta, QStringLiteral("11\u00D7"));   // 10.5
    EXPECT_TRUE(cells[0].deltaUp);
    // With a previous value of 0 there is nothing to divide by, so the cell has no delta at all.
    // The same holds for the spend in the last cell.
    EXPECT_FALSE(cells[1].hasDelta);                       // previous 0
    EXPECT_EQ(cells[1].note, "1 session");
    EXPECT_EQ(cells[2].delta, "50%");
    EXPECT_FALSE(cells[3].hasDelta);
    EXPECT_EQ(cells[3].value, "$1.50");
    EXPECT_EQ(cells[3].note, "API-equivalent");
    EXPECT_EQ(cells[0].hoverNote, "100 yesterday");
    s.previous.prompts = 3;
    s.previous.cost = 3;
    s.current.sessions = 2;
    s.current.linesAdded = 1200;
    const auto equal = statCells(s, ClaudeRange::week, true);
    EXPECT_EQ(equal[1].delta, "0%");
    // No change counts as up, not down.
    EXPECT_TRUE(equal[1].deltaUp);
    EXPECT_FALSE(equal[1].neutralDelta);
    // The spend fell from 3 to 1.5, so it is not up, and its delta is neutral where the prompts'
    // delta is not.
    EXPECT_TRUE(equal[3].neutralDelta);
    EXPECT_FALSE(equal[3].deltaUp);
    EXPECT_EQ(equal[1].note, "2 sessions");
    // Once lines have been added, their count takes the place of the "API-equivalent" note.
    EXPECT_EQ(equal[3].note, "+1.2K lines");
    EXPECT_EQ(equal[0].hoverNote, "100 last week");
    // Before the entrance every cell shows zero and no delta.
    for (const StatCell& c : statCells(s, ClaudeRange::day, false)) {
        EXPECT_FALSE(c.hasDelta);
        EXPECT_TRUE(c.value == "0" || c.value == "$0.00") << c.value.toStdString();
    }
    // The amount is in cents. Here the decimals are dropped, while 99 cents keeps them.
    EXPECT_EQ(formatSpend(10000), "$100");
    EXPECT_EQ(formatSpend(99), "$0.99");
    EXPECT_EQ(spendCents(0.994), 99);
    EXPECT_EQ(spendCents(std::nan("")), 0);
    // The cents are capped, since a cost like 1e300 does not fit in an integer. A cost that is not
    // a number counts as 0.
    EXPECT_EQ(spendCents(1e300), 1'000'000'000'000'000);
    s.current.cost = std::nan("");
    EXPECT_EQ(statCells(s, ClaudeRange::day, true)[3].value, "$0.00");
}

// ---- Chart -----------------------------------------------------------------------------------

TEST(ClaudeChart, BarsLabelsAndTooltip)
{
    QList<ClaudeBucket> day;
    for (int i = 0; i < 24; ++i) {
        ClaudeBucket b;
        b.id = i;
        b.label = QStringLiteral("%1:00").arg(i, 2, 10, QLatin1Char('0'));
        // Hours 15 to 23 are still to come, which makes 14 the last past hour.
        b.isFuture = i > 14;
        day.append(b);
    }
    day[3].messages = 100;
    day[3].toolCalls = 1;
    day[20].messages = 50;   // future: never drawn tall
    const auto g = chartGeometry(day, 480, 100, 12, std::nullopt);
    // 480 pt over 24 buckets.
    EXPECT_EQ(g.slotWidth, 20);
    EXPECT_EQ(g.peak, 100);
    EXPECT_EQ(g.bars[3].messagesHeight, g.plotHeight);
    // One call against a peak of 100 would be about 1 pt or less, too little to see.
    EXPECT_EQ(g.bars[3].toolCallsHeight, 4);   // small values at least 4
    // An hour with no messages still gets a 3 pt stub, and so does the future bucket below despite
    // its 50 messages.
    EXPECT_EQ(g.bars[0].messagesHeight, 3);
    EXPECT_EQ(g.bars[20].messagesHeight, 3);
    EXPECT_DOUBLE_EQ(g.gap, 1.6);
    EXPECT_EQ(g.barWidth, 8);
    // Stride 3 (ceil(24 × 0.125)) with a gap of 3 slots from the focus, the last past hour.
    EXPECT_EQ(g.focus, 14);
    QStringList shown;
    for (const ChartBar& b : g.bars)
        if (!b.label.isEmpty())
            shown << b.label;
    // Stride 3 gives 0, 3, 6, 9, 12, 15, 18 and 21. Hours 12 and 15 are 2 and 1 slots from the
    // focus at 14, so they give way to its label; 18 is 4 away and stays.
    EXPECT_EQ(shown, QStringList({"00:00", "03:00", "06:00", "09:00", "14:00", "18:00", "21:00"}));
    // All zero: peak 1.
    QList<ClaudeBucket> zeros(30);
    for (int i = 0; i < 30; ++i)
        zeros[i].label = QString::number(i);
    // A peak of at least 1 keeps the bar heights from dividing by zero.
    EXPECT_EQ(chartGeometry(zeros, 300, 100, 12, std::nullopt).peak, 1);
    // Thirty days in 300 pt: slots of 10, stride max(4, 5) = 5.
    const auto month = chartGeometry(zeros, 300, 100, 12, 7);
    EXPECT_TRUE(month.bars[7].focusLabel);
    QStringList monthLabels;
    for (const ChartBar& b : month.bars)
        if (!b.label.isEmpty())
            monthLabels << b.label;
    // The hovered bar 7 takes the focus. Of the stride's 0, 5, 10, 15, 20 and 25, the labels 5 and
    // 10 are 2 and 3 slots away and are dropped.
    EXPECT_EQ(monthLabels, QStringList({"0", "7", "15", "20", "25"}));
    EXPECT_EQ(month.barWidth, 3);
    // Tooltip: right of the slot, flipped left near the edge, at 0 for slot 0 of a narrow chart.
    EXPECT_EQ(chartGeometry(day, 480, 100, 12, 2).tooltipX, 66);
    EXPECT_EQ(chartGeometry(day, 480, 100, 12, 20).tooltipX, 20 * 20 - 134);
    // Two slots of 50 pt leave no room on the right, and flipping left would give a negative
    // position, so it is held at 0.
    EXPECT_EQ(chartGeometry(day.mid(0, 2), 100, 100, 12, 0).tooltipX, 0);
    // Hovering: future slots are never hovered.
    EXPECT_EQ(chartSlotAt(day, 65, 480), 3);
    EXPECT_FALSE(chartSlotAt(day, 400, 480));
    EXPECT_EQ(chartSlotAt(day, -5, 480), 0);
    EXPECT_FALSE(chartSlotAt({}, 10, 480));
}

TEST_F(ClaudePage, OneHapticPerNewlyHoveredBar)
{
    ClaudeSnapshot s = dashboardSnapshot(false);
    auto& buckets = s.ranges[ClaudeRange::day].buckets;
    for (int i = 0; i < 24; ++i)
        buckets.append(ClaudeBucket{i, {}, "", "", 0, 0, 0, i > 10});
    grant(s);
    ClaudePageModel page(store.get(), nullptr);
    // Slots are 240 / 24 = 10 pt wide: 5 and 8 are both in slot 0, 15 is in slot 1, and 200 is in
    // slot 20, which is future. That makes two new bars and two haptics.
    page.chartHover(5, 240);
    page.chartHover(8, 240);    // same slot
    page.chartHover(15, 240);
    page.chartHover(200, 240);  // future: stays
    EXPECT_EQ(page.hoveredBar(), 1);
    EXPECT_EQ(haptics.count(Haptics::Pattern::alignment), 2);
    page.chartLeave();
    EXPECT_EQ(page.hoveredBar(), -1);
}

// ---- Timeline and chips ----------------------------------------------------------------------

TEST(ClaudeTimeline, SummariesAndLayout)
{
    EXPECT_EQ(timelineSummary({}, std::nullopt, false), "Nothing yet today");
    const QDateTime t0 = kNow.addSecs(-4 * 3600);
    QList<ClaudeSegment> one{{0, t0, t0.addSecs(42 * 60), "shop", 5, 1}};
    EXPECT_EQ(timelineSummary(one, std::nullopt, false), QStringLiteral("42m active · 1 run"));
    QList<ClaudeSegment> three{{0, t0, t0.addSecs(3600), "a", 2, 1}, {1, t0.addSecs(4000), t0.addSecs(5950), "b", 3, 0.5},
                               {2, t0.addSecs(6000), t0.addSecs(7950), "c", 1, 0.2}};
    // The runs last 3600, 1950 and 1950 s, together 7500 s or 2h 5m. Rounding each 32.5 minute run
    // before adding would give a different total.
    EXPECT_EQ(timelineSummary(three, std::nullopt, false), QStringLiteral("2h 5m active · 3 runs"));
    QList<ClaudeSegment> shortOne{{0, t0, t0.addSecs(30), "p", 1, 1}};
    // A run of 30 s reads as 1m, not 0m. With the last flag set, the length is left out.
    EXPECT_TRUE(timelineSummary(shortOne, 0, false).endsWith(QStringLiteral(" · 1 msgs · 1m")));
    EXPECT_TRUE(timelineSummary(shortOne, 0, true).endsWith(QStringLiteral(" · 1 msgs")));
    EXPECT_TRUE(timelineSummary(three, 1, false).startsWith(QStringLiteral("b · ")));
    // No start: the last hour. Opacity 0.35 + 0.65 × intensity; 3 pt at least.
    const auto layout = timelineLayout(three, std::nullopt, kNow, 360, false);
    EXPECT_EQ(layout.from, kNow.addSecs(-3600));
    // 0.35 + 0.65 × 0.5.
    EXPECT_DOUBLE_EQ(layout.segments[1].opacity, 0.675);
    const auto started = timelineLayout(shortOne, t0, kNow, 400, true);
    EXPECT_EQ(started.span, 4 * 3600);
    // 30 s of a four hour span is under 1 pt in 400, so the 3 pt minimum applies.
    EXPECT_EQ(started.segments[0].width, 3);
    EXPECT_EQ(started.ticks.size(), 4);
    EXPECT_EQ(started.endLabel, "Now");
    EXPECT_EQ(timelineLayout({}, std::nullopt, kNow, 100, false).startLabel, QStringLiteral("—"));
}

// Enter and leave can arrive in either order when the pointer crosses from one segment to the
// next. A leave therefore clears the hover only if it names the segment that is hovered now.
TEST_F(ClaudePage, MovingBetweenSegmentsEndsOnTheNewOne)
{
    ClaudePageModel page(store.get(), nullptr);
    page.segmentEntered(0);
    page.segmentEntered(1);   // enter first, then leave
    page.segmentExited(0);
    EXPECT_EQ(page.hoveredSegment(), 1);
    page.segmentExited(1);    // leave first, then enter
    page.segmentEntered(2);
    EXPECT_EQ(page.hoveredSegment(), 2);
    page.segmentExited(2);
    EXPECT_EQ(page.hoveredSegment(), -1);
}

TEST(ClaudeChips, LiveChip)
{
    // An active project decides the text by itself, even with no activity time.
    EXPECT_EQ(liveChipText(QStringLiteral("proj"), std::nullopt, kNow), QStringLiteral("Working · proj"));
    EXPECT_EQ(liveChipText(std::nullopt, std::nullopt, kNow), "Idle");
    EXPECT_EQ(liveChipText(std::nullopt, kNow.addSecs(-59), kNow), "Active just now");
    EXPECT_EQ(liveChipText(std::nullopt, kNow.addSecs(-61), kNow), "Active 1m ago");
    EXPECT_EQ(liveChipText(std::nullopt, kNow.addSecs(-300), kNow), "Active 5m ago");
    // Ages are rounded down: 25 hours is one day, as 61 s is one minute.
    EXPECT_EQ(liveChipText(std::nullopt, kNow.addSecs(-25 * 3600), kNow), "Active 1d ago");
}

TEST(ClaudeChips, PulseHalo)
{
    const struct {
        double seconds, scale, opacity;
    } rows[] = {
        {0, 1, 0.8},
        {0.65, 2.4, 0.1},   // half way, eased out: seven eighths grown
        {1.3, 1, 0.8},      // the next pulse
        {1.95, 2.4, 0.1},
    };
    for (const auto& r : rows) {
        const PulseHalo h = pulseHalo(r.seconds, 1.3);
        EXPECT_NEAR(h.scale, r.scale, 1e-9) << r.seconds;
        EXPECT_NEAR(h.opacity, r.opacity, 1e-9) << r.seconds;
    }
}

// The live dot pulses only while the page shows the agent working and motion is not reduced, a
// few steps a second on the shared beat; the live state ends three minutes after the newest
// activity, on time, without waiting for a snapshot.
TEST_F(ClaudePage, TheLiveDotPulsesOnTheBeatAndTheLiveStateEndsOnTime)
{
    // The setting is shared by the whole process. The destructor puts it back even if the test
    // leaves early, so later tests do not run with motion reduced.
    struct MotionAsBefore {
        ~MotionAsBefore() { ReduceMotion::shared().setEnabledForTesting(false); }
    } motionAsBefore;
    ReduceMotion::shared().setEnabledForTesting(false);
    ClaudeSnapshot idle = dashboardSnapshot(false);
    idle.lastActivity = clock.wallNow().addSecs(-600);
    ClaudeSnapshot live = dashboardSnapshot(false);
    // Two minutes old, which leaves one minute of the three that count as live.
    live.lastActivity = clock.wallNow().addSecs(-120);
    live.activeProject = QStringLiteral("proj");
    grant(idle);
    ClaudePageModel page(store.get(), nullptr);
    int steps = 0, changes = 0;
    QObject::connect(&page, &ClaudePageModel::pulseChanged, [&] { ++steps; });
    QObject::connect(&page, &ClaudePageModel::changed, [&] { ++changes; });
    const auto stepsOver = [&](double seconds) {
        steps = 0;
        clock.advance(seconds);
        return steps;
    };

    page.appear();
    fake->answer(idle);
    EXPECT_EQ(stepsOver(2), 0);   // not live
    // A page with nothing to pulse must not stay on the shared beat, or the beat would go on
    // running for no one.
    EXPECT_EQ(AnimationBeat::shared().memberCount(), 0);
    grant(live);
    EXPECT_TRUE(page.isLive());
    EXPECT_TRUE(page.pulsing());
    EXPECT_EQ(AnimationBeat::shared().rate(), ClaudePageModel::kPulseStepsPerSecond);
    // One step more or less is allowed, since the two seconds need not begin exactly on a beat.
    EXPECT_NEAR(stepsOver(2), 2 * ClaudePageModel::kPulseStepsPerSecond, 1);
    EXPECT_GE(page.pulseScale(), 1);
    EXPECT_LE(page.pulseScale(), 2.6);
    EXPECT_GT(page.pulseOpacity(), 0);
    EXPECT_LE(page.pulseOpacity(), 0.8);

    ReduceMotion::shared().setEnabledForTesting(true);
    EXPECT_FALSE(page.pulsing());
    EXPECT_EQ(page.pulseOpacity(), 0);
    EXPECT_EQ(stepsOver(2), 0);
    ReduceMotion::shared().setEnabledForTesting(false);
    EXPECT_TRUE(page.pulsing());

    // Hidden, no pulse; shown again, it resumes.
    page.disappear();
    EXPECT_FALSE(page.pulsing());
    EXPECT_EQ(page.pulseOpacity(), 0);
    EXPECT_EQ(AnimationBeat::shared().memberCount(), 0);
    EXPECT_EQ(stepsOver(2), 0);
    page.appear();
    EXPECT_TRUE(page.pulsing());

    // The live state ends three minutes after the newest activity, although no snapshot comes
    // (the rescans do not answer).
    clock.advance(clock.wallNow().msecsTo(live.lastActivity->addSecs(180)) / 1000.0 - 0.5);
    EXPECT_TRUE(page.isLive());
    EXPECT_EQ(page.chipText(), QStringLiteral("Working · proj"));
    EXPECT_EQ(page.timelineLayout(200)["endLabel"].toString(), QStringLiteral("Now"));
    // Cleared just before the end, so the count below covers only that last half second and shows
    // a single notification.
    changes = 0;
    clock.advance(0.5);
    EXPECT_FALSE(page.isLive());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(page.chipText(), QStringLiteral("Active 3m ago"));
    // The timeline ends at "Now" only while the state is live, so it has to change along with the
    // chip.
    EXPECT_NE(page.timelineLayout(200)["endLabel"].toString(), QStringLiteral("Now"));
    EXPECT_FALSE(page.pulsing());
    EXPECT_EQ(page.pulseOpacity(), 0);
    EXPECT_EQ(stepsOver(2), 0);
    EXPECT_EQ(AnimationBeat::shared().memberCount(), 0);
    page.disappear();
}

// ---- Projects and limits ---------------------------------------------------------------------

TEST(ClaudeProjects, RowsColoursAndWidths)
{
    QList<ClaudeProjectShare> four{{"a", 40, 0.4}, {"b", 30, 0.3}, {"c", 20, 0.2}, {"d", 10, 0.1}};
    EXPECT_EQ(projectRows(four), four);
    QList<ClaudeProjectShare> five = four;
    for (auto& p : five)
        p.fraction -= 0.01;
    five.append({"e", 5, 0.05});
    const auto folded = projectRows(five);
    // Four projects are kept and the rest folded into a fifth row, even if the rest is only one
    // project.
    ASSERT_EQ(folded.size(), 5);
    EXPECT_EQ(folded[4].name, "Other");
    EXPECT_EQ(folded[4].tokens, 5);
    EXPECT_DOUBLE_EQ(folded[4].fraction, 0.05);
    // A real "Other" among the first four stays a row of its own, apart from the folded one.
    QList<ClaudeProjectShare> withOther{{"Other", 50, 0.5}, {"b", 10, 0.1}, {"c", 10, 0.1}, {"d", 10, 0.1}, {"e", 10, 0.1}, {"f", 10, 0.1}};
    const auto rows = projectRows(withOther);
    EXPECT_EQ(rows[0].name, "Other");
    EXPECT_EQ(rows[4].name, "Other");
    // Here "e" and "f" are folded, 10 + 10. The real "Other" keeps its 50 in the first row.
    EXPECT_EQ(rows[4].tokens, 20);
    // With the flag set the legend shows only the hovered row, or the first two when none is
    // hovered. Without it all rows show, whatever is hovered.
    EXPECT_EQ(legendRows(5, true, 4), QList<int>{4});
    EXPECT_EQ(legendRows(5, true, std::nullopt), QList<int>({0, 1}));
    EXPECT_EQ(legendRows(3, false, 1), QList<int>({0, 1, 2}));
    const QColor white(Qt::white);
    const float alphas[] = {1.0f, 0.72f, 0.5f, 0.34f, 0.34f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(projectColor(i, QString("p%1").arg(i), white).alphaF(), alphas[i], 0.01) << i;
    // The name wins over the position, and the match is case-sensitive: "other" below gets the
    // ordinary shade for its place.
    EXPECT_NEAR(projectColor(0, "Other", white).alphaF(), 0.2, 0.01);
    EXPECT_EQ(projectColor(0, "Other", white).rgb(), white.rgb());
    EXPECT_NEAR(projectColor(1, "other", white).alphaF(), 0.72, 0.01);
    const auto widths = projectPieceWidths({{"a", 99, 0.99}, {"b", 1, 0.001}}, 202, true);
    // Two pieces have one 2 pt gap between them, so (202 − 2) × 0.99 = 198. The other piece would
    // be 0.2 pt and is raised to 3, which is also the width before the entrance.
    EXPECT_DOUBLE_EQ(widths[0], 198);
    EXPECT_EQ(widths[1], 3);
    EXPECT_EQ(projectPieceWidths({{"a", 99, 0.99}}, 202, false)[0], 3);
    // 12.5 rounds up, not to the even number.
    EXPECT_EQ(percentText(0.125), "13%");
    EXPECT_EQ(percentText(std::nan("")), "0%");
}

TEST(ClaudeLimitMeters, LevelsResetsAndFill)
{
    using K = ClaudeLimitWindow::Kind;
    struct Case { double percent; const char* text; Level level; };
    // The level follows the exact percentage, not the rounded text: 89.5 is shown as 90% but is
    // not yet red, as 90 is. A huge value is capped in the text, and one that is not a number
    // reads as 0.
    for (const Case& c : {Case{74.6, "75%", Level::neutral}, Case{89.5, "90%", Level::accent}, Case{90, "90%", Level::red},
                          Case{std::nan(""), "0%", Level::neutral}, Case{1e300, "1000000%", Level::red}}) {
        const auto m = limitMeter({K::weekly, c.percent, std::nullopt}, kNow, true);
        EXPECT_EQ(m.percent.toStdString(), c.text) << c.percent;
        EXPECT_EQ(m.level, c.level) << c.percent;
        EXPECT_EQ(m.resetText, "");
    }
    EXPECT_EQ(limitMeter({K::session, 10, std::nullopt}, kNow, true).title, QStringLiteral("SESSION · 5H"));
    EXPECT_EQ(limitMeter({K::weeklyOpus, 10, std::nullopt}, kNow, true).title, QStringLiteral("WEEKLY · OPUS"));
    EXPECT_EQ(limitMeter({K::weekly, 120, std::nullopt}, kNow, true).fill, 1.0);
    // 0.01 × 200 is 2 pt, raised to 5 so that a little use can be seen. No use at all stays at 0.
    EXPECT_EQ(limitFillWidth(0.01, 200), 5);
    EXPECT_EQ(limitFillWidth(0, 200), 0);
    EXPECT_EQ(limitMeter({K::weekly, 50, std::nullopt}, kNow, false).fill, 0);
    // A window that resets in 30 s, then after the next 30 s tick.
    const ClaudeLimitWindow w{K::weekly, 60, kNow.addSecs(30)};
    const auto before = limitMeter(w, kNow, true);
    // Time left is rounded up to a minute here, so a window about to reset does not say 0m.
    EXPECT_EQ(before.resetText, "resets 1m");
    EXPECT_TRUE(before.elapsed.has_value());
    // Exactly at the reset time the window already counts as new. Its old 60 percent no longer
    // applies, so the text is a dash and the fill is empty.
    const auto after = limitMeter(w, kNow.addSecs(30), true);
    EXPECT_TRUE(after.hasReset);
    EXPECT_EQ(after.percent, QStringLiteral("—"));
    EXPECT_EQ(after.resetText, "new window");
    EXPECT_EQ(after.fill, 0);
    EXPECT_FALSE(after.elapsed);
    EXPECT_EQ(limitMeter({K::weekly, 60, kNow.addSecs(2 * 86400 + 4 * 3600 + 10)}, kNow, true).resetText, "resets 2d 4h");
}

TEST_F(ClaudePage, LimitsFlipOnTheTickAndBumpOnlyOnARise)
{
    ClaudeSnapshot s = dashboardSnapshot(true);
    // Set from the fixture's clock, which the page follows, and not from `kNow`.
    s.limits->windows[0].resetsAt = clock.wallNow().addSecs(20);
    grant(s);
    ClaudePageModel page(store.get(), nullptr);
    page.appear();
    fake->answer(s);
    int ticks = 0;
    QObject::connect(&page, &ClaudePageModel::tick, [&] { ++ticks; });
    EXPECT_EQ(page.limitMeters()[0].toMap()["resetText"], "resets 1m");
    clock.advance(30);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(page.limitMeters()[0].toMap()["resetText"], "new window");
    // Ends the rescan that was left running, so the next `grant` starts from a settled store. It
    // brings the same values again, which is why it is not in the tick count at the end.
    fake->answer(s);
    auto rise = s;
    rise.limits->windows[0].percent = 55;
    grant(rise);
    // The rise from 40 to 55 sets the bump, which is over 0.25 s later. The fall to 10 below must
    // not set it.
    EXPECT_TRUE(page.limitMeters()[0].toMap()["bump"].toBool());
    clock.advance(0.25);
    EXPECT_FALSE(page.limitMeters()[0].toMap()["bump"].toBool());
    auto fall = rise;
    fall.limits->windows[0].percent = 10;
    grant(fall);
    EXPECT_FALSE(page.limitMeters()[0].toMap()["bump"].toBool());
    page.disappear();
    // Long enough for two more 30 s ticks if the page were still shown.
    clock.advance(60);
    EXPECT_EQ(ticks, 4);   // the 30 s tick, two snapshots and the bump's end; none once hidden
}
