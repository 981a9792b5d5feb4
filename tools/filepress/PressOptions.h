#pragma once

#include "platform/TypedSettings.h"

namespace tindral {

// Output format of the file press.
enum class PressFormat { jpeg, png, heic, pdf };
template<>
struct EnumInfo<PressFormat> {
    using Raw = QString;
    static constexpr StoredAs stored = StoredAs::JsonRawValue;
    static constexpr const char* name = "PressFormat";
    static const std::vector<std::pair<PressFormat, QString>>& cases()
    {
        static const std::vector<std::pair<PressFormat, QString>> c{
            {PressFormat::jpeg, QStringLiteral("jpeg")},
            {PressFormat::png, QStringLiteral("png")},
            {PressFormat::heic, QStringLiteral("heic")},
            {PressFormat::pdf, QStringLiteral("pdf")},
        };
        return c;
    }
};

// Limit on the longest side of the output, in pixels (0: none).
enum class PressResize { original, large, medium, small };
template<>
struct EnumInfo<PressResize> {
    using Raw = qint64;
    static constexpr StoredAs stored = StoredAs::JsonRawValue;
    static constexpr const char* name = "PressResize";
    static const std::vector<std::pair<PressResize, qint64>>& cases()
    {
        static const std::vector<std::pair<PressResize, qint64>> c{
            {PressResize::original, 0},
            {PressResize::large, 3840},
            {PressResize::medium, 2048},
            {PressResize::small, 1024},
        };
        return c;
    }
};

} // namespace tindral

#include <QList>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <optional>

namespace tindral {

// The text shown for a format ("JPG", not "JPEG") and the extension of its outputs.
QString pressFormatLabel(PressFormat format);
QString pressFormatExtension(PressFormat format);
// The MIME type of a format's outputs.
QString pressFormatMimeType(PressFormat format);
QString pressResizeLabel(PressResize resize);
// The longest-side limit in pixels (0: none).
int pressResizeLimit(PressResize resize);
std::optional<PressFormat> pressFormatFromRaw(const QString& raw);
std::optional<PressResize> pressResizeFromRaw(qint64 raw);

// A whole percentage rounded half away from zero (0.125 → 13).
inline int roundedPercent(double fraction) { return int(std::round(fraction * 100)); }
// A whole percentage truncated toward zero, for progress (0.996 → 99).
inline int truncatedPercent(double fraction) { return int(std::trunc(fraction * 100 + 1e-9)); }

// The options one conversion runs with.
struct PressOptions {
    PressFormat format = PressFormat::jpeg;
    double quality = 0.8;
    PressResize resize = PressResize::original;
    bool stripMetadata = true;

    bool operator==(const PressOptions& o) const
    {
        return format == o.format && quality == o.quality && resize == o.resize && stripMetadata == o.stripMetadata;
    }
    // "jpg · q80 · 2k", "png", "pdf · q65".
    QString summary() const;
};

// Where one job of the press stands. Busy: queued or working; finished: done or kept;
// settled: done, kept or failed.
struct PressJobState {
    enum class Kind { queued, working, done, kept, failed };
    Kind kind = Kind::queued;
    QString message; // of a failed run

    static PressJobState failed(const QString& message) { return {Kind::failed, message}; }
    bool isBusy() const { return kind == Kind::queued || kind == Kind::working; }
    bool isFinished() const { return kind == Kind::done || kind == Kind::kept; }
    bool isSettled() const { return !isBusy(); }
    bool operator==(const PressJobState& o) const
    {
        return kind == o.kind && (kind != Kind::failed || message == o.message);
    }
    // "queued", "working", "done", "kept", "failed".
    QString name() const;
};

// One file in the press queue.
struct FileJob {
    QUuid id = QUuid::createUuid();
    QString name;            // the file's name as dropped or chosen
    QString sourcePath;      // the press's own copy under its working folder
    QString sourceType;      // MIME type of the copy; empty when unknown
    qint64 inputBytes = 0;
    PressJobState state;
    double progress = 0;
    QStringList outputs;     // in page order
    qint64 outputBytes = 0;
    std::optional<PressOptions> options;
    QStringList saved;       // copies made in the destination folder

    bool operator==(const FileJob&) const = default;
    // The lower-cased extension of the name, "file" without one.
    QString ext() const;
    // `saved` when there are copies, else `outputs`.
    const QStringList& resultFiles() const { return saved.isEmpty() ? outputs : saved; }
};

} // namespace tindral
