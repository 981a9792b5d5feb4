#pragma once

#include "tools/filepress/PressOptions.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace tindral {
class FilesStore;
}

// The texts, colours and small rules of the file press page, its settings card and its job
// rows, decided here so the views only lay them out.
namespace tindral::filestext {

// The status pill: "Converting 42%", "Images & PDFs", "3 files", "Saved 1.5 MB".
QString statusText(const FilesStore& store);
// "busy" (blue), "idle" (grey), "saved" (green).
QString statusTone(const FilesStore& store);

// A quality from a pointer at `x` along a slider `width` wide: 0.10 to 1.00 in steps of 0.05.
double sliderQuality(double x, double width);
// The quality's value text: "Lossless" for PNG, else "80%".
QString qualityText(PressFormat format, double quality);
// "Keep the original dimensions", "Longest edge 2048 px".
QString resizeTooltip(PressResize resize);

// Row texts: "Waiting", "55%" under the bar; "2.4 MB → 600 KB JPG · 3 pages", the kept and
// failed lines after a run; the saving pill "−75%" (empty when there is no pill).
QString rowProgressText(const FileJob& job);
QString rowStatusText(const FileJob& job);
QString savingText(const FileJob& job);

// The badge of an extension: its colour and its label (up to four letters, upper case).
QColor badgeColor(const QString& ext);
QString badgeLabel(const QString& ext);
// The badge's page outline with the folded top-right corner (fold 0.32 × width).
QPainterPath foldedPage(const QRectF& rect);
inline double foldSize(const QRectF& rect) { return 0.32 * rect.width(); }

// The press figure's display: its two lines.
struct DisplayText {
    QString primary;
    QString secondary;
    bool showsProgress = false;
    double progress = 0;
};
DisplayText displayText(const FilesStore& store, bool targeted);
// The press figure's accessible value: "jpg · q80 · idle", "png? · 2/5 · 40%".
QString accessibilityStatus(const FilesStore& store, std::optional<PressFormat> pointed);

} // namespace tindral::filestext
