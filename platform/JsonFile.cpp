/*
 * Reads and writes JSON files so that an interrupted save or a damaged file can be recovered from,
 * and converts single values and dates to and from their stored forms. A load first settles
 * leftover temporaries, then parses, and renames a file that does not parse so that a later save
 * cannot overwrite it. Writes go to a temporary that replaces the target only on commit. Failed
 * file operations are logged here and reach the caller as a status, false or an empty path.
 */
#include "JsonFile.h"

#include "Diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tindral::json {

namespace {
constexpr qint64 kReferenceEpochMs = 978307200000LL;   // 2001-01-01T00:00:00Z in Unix ms

bool parsesAsJson(const QByteArray& bytes)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    return err.error == QJsonParseError::NoError && !doc.isNull();
}

// The temporaries of `name`'s atomic writes: "<name>." and six letters or digits (the
// template the write fills in).
bool isTemporaryOf(const QString& candidate, const QString& name)
{
    // The 7 is the dot and six characters: "a.json.Xy12Zq" belongs to "a.json". A copy made by
    // setAside() has ".corrupt-" and a time stamp after the name, which is longer, so it is not
    // taken for a temporary and deleted.
    if (candidate.size() != name.size() + 7 || !candidate.startsWith(name) || candidate.at(name.size()) != u'.')
        return false;
    for (qsizetype i = name.size() + 1; i < candidate.size(); ++i) {
        const char16_t c = candidate.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}
} // namespace

StrayOutcome tidyTemporaries(const QString& path, const std::function<bool(const QByteArray&)>& whole)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    const QString name = target.fileName();
    if (name.isEmpty() || !folder.exists())
        return StrayOutcome::None;
    QFileInfoList strays;
    // The wildcard only narrows the listing and matches set-aside copies as well, so each name is
    // checked exactly. Hidden entries are included because a target whose name starts with a dot
    // has hidden temporaries.
    for (const QFileInfo& entry : folder.entryInfoList({name + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System))
        if (isTemporaryOf(entry.fileName(), name) && !entry.isSymLink())
            strays << entry;
    if (strays.isEmpty())
        return StrayOutcome::None;
    // Newest first: only the first entry is considered for recovery, since an older one would
    // bring back an earlier save.
    std::sort(strays.begin(), strays.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });

    QString recovered;
    const QFileInfo newest = strays.first();
    const bool fileThere = target.exists() || target.isSymLink();
    if (!fileThere || newest.lastModified() > target.lastModified()) {
        QFile candidate(newest.absoluteFilePath());
        if (candidate.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = candidate.readAll();
            candidate.close();
            // The bytes are checked before the rename, because a temporary cut short would
            // otherwise replace a good file. One that fails the check stays in the list and is
            // deleted below.
            const bool isWhole = whole ? whole(bytes) : parsesAsJson(bytes);
            // rename(2) replaces the file in one step, as the interrupted write would have.
            if (isWhole && std::rename(QFile::encodeName(newest.absoluteFilePath()).constData(),
                                       QFile::encodeName(path).constData()) == 0) {
                recovered = newest.fileName();
                // It now lives at `path`, so it leaves the list of files to delete.
                strays.removeFirst();
            }
        }
    }
    int removed = 0;
    for (const QFileInfo& stray : std::as_const(strays))
        removed += QFile::remove(stray.absoluteFilePath()) ? 1 : 0;
    const QString others = removed > 0 ? QStringLiteral("%1 stray temporar%2 of an interrupted save removed")
                                             .arg(removed)
                                             .arg(removed == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
                                       : QString();
    if (!recovered.isEmpty()) {
        diag::warning(QStringLiteral("%1: the save a stop interrupted is taken from %2%3")
                          .arg(path, recovered, others.isEmpty() ? QString() : QStringLiteral("; ") + others));
        return StrayOutcome::Recovered;
    }
    diag::warning(QStringLiteral("%1: %2").arg(path, others.isEmpty() ? QStringLiteral("stray temporaries could not be removed") : others));
    return StrayOutcome::Removed;
}

bool writeAtomic(const QString& path, const QByteArray& bytes)
{
    // The result is not looked at: if the folder cannot be made, the open below fails and is
    // logged.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        diag::failure(QStringLiteral("Could not open %1 for writing: %2").arg(path, file.errorString()));
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        diag::failure(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
        // Discards the temporary; the file at `path` has not been touched.
        file.cancelWriting();
        return false;
    }
    // Only this step puts the new bytes at `path`, and a write error met while flushing shows up
    // here.
    if (!file.commit()) {
        diag::failure(QStringLiteral("Could not save %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool writeAtomic(const QString& path, const QJsonDocument& doc)
{
    return writeAtomic(path, doc.toJson(QJsonDocument::Indented));
}

QString setAside(const QString& path, bool logLine)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    // Two moves within one second would share a stamp, so a counter is added: "-1", then "-2".
    // QFile::rename() also refuses an existing target, so an earlier copy is not overwritten.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) {
        diag::failure(QStringLiteral("Could not move damaged file aside: ") + path);
        return {};
    }
    if (logLine)
        diag::warning(QStringLiteral("Damaged file moved aside: ") + target);
    return target;
}

Loaded load(const QString& path)
{
    Loaded out;
    // Has to come before the existence check: a recovered temporary can supply a file that was
    // missing.
    tidyTemporaries(path);
    QFile file(path);
    if (!file.exists())
        return out;
    if (!file.open(QIODevice::ReadOnly)) {
        diag::failure(QStringLiteral("Could not read ") + path + QStringLiteral(": ") + file.errorString());
        out.status = LoadStatus::Unreadable;
        return out;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError err{};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || doc.isNull()) {
        out.setAsidePath = setAside(path);
        // Unreadable tells the caller that the damaged file is still in place, SetAside that it
        // has been moved.
        out.status = out.setAsidePath.isEmpty() ? LoadStatus::Unreadable : LoadStatus::SetAside;
        return out;
    }
    out.status = LoadStatus::Loaded;
    out.document = std::move(doc);
    out.bytes = bytes;
    return out;
}

template<>
std::optional<QString> as<QString>(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

template<>
std::optional<bool> as<bool>(const QJsonValue& value)
{
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

template<>
std::optional<double> as<double>(const QJsonValue& value)
{
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

template<>
std::optional<qint64> as<qint64>(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // JSON numbers arrive as doubles, so 3.0 is accepted and 3.5 refused. The limit lies below
    // 2^53 (about 9.007e15), past which neighbouring whole numbers can share one double.
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

QByteArray text(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument takes only an object or an array at the top level, so a bare value is put in a
    // one-element array and the brackets are cut off again: 5 becomes "[5]", then "5".
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<QJsonValue> parse(const QByteArray& text)
{
    QJsonParseError err{};
    const QByteArray trimmed = text.trimmed();
    if (trimmed.startsWith('{') || trimmed.startsWith('[')) {
        QJsonDocument doc = QJsonDocument::fromJson(trimmed, &err);
        if (err.error != QJsonParseError::NoError)
            return std::nullopt;
        if (doc.isObject())
            return QJsonValue(doc.object());
        return QJsonValue(doc.array());
    }
    // The reverse of text(): 5 is parsed as "[5]". The size check refuses text that holds no value
    // or several, such as "1,2".
    QJsonDocument doc = QJsonDocument::fromJson("[" + trimmed + "]", &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

QString isoText(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> fromIso(const QString& text)
{
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(text, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    // Text that names no zone or offset has been read by Qt as local time, so the conversion
    // shifts it.
    return d.toUTC();
}

double referenceSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() - kReferenceEpochMs) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Rounds to the nearest millisecond, so that a fraction a double cannot hold exactly does not
    // lose one: 1.5 gives 978307201500. Negative seconds give dates before 2001.
    return QDateTime::fromMSecsSinceEpoch(kReferenceEpochMs + qint64(std::llround(seconds * 1000.0)),
                                          Qt::UTC);
}

std::optional<QDateTime> referenceDate(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    return fromReferenceSeconds(v.toDouble());
}

} // namespace tindral::json
