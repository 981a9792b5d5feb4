// The file press on a batch against ImageMagick: 50 photos of 12 megapixels (made here),
// converted to JPEG q80, PNG and HEIC q80 by the press (the store, its workers and its queue,
// as the page drives it) and by `convert`, file by file, in the same run, round after round.
// Prints each format's wall time beside ImageMagick's, their ratio against its target, and the
// press's peak resident memory during the batch; the closing table gives median, min and max
// over the rounds.
//
//   tindral-filepress-batch-bench [rounds] [photos] [formats] [at once]
//       3 rounds of 50 photos by default; formats a comma-separated choice of jpeg, png, heic;
//       `at once` holds the press to that many conversions at a time, past its memory budget
//       (to measure what one conversion takes: 1)
//
// The heap is set up as the application sets it (app/main.cpp): what the encoders take and
// give back is then what they take in the application.
//
// Run it on the cores the timing run does not keep: taskset -c 2-14. `convert` is started from
// here and inherits the same cores. Each row carries the one-minute load average before the
// press's batch and after ImageMagick's (the machine may be shared). x265 sets its worker
// threads to the whole of their NUMA node whatever the affinity they were started with, for
// the press and for ImageMagick alike.
#include "tools/filepress/FilesStore.h"
#include "platform/ImageHeif.h"

#include "../BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdio>
#include <limits>

#include <malloc.h>
#include <sched.h>

using namespace tindral;

namespace {

// A photo-like JPEG at q92: gradients, soft shapes and sensor noise, so each encoder has
// detail to keep.
void makePhoto(const QString& path, int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(quint32(seed) * 7919u + 1u);
    const int cx = w / 3 + seed * 37 % (w / 3), cy = h / 2;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(7)) - 3;   // a little sensor noise
            const int d = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (w * 4);
            line[x] = qRgb(std::clamp((x * 200 / w) + 30 + n - d / 8, 0, 255), std::clamp((y * 180 / h) + 40 + n, 0, 255),
                           std::clamp(((x + y + seed * 13) % 512) / 3 + 60 + n + d / 16, 0, 255));
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    writer.write(image);
}

// Resets this process's peak resident size, so each batch's peak is its own.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

long statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return 0;
}
long peakKiB() { return statusKiB("VmHWM:"); }
long residentKiB() { return statusKiB("VmRSS:"); }

struct Format {
    const char* label;
    PressFormat format;
    QString extension;
    QStringList magickArgs;   // between the source and the target
    double target;            // the press's time at most this share of ImageMagick's
};

struct Figures {
    QList<double> press, magick, ratio, peakMiB, beforeMiB, load;
};

// The one-minute load average.
QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll().split(' ').value(0));
}

// The processors this process may run on, as a list ("2-14").
QString cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return QStringLiteral("?");
    QStringList ranges;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (!CPU_ISSET(c, &set))
            continue;
        int last = c;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set))
            ++last;
        ranges << (last == c ? QString::number(c) : QStringLiteral("%1-%2").arg(c).arg(last));
        c = last;
    }
    return ranges.join(QLatin1Char(','));
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString spread(const QList<double>& v, int decimals)
{
    return QStringLiteral("%1 (%2–%3)")
        .arg(median(v), 0, 'f', decimals)
        .arg(*std::min_element(v.begin(), v.end()), 0, 'f', decimals)
        .arg(*std::max_element(v.begin(), v.end()), 0, 'f', decimals);
}

// One batch through the store: from adding the files to the last outcome published. The
// press's peak resident memory goes to `peakMiB`, what was resident before it to `beforeMiB`;
// `atOnce` above 0 holds the press to that many conversions at a time, whatever its budget.
double pressBatch(const QStringList& photos, const Format& f, const QString& root, int atOnce, double* peakMiB,
                  double* beforeMiB)
{
    QDir(root).removeRecursively();
    resetPeak();
    *beforeMiB = residentKiB() / 1024.0;
    QElapsedTimer timer;
    timer.start();
    double seconds = 0;
    {
        FilesStore store(nullptr, root);
        store.setFormat(f.format);
        store.setQuality(0.8);
        store.setResize(PressResize::original);
        store.setStripMetadata(true);
        if (atOnce > 0) {
            store.setMaxConversions(atOnce);
            store.setMemoryBudget(std::numeric_limits<qint64>::max());
        }
        QList<QUrl> urls;
        for (const QString& p : photos)
            urls << QUrl::fromLocalFile(p);
        QEventLoop loop;
        QObject::connect(&store, &FilesStore::batchFinished, &loop, &QEventLoop::quit);
        store.addFiles(urls);
        if (store.isBusy())
            loop.exec();
        seconds = timer.nsecsElapsed() / 1e9;
        int failed = 0;
        for (const FileJob& job : store.jobs())
            failed += !job.state.isFinished();
        if (failed)
            std::fprintf(stderr, "%d of %d %s conversions failed\n", failed, int(photos.size()), f.label);
    }
    *peakMiB = peakKiB() / 1024.0;
    return seconds;
}

double magickBatch(const QStringList& photos, const Format& f, const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QElapsedTimer timer;
    timer.start();
    for (const QString& p : photos) {
        const QString target = folder + QLatin1Char('/') + QFileInfo(p).completeBaseName() + QLatin1Char('.') + f.extension;
        if (QProcess::execute(QStringLiteral("convert"), QStringList{p} + f.magickArgs + QStringList{target}) != 0) {
            std::fprintf(stderr, "convert failed for %s\n", qPrintable(target));
            return -1;
        }
    }
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);   // as the application has it (app/main.cpp)
    // The store reads and writes its settings and working folder: all in a folder of this run.
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 3;
    const int count = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 50;
    const int atOnce = args.size() > 4 ? std::max(0, args.at(4).toInt()) : 0;
    QTextStream out(stdout);

    const QString in = home.filePath(QStringLiteral("photos"));
    QDir().mkpath(in);
    QStringList photos;
    for (int i = 0; i < count; ++i)
        photos << in + QStringLiteral("/photo-%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    out << "making " << count << " photos of 4000 x 3000 (12 MP)\n";
    out.flush();
    QList<int> seeds;
    for (int i = 0; i < count; ++i)
        seeds << i;
    QtConcurrent::blockingMap(seeds, [&](int i) { makePhoto(photos.at(i), 4000, 3000, i); });
    qint64 bytes = 0;
    for (const QString& p : photos)
        bytes += QFileInfo(p).size();
    out << QStringLiteral("%1 MB of JPEG; the press converts up to %2 at once on %3 processors (cores %4, convert on the same), "
                          "within %5 MB\n")
               .arg(bytes / 1e6, 0, 'f', 0)
               .arg(FilesStore::defaultMaxConversions())
               .arg(QThread::idealThreadCount())
               .arg(cores())
               .arg(FilesStore::defaultMemoryBudget() / 1e6, 0, 'f', 0);
    if (atOnce > 0)
        out << "held to " << atOnce << " at once, past the memory budget\n";

    QList<Format> formats{
        {"JPEG q80", PressFormat::jpeg, QStringLiteral("jpg"), {QStringLiteral("-quality"), QStringLiteral("80")}, 0.33},
        {"PNG", PressFormat::png, QStringLiteral("png"), {}, 0.5},
        {"HEIC q80", PressFormat::heic, QStringLiteral("heic"), {QStringLiteral("-quality"), QStringLiteral("80")}, 0.67},
    };
    if (!heif::canEncode()) {
        out << "no HEVC encoder here: HEIC left out\n";
        formats.removeLast();
    }
    if (args.size() > 3) {
        const QStringList chosen = args.at(3).toLower().split(QLatin1Char(','));
        formats.removeIf([&](const Format& f) { return !chosen.contains(f.extension == QLatin1String("jpg") ? QStringLiteral("jpeg") : f.extension); });
    }
    QList<Figures> figures(formats.size());
    const QString root = home.filePath(QStringLiteral("press/FilePress"));
    const QString theirs = home.filePath(QStringLiteral("magick"));
    for (const Format& f : std::as_const(formats))
        out << QStringLiteral("%1: %2 at once for photos of 12 MP\n")
                   .arg(QLatin1String(f.label))
                   .arg(atOnce > 0 ? atOnce
                                   : FilesStore::conversionsAtOnce(FilesStore::defaultMemoryBudget(), 12000000, f.format,
                                                                   FilesStore::defaultMaxConversions()));
    for (int round = 1; round <= rounds; ++round) {
        for (int i = 0; i < formats.size(); ++i) {
            const Format& f = formats.at(i);
            double peak = 0, before = 0;
            const QString loadBefore = load();
            const double ours = pressBatch(photos, f, root, atOnce, &peak, &before);
            const double magick = magickBatch(photos, f, theirs);
            const QString loadAfter = load();
            if (magick <= 0)
                return 1;
            figures[i].press << ours;
            figures[i].magick << magick;
            figures[i].ratio << ours / magick;
            figures[i].peakMiB << peak;
            figures[i].beforeMiB << before;
            figures[i].load << loadBefore.toDouble() << loadAfter.toDouble();
            out << QStringLiteral("round %1  %2  press %3 s   ImageMagick %4 s   ratio %5 (target ≤ %6)   peak %7 MB (%10 before)   load %8 → %9\n")
                       .arg(round)
                       .arg(QLatin1String(f.label), -8)
                       .arg(ours, 0, 'f', 2)
                       .arg(magick, 0, 'f', 2)
                       .arg(ours / magick, 0, 'f', 3)
                       .arg(f.target, 0, 'f', 2)
                       .arg(peak, 0, 'f', 0)
                       .arg(loadBefore, loadAfter)
                       .arg(before, 0, 'f', 0);
            out.flush();
        }
    }
    out << "\n" << count << " photos of 12 MP, " << rounds << " rounds: median (min–max)\n";
    out << "| measure | press | ImageMagick convert | ratio | target | load (1 min) |\n|---|---|---|---|---|---|\n";
    QList<double> allPeaks;
    for (int i = 0; i < formats.size(); ++i) {
        const Figures& fig = figures.at(i);
        out << "| " << formats.at(i).label << ", wall time (s) | " << spread(fig.press, 2) << " | " << spread(fig.magick, 2)
            << " | " << spread(fig.ratio, 3) << " | ≤ " << QString::number(formats.at(i).target, 'f', 2) << " | "
            << QString::number(*std::min_element(fig.load.begin(), fig.load.end()), 'f', 1) << "–"
            << QString::number(*std::max_element(fig.load.begin(), fig.load.end()), 'f', 1) << " |\n";
        allPeaks += fig.peakMiB;
    }
    for (int i = 0; i < formats.size(); ++i)
        out << "| resident memory, " << formats.at(i).label << " batch (MB) | " << spread(figures.at(i).peakMiB, 0)
            << " | | | ≤ 1000 | |\n";
    out.flush();
    return 0;
}
