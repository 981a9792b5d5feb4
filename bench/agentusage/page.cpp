// The coding-agent usage page on the software renderer over an agent folder (page.sh writes the
// 1 GB one with make_logs.py):
//   1. the page's first frame, from its making to the frame drawn, once the store has read the
//      folder (goal: under 150 ms), the first in the process and three more;
//   2. the page left showing for 60 s with nothing new: the processor time of the whole process
//      (the 5 s rescans on the scanner's thread, the 30 s ticks, the drawing) against 60 s of one
//      core (goal: under 0.5 %), beside a floor of the same window without the page.
//   tindral-agentusage-page-bench HOME   (HOME holds .claude)
// Prints each measure and exits 1 when one misses.

#include "../BenchSupport.h"
#include "../BenchFrames.h"
#include "shell/FeatureRegistry.h"
#include "shell/SymbolImageProvider.h"
#include "tools/agentusage/ClaudeStatsStore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

using namespace tindral;
using namespace tindral::bench;

namespace {

struct Share {
    double process = 0;   // the whole process, % of one core
    double main = 0;      // the main thread (bindings, animations, drawing)
    int frames = 0;       // frames the window drew
};

// The processor share of one core over `seconds` of running the loop, and the frames drawn.
// The loop sleeps between events here (a polling loop would measure itself).
Share shareOver(QQuickWindow* window, int seconds)
{
    int frames = 0;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    const double start = processMs(), startMain = threadMs();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    const double span = seconds * 1000.0;
    return {(processMs() - start) / span * 100, (threadMs() - startMain) / span * 100, frames};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s HOME (a folder holding .claude)\n", argv[0]);
        return 2;
    }
    const QString agentHome = QString::fromLocal8Bit(argv[1]);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir state;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (state.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    registerFeatures();

    // The store reads the folder once, as it has by the time the user opens the page again.
    ClaudeStatsStore store(nullptr, agentHome);
    ClaudeStatsStore::setShared(&store);
    QElapsedTimer scan;
    scan.start();
    store.beginViewing();
    if (!waitFor([&] { return store.access() != ClaudeStatsStore::Access::unknown && !store.isScanning(); }, 600000)
        || store.access() != ClaudeStatsStore::Access::granted) {
        std::printf("the store could not read %s\n", argv[1]);
        return 1;
    }
    store.endViewing();
    std::printf("first scan of the folder: %.1f s (background, before the page)\n", scan.nsecsElapsed() / 1e9);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    QQuickWindow window;
    window.resize(640, 320);
    window.setColor(Qt::black);
    window.show();
    waitForFrame(&window);
    bench::pumpEvents(500);

    bool ok = true;
    std::unique_ptr<QObject> page;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/AgentUsage/ClaudeView.qml")));
    QList<double> firsts;
    for (int i = 0; i < 4; ++i) {
        page.reset();
        bench::pumpEvents(300);
        QElapsedTimer t;
        t.start();
        page.reset(component.beginCreate(engine.rootContext()));
        if (!page) {
            std::printf("the page did not build: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        component.setInitialProperties(page.get(), {{QStringLiteral("width"), 620}});
        auto* item = qobject_cast<QQuickItem*>(page.get());
        item->setParentItem(window.contentItem());
        item->setPosition({10, 10});
        component.completeCreate();
        if (!waitForFrame(&window)) {
            std::printf("the page did not draw\n");
            return 1;
        }
        firsts.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("first frame: first in the process %.1f ms, then %.1f–%.1f ms (goal < 150)\n", firsts[0],
                *std::min_element(firsts.begin() + 1, firsts.end()), *std::max_element(firsts.begin() + 1, firsts.end()));
    ok = ok && firsts[0] < 150;

    // The page showing with nothing new, after its entrance has settled; then the floor of the
    // same window without the page (no viewer: no rescans).
    bench::pumpEvents(3000);
    // PAGE_SHOT=file.png: the window as it shows now, to compare the page's look between builds.
    if (const QString shot = qEnvironmentVariable("PAGE_SHOT"); !shot.isEmpty())
        window.grabWindow().save(shot);
    int scans = 0, published = 0;
    QObject::connect(&store, &ClaudeStatsStore::lastScanChanged, [&] { ++scans; });
    QObject::connect(&store, &ClaudeStatsStore::snapshotChanged, [&] { ++published; });
    const bool live = store.snapshot().activeProject.has_value();
    // The live state ends three minutes after the newest activity: how much of the minute it lasts.
    const QDateTime liveEnd = live && store.snapshot().lastActivity ? store.snapshot().lastActivity->addSecs(180) : QDateTime();
    const double liveSeconds = liveEnd.isValid()
        ? std::clamp(QDateTime::currentDateTimeUtc().msecsTo(liveEnd) / 1000.0, 0.0, 60.0) : 0.0;
    const Share showing = shareOver(&window, 60);
    page.reset();
    bench::pumpEvents(500);
    const Share floor = shareOver(&window, 20);
    // The goal is the whole process's share while the page shows; the floor (the same window
    // and store without the page, so without viewer, rescans or ticks) is printed beside it.
    std::printf("60 s showing with nothing new: %.2f %% of one core (main thread %.2f %%, %d frames, %d rescans, "
                "%d snapshots published, live chip %s for %.0f s), floor without the page %.2f %% (%d frames) (goal < 0.5)\n",
                showing.process, showing.main, showing.frames, scans, published, live ? "on" : "off", liveSeconds, floor.process,
                floor.frames);
    ok = ok && showing.process < 0.5;

    std::printf("%s\n", ok ? "PASS" : "FAIL");
    ClaudeStatsStore::setShared(nullptr);
    return ok ? 0 : 1;
}
