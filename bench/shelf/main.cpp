// Shelf benchmarks: a 1,000-file drop onto a 1,000-item shelf (longest main-loop stall under
// 50 ms) and 500 picture thumbnails (under 10 s on two cores, under 50 MB more memory).
// Prints each measure and exits 1 when one misses its goal.
#include "../BenchSupport.h"
#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "shelf/ShelfPersistenceService.h"
#include "shelf/ShelfStateViewModel.h"
#include "shelf/ThumbnailService.h"
#include "shell/SecurityScopedBookmark.h"

#include <QDir>
#include <QSet>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sched.h>

using namespace tindral;

namespace {

// The first two cores this process may use.
void pinToTwoCores()
{
    // Starts from the cores already allowed, since a container or taskset may exclude core 0: with
    // 2, 5 and 7 allowed, 2 and 5 are taken. If the query fails, the process stays unpinned.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    // Pid 0 means the calling thread. Threads it starts later inherit the mask, so this has to run
    // before any worker threads exist.
    sched_setaffinity(0, sizeof two, &two);
}

// Runs the main loop until `done` says so, measuring the longest gap between the ticks of a
// 1 ms timer: how long the main thread was blocked at a time.
double runMeasuringStalls(const std::function<bool()>& done, int timeoutMs = 60000)
{
    // `done` is called between turns of the loop on this same thread, so work done inside it
    // delays the next tick and counts as a stall. Both benchmarks start their work there for that
    // reason. A timeout isn't reported; callers check their own counts afterwards.
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, double(now - last) / 1e6);
        last = now;
    });
    tick.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The stretch after the last tick counts too: if that tick came at 100 ms and the loop ended
    // at 170, the 70 ms would otherwise be lost.
    const qint64 now = clock.nsecsElapsed();
    return std::max(longest, double(now - last) / 1e6);
}

// The goal itself is a miss: 50.0 against 50 fails. Callers combine results with &=, which doesn't
// short-circuit, so later measures are still printed after a miss.
bool report(const char* what, double value, const char* unit, double goal)
{
    const bool ok = value < goal;
    std::printf("%-52s %9.1f %s  (goal < %.0f %s)  %s\n", what, value, unit, goal, unit, ok ? "ok" : "MISSED");
    return ok;
}

// Numbers are padded to four digits, as in new-0007.txt. The two calls use different folders and
// prefixes, so no dropped path is already on the shelf.
QStringList makeFiles(const QString& folder, int count, const QString& prefix)
{
    QDir().mkpath(folder);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/%1-%2.txt").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("shelf bench\n");
        out.append(path);
    }
    return out;
}

bool dropBench(const QString& root)
{
    ShelfPersistenceService store(root + QStringLiteral("/data/Tindral/Shelf/items.json"));
    ShelfStateViewModel state(&store);
    QList<ShelfItem> existing;
    for (const QString& path : makeFiles(root + QStringLiteral("/on-shelf"), 1000, QStringLiteral("kept")))
        existing.append(ShelfItem::file(createBookmark(QUrl::fromLocalFile(path)).data));
    state.setItems(existing);

    QList<ItemProvider> providers;
    for (const QString& path : makeFiles(root + QStringLiteral("/dropped"), 1000, QStringLiteral("new")))
        providers.append(ItemProvider{QUrl::fromLocalFile(path), {}});

    // Optional breakdown, done before the drop's clock starts so that it adds nothing to the
    // stall. restart() returns the time so far and begins again, so each line covers its own step.
    if (qEnvironmentVariableIsSet("TINDRAL_BENCH_PARTS")) {
        QElapsedTimer part;
        part.start();
        QSet<QString> keys;
        for (const ShelfItem& item : existing)
            keys.insert(item.identityKey());
        std::printf("parts: 1,000 identity keys (main thread) %lld ms\n", part.restart());
        store.save(existing);
        std::printf("parts: saving 1,000 items (main thread) %lld ms\n", part.restart());
    }
    QElapsedTimer total;
    total.start();
    bool started = false;
    // The drop is made on the first call of `done`, when the stall clock is already running, so
    // the time addItems itself blocks is measured.
    const double stall = runMeasuringStalls([&] {
        if (!started) {
            started = true;
            state.addItems(providers);
        }
        // Waits for the full count, 1,000 kept and 1,000 dropped, and for loading to be over.
        return state.count() == 2000 && !state.isLoading();
    });
    std::printf("drop: %d items on the shelf after %lld ms\n", state.count(), total.elapsed());
    // Checked again because the loop also ends on its timeout, and a short stall means nothing if
    // items are absent.
    bool ok = state.count() == 2000;
    ok &= report("drop of 1,000 files, longest main-loop stall", stall, "ms", 50);
    return ok;
}

bool thumbnailBench(const QString& root)
{
    const QString folder = root + QStringLiteral("/pictures");
    QDir().mkpath(folder);
    QStringList pictures;
    for (int i = 0; i < 500; ++i) {
        QImage image(1600, 1200, QImage::Format_RGB32);
        // Colours repeat after 360 pictures, but the ellipse moves one pixel each time, so no two
        // are alike: pictures 0 and 360 share their hues, with centres at x = 200 and 560.
        image.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
        QPainter p(&image);
        p.setBrush(QColor::fromHsv((i * 53) % 360, 200, 120));
        p.drawEllipse(QPoint(200 + i % 1200, 600), 300, 200);
        p.end();
        const QString path = folder + QStringLiteral("/photo-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        image.save(path, "jpeg", 85);
        pictures.append(path);
    }

    // Read after the pictures are written, so drawing and encoding them is part of the baseline.
    const long before = bench::rssKiB();
    long peak = before;
    ThumbnailService service({}, 2.0);
    int answered = 0, made = 0;
    QElapsedTimer t;
    t.start();
    bool asked = false;
    const double stall = runMeasuringStalls([&] {
        if (!asked) {
            asked = true;
            // All 500 requests go out in one turn, so the cost of queueing them shows up in the
            // stall.
            for (const QString& path : pictures)
                service.thumbnail(path, QSizeF(56, 56), [&](const QImage& image) {
                    // Counts failures as well, so a picture that can't be read doesn't hold the
                    // loop until its timeout; `made` then falls short and fails the run. The limit
                    // of 112 is the 56 asked for times the 2.0 given to the service.
                    ++answered;
                    if (!image.isNull() && image.width() <= 112 && image.height() <= 112)
                        ++made;
                });
        }
        // Memory is sampled once per turn of the loop, and the highest sample is what gets
        // reported.
        peak = std::max(peak, bench::rssKiB());
        return answered == int(pictures.size());
    });
    const double seconds = t.elapsed() / 1000.0;
    std::printf("thumbnails: %d of %d made\n", made, int(pictures.size()));
    bool ok = made == int(pictures.size());
    ok &= report("500 thumbnails on two cores", seconds, "s", 10);
    ok &= report("resident memory added (peak)", double(peak - before) / 1024.0, "MB", 50);
    ok &= report("thumbnails, longest main-loop stall", stall, "ms", 50);
    return ok;
}

} // namespace

// Environment and core pinning come before the application object, which reads the platform name
// and may start threads. The second benchmark runs even if the first missed.
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    // The middle part of each name becomes the folder: XDG_DATA_HOME points to "data", the same
    // folder dropBench puts its items.json under.
    for (const char* var : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(var, (dir.path() + QLatin1Char('/') + QString::fromLatin1(var).section(QLatin1Char('_'), 1, 1).toLower())
                         .toUtf8());
    // Set only when empty, so a caller can still choose another platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pinToTwoCores();
    diag::setSink([](const QString&) {});   // the per-file lines would only measure the console
    QGuiApplication app(argc, argv);
    bool ok = dropBench(dir.path());
    ok &= thumbnailBench(dir.path());
    return ok ? 0 : 1;
}
