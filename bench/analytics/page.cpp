// The analytics page on the software renderer, over loop-back stand-ins of DataFast and Search
// Console whose quarter reports (90 daily buckets, two top lists) are already in the store:
//   1. the page's first frame, from its making to the frame drawn (goal: under 100 ms), the
//      first in the process and a second one;
//   2. the pointer swept over all 90 bars, one move per bar: the main thread's time from each
//      move to its frame (goal: every frame under 16 ms);
//   3. a switch between the two cached providers, to the first frame of the other (goal: 50 ms).
// A first frame counts only when it holds the drawn chart. The application's fonts and its
// animation driver are installed as at its start, so the frames are drawn as the user's are.
// Prints each measure with its spread and exits 1 when one misses.

#include "../BenchSupport.h"
#include "../BenchFrames.h"
#include "support/FakeSecretStore.h"
#include "support/HttpStandIn.h"
#include "platform/FrameAnimationDriver.h"
#include "shell/FeatureRegistry.h"
#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "tools/analytics/AnalyticsChartPlot.h"
#include "tools/analytics/AnalyticsSettings.h"
#include "tools/analytics/AnalyticsStore.h"
#include "tools/analytics/GoogleAuth.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <ctime>
#include <memory>

using namespace tindral;
using namespace tindral::bench;
using tindral::test::HttpStandIn;
using tindral::test::StandInRequest;

namespace {

// 91 days of visitors and pageviews ending today.
QByteArray quarterSeries()
{
    // The dates run from 90 days ago (i = 0) to today (i = 90). The visitor counts stay within 200
    // to 379: day 4 gives 148, so 348, and day 5 gives 185 % 180 = 5, so 205. As 37 and 180 share
    // no factor, no two of the 91 bars are equally high.
    QByteArray rows;
    const QDate today = QDate::currentDate();
    for (int i = 0; i <= 90; ++i) {
        const int visitors = 200 + (i * 37) % 180;
        rows += (i ? "," : "") + QStringLiteral(R"({"timestamp":"%1T00:00:00","visitors":%2,"pageviews":%3})")
                                     .arg(today.addDays(i - 90).toString(Qt::ISODate)).arg(visitors).arg(visitors * 3)
                                     .toUtf8();
    }
    return "{\"data\":[" + rows + "]}";
}

// The same 91 dates in Search Console's row form, with the date as the row's only key. Clicks
// climb from 20 to 49 and start again every 30 days; impressions rise by 3 a day, from 400 to 670.
QByteArray searchSeries()
{
    QByteArray rows;
    const QDate today = QDate::currentDate();
    for (int i = 0; i <= 90; ++i)
        rows += (i ? "," : "") + QStringLiteral(R"({"keys":["%1"],"clicks":%2,"impressions":%3})")
                                     .arg(today.addDays(i - 90).toString(Qt::ISODate)).arg(20 + i % 30).arg(400 + i * 3)
                                     .toUtf8();
    return "{\"rows\":[" + rows + "]}";
}

// Samples in milliseconds, kept in the order they were taken, since the first-frame measure reads
// the sample at index 0 on its own. With no samples both figures are 0, which passes an upper
// limit, so a measure that may collect nothing has to check for that itself.
struct Spread {
    QList<double> values;
    double max() const { return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end()); }
    double median() const
    {
        if (values.isEmpty())
            return 0;
        // Sorts a copy, so the order of taking survives. An even count gives the upper of the two
        // middle values: for six switches, the fourth smallest.
        QList<double> v = values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Unbuffered, so each line is out at once even into a pipe, and what was measured stays
    // readable if a later step ends the process.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // A platform named in the environment wins, so the same run can be made on a real display.
    // This has to come before the application object, which reads the variable when it is made.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Data, settings and cache folders move under a temporary folder, one subfolder per variable,
    // which is removed when main ends. Set before the application object so that nothing looks up
    // the usual folders first.
    QTemporaryDir home;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    // The renderer can only be chosen before the first Quick window sets up its scene graph.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    // As the application starts: its fonts, and transitions that move in the first frame drawn
    // after the event that starts them (a switch's cross-fade shows from its first frame).
    registerFeatures();
    registerBundledFonts();
    // Declared before the engine, the window and the page, so it is destroyed after them.
    FrameAnimationDriver animations;
    if (FrameAnimationDriver::wanted())
        animations.install();

    // The stand-ins answer from a thread of their own.
    const QByteArray series = quarterSeries();
    const QByteArray clicks = searchSeries();
    QThread serverThread;
    serverThread.start();
    HttpStandIn* google = nullptr;
    HttpStandIn* datafast = nullptr;
    QObject anchor;
    anchor.moveToThread(&serverThread);
    QMetaObject::invokeMethod(&anchor, [&] {
        // DataFast's answers are picked by the end of the path. A path not listed gets an empty
        // list with status 200, not an error.
        datafast = new HttpStandIn([&](const StandInRequest& r) {
            const QString path = r.path();
            if (path.endsWith(QLatin1String("overview")))
                return HttpStandIn::json(200, R"({"data":[{"visitors":21234,"new_visitors":8321,"pageviews":65678,"sessions":31500,
                    "bounce_rate":42.5,"avg_session_duration":95,"revenue":0}]})");
            if (path.endsWith(QLatin1String("realtime")))
                return HttpStandIn::json(200, R"({"data":[{"visitors":17}]})");
            if (path.endsWith(QLatin1String("pages")))
                return HttpStandIn::json(200, R"({"data":[{"path":"/","visitors":4000},{"path":"/pricing","visitors":1200},
                    {"path":"/blog/launch","visitors":900},{"path":"/docs","visitors":640},{"path":"/about","visitors":200}]})");
            if (path.endsWith(QLatin1String("referrers")))
                return HttpStandIn::json(200, R"({"data":[{"referrer":"news.example","visitors":800},{"referrer":"search.example","visitors":500},
                    {"referrer":"social.example","visitors":300},{"referrer":"mail.example","visitors":90}]})");
            if (path.endsWith(QLatin1String("timeseries")))
                return HttpStandIn::json(200, series);
            return HttpStandIn::json(200, R"({"data":[]})");
        });
        google = new HttpStandIn([&](const StandInRequest& r) {
            if (r.path() == QLatin1String("/token"))
                return HttpStandIn::json(200, R"({"access_token":"at","expires_in":3600})");
            // Search Console's requests are told apart by the quoted dimension name in the body,
            // not by the path. A body that names none of the three gets the single row of totals.
            const QByteArray body = r.body;
            if (body.contains("\"query\""))
                return HttpStandIn::json(200, R"({"rows":[{"keys":["notch app"],"clicks":120},{"keys":["menu bar panel"],"clicks":80},
                    {"keys":["desktop widgets"],"clicks":44},{"keys":["linux panel"],"clicks":21}]})");
            if (body.contains("\"page\""))
                return HttpStandIn::json(200, R"({"rows":[{"keys":["https://x.example/"],"clicks":150},{"keys":["https://x.example/docs"],"clicks":60}]})");
            if (body.contains("\"date\""))
                return HttpStandIn::json(200, clicks);
            return HttpStandIn::json(200, R"({"rows":[{"clicks":2400,"impressions":90000,"ctr":0.027,"position":7.3}]})");
        });
    }, Qt::BlockingQueuedConnection);
    AnalyticsEndpoints hosts;
    hosts.googleOAuth = hosts.analyticsData = hosts.analyticsAdmin = hosts.googleApis = google->base();
    hosts.datafast = datafast->base();
    AnalyticsEndpoints::setForTesting(hosts);

    FakeSecretStore::Installed secrets;
    secrets.items.insert({analyticssecrets::service(), analyticssecrets::refreshToken}, QStringLiteral("rt"));
    secrets.items.insert({analyticssecrets::service(), analyticssecrets::datafastKey}, QStringLiteral("key"));
    write(keys::googleClientID, QStringLiteral("client"));
    write(keys::gscSite, std::optional<QString>(QStringLiteral("sc-domain:example.org")));
    write(keys::datafastSiteName, std::optional<QString>(QStringLiteral("example.org")));
    // 3M is the range whose reports are asked for below as AnalyticsRange::quarter; the two have
    // to agree.
    write(keys::analyticsRange, QStringLiteral("3M"));
    AnalyticsStore& store = AnalyticsStore::shared();
    waitFor([&] { return GoogleAuth::shared().isLoaded() && store.datafastConnected(); });
    // Both providers' quarter reports in the cache, as after a first look at each.
    for (AnalyticsProvider p : {AnalyticsProvider::searchConsole, AnalyticsProvider::datafast}) {
        // The refresh takes no provider, so the setting is written first. DataFast comes last and
        // therefore stays selected: the page opens on it, and the first timed switch further down
        // can go to Search Console.
        write(keys::analyticsProvider, analytics::rawValue(p));
        store.refresh(true);
        if (!waitFor([&] { return store.report(p, AnalyticsRange::quarter).has_value() && !store.isLoading(p); })) {
            std::printf("no %s report from the stand-ins\n", qPrintable(analytics::rawValue(p)));
            return 1;
        }
    }
    // The sweep needs a full quarter of bars; with fewer buckets its later moves would miss the
    // chart.
    if (store.report(AnalyticsProvider::datafast, AnalyticsRange::quarter)->points.size() < 90) {
        std::printf("the quarter report has %lld buckets\n", qint64(store.report(AnalyticsProvider::datafast, AnalyticsRange::quarter)->points.size()));
        return 1;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine takes ownership of the provider, so it is not deleted here.
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);

    QQuickWindow window;
    window.resize(640, 330);
    window.setColor(Qt::black);
    window.show();
    // The empty window draws once and settles before any timer runs, which keeps its own set-up
    // out of the first page's time.
    waitForFrame(&window);
    bench::pumpEvents(300);

    bool ok = true;
    std::unique_ptr<QObject> page;
    // The QML file is loaded here, ahead of the timers, so open() times the making of the page and
    // not the reading of its source.
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Analytics/AnalyticsView.qml")));
    // Makes a page and returns the milliseconds to its first frame, or -1 when it could not be
    // made or drew nothing, or -2 when the frame came without a visible, painted chart.
    const auto open = [&] {
        QElapsedTimer t;
        t.start();
        page.reset(component.beginCreate(engine.rootContext()));
        if (!page)
            return -1.0;
        // Width, parent and position are set between beginCreate and completeCreate, so the page's
        // completion handlers already see the final size and window.
        component.setInitialProperties(page.get(), {{QStringLiteral("width"), 620}});
        auto* item = qobject_cast<QQuickItem*>(page.get());
        // This is the visual parent only; the unique_ptr still owns the page and deletes it.
        item->setParentItem(window.contentItem());
        item->setPosition({10, 10});
        component.completeCreate();
        if (!waitForFrame(&window))
            return -1.0;
        // The time is taken before the search of the item tree, so the check does not count
        // towards the frame.
        const double ms = t.nsecsElapsed() / 1e6;
        // The frame counts only if it holds the report: the chart drawn, its bars and line.
        const AnalyticsChartPlot* drawing = nullptr;
        std::function<void(QQuickItem*)> find = [&](QQuickItem* at) {
            if (auto* p = qobject_cast<AnalyticsChartPlot*>(at))
                drawing = p;
            for (QQuickItem* child : at->childItems())
                find(child);
        };
        find(item);
        if (!drawing || drawing->paintCount() == 0 || !drawing->isVisible())
            return -2.0;
        return ms;
    };
    Spread firsts;
    // Four pages in turn. Each of the first three is deleted and given 200 ms to go before the
    // next is made; the fourth stays open for the sweep and the switches.
    for (int i = 0; i < 4; ++i) {
        const double ms = open();
        if (ms < 0) {
            // -1.5 divides the two failure values: -2 means a frame without a chart, -1 no page or
            // no frame.
            std::printf(ms < -1.5 ? "the first frame holds no chart\n" : "the page did not draw: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        firsts.values.append(ms);
        if (i < 3) {
            page.reset();
            bench::pumpEvents(200);
        }
    }
    std::printf("first frame with a 3M report: first in the process %.1f ms, then %.1f–%.1f ms (goal < 100)\n",
                firsts.values[0], *std::min_element(firsts.values.begin() + 1, firsts.values.end()),
                *std::max_element(firsts.values.begin() + 1, firsts.values.end()));
    // Only the first page in the process, which bears the one-time costs, is held to the goal; the
    // later ones are just printed.
    ok = ok && firsts.values[0] < 100;

    // Let the entrance settle, then sweep the pointer along the plot, one move per bar.
    bench::pumpEvents(1500);
    auto* root = qobject_cast<QQuickItem*>(page.get());
    QQuickItem* plot = nullptr;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        // Hidden items of that name are passed over. If several are visible, the last one met in
        // the walk is used.
        if (item->isVisible() && item->objectName() == QLatin1String("chartPlot"))
            plot = item;
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(root);
    if (!plot) {
        std::printf("no chart on the page\n");
        return 1;
    }
    // The middle of the plot's left edge, in scene coordinates, from which the pointer's targets
    // are counted.
    const QPointF origin = plot->mapToScene(QPointF(0, plot->height() / 2));
    const double slot = plot->property("slot").toDouble();
    Spread sweep;
    for (int i = 0; i < 91; ++i) {
        // The half slot puts the pointer in the middle of bar i. With slots 6 px wide, bar 2 is
        // aimed at 15 px from the left edge.
        const QPoint at((origin + QPointF((i + 0.5) * slot, 0)).toPoint());
        const double start = threadMs();
        QTest::mouseMove(&window, at);
        if (!waitForFrame(&window))
            continue;   // nothing changed under the pointer
        sweep.values.append(threadMs() - start);
    }
    std::printf("sweep over 91 bars: %lld frames, median %.1f ms, longest %.1f ms of main-thread time (goal < 16)\n",
                qint64(sweep.values.size()), sweep.median(), sweep.max());
    // A sweep in which no move led to a frame has a longest time of 0, so it is failed by name
    // here.
    ok = ok && !sweep.values.isEmpty() && sweep.max() < 16;
    // The page starts at y = 10, so this point lies above it: the hover ends, and has half a
    // second to fade before the switches are timed.
    QTest::mouseMove(&window, QPoint(630, 5));
    bench::pumpEvents(500);

    // Switching between the two cached providers, each way, three times.
    Spread switches;
    for (int i = 0; i < 6; ++i) {
        // Even rounds go to Search Console, odd ones to DataFast. Each write has to change the
        // provider, because a round that brings no frame ends the run.
        const AnalyticsProvider to = i % 2 ? AnalyticsProvider::datafast : AnalyticsProvider::searchConsole;
        QElapsedTimer t;
        t.start();
        write(keys::analyticsProvider, analytics::rawValue(to));
        if (!waitForFrame(&window))
            return 1;
        // This is wall-clock time, unlike the sweep's, so waiting counts as well.
        switches.values.append(t.nsecsElapsed() / 1e6);
        // Lets the transition finish, so that the next round's first frame belongs to its own
        // switch and not to the tail of this one.
        bench::pumpEvents(600);
    }
    QStringList each;
    for (double v : switches.values)
        each.append(QString::number(v, 'f', 1));
    std::printf("switch between cached providers: median %.1f ms, longest %.1f ms (goal < 50): %s\n", switches.median(), switches.max(),
                qPrintable(each.join(QStringLiteral(", "))));
    ok = ok && switches.max() < 50;

    // With TINDRAL_RENDER_DIR set, a picture of each provider's quarter with a bar hovered.
    if (const QString dir = qEnvironmentVariable("TINDRAL_RENDER_DIR"); !dir.isEmpty()) {
        for (AnalyticsProvider p : {AnalyticsProvider::datafast, AnalyticsProvider::searchConsole}) {
            write(keys::analyticsProvider, analytics::rawValue(p));
            bench::pumpEvents(1500);
            // The middle of the bar with index 60, well inside the plot; the index the chart
            // reports is printed below for comparison.
            QTest::mouseMove(&window, (origin + QPointF(60.5 * slot, 0)).toPoint());
            bench::pumpEvents(600);
            if (const auto* drawing = plot->findChild<AnalyticsChartPlot*>(); drawing && drawing->chart())
                std::printf("%s: bucket %d hovered\n", qPrintable(analytics::rawValue(p)), drawing->chart()->hoveredIndex());
            window.grabWindow().save(dir + QStringLiteral("/analytics-page-%1.png").arg(analytics::rawValue(p)));
            QTest::mouseMove(&window, QPoint(630, 5));
            bench::pumpEvents(300);
        }
        // And the actions menu open.
        QQuickItem* menu = nullptr;
        std::function<void(QQuickItem*)> findMenu = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("actionsMenu"))
                menu = item;
            for (QQuickItem* child : item->childItems())
                findMenu(child);
        };
        findMenu(root);
        // Without a menu the picture is left out and the result stays the same.
        if (menu) {
            QTest::mouseClick(&window, Qt::LeftButton, {}, menu->mapToScene({10, 10}).toPoint());
            bench::pumpEvents(600);
            window.grabWindow().save(dir + QStringLiteral("/analytics-page-menu.png"));
        }
    }

    std::printf("%s\n", ok ? "PASS" : "FAIL");
    page.reset();
    QMetaObject::invokeMethod(&anchor, [&] {
        delete google;
        delete datafast;
    }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    // A QThread must not be destroyed while it runs, so main waits for its end before the object
    // goes out of scope.
    serverThread.wait();
    return ok ? 0 : 1;
}
