#include "app/ShellStateFixture.h"

#include <private/qfont_p.h>
#include <private/qsgsoftwarelayer_p.h>

#include "shell/VessaViewModel.h"
#include "duviv/PageHost.h"
#include "duviv/PageRouter.h"
#include "duviv/DuvivSettings.h"
#include "duviv/PanelHeightFitter.h"
#include "shell/FeatureRegistry.h"
#include "support/PrivateServices.h"
#include "shell/SymbolImageProvider.h"
#include "calendar/CalendarService.h"
#include "platform/VdirCalendarStore.h"
#include "tasks/TaskFocusManager.h"
#include "tasks/TaskStore.h"
#include "tasks/TasksCardModel.h"
#include "home/HomeCardModels.h"
#include "home/HomePageController.h"
#include "home/HomeSettings.h"
#include "platform/TypedSettings.h"
#include "tools/timers/TimersFeature.h"
#include "tools/timers/TimersStore.h"

#include <QDir>
#include <QFile>
#include <QPixmapCache>
#include <QPointer>
#include <QTemporaryDir>
#include <QScopeGuard>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickImageProvider>
#include <QQuickWindow>
#include <QSGTextureProvider>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace tindral;
using tindral::test::ShellStateFixture;

// ---- fitting rules -----------------------------------------------------------------------

TEST(PanelFit, FittedHeightsFollowTheBounds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        DuvivViews view;
        double measured;
        double closedHeight;
        bool rail;
        std::optional<double> expected;
    };
    const Row rows[] = {
        // Dock bar, H = 32: chrome 112, pages between 232 and 480, timers up to 600.
        {DuvivViews::weather, 50, 32, false, 232},
        {DuvivViews::weather, 200, 32, false, 312},
        {DuvivViews::weather, 368, 32, false, 480},
        {DuvivViews::weather, 1000, 32, false, 480},
        {DuvivViews::timers, 1000, 32, false, 600},
        {DuvivViews::timers, 50, 32, false, 232},
        {DuvivViews::timers, 420, 32, false, 532},
        // Rail: chrome 54, pages between 174 and 434 (content 380), timers up to 600.
        {DuvivViews::weather, 50, 32, true, 174},
        {DuvivViews::weather, 1000, 32, true, 434},
        {DuvivViews::timers, 1000, 32, true, 600},
        // The header row is never lower than 34; a taller closed notch raises it.
        {DuvivViews::notes, 50, 0, false, 232},
        {DuvivViews::notes, 50, 40, false, 238},
        // Measurements of 10 or less, or not a number, change nothing.
        {DuvivViews::weather, 10, 32, false, std::nullopt},
        {DuvivViews::weather, 10.5, 32, false, 232},
        {DuvivViews::weather, 0, 32, false, std::nullopt},
        {DuvivViews::weather, -40, 32, false, std::nullopt},
        {DuvivViews::weather, nan, 32, false, std::nullopt},
        {DuvivViews::weather, inf, 32, false, std::nullopt},
    };
    for (const Row& r : rows) {
        const auto fit = panelfit::fitFor(r.view, r.measured, r.closedHeight, r.rail);
        SCOPED_TRACE(r.view.rawValue().toStdString() + " measured " + std::to_string(r.measured) +
                     (r.rail ? " rail" : " bar"));
        ASSERT_EQ(fit.has_value(), r.expected.has_value());
        if (fit)
            EXPECT_DOUBLE_EQ(fit->height, *r.expected);
    }

    EXPECT_EQ(panelfit::fitFor(DuvivViews::timers, 300, 32, false)->spring, (SpringParameters{0.42, 0.86}));
    EXPECT_EQ(panelfit::fitFor(DuvivViews::notes, 300, 32, false)->spring, (SpringParameters{0.25, 1.0}));
    EXPECT_EQ(panelfit::shelfFit().height, 460);

    EXPECT_EQ(panelfit::measuringWidth(true, false), 578);
    EXPECT_EQ(panelfit::measuringWidth(false, false), 568);
    EXPECT_EQ(panelfit::measuringWidth(true, true), 522);
    EXPECT_EQ(panelfit::measuringWidth(false, true), 512);
}

TEST(PanelFit, TimersSignatureNamesIdsStatesAndLaps)
{
    TimerItem a;
    a.id = QStringLiteral("a");
    a.status = TimerStatus::running;
    TimerItem b;
    b.id = QStringLiteral("b");
    b.status = TimerStatus::paused;
    b.laps = {3.5};
    EXPECT_EQ(timersfeature::timersSignature({a, b}), QStringList({"a|running|false", "b|paused|true"}));
    // A tick moves the end time, not the signature.
    TimerItem ticked = a;
    ticked.endsAt = QDateTime::fromSecsSinceEpoch(1000);
    ticked.banked = 12;
    EXPECT_EQ(timersfeature::timersSignature({ticked}), timersfeature::timersSignature({a}));
    EXPECT_NE(timersfeature::timersSignature({b, a}), timersfeature::timersSignature({a, b}));
}

// ---- open-panel layout rules -----------------------------------------------------------------

TEST(OpenPanelRules, PageAreaSizeFadeSearchAndTopRow)
{
    EXPECT_EQ(openpanel::headerHeight(32), 34);
    EXPECT_EQ(openpanel::headerHeight(38), 38);
    EXPECT_EQ(openpanel::pageAreaHeight(460, 32), 406);
    EXPECT_EQ(openpanel::pageAreaHeight(232, 38), 174);
    EXPECT_EQ(openpanel::pageAreaHeight(30, 32), 0);

    const std::pair<double, double> fades[] = {{0, 1.0}, {2, 0.8}, {-2, 0.8}, {5, 0.7}, {-5, 0.7}, {40, 0.7}};
    for (auto [progress, opacity] : fades)
        EXPECT_NEAR(openpanel::pageAreaOpacity(progress), opacity, 1e-12) << progress;

    EXPECT_FALSE(openpanel::showsSearchOverlay(true, DuvivViews::home));
    EXPECT_TRUE(openpanel::showsSearchOverlay(true, DuvivViews::timers));
    EXPECT_FALSE(openpanel::showsSearchOverlay(false, DuvivViews::timers));

    auto peek = [](bool show, SneakContentType type) { return SneakPeek{show, type, 0.5, QString()}; };
    using S = SneakContentType;
    struct Row {
        SneakPeek peek;
        DuvivState state;
        bool hideOnClosed;
        SneakPeekStyle style;
        bool hugs;
    };
    const Row rows[] = {
        {peek(true, S::volume), DuvivState::closed, true, SneakPeekStyle::inlineStyle, true},
        {peek(true, S::music), DuvivState::closed, false, SneakPeekStyle::standard, true},
        {peek(true, S::music), DuvivState::closed, false, SneakPeekStyle::inlineStyle, false},
        {peek(true, S::music), DuvivState::closed, true, SneakPeekStyle::standard, false},
        {peek(false, S::volume), DuvivState::closed, false, SneakPeekStyle::standard, false},
        {peek(true, S::volume), DuvivState::open, false, SneakPeekStyle::standard, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(openpanel::topRowUsesIdealSize(r.peek, r.state, r.hideOnClosed, r.style), r.hugs)
            << caseName(r.peek.type).toStdString() << " " << caseName(r.state).toStdString();
}

// ---- the page table ------------------------------------------------------------------------------

TEST(PageTable, EveryPageMapsToItsViewOrThePlaceholder)
{
    const std::pair<DuvivViews::Value, const char*> expected[] = {
        {DuvivViews::home, "DuvivHomeView"},          {DuvivViews::shelf, "ShelfView"},
        {DuvivViews::revenue, "RevenuePrototypeView"}, {DuvivViews::analytics, "AnalyticsView"},
        {DuvivViews::calendarHub, "CalendarPrototypeView"}, {DuvivViews::timers, "TimersView"},
        {DuvivViews::stats, "StatsView"},             {DuvivViews::screentime, "ScreenTimeView"},
        {DuvivViews::weather, "WeatherView"},         {DuvivViews::clipboard, "ClipboardView"},
        {DuvivViews::notes, "NotesView"},             {DuvivViews::files, "FilesView"},
        {DuvivViews::emoji, "EmojiView"},             {DuvivViews::sounds, "SoundsView"},
        {DuvivViews::message, "MessageView"},         {DuvivViews::claude, "ClaudeView"},
        {DuvivViews::units, "UnitsView"},
    };
    ASSERT_EQ(std::size(expected), size_t(DuvivViews::allCases().size()));
    ASSERT_TRUE(qmlTypeExists(QString::fromLatin1(kPagePlaceholderModule), QString::fromLatin1(kPagePlaceholder)));
    for (auto [view, component] : expected) {
        const PageRoute route = pageRoute(view);
        EXPECT_EQ(route.view, DuvivViews(view));
        EXPECT_EQ(route.component, QString::fromLatin1(component));
        EXPECT_EQ(route.scrollable, view == DuvivViews::home || view == DuvivViews::stats) << component;
        // What the router builds is the page itself once it exists, else the placeholder.
        const QString routed = routedComponent(view);
        EXPECT_TRUE(QFile::exists(routedUrl(view).toString().mid(3))) << component;
        EXPECT_EQ(routed == route.component, qmlTypeExists(route.module, route.component)) << component;
        EXPECT_EQ(routesToPlaceholder(view), routed == QString::fromLatin1(kPagePlaceholder)) << component;
    }
    EXPECT_FALSE(qmlTypeExists(QStringLiteral("Tindral/Duviv"), QString()));

    EXPECT_EQ(pageRoute(DuvivViews::timers).properties.value("bodyHeight").toDouble(), 288);
    EXPECT_EQ(pageRoute(DuvivViews::timers).properties.value("appeared"), QVariant(false));
    EXPECT_EQ(pageRoute(DuvivViews::claude).properties.value("bodyHeight").toDouble(), 252);
    EXPECT_EQ(pageRoute(DuvivViews::shelf).properties.value("spacing").toDouble(), 8);
    EXPECT_EQ(pageRoute(DuvivViews::stats).properties.value("metric").toString(), "cpu");
    EXPECT_EQ(pageRoute(DuvivViews::calendarHub).properties.value("navigatorMode").toString(), "week");
}

// ---- the router and the fitter on a real view model -------------------------------------------

namespace {

class OpenPanelTest : public ShellStateFixture {
protected:
    void SetUp() override
    {
        ShellStateFixture::SetUp();
        TaskFocusManager::setShared(&focus);
        TimersStore::setShared(&timers);
        clock.runPending();
        // The external monitor: a closed notch no higher than 34, so the header row is 34.
        vm = std::make_unique<VessaViewModel>(test::uuidOf(test::externalMonitor()));
        clock.runPending();
        fitter.setVm(vm.get());
        fitter.setMeasurer([this](DuvivViews view, double width) -> std::optional<double> {
            measured.append({view, width});
            return natural;
        });
        QObject::connect(&fitter, &PanelHeightFitter::fitted, [this](double h) { fits.append(h); });
    }
    void TearDown() override
    {
        fitter.setActive(false);
        vm.reset();
        TimersStore::setShared(nullptr);
        TaskFocusManager::setShared(nullptr);
        ShellStateFixture::TearDown();
    }
    double height() const { return vm->duvivSize().height(); }
    // Opens on `page` with the page area on screen, as the panel does.
    void openOn(DuvivViews page)
    {
        coordinator->setCurrentView(page);
        vm->open();
        fitter.setActive(true);
        QCoreApplication::processEvents();
    }

    TaskFocusManager focus;
    TimersStore timers;
    std::unique_ptr<VessaViewModel> vm;
    PanelHeightFitter fitter;
    std::optional<double> natural = 50;
    QList<std::pair<DuvivViews, double>> measured;
    QList<double> fits;
};

} // namespace

TEST_F(OpenPanelTest, OpeningFitsOnceAndStoresTheHeightPerPage)
{
    ASSERT_LE(vm->effectiveClosedDuvivHeight(), 34);
    // Closed: nothing is measured or stored.
    fitter.fitOpenHeight();
    EXPECT_TRUE(measured.isEmpty());

    coordinator->setCurrentView(DuvivViews::weather);
    vm->open();
    EXPECT_EQ(height(), 460);
    fitter.setActive(true);
    EXPECT_TRUE(measured.isEmpty());   // on the next turn, once the page area is built
    QCoreApplication::processEvents();
    ASSERT_EQ(measured.size(), 1);
    EXPECT_EQ(measured[0].first, DuvivViews(DuvivViews::weather));
    EXPECT_EQ(measured[0].second, 578);
    EXPECT_EQ(height(), 232);
    EXPECT_EQ(vm->fittedHeight(DuvivViews::weather), 232);
    EXPECT_EQ(fitter.springResponse(), 0.25);

    // The same height again is not applied again.
    fitter.fitOpenHeight();
    EXPECT_EQ(fits, QList<double>({232}));

    // Closing and reopening starts at the stored height.
    fitter.setActive(false);
    vm->close();
    coordinator->setCurrentView(DuvivViews::weather);
    vm->open();
    EXPECT_EQ(height(), 232);
}

TEST_F(OpenPanelTest, ShelfIsNeverMeasuredAndTinyOrBrokenMeasurementsChangeNothing)
{
    openOn(DuvivViews::shelf);
    EXPECT_TRUE(measured.isEmpty());
    EXPECT_TRUE(fits.isEmpty());   // already 460
    EXPECT_EQ(height(), 460);

    natural = 1000;
    coordinator->setCurrentView(DuvivViews::timers);
    EXPECT_EQ(height(), 600);
    EXPECT_EQ(fitter.springResponse(), 0.42);
    EXPECT_EQ(fitter.springDampingFraction(), 0.86);
    coordinator->setCurrentView(DuvivViews::shelf);
    EXPECT_EQ(height(), 460);
    EXPECT_EQ(measured.size(), 1);

    for (std::optional<double> bad : {std::optional<double>(8), std::optional<double>(10),
                                      std::optional<double>(std::nan("")), std::optional<double>()}) {
        natural = bad;
        coordinator->setCurrentView(DuvivViews::notes);
        EXPECT_EQ(height(), 460);
        EXPECT_FALSE(vm->fittedHeight(DuvivViews::notes).has_value());
        coordinator->setCurrentView(DuvivViews::shelf);
    }
}

TEST_F(OpenPanelTest, TriggersRefitWhileOnScreenOnly)
{
    openOn(DuvivViews::notes);
    EXPECT_EQ(height(), 232);
    measured.clear();

    // The dock turning into a rail: measured 56 narrower, fitted without the bar.
    coordinator->setProtoDockVertical(true);
    ASSERT_EQ(measured.size(), 1);
    EXPECT_EQ(measured[0].second, 522);
    EXPECT_EQ(height(), 174);
    natural = 1000;
    coordinator->setProtoDockVertical(false);
    EXPECT_EQ(height(), 480);

    // Focus sessions: only the turn from none to some, and back, re-fits.
    measured.clear();
    TaskFocusState session;
    session.taskID = QStringLiteral("t1");
    focus.setSessions({session});
    EXPECT_EQ(measured.size(), 1);
    TaskFocusState second = session;
    second.taskID = QStringLiteral("t2");
    focus.setSessions({session, second});
    EXPECT_EQ(measured.size(), 1);
    focus.setSessions({});
    EXPECT_EQ(measured.size(), 2);

    // Timers publishing without a change of signature (a tick) re-fit nothing, even on
    // the timers page.
    coordinator->setCurrentView(DuvivViews::timers);
    measured.clear();
    emit timers.itemsChanged();
    EXPECT_TRUE(measured.isEmpty());

    // Off screen nothing fires; coming back on screen measures once, on the next turn.
    fitter.setActive(false);
    coordinator->setCurrentView(DuvivViews::notes);
    focus.setSessions({session});
    coordinator->setProtoDockVertical(true);
    EXPECT_TRUE(measured.isEmpty());
    fitter.setActive(true);
    fitter.setActive(false);
    fitter.setActive(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(measured.size(), 1);
    // The sessions present on coming back are the baseline, not a change.
    focus.setSessions({session, second});
    EXPECT_EQ(measured.size(), 1);
}

TEST_F(OpenPanelTest, RouterClosesTheHeaderSearchOnPageChangeAndWhenLeaving)
{
    PageRouter router;
    router.setVm(vm.get());
    coordinator->setCurrentView(DuvivViews::home);
    vm->open();
    router.setActive(true);

    coordinator->setHeaderSearchOpen(true);
    EXPECT_FALSE(router.searchOverlayVisible());   // home has a search field of its own
    coordinator->setCurrentView(DuvivViews::timers);
    EXPECT_FALSE(coordinator->headerSearchOpen());
    coordinator->setHeaderSearchOpen(true);
    EXPECT_TRUE(router.searchOverlayVisible());
    router.dismissSearch();
    EXPECT_FALSE(coordinator->headerSearchOpen());

    coordinator->setHeaderSearchOpen(true);
    router.setActive(false);
    EXPECT_FALSE(coordinator->headerSearchOpen());

    // Not on screen: page changes leave the search alone.
    coordinator->setHeaderSearchOpen(true);
    coordinator->setCurrentView(DuvivViews::notes);
    EXPECT_TRUE(coordinator->headerSearchOpen());

    router.setActive(true);
    {
        PageRouter gone;
        gone.setVm(vm.get());
        gone.setActive(true);
        coordinator->setHeaderSearchOpen(true);
    }
    EXPECT_FALSE(coordinator->headerSearchOpen());

    EXPECT_EQ(router.currentView(), "notes");
    EXPECT_EQ(router.title(), "Notes");
    EXPECT_EQ(router.headerHeight(), 34);
    EXPECT_EQ(router.pageAreaHeight(), 460 - 54);
    router.setGestureProgress(-5);
    EXPECT_NEAR(router.pageOpacity(), 0.7, 1e-12);
}

// After closing, the page area leaves as it stood: at the open panel's height and on the page it
// was closed on, though the model takes the closed size and picks the next opening's page at
// once. The next opening shows that page, at its own height.
TEST_F(OpenPanelTest, ThePageAreaLeavesAsItStoodAndTheNextOpeningShowsTheNextPage)
{
    PageRouter router;
    router.setVm(vm.get());
    EXPECT_EQ(router.pageAreaHeight(), 0);   // never opened
    coordinator->setOpenLastTabByDefault(false);
    vm->setFittedHeight(300);                // closed: not stored
    coordinator->setCurrentView(DuvivViews::weather);
    vm->open();
    router.setActive(true);
    vm->setFittedHeight(232);
    ASSERT_EQ(router.pageAreaHeight(), 232 - 54);
    QStringList announced;
    QObject::connect(&router, &PageRouter::pageChanged, [&] { announced << router.currentView(); });

    vm->close();
    router.setActive(false);
    ASSERT_EQ(coordinator->currentView(), DuvivViews(DuvivViews::home));   // the next opening's
    EXPECT_EQ(router.currentView(), "weather");
    EXPECT_EQ(router.pageAreaHeight(), 232 - 54);
    // Changes while closed are the next opening's too.
    coordinator->setCurrentView(DuvivViews::notes);
    EXPECT_EQ(router.currentView(), "weather");
    EXPECT_TRUE(announced.isEmpty());

    vm->open();
    EXPECT_EQ(router.currentView(), "notes");
    EXPECT_EQ(announced, QStringList{"notes"});
    EXPECT_EQ(router.pageAreaHeight(), 460 - 54);
    coordinator->setCurrentView(DuvivViews::weather);
    EXPECT_EQ(router.pageAreaHeight(), 460 - 54);   // the model's size, until it is fitted again
    EXPECT_EQ(announced, QStringList({"notes", "weather"}));
}

// ---- the QML side: page host and open panel ----------------------------------------------------

namespace {

// A stand-in page routed to its view for as long as this lives; the view's own page after.
class PageStandIn {
public:
    explicit PageStandIn(PageRegistration page)
        : m_saved(FeatureRegistry::shared().page(page.view))
    {
        FeatureRegistry::shared().addPage(std::move(page));
    }
    ~PageStandIn()
    {
        if (m_saved)
            FeatureRegistry::shared().addPage(*m_saved);
    }
    PageStandIn(const PageStandIn&) = delete;
    PageStandIn& operator=(const PageStandIn&) = delete;

private:
    std::optional<PageRegistration> m_saved;
};

class OpenPanelQmlTest : public OpenPanelTest {
protected:
    void SetUp() override
    {
        OpenPanelTest::SetUp();
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    }
    void TearDown() override
    {
        engine.reset();
        OpenPanelTest::TearDown();
    }
    // A page host showing the weather page, 500 by 300, named "host".
    std::unique_ptr<QObject> makeHost()
    {
        return make("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\n"
                    "Item { property var vm\n"
                    "  PageHost { objectName: 'host'; page: 'weather'; vm: parent.vm; width: 500; height: 300 } }");
    }
    std::unique_ptr<QObject> make(const QByteArray& qml)
    {
        QQmlComponent component(engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Page.qml")));
        if (!component.isReady()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{QStringLiteral("vm"), QVariant::fromValue(static_cast<QObject*>(vm.get()))}}));
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }
    // The open panel in a window, as it always is (a page's shapes are laid out for one),
    // and its page host; null after a failure.
    struct PanelInWindow {
        std::unique_ptr<QObject> root;
        PageHost* host = nullptr;
        QQuickWindow window;
        ~PanelInWindow()
        {
            if (root)
                qobject_cast<QQuickItem*>(root.get())->setParentItem(nullptr);
        }
    };
    std::unique_ptr<PanelInWindow> panelInWindow()
    {
        auto panel = std::make_unique<PanelInWindow>();
        panel->root = make("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\n"
                           "OpenPanel { width: 578 }");
        if (!panel->root)
            return nullptr;
        panel->host = panel->root->findChild<PageHost*>();
        if (!panel->host) {
            ADD_FAILURE() << "no page host in the open panel";
            return nullptr;
        }
        panel->window.resize(640, 620);
        qobject_cast<QQuickItem*>(panel->root.get())->setParentItem(panel->window.contentItem());
        panel->window.show();
        if (!QTest::qWaitForWindowExposed(&panel->window)) {
            ADD_FAILURE() << "the panel's window was not shown";
            return nullptr;
        }
        return panel;
    }
    std::unique_ptr<QQmlEngine> engine;
};

} // namespace

TEST_F(OpenPanelQmlTest, HostBuildsFreshPagesAndMeasuresAnOffScreenCopy)
{
    auto root = makeHost();
    ASSERT_TRUE(root);
    auto* host = root->findChild<PageHost*>(QStringLiteral("host"));
    ASSERT_TRUE(host);
    QPointer<QQuickItem> first = host->pageItem();
    ASSERT_TRUE(first);
    // Not built yet, so the placeholder, told which page it stands for.
    EXPECT_EQ(host->isPlaceholder(), routesToPlaceholder(DuvivViews::weather));
    if (host->isPlaceholder()) {
        EXPECT_EQ(first->property("title").toString(), "Weather");
        EXPECT_EQ(first->property("symbol").toString(), "cloud.sun.fill");
        EXPECT_EQ(first->property("isDuvivMeasuring"), QVariant(false));
    }
    EXPECT_EQ(first->size(), QSizeF(500, 300));
    EXPECT_GT(host->naturalHeight(), 10);

    const auto h = host->measure(DuvivViews::notes, 522);
    ASSERT_TRUE(h);
    EXPECT_GT(*h, 10);
    EXPECT_EQ(host->pageItem(), first.data());   // the shown page is left alone
    EXPECT_EQ(host->childItems().size(), 2);     // the page and the hidden measuring holder

    host->setPage(QStringLiteral("notes"));
    EXPECT_NE(host->pageItem(), first.data());
    EXPECT_FALSE(first->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);   // the old page is gone

    host->setPage(QStringLiteral("no such page"));
    EXPECT_EQ(host->pageItem(), nullptr);
}

// A page that declares `pageShown` is kept built when the panel closes on it: hidden, its
// menus closed, told it left; opening again on it shows that same page, told it is back and
// handed what a new build would be (the view model, the colour scheme, its row's starting
// values as they are now). It is let go after the keep time; opening on another page lets it
// go and builds that one; a page that does not declare it is never kept.
TEST_F(OpenPanelQmlTest, HostKeepsAClosedPageThatDeclaresItAndTellsIt)
{
    QQmlPropertyMap counts;
    counts.insert(QStringLiteral("appeared"), 0);
    counts.insert(QStringLiteral("disappeared"), 0);
    counts.insert(QStringLiteral("inView"), 0);
    engine->rootContext()->setContextProperty(QStringLiteral("counts"), &counts);
    auto appeared = [&] { return counts.value(QStringLiteral("appeared")).toInt(); };
    auto disappeared = [&] { return counts.value(QStringLiteral("disappeared")).toInt(); };

    QString label = QStringLiteral("first");
    const PageStandIn notes({DuvivViews::notes, QStringLiteral("TindralTest"), QStringLiteral("KeptPage"), false,
                             [&label] { return QVariantMap{{QStringLiteral("label"), label}}; }});
    const PageStandIn units({DuvivViews::units, QStringLiteral("TindralTest"), QStringLiteral("FreshPage"), false, {}});
    auto flush = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };

    auto root = make("import QtQuick\nimport Tindral.Duviv\n"
                     "Item { property var vm\n"
                     "  PageHost { objectName: 'host'; page: 'notes'; vm: parent.vm; width: 500; height: 300 } }");
    ASSERT_TRUE(root);
    QQuickWindow window;   // the menu opens in a window's overlay
    window.resize(600, 400);
    qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    auto unparent = qScopeGuard([&] { qobject_cast<QQuickItem*>(root.get())->setParentItem(nullptr); });
    auto* host = root->findChild<PageHost*>(QStringLiteral("host"));
    ASSERT_TRUE(host);
    QPointer<QQuickItem> page = host->pageItem();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->property("label").toString(), "first");
    EXPECT_EQ(page->property("pageShown"), QVariant(true));
    EXPECT_EQ(appeared(), 1);
    EXPECT_EQ(disappeared(), 0);
    // An off-screen copy measured is never told it is shown, and nothing in it comes into
    // view, not even as it is dropped.
    const int inView = counts.value(QStringLiteral("inView")).toInt();
    ASSERT_TRUE(host->measureCopy(DuvivViews::notes, 500));
    EXPECT_EQ(appeared(), 1);
    EXPECT_EQ(disappeared(), 0);
    EXPECT_EQ(counts.value(QStringLiteral("inView")).toInt(), inView);

    page->setProperty("label", QStringLiteral("changed on the page"));
    auto* menu = page->property("menu").value<QObject*>();
    ASSERT_TRUE(menu);
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(test::waitUntil([&] { return menu->property("opened").toBool(); }));

    // Closing: kept, hidden, told; the host shows no page.
    host->setPage(QString());
    flush();
    ASSERT_TRUE(page);
    EXPECT_EQ(host->keptItem(), page.data());
    EXPECT_EQ(host->pageItem(), nullptr);
    EXPECT_EQ(host->naturalHeight(), 0);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(page->property("pageShown"), QVariant(false));
    EXPECT_FALSE(menu->property("opened").toBool());
    EXPECT_EQ(appeared(), 1);
    EXPECT_EQ(disappeared(), 1);

    // While closed, what a new build would be handed changes; it reaches the kept page.
    host->setDarkMode(false);
    EXPECT_EQ(page->property("darkMode"), QVariant(false));
    host->setVm(nullptr);
    EXPECT_EQ(page->property("vm").value<QObject*>(), nullptr);
    host->setVm(vm.get());
    label = QStringLiteral("second");
    clock.advance(PageHost::kKeepClosedSeconds - 1);
    flush();
    ASSERT_TRUE(page);

    // Opening again on it: the same page, shown and told, as a new build would stand.
    host->setPage(QStringLiteral("notes"));
    EXPECT_EQ(host->pageItem(), page.data());
    EXPECT_EQ(host->keptItem(), nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->property("pageShown"), QVariant(true));
    EXPECT_EQ(page->property("label").toString(), "second");
    EXPECT_EQ(page->property("darkMode"), QVariant(false));
    EXPECT_EQ(page->property("vm").value<QObject*>(), vm.get());
    EXPECT_EQ(page->size(), QSizeF(500, 300));
    EXPECT_EQ(host->naturalHeight(), 120);
    EXPECT_EQ(appeared(), 2);
    EXPECT_EQ(disappeared(), 1);
    // The keep time no longer runs for the page shown.
    clock.advance(PageHost::kKeepClosedSeconds + 1);
    flush();
    EXPECT_EQ(host->pageItem(), page.data());

    // Another page while open: built anew, the shown one goes as it stands (told once).
    host->setPage(QStringLiteral("units"));
    flush();
    EXPECT_FALSE(page);
    EXPECT_EQ(disappeared(), 2);

    // Kept past the keep time: let go, told nothing more; the next opening builds anew.
    host->setPage(QStringLiteral("notes"));
    page = host->pageItem();
    ASSERT_TRUE(page);
    EXPECT_EQ(appeared(), 3);
    host->setPage(QString());
    EXPECT_EQ(disappeared(), 3);
    clock.advance(PageHost::kKeepClosedSeconds + 0.5);
    flush();
    EXPECT_FALSE(page);
    EXPECT_EQ(host->keptItem(), nullptr);
    EXPECT_EQ(disappeared(), 3);
    host->setPage(QStringLiteral("notes"));
    page = host->pageItem();
    ASSERT_TRUE(page);
    EXPECT_EQ(appeared(), 4);

    // Closed, then opened on another page: the kept one goes, the other is built.
    host->setPage(QString());
    host->setPage(QStringLiteral("units"));
    flush();
    EXPECT_FALSE(page);
    EXPECT_EQ(host->keptItem(), nullptr);
    EXPECT_EQ(disappeared(), 4);
    QPointer<QQuickItem> fresh = host->pageItem();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(host->naturalHeight(), 80);

    // A page that does not declare it goes at closing.
    host->setPage(QString());
    flush();
    EXPECT_FALSE(fresh);
    EXPECT_EQ(host->keptItem(), nullptr);
    EXPECT_EQ(host->pageItem(), nullptr);
    EXPECT_EQ(appeared(), 4);
    EXPECT_EQ(disappeared(), 4);
}

namespace {

// Draws a small square and counts what it was asked for.
class CountingImageProvider : public QQuickImageProvider {
public:
    explicit CountingImageProvider(int* requests) : QQuickImageProvider(QQuickImageProvider::Image), requests(requests) {}
    QImage requestImage(const QString&, QSize* size, const QSize&) override
    {
        ++*requests;
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        if (size)
            *size = image.size();
        return image;
    }
    int* requests;
};

} // namespace

// A page left behind gives back what it built: its items go at once, and the pictures it
// drew stay in the engine's picture cache (its icons' in the pixmap cache, its fonts' glyphs
// in the font cache) only while its compiled view is kept (coming straight back draws them from there), then go with it.
TEST_F(OpenPanelQmlTest, APageLeftBehindGivesBackItsItemsAndPictures)
{
    int requests = 0;
    engine->addImageProvider(QStringLiteral("counted"), new CountingImageProvider(&requests));
    const PageStandIn units({DuvivViews::units, QStringLiteral("TindralTest"), QStringLiteral("PicturePage"), false, {}});
    auto flush = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };

    auto root = make("import QtQuick\nimport Tindral.Duviv\n"
                     "Item { property var vm\n"
                     "  PageHost { objectName: 'host'; page: 'units'; vm: parent.vm; width: 500; height: 300 } }");
    ASSERT_TRUE(root);
    auto* host = root->findChild<PageHost*>(QStringLiteral("host"));
    ASSERT_TRUE(host);
    QPointer<QQuickItem> page = host->pageItem();
    ASSERT_TRUE(page);
    EXPECT_EQ(requests, 1);
    ASSERT_EQ(page->childItems().size(), 1);
    QPointer<QQuickItem> picture = page->childItems().first();
    // What the page's icons left in the pixmap cache (an icon keeps each size drawn there).
    const QString iconKey = QStringLiteral("test-icon-drawn-by-the-page");
    QPixmap icon(16, 16);
    icon.fill(Qt::blue);
    ASSERT_TRUE(QPixmapCache::insert(iconKey, icon));
    // And a font it drew with, at a size nothing else uses.
    const auto fontKept = [] {
        for (auto it = QFontCache::instance()->engineCache.cbegin(); it != QFontCache::instance()->engineCache.cend(); ++it)
            if (it.key().def.pixelSize == 93)
                return true;
        return false;
    };
    {
        QFont font;
        font.setPixelSize(93);
        ASSERT_GT(QFontMetrics(font).height(), 0);
    }
    ASSERT_TRUE(fontKept());

    // Left and opened again soon: the items went, the picture is drawn from the cache.
    host->setPage(QString());
    flush();
    EXPECT_FALSE(page);
    EXPECT_FALSE(picture);
    clock.advance(PageHost::kComponentKeepSeconds - 5);
    host->setPage(QStringLiteral("units"));
    page = host->pageItem();
    ASSERT_TRUE(page);
    EXPECT_EQ(requests, 1);
    QPixmap found;
    EXPECT_TRUE(QPixmapCache::find(iconKey, &found));

    // Left for longer than its compiled view is kept: the picture went with it, and the icons'
    // pixmaps.
    host->setPage(QString());
    flush();
    clock.advance(PageHost::kComponentKeepSeconds + 1);
    flush();
    EXPECT_FALSE(QPixmapCache::find(iconKey, &found));
    EXPECT_FALSE(fontKept());
    host->setPage(QStringLiteral("units"));
    ASSERT_TRUE(host->pageItem());
    EXPECT_EQ(requests, 2);
}

// A page registered to be prepared ahead is compiled and built once off screen a while
// after the host starts; others are not. While a page is shown then, it is prepared a while
// after the host shows none, the page shown left alone meanwhile.
TEST_F(OpenPanelQmlTest, HostPreparesMarkedPagesInIdleTime)
{
    FeatureRegistry& registry = FeatureRegistry::shared();
    const QList<DuvivViews> savedToPrepare = registry.pagesToPrepare();
    for (DuvivViews v : savedToPrepare)
        registry.prepareAhead(v, false);
    const PageStandIn notes(
        {DuvivViews::notes, QStringLiteral("Tindral/Duviv"), QStringLiteral("PagePlaceholder"), false, {}});
    registry.prepareAhead(DuvivViews::notes);
    auto restore = qScopeGuard([&] {
        registry.prepareAhead(DuvivViews::notes, false);
        for (DuvivViews v : savedToPrepare)
            registry.prepareAhead(v);
    });

    auto root = makeHost();
    ASSERT_TRUE(root);
    auto* host = root->findChild<PageHost*>(QStringLiteral("host"));
    ASSERT_TRUE(host);
    QPointer<QQuickItem> shown = host->pageItem();
    ASSERT_TRUE(shown);

    auto closed = make("import QtQuick\nimport Tindral.Duviv\n"
                       "Item { property var vm\n"
                       "  PageHost { objectName: 'host'; vm: parent.vm; width: 500; height: 300 } }");
    ASSERT_TRUE(closed);
    auto* idle = closed->findChild<PageHost*>(QStringLiteral("host"));
    ASSERT_TRUE(idle);

    clock.advance(PageHost::kPrepareAheadSeconds - 0.5);
    EXPECT_TRUE(idle->preparedPages().isEmpty());
    clock.advance(1);
    // The type is compiled on the engine's loader thread, which answers through the event loop.
    EXPECT_TRUE(test::waitUntil([&] { return !idle->preparedPages().isEmpty(); }));
    EXPECT_EQ(idle->preparedPages(), QList<DuvivViews>{DuvivViews::notes});
    EXPECT_EQ(idle->childItems().size(), 1);   // the hidden holder the copy was built in

    // The host showing a page waits for it to go.
    QCoreApplication::processEvents();
    EXPECT_TRUE(host->preparedPages().isEmpty());
    EXPECT_EQ(host->copiesBuilt(), 0);
    EXPECT_EQ(host->pageItem(), shown.data());
    EXPECT_TRUE(shown->isVisible());
    host->setPage(QString());
    clock.advance(PageHost::kPrepareAfterClosingSeconds - 0.5);
    EXPECT_TRUE(host->preparedPages().isEmpty());
    host->setPage(QStringLiteral("weather"));   // opened again before: still not
    clock.advance(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(host->preparedPages().isEmpty());
    host->setPage(QString());
    clock.advance(PageHost::kPrepareAfterClosingSeconds + 0.5);
    EXPECT_TRUE(test::waitUntil([&] { return !host->preparedPages().isEmpty(); }));
    EXPECT_EQ(host->preparedPages(), QList<DuvivViews>{DuvivViews::notes});
}

// A type registered to be loaded ahead is loaded soon after the host starts, on the engine's
// loader thread, and nothing is built from it.
TEST_F(OpenPanelQmlTest, HostLoadsMarkedTypesSoonAfterStartAndBuildsNothing)
{
    FeatureRegistry& registry = FeatureRegistry::shared();
    const QList<QPair<QString, QString>> saved = registry.typesToLoad();
    for (const auto& [module, component] : saved)
        registry.loadAhead(module, component, false);
    registry.loadAhead(QStringLiteral("TindralTest"), QStringLiteral("FreshPage"));
    registry.loadAhead(QStringLiteral("TindralTest"), QStringLiteral("NoSuchType"));
    auto restore = qScopeGuard([&] {
        registry.loadAhead(QStringLiteral("TindralTest"), QStringLiteral("FreshPage"), false);
        registry.loadAhead(QStringLiteral("TindralTest"), QStringLiteral("NoSuchType"), false);
        for (const auto& [module, component] : saved)
            registry.loadAhead(module, component);
    });
    const QUrl url = qmlTypeUrl(QStringLiteral("TindralTest"), QStringLiteral("FreshPage"));

    auto root = makeHost();
    ASSERT_TRUE(root);
    auto* host = root->findChild<PageHost*>(QStringLiteral("host"));
    ASSERT_TRUE(host);
    const qsizetype children = host->childItems().size();

    clock.advance(PageHost::kLoadAheadSeconds - 0.5);
    EXPECT_FALSE(host->readyTypes().contains(url));
    clock.advance(1);
    EXPECT_TRUE(test::waitUntil([&] { return host->readyTypes().contains(url); }));
    EXPECT_EQ(host->readyTypes(), QList<QUrl>{url});
    EXPECT_EQ(host->copiesBuilt(), 0);
    EXPECT_TRUE(host->preparedPages().isEmpty());
    EXPECT_EQ(host->childItems().size(), children);
}

// Opening on a page not built before whose type was loaded ahead: the page is made over the
// window's frames (none in place meanwhile), then shown with the starting values it declares,
// in place of its own bindings, and the others left out. A page whose type was not loaded
// ahead is built at once.
TEST_F(OpenPanelQmlTest, HostMakesAPageLoadedAheadOverFramesAtItsFirstOpening)
{
    FeatureRegistry& registry = FeatureRegistry::shared();
    const PageStandIn notes({DuvivViews::notes, QStringLiteral("TindralTest"), QStringLiteral("BoundPage"), false,
                             [] { return QVariantMap{{QStringLiteral("label"), QStringLiteral("given")},
                                                     {QStringLiteral("undeclared"), 1}}; }});
    const PageStandIn units({DuvivViews::units, QStringLiteral("TindralTest"), QStringLiteral("FreshPage"), false, {}});
    registry.loadAhead(QStringLiteral("TindralTest"), QStringLiteral("BoundPage"));
    auto restore = qScopeGuard(
        [&] { registry.loadAhead(QStringLiteral("TindralTest"), QStringLiteral("BoundPage"), false); });
    const QUrl url = qmlTypeUrl(QStringLiteral("TindralTest"), QStringLiteral("BoundPage"));

    auto root = make("import QtQuick\nimport Tindral.Duviv\n"
                     "Item { property var vm\n"
                     "  PageHost { objectName: 'host'; vm: parent.vm; width: 500; height: 300 } }");
    ASSERT_TRUE(root);
    QQuickWindow window;
    window.resize(600, 400);
    qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    auto unparent = qScopeGuard([&] { qobject_cast<QQuickItem*>(root.get())->setParentItem(nullptr); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* host = root->findChild<PageHost*>(QStringLiteral("host"));
    ASSERT_TRUE(host);
    clock.advance(PageHost::kLoadAheadSeconds + 0.5);
    ASSERT_TRUE(test::waitUntil([&] { return host->readyTypes().contains(url); }));

    host->setPage(QStringLiteral("notes"));
    EXPECT_TRUE(host->isIncubating());
    EXPECT_EQ(host->pageItem(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return host->pageItem() != nullptr; }));
    QQuickItem* page = host->pageItem();
    EXPECT_FALSE(host->isIncubating());
    EXPECT_EQ(page->parentItem(), host);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->property("label").toString(), "given");
    page->setProperty("grown", 5);   // its own binding no longer writes it
    EXPECT_EQ(page->property("label").toString(), "given");
    EXPECT_EQ(host->naturalHeight(), 90);

    host->setPage(QString());
    host->setPage(QStringLiteral("units"));
    EXPECT_FALSE(host->isIncubating());
    ASSERT_TRUE(host->pageItem());
    EXPECT_EQ(host->naturalHeight(), 80);
}

// Every page the dock offers has its type loaded soon after start, so its first opening from
// the dock is built over frames.
TEST(FeatureRegistry, EveryPageOfTheDockIsLoadedAhead)
{
    const FeatureRegistry& registry = FeatureRegistry::shared();
    for (const DuvivViews view : DuvivViews::selectableCases()) {
        SCOPED_TRACE(view.rawValue().toStdString());
        const auto page = registry.page(view);
        ASSERT_TRUE(page);
        EXPECT_TRUE(registry.typesToLoad().contains(qMakePair(page->module, page->component)));
    }
}

// Changing from one page to another while the panel is open, as the dock does: a page loaded
// ahead is made over the window's frames too (none in place meanwhile), with its starting
// values. The page shown, which does not measure in place, is measured from a copy made over
// frames as well: none meanwhile, then the copy's height once `pageArrived` says it is ready;
// the copy is dropped once read.
TEST_F(OpenPanelQmlTest, HostMakesAPageLoadedAheadOverFramesWhenThePanelChangesToIt)
{
    FeatureRegistry& registry = FeatureRegistry::shared();
    const PageStandIn notes({DuvivViews::notes, QStringLiteral("TindralTest"), QStringLiteral("BoundPage"), false,
                             [] { return QVariantMap{{QStringLiteral("label"), QStringLiteral("given")}}; }});
    const PageStandIn units({DuvivViews::units, QStringLiteral("TindralTest"), QStringLiteral("FreshPage"), false, {}});
    for (const char* type : {"BoundPage", "FreshPage"})
        registry.loadAhead(QStringLiteral("TindralTest"), QString::fromLatin1(type));
    auto restore = qScopeGuard([&] {
        for (const char* type : {"BoundPage", "FreshPage"})
            registry.loadAhead(QStringLiteral("TindralTest"), QString::fromLatin1(type), false);
    });

    auto root = make("import QtQuick\nimport Tindral.Duviv\n"
                     "Item { property var vm\n"
                     "  PageHost { objectName: 'host'; vm: parent.vm; width: 500; height: 300 } }");
    ASSERT_TRUE(root);
    QQuickWindow window;
    window.resize(600, 400);
    qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    auto unparent = qScopeGuard([&] { qobject_cast<QQuickItem*>(root.get())->setParentItem(nullptr); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* host = root->findChild<PageHost*>(QStringLiteral("host"));
    ASSERT_TRUE(host);
    clock.advance(PageHost::kLoadAheadSeconds + 0.5);
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<QUrl> ready = host->readyTypes();
        return ready.contains(qmlTypeUrl(QStringLiteral("TindralTest"), QStringLiteral("BoundPage"))) &&
               ready.contains(qmlTypeUrl(QStringLiteral("TindralTest"), QStringLiteral("FreshPage")));
    }));

    host->setPage(QStringLiteral("units"));
    ASSERT_TRUE(test::waitUntil([&] { return host->pageItem() != nullptr; }));
    EXPECT_EQ(host->naturalHeight(), 80);

    host->setPage(QStringLiteral("notes"));
    EXPECT_TRUE(host->isIncubating());
    EXPECT_EQ(host->pageItem(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return host->pageItem() != nullptr; }));
    EXPECT_EQ(host->pageItem()->property("label").toString(), "given");
    EXPECT_EQ(host->naturalHeight(), 90);

    QSignalSpy arrived(host, &PageHost::pageArrived);
    const int copies = host->copiesBuilt();
    EXPECT_FALSE(host->measure(DuvivViews::notes, 480));
    EXPECT_TRUE(host->isMeasuringOverFrames());
    ASSERT_TRUE(test::waitUntil([&] { return arrived.count() > 0; }));
    EXPECT_EQ(host->measure(DuvivViews::notes, 480), 90);
    EXPECT_EQ(host->copiesBuilt(), copies + 1);
    EXPECT_FALSE(host->isMeasuringOverFrames());
}

TEST_F(OpenPanelQmlTest, OpenPanelFitsTheShownPageFromItsNaturalHeight)
{
    auto root = make("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\n"
                     "OpenPanel { width: 578 }");
    ASSERT_TRUE(root);
    auto* fitterInPanel = root->findChild<PanelHeightFitter*>();
    auto* host = root->findChild<PageHost*>();
    ASSERT_TRUE(fitterInPanel && host);

    coordinator->setCurrentView(DuvivViews::weather);
    vm->open();
    QCoreApplication::processEvents();
    ASSERT_TRUE(host->pageItem());
    const auto natural = host->measure(DuvivViews::weather, 578);
    ASSERT_TRUE(natural);
    const auto expected = panelfit::fitFor(DuvivViews::weather, *natural, vm->effectiveClosedDuvivHeight(), false);
    ASSERT_TRUE(expected);
    EXPECT_EQ(height(), expected->height);
    EXPECT_EQ(root->property("height").toDouble(), 34 + 8 + (expected->height - 54));

    coordinator->setCurrentView(DuvivViews::shelf);
    EXPECT_EQ(height(), 460);

    coordinator->setHeaderSearchOpen(true);
    vm->close();
    EXPECT_FALSE(coordinator->headerSearchOpen());
}

// Closing: the page leaves as it stood (the same page, as high, its picture scaling and fading
// out), though the model has taken the closed size and picked home for the next opening.
TEST_F(OpenPanelQmlTest, ThePageLeavesAsItStoodWhenThePanelCloses)
{
    coordinator->setOpenLastTabByDefault(false);
    const auto panel = panelInWindow();
    ASSERT_TRUE(panel);
    PageHost* const host = panel->host;
    coordinator->setCurrentView(DuvivViews::weather);
    vm->open();
    // In, and shown as it stands.
    ASSERT_TRUE(test::waitUntil([&] { return !panel->root->property("pageAreaPictured").toBool(); }));
    const QPointer<QQuickItem> page = host->pageItem();
    ASSERT_TRUE(page);
    const double shownHeight = host->height();
    ASSERT_GT(shownHeight, 100);

    // As the panel closes, before its leaving has moved (the transition runs on the clock).
    vm->close();
    EXPECT_EQ(host->page(), "weather");
    EXPECT_EQ(host->pageItem(), page.data());
    EXPECT_EQ(host->height(), shownHeight);
    EXPECT_TRUE(panel->root->property("pageAreaPictured").toBool());

    ASSERT_TRUE(test::waitUntil([&] { return host->page().isEmpty(); }));
    vm->open();
    QCoreApplication::processEvents();
    EXPECT_EQ(host->page(), "home");
    EXPECT_TRUE(host->pageItem());
}

// The picture of the page that leaves as the panel closes is the page as it stands then: the
// one taken as it came in is kept while the page is shown, and taken again at the closing
// only if the page changed meanwhile. An unchanged page is not drawn again to leave.
TEST_F(OpenPanelQmlTest, TheLeavingPagesPictureIsTakenAgainOnlyIfThePageChanged)
{
    // A page that does not change by itself.
    const PageStandIn units({DuvivViews::units, QStringLiteral("TindralTest"), QStringLiteral("FreshPage"), false, {}});
    coordinator->setOpenLastTabByDefault(true);
    const auto panel = panelInWindow();
    ASSERT_TRUE(panel);
    if (panel->window.rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        GTEST_SKIP() << "the page's picture is kept as a pixmap only where the software renderer draws";
    QSignalSpy frames(&panel->window, &QQuickWindow::frameSwapped);
    QQuickItem* const root = qobject_cast<QQuickItem*>(panel->root.get());
    // The picture the panel holds of its page area (null when it holds none), and its
    // pixmap's key, which a new picture taken changes.
    const auto layer = [&]() -> QSGSoftwareLayer* {
        for (QQuickItem* item : root->findChildren<QQuickItem*>())
            if (item->inherits("QQuickShaderEffectSource") && item->textureProvider()) {
                QSGTexture* texture = item->textureProvider()->texture();
                return texture && qstrcmp(texture->metaObject()->className(), "QSGSoftwareLayer") == 0
                           ? static_cast<QSGSoftwareLayer*>(texture)
                           : nullptr;
            }
        return nullptr;
    };
    const auto pictureKey = [&] { return layer() ? layer()->pixmap().cacheKey() : 0; };
    const auto pictured = [&] { return root->property("pageAreaPictured").toBool(); };
    // Opened and shown as the page stands, a frame drawn so.
    const auto openAndSettle = [&] {
        vm->open();
        EXPECT_TRUE(test::waitUntil([&] { return !pictured(); }));
        panel->window.update();
        EXPECT_TRUE(frames.wait(5000));
    };
    // Closed, and the closing's first frame drawn.
    const auto closeOneFrame = [&] {
        vm->close();
        EXPECT_TRUE(pictured());
        EXPECT_TRUE(frames.wait(5000));
    };
    coordinator->setCurrentView(DuvivViews::units);

    openAndSettle();
    const qint64 cameIn = pictureKey();
    ASSERT_NE(cameIn, 0) << "the picture the page came in with is not kept while it is shown";
    closeOneFrame();
    EXPECT_EQ(pictureKey(), cameIn);
    ASSERT_TRUE(test::waitUntil([&] { return panel->host->page().isEmpty(); }));
    EXPECT_EQ(layer(), nullptr);   // none kept while closed

    // Changed while shown: a magenta mark on the page.
    openAndSettle();
    const qint64 beforeChange = pictureKey();
    QQmlComponent mark(engine.get());
    mark.setData("import QtQuick\nRectangle { width: 12; height: 12; color: 'magenta' }", QUrl());
    std::unique_ptr<QObject> markItem(mark.create());
    ASSERT_TRUE(markItem) << mark.errorString().toStdString();
    qobject_cast<QQuickItem*>(markItem.get())->setParentItem(panel->host->pageItem());
    ASSERT_TRUE(frames.wait(5000));
    EXPECT_EQ(pictureKey(), beforeChange);   // not taken while the page is shown
    closeOneFrame();
    EXPECT_NE(pictureKey(), beforeChange);
    ASSERT_TRUE(layer());
    const QImage leaving = layer()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    bool marked = false;
    for (int y = 0; y < leaving.height() && !marked; ++y)
        for (int x = 0; x < leaving.width() && !marked; ++x)
            marked = leaving.pixel(x, y) == qRgb(255, 0, 255);
    EXPECT_TRUE(marked) << "the leaving page is pictured without the mark it had when the panel closed";
    markItem.reset();
    ASSERT_TRUE(test::waitUntil([&] { return panel->host->page().isEmpty(); }));

    // Narrowed while shown: pictured at the page area's new size.
    openAndSettle();
    QQuickItem* area = nullptr;
    for (QQuickItem* item : root->findChildren<QQuickItem*>())
        if (item->inherits("QQuickShaderEffectSource"))
            area = item->property("sourceItem").value<QQuickItem*>();
    ASSERT_TRUE(area);
    const double wide = area->width();
    root->setWidth(root->width() - 40);
    ASSERT_LT(area->width(), wide);
    panel->window.update();
    ASSERT_TRUE(frames.wait(5000));
    closeOneFrame();
    ASSERT_TRUE(layer());
    const double dpr = panel->window.effectiveDevicePixelRatio();
    EXPECT_EQ(layer()->pixmap().size(), (area->size() * dpr).toSize());
}

// The home page's first opening after start: its task rows are read only after it was
// first fitted. Once they are in, the panel is fitted again to the page as it now is, so
// that its bottom row is not left below the panel's edge.
TEST_F(OpenPanelQmlTest, TheHomePageIsFittedAgainOnceItsTaskRowsArrive)
{
    QTemporaryDir folder;
    const QString list = folder.path() + QStringLiteral("/calendars/tasks");
    QDir().mkpath(list);
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(list + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("displayname"), "Duviv Tasks");
    write(QStringLiteral("components"), "VTODO");
    for (int i = 1; i <= 4; ++i)
        write(QStringLiteral("t%1.ics").arg(i),
              QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VTODO\r\nUID:t%1\r\n"
                             "SUMMARY:Task number %1\r\nDTSTAMP:20260101T000000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
                  .arg(i)
                  .toUtf8());
    VdirCalendarStore calendars(folder.path() + QStringLiteral("/calendars"), folder.path() + QStringLiteral("/contacts"));
    CalendarStore::setShared(&calendars);
    TaskStore tasks(std::make_shared<CalendarService>(&calendars));
    TaskStore::setShared(&tasks);
    auto restore = qScopeGuard([] {
        test::waitForBackgroundWork();
        TaskStore::setShared(nullptr);
        CalendarStore::setShared(nullptr);
    });
    coordinator->setFirstLaunch(false);

    const auto panel = panelInWindow();
    ASSERT_TRUE(panel);
    PageHost* const host = panel->host;
    coordinator->setCurrentView(DuvivViews::home);
    vm->open();
    QCoreApplication::processEvents();
    ASSERT_TRUE(host->pageItem());
    ASSERT_TRUE(tasks.todo().isEmpty());   // not read yet
    const double first = height();
    const double firstNatural = host->naturalHeight();

    // The reads arrive; the page grows by its rows and settles.
    clock.advance(1);
    EXPECT_TRUE(test::waitUntil([&] {
        clock.runPending();
        return tasks.todo().size() == 4;
    }));
    EXPECT_TRUE(test::waitUntil([&] { return host->naturalHeight() > firstNatural; }))
        << firstNatural << " " << host->naturalHeight();
    clock.advance(PanelHeightFitter::kSettleDelay + 0.05);
    QCoreApplication::processEvents();

    const auto natural = host->measure(DuvivViews::home, 578);
    ASSERT_TRUE(natural);
    const auto expected = panelfit::fitFor(DuvivViews::home, *natural, vm->effectiveClosedDuvivHeight(), false);
    ASSERT_TRUE(expected);
    EXPECT_GT(expected->height, first);
    EXPECT_EQ(height(), expected->height);
    EXPECT_EQ(vm->fittedHeight(DuvivViews::home), expected->height);
}

// The home page is kept while the panel is closed: its controller stops while it is hidden and
// starts again when it is shown, and what every opening starts afresh is fresh again (the
// search field empty, the tasks card on its first tab); the page itself is not built again.
// The field and the card are made anew only after an opening in which the user gave input.
TEST_F(OpenPanelQmlTest, TheHomePageKeptWhileClosedStartsEachOpeningAfresh)
{
    coordinator->setFirstLaunch(false);
    const auto panel = panelInWindow();
    ASSERT_TRUE(panel);
    PageHost* const host = panel->host;
    auto flush = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };

    coordinator->setCurrentView(DuvivViews::home);
    vm->open();
    QCoreApplication::processEvents();
    QPointer<QQuickItem> page = host->pageItem();
    ASSERT_TRUE(page);
    auto* controller = page->findChild<HomePageController*>();
    ASSERT_TRUE(controller);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        EXPECT_TRUE(controller->shown());
        auto* card = page->findChild<TasksCardModel*>();
        auto* search = page->findChild<HomeSearchModel*>();
        ASSERT_TRUE(card && search);
        EXPECT_EQ(card->tab(), "todo");
        EXPECT_EQ(search->query(), "");
        // The user types in the field and picks the card's second tab.
        QQuickItem* input = nullptr;
        for (auto* item : qobject_cast<QQuickItem*>(search->parent())->findChildren<QQuickItem*>())
            if (QByteArray(item->metaObject()->className()) == "QQuickTextInput")
                input = item;
        ASSERT_TRUE(input);
        input->forceActiveFocus();
        for (const char c : {'w', 'e', 'a'})
            QTest::keyClick(&panel->window, c);
        EXPECT_EQ(search->query(), "wea");
        card->selectTab(QStringLiteral("completed"));
        const QPointer<TasksCardModel> used(card);
        const QPointer<HomeSearchModel> searched(search);

        vm->close();
        ASSERT_TRUE(test::waitUntil([&] { return host->keptItem() != nullptr; }));
        EXPECT_EQ(host->keptItem(), page.data());
        EXPECT_FALSE(controller->shown());
        EXPECT_FALSE(page->isVisible());
        // The card and the field are made anew while the panel is closed, not in the
        // reopening's frames.
        ASSERT_TRUE(test::waitUntil([&] {
            flush();
            return !used && !searched && page->findChild<TasksCardModel*>() && page->findChild<HomeSearchModel*>();
        }));

        vm->open();
        QCoreApplication::processEvents();
        flush();
        ASSERT_EQ(host->pageItem(), page.data());
        EXPECT_TRUE(page->isVisible());
    }
    EXPECT_TRUE(controller->shown());

    // An opening without input: closing keeps the field and the card, fresh as they are.
    const QPointer<TasksCardModel> card(page->findChild<TasksCardModel*>());
    const QPointer<HomeSearchModel> search(page->findChild<HomeSearchModel*>());
    ASSERT_TRUE(card && search);
    vm->close();
    ASSERT_TRUE(test::waitUntil([&] { return host->keptItem() != nullptr; }));
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        flush();
    }
    vm->open();
    QCoreApplication::processEvents();
    flush();
    ASSERT_EQ(host->pageItem(), page.data());
    EXPECT_TRUE(card && search) << "made anew though nothing was changed";
    EXPECT_EQ(page->findChild<TasksCardModel*>(), card.data());
    EXPECT_EQ(card->tab(), "todo");
    EXPECT_EQ(search->query(), "");
}

// The home page is measured as it stands: shown at the panel's width, it reports the height
// that a copy built to be measured reports for what the stores and settings hold (hundreds of
// tasks, cards turned off), and measuring it builds nothing. What only the shown card knows
// (its tab, its editor slot) a fresh copy cannot see; measured as shown, the panel follows it.
TEST_F(OpenPanelQmlTest, TheHomePageIsMeasuredAsShownAndMatchesABuiltCopy)
{
    QTemporaryDir folder;
    const QString list = folder.path() + QStringLiteral("/calendars/tasks");
    QDir().mkpath(list);
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(list + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("displayname"), "Duviv Tasks");
    write(QStringLiteral("components"), "VTODO");
    constexpr int kTasks = 300;
    for (int i = 1; i <= kTasks; ++i)
        write(QStringLiteral("t%1.ics").arg(i),
              QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VTODO\r\nUID:t%1\r\n"
                             "SUMMARY:Task number %1\r\nDTSTAMP:20260101T000000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
                  .arg(i)
                  .toUtf8());
    VdirCalendarStore calendars(folder.path() + QStringLiteral("/calendars"), folder.path() + QStringLiteral("/contacts"));
    CalendarStore::setShared(&calendars);
    TaskStore tasks(std::make_shared<CalendarService>(&calendars));
    TaskStore::setShared(&tasks);
    auto restore = qScopeGuard([] {
        test::waitForBackgroundWork();
        TaskStore::setShared(nullptr);
        CalendarStore::setShared(nullptr);
    });
    coordinator->setFirstLaunch(false);

    const auto panel = panelInWindow();
    ASSERT_TRUE(panel);
    PageHost* const host = panel->host;
    coordinator->setCurrentView(DuvivViews::home);
    vm->open();
    QCoreApplication::processEvents();
    ASSERT_TRUE(host->pageItem());
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] {
        clock.runPending();
        return tasks.todo().size() == kTasks;
    }));
    auto* card = host->pageItem()->findChild<TasksCardModel*>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(test::waitUntil([&] { return card->visibleCount() == kTasks; }));

    const QString first = card->visibleTaskItems().first().id;
    // The shown card's own state, against a copy that starts on "To do" with no editor.
    const double editorSlot = TasksCardModel::listHeightFor(kTasks, true) - TasksCardModel::listHeightFor(kTasks, false);
    const struct {
        const char* name;
        std::function<void()> apply;
        std::optional<double> overCopy;   // none: shorter than the copy
    } cases[] = {
        {"300 tasks", [] {}, 0},
        {"the done tab, empty", [&] { card->selectTab(QStringLiteral("completed")); }, std::nullopt},
        {"the editor slot open", [&] {
             card->selectTab(QStringLiteral("todo"));
             card->openEditor(QStringLiteral("timeLimit"), first);
         }, editorSlot},
        {"no thought of the day", [&] {
             card->closeEditor(false);
             tindral::write(keys::homeShowThought, false);
         }, 0},
        {"no tasks card", [&] { tindral::write(keys::homeShowTasks, false); }, 0},
        {"both back", [&] {
             tindral::write(keys::homeShowTasks, true);
             tindral::write(keys::homeShowThought, true);
         }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.apply();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const int copies = host->copiesBuilt();
        const auto shown = host->measure(DuvivViews::home, 578);
        EXPECT_EQ(host->copiesBuilt(), copies);   // nothing built
        const auto copy = host->measureCopy(DuvivViews::home, 578);
        ASSERT_TRUE(shown && copy);
        EXPECT_GT(*shown, panelfit::kMeasuringFloor);
        if (c.overCopy)
            EXPECT_NEAR(*shown - *copy, *c.overCopy, 0.5);
        else
            EXPECT_LT(*shown, *copy - 10);
        // The card may be made anew (turned off and on): it is looked up again.
        if (auto* again = host->pageItem()->findChild<TasksCardModel*>())
            card = again;
    }
    // Another width (the rail sliding in) is measured from a copy.
    const int copies = host->copiesBuilt();
    EXPECT_TRUE(host->measure(DuvivViews::home, 522));
    EXPECT_EQ(host->copiesBuilt(), copies + 1);
}

// Stats is taller than the panel's greatest height gives its page: the page frame's scroll
// area, which stats is registered to scroll in, moves it with the wheel until its bottom row,
// the energy section, is seen whole, and back to its top.
TEST_F(OpenPanelQmlTest, APageTallerThanItsAreaScrollsToItsBottomRow)
{
    coordinator->setFirstLaunch(false);
    const auto panel = panelInWindow();
    ASSERT_TRUE(panel);
    PageHost* const host = panel->host;
    coordinator->setCurrentView(DuvivViews::stats);
    vm->open();
    ASSERT_TRUE(test::waitUntil([&] {
        return host->pageItem() && !host->isIncubating() && !host->isPlaceholder() && host->page() == "stats";
    }));
    auto* area = panel->root->findChild<QQuickItem*>(QStringLiteral("pageScrollArea"));
    ASSERT_TRUE(area);
    QQuickItem* page = host->pageItem();
    QQuickItem* section = page->findChild<QQuickItem*>(QStringLiteral("statsEnergySection"));
    ASSERT_TRUE(section);
    // The case: the area cuts the page.
    ASSERT_TRUE(test::waitUntil([&] { return page->implicitHeight() > area->height() + 10; }));
    const auto bottom = [&] { return section->mapToItem(area, QPointF(0, section->height())).y(); };
    EXPECT_GT(bottom(), area->height() + 1);
    const QPointF at = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
    ulong stamp = 1000;
    // Turns of the wheel over the area (`delta` each), at most 40, until `done`.
    const auto wheelUntil = [&](int delta, const std::function<bool()>& done) {
        for (int i = 0; i < 40 && !done(); ++i) {
            QWheelEvent wheel(at, panel->window.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            wheel.setTimestamp(stamp += 200);
            QGuiApplication::sendEvent(&panel->window, &wheel);
            test::waitUntil(done, 0.2);
        }
    };
    wheelUntil(-120, [&] { return bottom() <= area->height() + 0.5; });
    EXPECT_LE(bottom(), area->height() + 0.5);
    // And the top comes back the same way.
    const auto top = [&] { return area->property("contentY").toDouble(); };
    wheelUntil(120, [&] { return top() <= 0.5; });
    EXPECT_LE(top(), 0.5);
}

// The pages whose height is their header's and a body of a set height, whatever they show, and
// those whose height is their content's laid out with nothing animated (stats, screen time),
// are fitted as they stand: opening the panel on one, or changing to one from the dock, builds
// no second copy of it to be measured, and the height read from the shown page is a copy's.
TEST_F(OpenPanelQmlTest, PagesOfASetHeightAreMeasuredAsShownWithNoCopyBuilt)
{
    coordinator->setFirstLaunch(false);
    const auto panel = panelInWindow();
    ASSERT_TRUE(panel);
    PageHost* const host = panel->host;
    const double width = panelfit::measuringWidth(read(keys::cornerRadiusScaling), coordinator->protoDockVertical());
    const DuvivViews pages[] = {DuvivViews::clipboard, DuvivViews::claude, DuvivViews::notes,
                                DuvivViews::units,     DuvivViews::files,  DuvivViews::sounds,
                                DuvivViews::message,   DuvivViews::stats,  DuvivViews::screentime};
    bool opened = false;
    for (const DuvivViews view : pages) {
        SCOPED_TRACE(view.rawValue().toStdString());
        const int copies = host->copiesBuilt();
        coordinator->setCurrentView(view);
        if (!opened)
            vm->open();
        opened = true;
        ASSERT_TRUE(test::waitUntil([&] {
            return host->pageItem() && !host->isIncubating() && host->page() == view.rawValue();
        }));
        ASSERT_FALSE(host->isPlaceholder());
        // The panel's fit of the page arrived, and any copy it would have asked for.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(host->isMeasuringOverFrames());
        const auto shown = host->measure(view, width);
        EXPECT_EQ(host->copiesBuilt(), copies);   // nothing built
        const auto copy = host->measureCopy(view, width);
        ASSERT_TRUE(shown && copy);
        EXPECT_GT(*shown, panelfit::kMeasuringFloor);
        EXPECT_NEAR(*shown, *copy, 0.5);
    }
}
