#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace tindral {

namespace json {

// Writes `bytes` to `path` atomically: the old file stays whole until the new one is
// complete. Creates the folder. Returns false (and logs) on failure.
bool writeAtomic(const QString& path, const QByteArray& bytes);
bool writeAtomic(const QString& path, const QJsonDocument& doc);

enum class LoadStatus { Missing, Loaded, SetAside, Unreadable };

struct Loaded {
    LoadStatus status = LoadStatus::Missing;
    QJsonDocument document;      // valid only when Loaded
    QByteArray bytes;            // the file's bytes as read, when Loaded
    QString setAsidePath;        // where a damaged file was moved
};

// Reads a JSON file. A file that exists but does not parse is moved aside in the same
// folder with a ".corrupt-<time>" suffix before the caller can write over it. This is a
// store's start-up read: it first tidies the file's stray temporaries (tidyTemporaries), so
// a store that reads its file again while a write of its own may be under way reads it
// some other way.
Loaded load(const QString& path);

// What tidyTemporaries found beside a file.
enum class StrayOutcome { None, Removed, Recovered };

// An atomic write links its finished temporary as "<name>.XXXXXX" beside `path` and then
// renames it over `path`; a kill between the two leaves the temporary behind. Called at a
// store's start, before its first read and write of `path`: when the newest such temporary
// is newer than `path` (or `path` is missing) and is whole (`whole` of its bytes; by
// default, it parses as JSON), it is put in place of `path`; every other one is removed.
// One log line when anything was found.
StrayOutcome tidyTemporaries(const QString& path, const std::function<bool(const QByteArray&)>& whole = {});

// Moves a damaged file aside; returns the new path (empty when the move failed). Logs a
// line saying so unless the caller logs its own (`logLine` false).
QString setAside(const QString& path, bool logLine = true);

// Decodes every element of `array` with `decode`, keeping the ones that decode.
template<typename T>
QList<T> decodeEach(const QJsonArray& array, const std::function<std::optional<T>(const QJsonValue&)>& decode)
{
    QList<T> out;
    out.reserve(array.size());
    for (const QJsonValue& v : array) {
        if (auto item = decode(v))
            out.push_back(std::move(*item));
    }
    return out;
}

// Typed readers of a JSON value and of one member of an object. A value is taken as a T when
// it is of T's JSON type: QString a string, bool true or false, double any number, qint64 a
// whole number of at most 9e15 either way (a double holds it exactly). Numbers read from JSON
// text are always finite: Qt refuses the text of any other.
template<typename T>
std::optional<T> as(const QJsonValue& value);
template<>
std::optional<QString> as<QString>(const QJsonValue& value);
template<>
std::optional<bool> as<bool>(const QJsonValue& value);
template<>
std::optional<double> as<double>(const QJsonValue& value);
template<>
std::optional<qint64> as<qint64>(const QJsonValue& value);

// The member `key` of `object` as a T; nullopt when it is missing or of another type.
template<typename T>
std::optional<T> field(const QJsonObject& object, const char* key)
{
    return as<T>(object.value(QLatin1String(key)));
}

// A member that may be left out: missing or null is accepted and leaves `out` as it is; a
// value of T's type is put in `out`; any other value is refused (false).
template<typename T>
bool optionalField(const QJsonObject& object, const char* key, std::optional<T>& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    std::optional<T> read = as<T>(value);
    if (!read)
        return false;
    out = std::move(read);
    return true;
}

// The JSON text of one value (which may be a bare string or number), compact.
QByteArray text(const QJsonValue& value);
// Parses JSON text holding any single value; nullopt when it is not valid JSON.
std::optional<QJsonValue> parse(const QByteArray& text);

// Dates: ISO 8601 text with fractional seconds in UTC, and the "reference" form:
// seconds since 1 January 2001 00:00 UTC.
QString isoText(const QDateTime& date);
std::optional<QDateTime> fromIso(const QString& text);
double referenceSeconds(const QDateTime& date);
QDateTime fromReferenceSeconds(double seconds);
// Reads a reference-seconds date from a JSON value; nullopt unless it is a number.
std::optional<QDateTime> referenceDate(const QJsonValue& v);

} // namespace json
} // namespace tindral
