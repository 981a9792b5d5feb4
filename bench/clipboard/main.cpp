// The clipboard history at work: a 20 MB PNG captured (main-thread time), then the page's
// first frame and the growth of resident memory with 200 entries, 50 of them pictures. The
// page opens in a page host shown from the start, as the panel opens it; --cold loads it
// into a fresh engine instead (every module and file loaded as it is asked for). With
// --history FOLDER the page opens over the history kept there (bench/fixtures/settled_user.py
// writes one; bench/clipboard-page.sh runs it at 5,000 entries) instead of the captures.
//   build/bin/tindral-clipboard-bench [--cold] [--grab page.png] [--history FOLDER]
#include "../BenchSupport.h"
#include "duviv/PageHost.h"
#include "platform/FrontmostApplication.h"
#include "platform/Pasteboard.h"
#include "shell/AppIcons.h"
#include "shell/FeatureRegistry.h"
#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "tools/clipboard/ClipFavicons.h"
#include "tools/clipboard/ClipboardPageModel.h"
#include "tools/clipboard/ClipboardStore.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMimeData>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace tindral;

namespace {

// Contents set by the benchmark, announced like a real copy.
class BenchPasteboard : public Pasteboard {
public:
    int changeCount() const override { return m_count; }
    QStringList formats() const override { return m_data.keys(); }
    QByteArray data(const QString& f) const override { return m_data.value(f); }
    void write(QMimeData* mime) override
    {
        delete mime;
        ++m_count;
        emit changed();
    }
    void copy(QMap<QString, QByteArray> data)
    {
        m_data = std::move(data);
        ++m_count;
        emit changed();
    }

private:
    QMap<QString, QByteArray> m_data;
    int m_count = 0;
};

class NoFront : public FrontmostApplication {
public:
    std::optional<FrontmostApp> current() const override { return std::nullopt; }
};

QByteArray noisePng(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = rng.generate();
    }
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG", 100);
    return bytes;
}

// CPU time of the calling thread in ms: the main thread's own work, whatever else runs.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Times the calling thread gave the processor up: waiting (voluntary) and preempted.
std::pair<long, long> threadSwitches()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {u.ru_nvcsw, u.ru_nivcsw};
}

double residentMB()
{
    return bench::rssKiB() / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    QApplication app(argc, argv);
    registerFeatures();
    registerBundledFonts();

    BenchPasteboard pasteboard;
    Pasteboard::setShared(&pasteboard);
    NoFront front;
    FrontmostApplication::setShared(&front);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype historyAt = args.indexOf(QStringLiteral("--history"));
    const bool kept = historyAt > 0 && historyAt + 1 < args.size();
    ClipboardStore store(kept ? args.at(historyAt + 1) : home.filePath(QStringLiteral("Clipboard")));
    ClipboardStore::setShared(&store);
    store.start();
    const double before = residentMB();
    QElapsedTimer timer;
    if (kept) {
        std::printf("entries kept: %lld\n", qint64(store.items().size()));
    } else {
        // 1. A 20 MB PNG.
        QByteArray big = noisePng(3000, 2250, 7);
        std::printf("picture: %.1f MB\n", big.size() / 1e6);
        // The image plugins load on the first picture of a run: a small one first.
        timer.start();
        pasteboard.copy({{QStringLiteral("image/png"), noisePng(8, 8, 1)}});
        store.poll();
        while (store.items().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("first small picture of the run: %lld ms\n", timer.elapsed());
        pasteboard.copy({{QStringLiteral("image/png"), big}});
        timer.restart();
        store.poll();
        const qint64 mainThread = timer.elapsed();
        while (store.items().size() < 2 && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("capture of the picture: %lld ms on the main thread, in the history after %lld ms (%s)\n",
                    mainThread, timer.elapsed(), store.items().size() < 2 ? "not captured" : "captured");
        store.clearUnpinned();

        // 2. 200 entries, 50 of them pictures.
        for (int i = 0; i < 200; ++i) {
            if (i % 4 == 0)
                pasteboard.copy({{QStringLiteral("image/png"), noisePng(1200, 800, quint32(i + 1))}});
            else
                pasteboard.copy({{QStringLiteral("text/plain"), QStringLiteral("Entry %1: some copied words").arg(i).toUtf8()}});
            store.poll();
        }
        while (store.items().size() < 200 && QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("entries: %lld\n", qint64(store.items().size()));
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
    QQuickWindow window;
    window.resize(600, 320);
    bool framed = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { framed = true; });
    std::unique_ptr<QObject> root;
    PageHost* host = nullptr;
    if (!args.contains(QStringLiteral("--cold"))) {
        // As the application opens it: the panel's page host is on screen from the start,
        // and the page is asked for a while later.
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
        timer.restart();
        while (!host->preparedPages().contains(DuvivViews::clipboard) && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("page prepared ahead: %s\n", host->preparedPages().contains(DuvivViews::clipboard) ? "yes" : "no");
        bench::pumpEvents(500);
        framed = false;
    }
    timer.restart();
    const double cpuStart = threadCpuMs();
    const auto switchesStart = threadSwitches();
    std::unique_ptr<QObject> object;
    QQuickItem* item = nullptr;
    if (host) {
        host->setPage(QStringLiteral("clipboard"));
        // A page built over the window's frames counts from when it is in place: only the
        // frames after that show it.
        while (host->isIncubating() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        item = host->pageItem();
        framed = false;
    } else {
        // A fresh engine asked for the page: every module and file loaded then.
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Clipboard/ClipboardView.qml")));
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
    const double createdCpu = threadCpuMs() - cpuStart;
    if (!item) {
        std::printf("the page was not built\n");
        return 1;
    }
    while (!framed && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const qint64 frame = timer.elapsed();
    std::printf("%s\nfirst frame of the page: %lld ms (the page built in %lld ms); main-thread CPU %.0f ms (built in %.0f ms)\n",
                host ? "the page opened in a page host shown from the start (--cold: a fresh engine)"
                     : "the page loaded by a fresh engine",
                frame, created, threadCpuMs() - cpuStart, createdCpu);
    const auto switches = threadSwitches();
    std::printf("main thread meanwhile: %ld waits, %ld times preempted\n", switches.first - switchesStart.first,
                switches.second - switchesStart.second);
    bench::pumpEvents(1500);
    // What the page looks like, for a comparison by eye.
    if (const qsizetype at = args.indexOf(QStringLiteral("--grab")); at > 0 && at + 1 < args.size()) {
        window.setColor(Qt::black);
        window.grabWindow().save(args.at(at + 1));
        std::printf("drawn to %s\n", qPrintable(args.at(at + 1)));
    }
    std::printf("resident memory: +%.1f MB over %s and the page\n", residentMB() - before,
                kept ? "the kept history" : "the capture of 200 entries");
    if (kept) {
        const qint64 ms = frame;
        std::printf("first frame at %lld entries: %lld ms (want under 100 ms)\n", qint64(store.items().size()), ms);
    }
    return 0;
}
