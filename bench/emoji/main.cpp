// The emoji picker at work: the first search of a run (no name known yet), then a search per
// keystroke over the whole catalogue (each prefix of "thumbs up", "flag" and "ha"), and the
// page's first frame on the software renderer, opened in a page host shown from the start as
// the panel opens it (--cold: a fresh engine loads it), with the main thread's processor time
// over the same span, and the first frame that draws the grid's cells.
//   build/bin/tindral-emoji-bench [--cold] [--grab page.png]
#include "../BenchFrames.h"
#include "../BenchSupport.h"
#include "duviv/PageHost.h"
#include "shell/AppIcons.h"
#include "shell/FeatureRegistry.h"
#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "tools/emoji/EmojiStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace tindral;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QTemporaryDir home;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    QApplication app(argc, argv);
    registerFeatures();
    registerBundledFonts();

    // 1. The first search: every name made once.
    QElapsedTimer timer;
    timer.start();
    const qsizetype firstCount = EmojiStore::search(QStringLiteral("t")).size();
    std::printf("first search (\"t\", %lld found, names made): %.2f ms (target 25 ms)\n", qlonglong(firstCount),
                timer.nsecsElapsed() / 1e6);

    // 2. Warm: each prefix of each word, as typed; the slowest and the mean of 20 rounds.
    double worst = 0, total = 0;
    int searches = 0;
    for (int round = 0; round < 20; ++round)
        for (const QString& word : {QStringLiteral("thumbs up"), QStringLiteral("flag"), QStringLiteral("ha")})
            for (qsizetype n = 1; n <= word.size(); ++n) {
                timer.restart();
                const QStringList found = EmojiStore::search(word.left(n));
                const double ms = timer.nsecsElapsed() / 1e6;
                worst = std::max(worst, ms);
                total += ms;
                ++searches;
                Q_UNUSED(found);
            }
    std::printf("search per keystroke, warm: mean %.3f ms, slowest %.3f ms over %d searches (target 2 ms)\n",
                total / searches, worst, searches);

    // 3. The page's first frame.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);

    // The floor beside it, on the machine as loaded now: the first frame of a window's new
    // content made of one line of text, on the same renderer.
    {
        QQuickWindow floorWindow;
        floorWindow.resize(600, 320);
        bool floorFramed = false;
        QObject::connect(&floorWindow, &QQuickWindow::frameSwapped, &floorWindow, [&] { floorFramed = true; });
        floorWindow.show();
        bench::pumpEvents(500);
        QQmlComponent line(&engine);
        line.setData("import QtQuick\nRectangle { width: 584; height: 300; color: \"black\"\n"
                     "Text { x: 20; y: 20; text: \"One line of text\"; color: \"white\"; font.family: \"Geist\" } }",
                     QUrl(QStringLiteral("qrc:/bench/Floor.qml")));
        floorFramed = false;
        timer.restart();
        std::unique_ptr<QObject> floorItem(line.create());
        if (auto* item = qobject_cast<QQuickItem*>(floorItem.get()))
            item->setParentItem(floorWindow.contentItem());
        while (!floorFramed && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::printf("floor: first frame of one line of text: %.1f ms\n", timer.nsecsElapsed() / 1e6);
    }
    QQuickWindow window;
    window.resize(600, 320);
    bool framed = false;
    // When the last frame went out, on the wall clock and in the main thread's processor time
    // since the page was asked for: read as it swaps, before whatever else that turn runs.
    double frameMs = 0, frameCpuMs = 0, cpuStart = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        framed = true;
        frameMs = timer.nsecsElapsed() / 1e6;
        frameCpuMs = bench::threadMs() - cpuStart;
    });
    const QStringList args = QCoreApplication::arguments();
    std::unique_ptr<QObject> root;
    PageHost* host = nullptr;
    if (!args.contains(QStringLiteral("--cold"))) {
        QQmlComponent panel(&engine);
        panel.setData("import QtQuick\nimport Tindral.Duviv\nItem { PageHost { width: 584; height: 300 } }",
                      QUrl(QStringLiteral("qrc:/bench/Panel.qml")));
        root.reset(panel.create());
        if (!root) {
            std::printf("the panel did not load: %s\n", qPrintable(panel.errorString()));
            return 1;
        }
        host = root->findChild<PageHost*>();
        qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
        window.show();
        bench::pumpEvents(1000);
        framed = false;
    }
    timer.restart();
    cpuStart = bench::threadMs();
    std::unique_ptr<QObject> object;
    QQuickItem* item = nullptr;
    if (host) {
        host->setPage(QStringLiteral("emoji"));
        item = host->pageItem();
    } else {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Emoji/EmojiView.qml")));
        object.reset(component.create());
        item = qobject_cast<QQuickItem*>(object.get());
        if (!item) {
            std::printf("the page did not load: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        item->setParentItem(window.contentItem());
        item->setWidth(584);
        window.show();
    }
    const qint64 created = timer.elapsed();
    if (!item) {
        std::printf("the page was not built\n");
        return 1;
    }
    while (!framed && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::printf("%s\nfirst frame of the page: %.1f ms (built in %lld ms; main thread's processor %.1f ms; "
                "target 100 ms)\n",
                host ? "the page opened in a page host shown from the start (--cold: a fresh engine)"
                     : "the page loaded by a fresh engine",
                frameMs, created, frameCpuMs);
    // The grid's cells: the first frame drawn once every cell in view is made (each then
    // fades in on its own stagger).
    auto* grid = item->findChild<QQuickItem*>(QStringLiteral("emojiGrid"));
    const auto cellsMade = [grid] {
        if (!grid || grid->property("count").toInt() == 0)
            return false;
        const QPointF last = grid->mapToItem(grid->property("contentItem").value<QQuickItem*>(),
                                             QPointF(grid->width() - 1, grid->height() - 1));
        int index = -1;
        QMetaObject::invokeMethod(grid, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, last.x()),
                                  Q_ARG(qreal, last.y()));
        if (index < 0)
            index = grid->property("count").toInt() - 1;
        QQuickItem* cell = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, cell), Q_ARG(int, index));
        return cell != nullptr;
    };
    framed = false;
    while (!(framed && cellsMade()) && timer.elapsed() < 5000) {
        if (!cellsMade())
            framed = false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    std::printf("first frame with every cell in view: %.1f ms (main thread's processor %.1f ms)\n", frameMs,
                frameCpuMs);
    bench::pumpEvents(1000);
    if (const qsizetype at = args.indexOf(QStringLiteral("--grab")); at > 0 && at + 1 < args.size()) {
        window.setColor(Qt::black);
        window.grabWindow().save(args.at(at + 1));
        std::printf("drawn to %s\n", qPrintable(args.at(at + 1)));
    }
    return 0;
}
