// Shelf page benchmark on the software renderer: 500 items (files, links, texts).
// Goals: the page's first frame under 100 ms, scrolling frames under 16 ms, under 60 MB of
// resident memory added. Prints each measure and exits 1 when one misses.
#include "../BenchSupport.h"
#include "shell/SecurityScopedBookmark.h"
#include "shell/SymbolImageProvider.h"
#include "shelf/ShelfStateViewModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

// The QML modules are linked in statically, and a static plugin that nothing refers to can be
// dropped by the linker. These macros make the reference, so the engine can find the types the
// page imports.
Q_IMPORT_QML_PLUGIN(Tindral_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShelfPlugin)

using namespace tindral;

// Fills a shared shelf model, builds the page in an offscreen window, then scrolls its list by
// hand. Returns 2 when the QML doesn't load, so a broken page is told apart from a missed goal.
int main(int argc, char** argv)
{
    // The platform plugin is picked while QApplication is constructed, so this has to be set
    // before it. The XDG folders move into a temporary one so that standard paths lead away from
    // the user's own data.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    // Takes effect only if called before the first QQuickWindow is constructed.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);

    QTemporaryDir dir;
    QList<ShelfItem> items;
    for (int i = 0; i < 500; ++i) {
        // Of each five items three are files, one a link and one a text: 300, 100 and 100 in all.
        if (i % 5 == 3) {
            items << ShelfItem::link(QUrl(QStringLiteral("https://example.org/page/%1").arg(i)));
        } else if (i % 5 == 4) {
            items << ShelfItem::ofText(QStringLiteral("A note to keep, number %1").arg(i));
        } else {
            const QString p = dir.filePath(QStringLiteral("file-%1-with-a-longer-name.txt").arg(i));
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.write("shelf");
            f.close();
            items << ShelfItem::file(createBookmark(QUrl::fromLocalFile(p)).data);
        }
    }
    ShelfStateViewModel shelf;
    ShelfStateViewModel::setShared(&shelf);
    shelf.setItems(items);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Shelf/ShelfView.qml")));
    if (component.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    // Items, engine and the loaded component are already in this baseline, so the memory figure
    // covers the window, the page and the scrolling.
    bench::pumpEvents(50);
    const long before = bench::rssKiB();

    QQuickWindow window;
    window.resize(640, 170);
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    QElapsedTimer open;
    open.start();
    std::unique_ptr<QObject> page(component.create());
    const double created = open.nsecsElapsed() / 1e6;
    auto* item = qobject_cast<QQuickItem*>(page.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(620, 150));
    window.show();
    // Gives up after 5 s without a frame; the time then reads above 5,000 ms and misses the goal.
    while (frames == 0 && open.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double firstFrame = open.nsecsElapsed() / 1e6;

    // Scroll the strip across and time each frame, one grab (a full render) per step.
    QQuickItem* list = nullptr;
    // QML may add a suffix to the C++ class name, hence the prefix match.
    for (QQuickItem* child : item->findChildren<QQuickItem*>())
        if (QString::fromLatin1(child->metaObject()->className()).startsWith(QLatin1String("QQuickListView")))
            list = child;
    QList<double> frameTimes;
    if (list) {
        const double width = list->property("contentWidth").toDouble();
        // Steps of 37 pixels up to 20,000 make at most 541 grabs, however long the strip is.
        for (double x = 0; x < std::min(width, 20000.0); x += 37) {
            list->setProperty("contentX", x);
            QElapsedTimer t;
            t.start();
            window.grabWindow();
            frameTimes << t.nsecsElapsed() / 1e6;
        }
    }
    bench::pumpEvents(100);
    const long after = bench::rssKiB();
    std::sort(frameTimes.begin(), frameTimes.end());
    const double worst = frameTimes.isEmpty() ? 0 : frameTimes.last();
    const double median = frameTimes.isEmpty() ? 0 : frameTimes[frameTimes.size() / 2];
    const double addedMB = (after - before) / 1024.0;

    std::printf("first frame: %.1f ms (goal < 100; the page built in %.1f ms)\n", firstFrame, created);
    std::printf("scroll frames: %lld, median %.2f ms, worst %.2f ms (goal < 16)\n", qlonglong(frameTimes.size()), median, worst);
    std::printf("resident memory added: %.1f MB (goal < 60)\n", addedMB);
    // With no list there are no frame times and the worst reads 0, which would pass, so finding
    // the list is a condition of its own.
    const bool ok = list && firstFrame < 100 && worst < 16 && addedMB < 60;
    return ok ? 0 : 1;
}
