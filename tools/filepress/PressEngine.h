#pragma once

#include "tools/filepress/PressOptions.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace tindral::press {

// The conversion of one file of the press. Runs on a worker thread and uses nothing but its
// arguments; every failure is a message for the job row.

// The largest bitmap the engine makes or decodes, in pixels (128 megapixels).
inline constexpr qint64 kPixelBudget = 128LL * 1000 * 1000;

struct ConvertRequest {
    QString sourcePath;
    QString sourceType;  // MIME type, empty when unknown
    PressOptions options;
    QString outputFolder;
    // Set by the store when the job is removed or cleared: the conversion stops at its next
    // step ("Cancelled") and writes nothing more. None: it runs to its end.
    std::shared_ptr<const std::atomic<bool>> stop = {};
};

struct ConvertResult {
    QStringList outputs;   // empty with an error
    QString error;         // the job row's message; empty on success
    // Whether the run changed something the options asked for: metadata stripped from a
    // source that had some, or pixels scaled below the source's size. A run that did can
    // never hand the original back in place of its output.
    bool altered = false;
    bool ok() const { return error.isEmpty(); }
};

using Progress = std::function<void(double)>;

ConvertResult convert(const ConvertRequest& request, const Progress& progress);

// Pieces, for the tests and the benchmark.
struct LoadedImage {
    QImage image;
    QSize sourceSize;  // as stored, before the orientation is applied
    QString error;
};
// Decodes upright, within `limit` on the longest side (0: none), never enlarged; a source
// over the pixel budget fails "Couldn't read this image".
LoadedImage loadImage(const QString& path, int limit);
// The bitmap size of a page of `points` at `scale`, within the pixel budget; an invalid size
// for a scale or page size that is not finite or not above 0.
QSize pageBitmapSize(QSizeF points, double scale);
// Writes a PDF of the rendered pages, each on a page of its size in points; the failure's
// message, empty on success ("No pages to export" for no pages).
struct RenderedPage {
    QImage image;
    QSizeF points;
};
QString exportPdf(const QString& path, const QList<RenderedPage>& pages, double quality);
// The page scale for a PDF source (`toPdf`: PDF out).
double pageScale(QSizeF points, PressResize resize, bool toPdf);

} // namespace tindral::press
