#pragma once

// Reads the coding agent's folder into usage figures: the session logs below its "projects"
// folder (only the bytes added since the last scan), its statistics cache and its rate-limit
// figures, and builds a ClaudeSnapshot from them. The scanner's state lives on its own thread:
// `requestScan` is called there through a queued call and answers with `scanned`.

#include "tools/agentusage/ClaudeModel.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>

namespace tindral {

namespace claudelog {

// A file time as the file system keeps it (st_mtim), compared exactly.
struct FileTime {
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    bool operator==(const FileTime&) const = default;
};

// The modification time of a path (stat, following a final link); none when it cannot be read.
std::optional<FileTime> modificationTime(const QString& path);

// Timestamps of the agent's files. Both need "Z" or an offset (±HH:MM, ±HHMM or ±HH); without
// one the text is unreadable. `parseFractional` wants 1 to 3 fraction digits, `parsePlain` none.
std::optional<QDateTime> parseFractional(QStringView text);
std::optional<QDateTime> parsePlain(QStringView text);
// The fraction cut off (not rounded) whatever its length, then read as `parsePlain`.
std::optional<QDateTime> parseDateDroppingFraction(QStringView text);
// A reset time: a number (seconds; milliseconds above 1e12), or a text by the three parsers.
std::optional<QDateTime> parseLimitDate(const QJsonValue& value);

// A finite whole JSON number within the signed 64-bit range; none otherwise.
std::optional<qint64> integerValue(const QJsonValue& value);
// Saturating sum.
qint64 addSaturating(qint64 a, qint64 b);

// "claude-opus-4-1-20250805" → "Opus 4.1".
QString shortModelName(const QString& id);

// The project name a log's path gives (the last "-" piece of the folder below "projects").
QString projectFromPath(const QString& filePath, const QString& projectsPath);

// One accepted user or assistant record.
struct Event {
    qint64 dateMs = 0;
    QString session;
    QString project;
    bool isPrompt = false;
    qint64 messages = 1;
    qint64 toolCalls = 0;
    qint64 tokens = 0;
    qint64 outputTokens = 0;
};

// The reading state of one session log.
struct FileState {
    quint64 offset = 0;
    QSet<QString> seenMessageIDs;
    QList<Event> events;
    QString session;
    QString project;
    double cost = 0;
    qint64 linesAdded = 0;
    std::optional<qint64> lastDateMs;
    QHash<QString, qint64> models;
    // What tells that the bytes before `offset` are still the ones read: the file's identity,
    // its time when last looked at, and up to 64 bytes just before `offset`.
    quint64 device = 0;
    quint64 inode = 0;
    FileTime mtime;
    QByteArray tail;
    // The end of an over-long line is still being skipped.
    bool skippingLine = false;
};

// The events of the logs in time order, made for the builds of the snapshot.
struct SnapshotIndex;

// One day of the statistics cache.
struct History {
    qint64 messages = 0;
    qint64 toolCalls = 0;
    qint64 sessions = 0;
    qint64 tokens = 0;
};

// Whether a user record is a prompt the user typed.
bool isHumanPrompt(const QJsonObject& record, const QJsonObject& message);
// Decodes one user or assistant record into `state`.
void parseRecord(const QJsonObject& record, bool assistant, FileState& state);
// Decodes the complete lines of `chunk` (which ends in a line feed) into `state`.
void parseLines(const QByteArray& chunk, FileState& state);

// The limits file ("duviv/limits.json") and the agent's settings file (".claude.json").
std::optional<ClaudeLimits> readLimitsFile(const QByteArray& contents);
std::optional<ClaudeLimits> readCachedUsage(const QByteArray& contents);
// The statistics cache, by day key.
QHash<QString, History> readStatsCache(const QByteArray& contents);

} // namespace claudelog

// Reads bytes of a file; the scanner's tests put in one that fails.
class ClaudeFileReader {
public:
    virtual ~ClaudeFileReader() = default;
    // Up to `maxBytes` from `offset`; none when the file cannot be opened, sought or read.
    virtual std::optional<QByteArray> read(const QString& path, qint64 offset, qint64 maxBytes);
};

class ClaudeLogScanner : public QObject {
    Q_OBJECT
public:
    explicit ClaudeLogScanner(QObject* parent = nullptr);
    ~ClaudeLogScanner() override;

    // One scan of `folder` (the agent's folder) with the agent's settings file; none when its
    // "projects" folder cannot be walked or listed (then nothing changes).
    std::optional<ClaudeSnapshot> scan(const QString& folder, const QString& settingsFile, const QDateTime& now);

    // The snapshot of the state as it stands (limits absent), in `zone` and `locale`.
    ClaudeSnapshot buildSnapshot(const QDateTime& now) const;

    // Test seams.
    void setReader(std::shared_ptr<ClaudeFileReader> reader) { m_reader = std::move(reader); }
    void setReadCap(qint64 bytes) { m_readCap = bytes; }
    void setZone(const QTimeZone& zone) { m_zone = zone; }
    void setLocale(const QLocale& locale) { m_locale = locale; }
    const QHash<QString, claudelog::FileState>& files() const { return m_files; }
    const QHash<QString, claudelog::History>& history() const { return m_history; }
    const std::optional<ClaudeLimits>& limits() const { return m_limits; }
    bool isDirty() const { return m_dirty; }

    // The largest read of one file in one scan.
    static constexpr qint64 kDefaultReadCap = 64LL * 1024 * 1024;

public slots:
    // Runs on the scanner's thread; answers with `scanned(ticket, found, snapshot)`.
    void requestScan(quint64 ticket, const QString& folder, const QString& settingsFile, const QDateTime& now);

signals:
    void scanned(quint64 ticket, bool found, const tindral::ClaudeSnapshot& snapshot);

private:
    void readNewLines(const QString& path, claudelog::FileState& state);
    // The snapshot at `now`: moved on from the last one while nothing changed that day, else built.
    ClaudeSnapshot snapshotAt(const QDateTime& now);
    void loadStatsCache(const QString& folder);
    void loadLimits(const QString& settingsFile, const QString& limitsFile);

    QHash<QString, claudelog::FileState> m_files;
    struct LastBuild {
        ClaudeSnapshot snapshot;
        QDateTime at;
        QTimeZone zone;
        QLocale locale;
    };
    std::optional<LastBuild> m_lastBuild;
    std::shared_ptr<const claudelog::SnapshotIndex> m_index;
    bool m_dirty = true;
    QHash<QString, claudelog::History> m_history;
    std::optional<claudelog::FileTime> m_historyStamp;
    std::optional<ClaudeLimits> m_limits;
    std::optional<claudelog::FileTime> m_limitsStamp;
    std::shared_ptr<ClaudeFileReader> m_reader;
    qint64 m_readCap = kDefaultReadCap;
    std::optional<QTimeZone> m_zone;
    std::optional<QLocale> m_locale;
    QString m_projectsPath;
};

} // namespace tindral
