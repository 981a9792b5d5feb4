/*
 * Turns the press's enums and job data into the texts, extensions, MIME types and pixel limits
 * that go with them, and raw values back into enums. Labels and MIME types come from switches
 * here, while limits and raw lookups walk the EnumInfo tables of the header, so a new enumerator
 * needs a table row as well as its cases. Extensions and summaries are built from the labels, so a
 * changed label changes them too.
 */
#include "PressOptions.h"

#include <QFileInfo>

namespace tindral {

QString pressFormatLabel(PressFormat format)
{
    switch (format) {
    case PressFormat::jpeg: return QStringLiteral("JPG");
    case PressFormat::png: return QStringLiteral("PNG");
    case PressFormat::heic: return QStringLiteral("HEIC");
    case PressFormat::pdf: return QStringLiteral("PDF");
    }
    // Reached only by a value outside the enum.
    return {};
}

QString pressFormatExtension(PressFormat format) { return pressFormatLabel(format).toLower(); }

QString pressFormatMimeType(PressFormat format)
{
    switch (format) {
    case PressFormat::jpeg: return QStringLiteral("image/jpeg");
    case PressFormat::png: return QStringLiteral("image/png");
    case PressFormat::heic: return QStringLiteral("image/heic");
    case PressFormat::pdf: return QStringLiteral("application/pdf");
    }
    return {};
}

QString pressResizeLabel(PressResize resize)
{
    switch (resize) {
    case PressResize::original: return QStringLiteral("Original");
    case PressResize::large: return QStringLiteral("4K");
    case PressResize::medium: return QStringLiteral("2K");
    case PressResize::small: return QStringLiteral("1K");
    }
    return {};
}

int pressResizeLimit(PressResize resize)
{
    // The table's raw value is itself the limit: medium gives 2048. A value without a row gives 0,
    // which reads as no limit.
    for (const auto& [value, raw] : EnumInfo<PressResize>::cases())
        if (value == resize)
            return int(raw);
    return 0;
}

std::optional<PressFormat> pressFormatFromRaw(const QString& raw)
{
    // The match is exact: "jpeg" is found, while the extension "jpg" gives nullopt.
    for (const auto& [value, text] : EnumInfo<PressFormat>::cases())
        if (text == raw)
            return value;
    return std::nullopt;
}

std::optional<PressResize> pressResizeFromRaw(qint64 raw)
{
    for (const auto& [value, limit] : EnumInfo<PressResize>::cases())
        if (limit == raw)
            return value;
    return std::nullopt;
}

QString PressOptions::summary() const
{
    // HEIC at quality 0.8 and medium gives "heic · q80 · 2k". stripMetadata has no part, so
    // options differing only there read the same.
    QStringList parts{pressFormatLabel(format).toLower()};
    if (format != PressFormat::png)
        parts << QStringLiteral("q%1").arg(roundedPercent(quality));
    if (resize != PressResize::original)
        parts << pressResizeLabel(resize).toLower();
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString PressJobState::name() const
{
    switch (kind) {
    case Kind::queued: return QStringLiteral("queued");
    case Kind::working: return QStringLiteral("working");
    case Kind::done: return QStringLiteral("done");
    case Kind::kept: return QStringLiteral("kept");
    case Kind::failed: return QStringLiteral("failed");
    }
    return {};
}

QString FileJob::ext() const
{
    // Takes what follows the last dot: "a.tar.GZ" gives "gz".
    const QString suffix = QFileInfo(name).suffix();
    return suffix.isEmpty() ? QStringLiteral("file") : suffix.toLower();
}

} // namespace tindral
