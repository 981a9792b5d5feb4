/*
 * Works out the wording, badge colours and small geometry of the press from a store or a single
 * job, and keeps no state of its own. The page model and the drawn figure both call in here, which
 * keeps their texts in step. Most functions test cases in order of precedence and return at the
 * first match, so moving a test changes what the user reads. Progress goes through
 * truncatedPercent, while quality and savings go through roundedPercent.
 */
#include "FilesPageText.h"

#include "tools/filepress/FilesStore.h"
#include "platform/ByteCountText.h"

#include <cmath>

namespace tindral::filestext {

namespace {
const QString kDot = QStringLiteral(" \u00b7 ");
const QString kArrow = QStringLiteral(" \u2192 ");
const QString kMinus = QStringLiteral("\u2212");

QString bytes(qint64 n) { return bytecounttext::fileText(n); }
} // namespace

QString statusText(const FilesStore& store)
{
    if (store.isBusy())
        return QStringLiteral("Converting ") + QString::number(truncatedPercent(store.overallProgress())) + QLatin1Char('%');
    // The total can be zero or negative when outputs did not shrink; the text then falls back to
    // the number of files, or to the invitation when there are none.
    const qint64 saved = store.bytesSaved();
    const int count = store.jobCount();
    if (saved <= 0 && count == 0)
        return QStringLiteral("Images & PDFs");
    if (saved <= 0)
        return QString::number(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
    return QStringLiteral("Saved ") + bytes(saved);
}

QString statusTone(const FilesStore& store)
{
    if (store.isBusy())
        return QStringLiteral("busy");
    return store.bytesSaved() <= 0 ? QStringLiteral("idle") : QStringLiteral("saved");
}

double sliderQuality(double x, double width)
{
    // With a width of 1 or less x is taken as the fraction itself, which also avoids dividing by
    // zero.
    double fraction = width > 1 ? x / width : x;
    // This has to come before the clamp, which would let a NaN through.
    if (!std::isfinite(fraction))
        fraction = 1;
    fraction = std::clamp(fraction, 0.1, 1.0);
    // Snaps to steps of 0.05: x = 87 on a width of 200 gives 0.435, times 20 is 8.7, rounded 9, so
    // 0.45.
    return std::round(fraction * 20) / 20;
}

QString qualityText(PressFormat format, double quality)
{
    if (format == PressFormat::png)
        return QStringLiteral("Lossless");
    return QString::number(roundedPercent(quality)) + QLatin1Char('%');
}

QString resizeTooltip(PressResize resize)
{
    if (resize == PressResize::original)
        return QStringLiteral("Keep the original dimensions");
    return QStringLiteral("Longest edge ") + QString::number(pressResizeLimit(resize)) + QStringLiteral(" px");
}

QString rowProgressText(const FileJob& job)
{
    if (job.state.kind == PressJobState::Kind::queued)
        return QStringLiteral("Waiting");
    return QString::number(truncatedPercent(job.progress)) + QLatin1Char('%');
}

QString rowStatusText(const FileJob& job)
{
    switch (job.state.kind) {
    case PressJobState::Kind::done: {
        QString text = bytes(job.inputBytes) + kArrow + bytes(job.outputBytes) + QLatin1Char(' ');
        // The options are optional, so the format is named only when the job holds them.
        if (job.options)
            text += pressFormatLabel(job.options->format);
        // A single output needs no count; two or more are counted as pages.
        if (job.outputs.size() >= 2)
            text += kDot + QString::number(job.outputs.size()) + QStringLiteral(" pages");
        return text;
    }
    case PressJobState::Kind::kept:
        return bytes(job.inputBytes) + QStringLiteral(" \u00b7 already as small as it gets, kept original");
    case PressJobState::Kind::failed:
        return job.state.message;
    default:
        return {};
    }
}

QString savingText(const FileJob& job)
{
    // Only a finished job that really shrank has a saving. The size test also keeps the division
    // below from a zero divisor. From 1000 to 600 bytes the result is a minus sign and 40%.
    if (job.state.kind != PressJobState::Kind::done || job.inputBytes <= 0 || job.inputBytes - job.outputBytes <= 0)
        return {};
    const double saved = double(job.inputBytes - job.outputBytes) / double(job.inputBytes);
    return kMinus + QString::number(roundedPercent(saved)) + QLatin1Char('%');
}

QColor badgeColor(const QString& extension)
{
    // Lowered first, so "PDF" and "pdf" get one colour; an extension not listed ends in grey.
    const QString ext = extension.toLower();
    if (ext == QLatin1String("pdf")) return QColor(255, 59, 48);
    if (ext == QLatin1String("png")) return QColor(0, 122, 255);
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return QColor(255, 149, 0);
    if (ext == QLatin1String("heic") || ext == QLatin1String("heif")) return QColor(175, 82, 222);
    if (ext == QLatin1String("webp")) return QColor(48, 176, 199);
    if (ext == QLatin1String("gif")) return QColor(255, 45, 85);
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) return QColor(88, 86, 214);
    return QColor(142, 142, 147);
}

// Cut to four characters: "jpeg" stays whole as "JPEG", a longer one loses its end.
QString badgeLabel(const QString& ext) { return ext.left(4).toUpper(); }

QPainterPath foldedPage(const QRectF& r)
{
    const double f = foldSize(r);
    const double minX = r.left(), minY = r.top(), maxX = r.right(), maxY = r.bottom();
    QPainterPath p;
    // The outline runs clockwise from the top left, with three corners rounded by 3 and the top
    // right cut off at the fold size.
    p.moveTo(minX + 3, minY);
    p.lineTo(maxX - f, minY);
    p.lineTo(maxX, minY + f);
    p.lineTo(maxX, maxY - 3);
    p.quadTo(maxX, maxY, maxX - 3, maxY);
    p.lineTo(minX + 3, maxY);
    p.quadTo(minX, maxY, minX, maxY - 3);
    p.lineTo(minX, minY + 3);
    p.quadTo(minX, minY, minX + 3, minY);
    p.closeSubpath();
    // A second, open subpath for the crease. Its slanted side is already part of the outline, so a
    // stroke needs only these two edges.
    p.moveTo(maxX - f, minY);
    p.lineTo(maxX - f, minY + f);
    p.lineTo(maxX, minY + f);
    p.setFillRule(Qt::WindingFill);
    return p;
}

DisplayText displayText(const FilesStore& store, bool targeted)
{
    DisplayText d;
    const QString label = pressFormatLabel(store.format());
    const std::optional<FileJob> active = store.activeJob();
    const int finished = store.finishedCount();
    // A drag comes before a running job, and that before the results; savings are shown only when
    // there are some.
    if (targeted) {
        d = {QStringLiteral("FEED ME"), QStringLiteral("release to add")};
    } else if (active) {
        d.primary = active->ext().toUpper() + kArrow + label;
        d.secondary = QString::number(truncatedPercent(active->progress)) + QLatin1Char('%');
        d.showsProgress = true;
        d.progress = active->progress;
    } else if (finished == 0) {
        d = {QStringLiteral("READY"), QStringLiteral("\u2192 ") + label.toLower()};
    } else if (store.bytesSaved() > 0) {
        d = {kMinus + bytes(store.bytesSaved()), QString::number(finished) + QStringLiteral(" done")};
    } else {
        d = {QStringLiteral("DONE"), QString::number(finished) + (finished == 1 ? QStringLiteral(" file") : QStringLiteral(" files"))};
    }
    // Runs last because it replaces the second line chosen above: with two outdated jobs "2 done"
    // becomes "apply to 2?" while the first line stays.
    if (store.outdatedCount() > 0 && !targeted && !store.isBusy())
        d.secondary = QStringLiteral("apply to ") + QString::number(store.outdatedCount()) + QLatin1Char('?');
    return d;
}

QString accessibilityStatus(const FilesStore& store, std::optional<PressFormat> pointed)
{
    QStringList parts;
    // Pointing at another format asks about it, as in "png?"; the current format, or no key, gives
    // the summary of the options.
    if (pointed && *pointed != store.format())
        parts << pressFormatLabel(*pointed).toLower() + QLatin1Char('?');
    else
        parts << store.options().summary();
    if (store.isBusy()) {
        // The running file counts as the next after the finished ones: two finished of five reads
        // "3/5".
        parts << QString::number(store.finishedCount() + 1) + QLatin1Char('/') + QString::number(store.jobCount());
        parts << QString::number(truncatedPercent(store.overallProgress())) + QLatin1Char('%');
    } else {
        const int finished = store.finishedCount();
        parts << (finished >= 1 ? QString::number(finished) + QStringLiteral(" done") : QStringLiteral("idle"));
    }
    return parts.join(kDot);
}

} // namespace tindral::filestext
