// The page's state and rules without a window: navigation, the headline and its live mark,
// the badge, hover and selection through the chart's hit tests, the legend's focus, the most
// used list, opening an application, and telling the tracker while it is shown.
#include "ScreenTimeFixture.h"

#include "tools/screentime/ScreenTimePageModel.h"
#include "shell/LabelText.h"

#include <QDir>
#include <QFileInfo>

using namespace tindral;
using namespace tindral::test;

namespace {

struct PageFixture : TrackerFixture {
    std::unique_ptr<ScreenTimePageModel> page;
    QLocale locale{QLocale::English, QLocale::UnitedKingdom};

    void SetUp() override
    {
        TrackerFixture::SetUp();
        setLocal(QDate(2026, 3, 4), QTime(10, 30));   // a Wednesday
        make();
    }
    void open()
    {
        page = std::make_unique<ScreenTimePageModel>(tracker.get(), [this] {
            return STContext{clock.wallNow(), berlin(), locale};
        });
        page->setChartWidth(328);
        page->setChartHeight(112);
    }
    // Monday 2 h of the editor, Tuesday 1 h editor and 3 h of the player, today 20 min.
    void fill()
    {
        auto dayWith = [](QDate d, QList<std::tuple<QString, ScreenTimeCategory, int, double>> uses) {
            ScreenTimeDay day = screentime::emptyDay(QDateTime(d, QTime(12, 0), berlin()), berlin());
            for (const auto& [id, c, h, s] : uses) {
                ScreenTimeApp a = day.apps.value(id);
                a.bundleID = id;
                a.name = id == "mpv" ? QStringLiteral("mpv\u202e\x1b[31m player") : id;
                a.category = c;
                a.hourly[h] += s;
                day.apps.insert(id, a);
            }
            return day;
        };
        tracker->setDays({dayWith(QDate(2026, 2, 24), {{"org.gnome.TextEditor", ScreenTimeCategory::productivity, 9, 3600}}),
                          dayWith(QDate(2026, 3, 2), {{"org.gnome.TextEditor", ScreenTimeCategory::productivity, 9, 7200}}),
                          dayWith(QDate(2026, 3, 3), {{"org.gnome.TextEditor", ScreenTimeCategory::productivity, 9, 3600},
                                                      {"mpv", ScreenTimeCategory::entertainment, 20, 10800}}),
                          dayWith(QDate(2026, 3, 4), {{"org.gnome.TextEditor", ScreenTimeCategory::productivity, 10, 1200}})});
    }
    double slotX(int i) const { return (i + 0.5) * page->slot(); }
};

} // namespace

TEST_F(PageFixture, AnEmptyHistoryShowsTodayAtZeroWithoutLiveMark)
{
    open();
    EXPECT_FALSE(page->canGoBack());
    EXPECT_FALSE(page->canGoForward());
    EXPECT_FALSE(page->hasData());
    EXPECT_EQ(page->headlineLabel(), "Today");
    EXPECT_EQ(page->headlineValue(), "0m");
    EXPECT_FALSE(page->live());
    EXPECT_TRUE(page->badge().isEmpty());
    EXPECT_TRUE(page->mostUsedEmpty());
    EXPECT_TRUE(page->legend().isEmpty());
    page->setRange(STRange::week);
    EXPECT_EQ(page->bars().size(), 7);
    EXPECT_EQ(page->headlineLabel(), "Daily average");
    EXPECT_TRUE(page->headlineTotal().isEmpty());
}

TEST_F(PageFixture, TodayIsLiveUntilABarIsHovered)
{
    fill();
    open();
    EXPECT_TRUE(page->live());
    EXPECT_EQ(page->headlineValue(), "20m");
    EXPECT_TRUE(page->canGoBack());
    page->hoverChart(slotX(10), 40);
    EXPECT_EQ(page->hovered(), 10);
    EXPECT_FALSE(page->live());
    EXPECT_EQ(page->headlineLabel(), QString::fromUtf8("10 – 11"));
    EXPECT_EQ(page->headlineValue(), "20m");
    page->leaveChart();
    EXPECT_TRUE(page->live());
    // Yesterday is not live.
    page->previous();
    EXPECT_FALSE(page->live());
    EXPECT_EQ(page->headlineLabel(), "Yesterday");
    EXPECT_EQ(page->headlineValue(), "4h");
    EXPECT_EQ(page->titleTooltip(), "Double-click to jump back to now");
    page->jumpToNow();
    EXPECT_EQ(page->offset(), 0);
}

TEST_F(PageFixture, TheWeekHeadlineAveragesActiveDaysAndNarrowsToACategory)
{
    fill();
    open();
    page->setRange(STRange::week);
    // 2 h + 4 h + 20 min over three active days.
    EXPECT_EQ(page->headlineLabel(), "Daily average");
    EXPECT_DOUBLE_EQ(page->headlineSeconds(), (7200.0 + 14400 + 1200) / 3);
    EXPECT_EQ(page->headlineTotal(), "6h 20m total");
    EXPECT_EQ(page->badge(), "change");
    EXPECT_EQ(page->badgeText(), "111% vs prev week");   // 7600 s against 3600 s
    EXPECT_TRUE(page->badgeUp());
    EXPECT_EQ(page->badgeTooltip(), "Daily average compared with the week before");

    page->enterCategory("entertainment");
    EXPECT_EQ(page->headlineLabel(), QString::fromUtf8("Daily average · Entertainment"));
    EXPECT_DOUBLE_EQ(page->headlineSeconds(), 10800.0 / 3);
    EXPECT_TRUE(page->badge().isEmpty());   // no badge while a category is focused
    // The most used list narrows to the category, with its name as plain text.
    const QVariantList apps = page->apps();
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps.first().toMap().value("name").toString(), "mpv player");
    // A late exit of another chip leaves the focus alone.
    page->exitCategory("productivity");
    EXPECT_EQ(page->categoryFocus(), ScreenTimeCategory::entertainment);
    page->clickCategory("productivity");
    page->exitCategory("entertainment");
    EXPECT_EQ(page->categoryFocus(), ScreenTimeCategory::productivity);
    page->clickCategory("productivity");
    EXPECT_FALSE(page->categoryFocus());
}

// A window recorded by its class ("XTerm": no entry has that id) draws the icon of the entry
// its class belongs to; one that belongs to none keeps the placeholder.
TEST_F(PageFixture, ARowRecordedByItsWindowClassDrawsItsEntrysIcon)
{
    ApplicationRegistry::setShared(&registry);
    registry.add(QStringLiteral("debian-xterm"), QStringLiteral("XTerm"), {QStringLiteral("System")});
    registry.classes.insert(QStringLiteral("XTerm"), QStringLiteral("debian-xterm"));
    ScreenTimeDay day = screentime::emptyDay(QDateTime(QDate(2026, 3, 4), QTime(12, 0), berlin()), berlin());
    for (const auto& [id, seconds] : {std::pair{"XTerm", 600.0}, std::pair{"Xlogo", 300.0}}) {
        ScreenTimeApp a;
        a.bundleID = QString::fromLatin1(id);
        a.name = a.bundleID;
        a.category = ScreenTimeCategory::other;
        a.hourly[9] = seconds;
        day.apps.insert(a.bundleID, a);
    }
    tracker->setDays({day});
    open();
    const QVariantList apps = page->apps();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps.at(0).toMap().value("id").toString(), "XTerm");
    EXPECT_EQ(apps.at(0).toMap().value("icon").toString(), "image://appicon/debian-xterm");
    EXPECT_EQ(apps.at(1).toMap().value("icon").toString(), QString());
    ApplicationRegistry::setShared(nullptr);
}

TEST_F(PageFixture, ClickingBarsAndWeeksSelectsAndClears)
{
    fill();
    open();
    page->setRange(STRange::week);
    page->clickChart(slotX(1), 40);
    EXPECT_EQ(page->selected(), 1);
    EXPECT_EQ(page->badge(), "clear");
    EXPECT_EQ(page->headlineLabel(), "Yesterday");
    EXPECT_EQ(page->model().scopeDays.size(), 1);
    page->leaveChart();
    EXPECT_EQ(page->headlineLabel(), "Yesterday");   // the click holds it
    page->clickChart(slotX(1), 40);
    EXPECT_FALSE(page->selected());
    page->clickChart(slotX(2), 40);
    page->clearSelection();
    EXPECT_FALSE(page->selected());
    page->clickChart(340, 40);   // the gutter
    EXPECT_FALSE(page->selected());

    page->setRange(STRange::month);
    EXPECT_EQ(page->offset(), 0);
    page->hoverChart(slotX(3), 100);   // the week label row
    EXPECT_EQ(page->hoveredWeek(), 1);
    EXPECT_EQ(page->headlineLabel(), QString::fromUtf8("2\u20138 Mar · daily avg"));
    page->clickChart(slotX(3), 100);
    EXPECT_EQ(page->selectedWeek(), 1);
    page->leaveChart();
    EXPECT_EQ(page->headlineLabel(), QString::fromUtf8("2\u20138 Mar · daily avg"));
    EXPECT_EQ(page->badge(), "clear");
    EXPECT_EQ(page->model().scopeDays.size(), 7);
    // A new range starts at now and forgets the bar and week selections, not the pin.
    page->clickCategory("social");
    page->setRange(STRange::day);
    EXPECT_FALSE(page->selectedWeek());
    EXPECT_EQ(page->pinnedCategory(), ScreenTimeCategory::social);
}

TEST_F(PageFixture, WhileTheHistoryLoadsThePageShowsItsEmptyStateAndFillsWhenItLands)
{
    fill();
    const QByteArray stored = screentime::encode(tracker->days());
    make();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stored);
    f.close();
    tracker->start();
    open();
    page->appear();   // a tick, already, while the days are read
    EXPECT_TRUE(page->loading());
    EXPECT_FALSE(page->hasData());
    EXPECT_FALSE(page->canGoBack());
    EXPECT_TRUE(page->mostUsedEmpty());
    clock.runPending();
    EXPECT_FALSE(page->loading());
    EXPECT_TRUE(page->hasData());
    EXPECT_TRUE(page->canGoBack());
    EXPECT_EQ(page->headlineValue(), "20m");
}

TEST_F(PageFixture, TheTrackerSamplesFasterWhileThePageIsShown)
{
    tracker->start();
    open();
    page->appear();
    EXPECT_EQ(tracker->liveViewers(), 1);
    EXPECT_DOUBLE_EQ(tracker->currentInterval(), 5);
    clock.advance(5);
    EXPECT_TRUE(page->live());
    EXPECT_EQ(page->headlineValue(), "0m");
    clock.advance(60);
    EXPECT_EQ(page->headlineValue(), "1m");   // redrawn as the tracker credits
    page->disappear();
    page->disappear();
    EXPECT_EQ(tracker->liveViewers(), 0);
    EXPECT_DOUBLE_EQ(tracker->currentInterval(), 30);
}

TEST_F(PageFixture, OpeningARowBringsItForwardOrStartsOnlyAnInstalledEntry)
{
    FrontmostApplication::setShared(&front);
    ApplicationRegistry::setShared(&registry);
    open();
    front.windowsOf = {"org.gnome.Terminal"};
    EXPECT_TRUE(page->openApp("org.gnome.Terminal"));
    EXPECT_TRUE(registry.launched.isEmpty());   // running: brought forward, not started again
    EXPECT_TRUE(page->openApp("mpv"));
    EXPECT_EQ(registry.launched, QStringList{"mpv"});
    // Ids the registry does not find in the application folders never run, whatever the
    // history file says.
    for (const QString& id : {QStringLiteral("/usr/bin/xterm"), QStringLiteral("XTerm"), QStringLiteral("../../bin/sh"),
                              QStringLiteral("mpv; rm -rf ~"), QString()})
        EXPECT_FALSE(page->openApp(id)) << id.toStdString();
    EXPECT_EQ(registry.launched, QStringList{"mpv"});
    FrontmostApplication::setShared(nullptr);
    ApplicationRegistry::setShared(nullptr);
}

// Names come from other programs' windows: one of megabytes shows a bounded part in the most
// used list, its tooltip and the longest focus tile; the history keeps it whole.
TEST_F(PageFixture, AHugeApplicationNameShowsABoundedPart)
{
    const QString name = QString(3'000'000, QLatin1Char('n'));
    ScreenTimeDay day = screentime::emptyDay(QDateTime(QDate(2026, 3, 4), QTime(12, 0), berlin()), berlin());
    ScreenTimeApp a;
    a.bundleID = QStringLiteral("huge");
    a.name = name;
    a.category = ScreenTimeCategory::productivity;
    a.hourly[9] += 1800;
    day.apps.insert(a.bundleID, a);
    day.longestRun = 1800;
    day.longestRunApp = name;
    tracker->setDays({day});
    open();
    const QVariantList apps = page->apps();
    ASSERT_FALSE(apps.isEmpty());
    const QString shown = apps.first().toMap().value("name").toString();
    EXPECT_EQ(shown.size(), labelTextLimit + 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("nnnn")));
    EXPECT_LE(apps.first().toMap().value("tooltip").toString().size(), labelTextLimit + 40);
    for (const STStatTile& tile : page->statTiles())
        EXPECT_LE(tile.sub.size(), labelTextLimit + 40);
}
