// Pictures a second of the press against ImageMagick's
// `convert -resize 2048x2048 -quality 80` on the same photos of 24 megapixels, one at a time,
// and the growth of peak resident memory while the press converts a 100-megapixel JPEG at
// original size and at 2K (each in a process of its own).
//
//   tindral-filepress-bench [count]          (30 photos by default)
#include "tools/filepress/PressEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include <malloc.h>

using namespace tindral;

namespace {

// The peak resident size of this process image (VmHWM), in KB. Not getrusage's maxrss, which
// keeps the forking parent's size across exec.
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// A photo-like JPEG: gradients and a pattern, so the encoder has detail to keep.
void makePhoto(const QString& path, int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 255 / w + seed * 17) & 255, (y * 255 / h) & 255, ((x ^ y) + seed) & 255);
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.write(image);
}

int memoryRun(const QString& resize, const QString& path, const QString& out)
{
    const long before = peakKb();
    press::ConvertRequest r{path, QStringLiteral("image/jpeg"),
                            {PressFormat::jpeg, 0.8, resize == QLatin1String("2k") ? PressResize::medium : PressResize::original, true},
                            out};
    const press::ConvertResult result = press::convert(r, [](double) {});
    const long after = peakKb();
    std::printf("%ld\n", after - before);
    return result.ok() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);   // as the application has it (app/main.cpp)
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--memory"))
        return memoryRun(args.at(2), args.at(3), args.at(4));

    const int count = args.size() > 1 ? args.at(1).toInt() : 30;
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in"));
    const QString ours = dir.filePath(QStringLiteral("press"));
    const QString theirs = dir.filePath(QStringLiteral("magick"));
    QDir().mkpath(in);
    QDir().mkpath(ours);
    QDir().mkpath(theirs);
    QTextStream outText(stdout);
    outText << "making " << count << " photos of 6000 x 4000\n";
    outText.flush();
    QStringList photos;
    for (int i = 0; i < count; ++i) {
        photos << in + QStringLiteral("/photo-%1.jpg").arg(i);
        makePhoto(photos.last(), 6000, 4000, i);
    }

    if (count > 0) {
    QElapsedTimer timer;
    timer.start();
    for (const QString& p : photos) {
        const press::ConvertResult r = press::convert(
            {p, QStringLiteral("image/jpeg"), {PressFormat::jpeg, 0.8, PressResize::medium, true}, ours}, [](double) {});
        if (!r.ok()) {
            outText << "press failed: " << r.error << "\n";
            return 1;
        }
    }
    const double pressSeconds = timer.nsecsElapsed() / 1e9;

    timer.restart();
    for (const QString& p : photos) {
        const QString target = theirs + QLatin1Char('/') + QFileInfo(p).fileName();
        if (QProcess::execute(QStringLiteral("convert"), {p, QStringLiteral("-resize"), QStringLiteral("2048x2048"),
                                                          QStringLiteral("-quality"), QStringLiteral("80"), target}) != 0) {
            outText << "convert failed (ImageMagick installed?)\n";
            return 1;
        }
    }
    const double magickSeconds = timer.nsecsElapsed() / 1e9;
    outText << QStringLiteral("press     %1 pictures/s\n").arg(count / pressSeconds, 0, 'f', 2);
    outText << QStringLiteral("magick    %1 pictures/s\n").arg(count / magickSeconds, 0, 'f', 2);
    outText << QStringLiteral("ratio     %1x (target at least 1.5x)\n").arg(magickSeconds / pressSeconds, 0, 'f', 2);
    outText.flush();
    }

    // 100 megapixels: 12248 x 8165.
    const QString big = in + QStringLiteral("/big.jpg");
    makePhoto(big, 12248, 8165, 3);
    for (const QString& resize : {QStringLiteral("original"), QStringLiteral("2k")}) {
        QProcess child;
        child.start(app.applicationFilePath(), {QStringLiteral("--memory"), resize, big, ours});
        child.waitForFinished(-1);
        if (child.exitCode() != 0)
            outText << "the " << resize << " run failed: " << QString::fromLocal8Bit(child.readAllStandardError()) << "\n";
        const long kb = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLong();
        outText << QStringLiteral("100 MP at %1: peak resident memory +%2 MB (target under %3 MB)\n")
                       .arg(resize)
                       .arg(kb / 1024)
                       .arg(resize == QLatin1String("2k") ? 80 : 500);
    }
    return 0;
}
