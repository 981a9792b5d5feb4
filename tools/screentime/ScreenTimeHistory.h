#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tindral {

// The five kinds of use, in their fixed order.
enum class ScreenTimeCategory { productivity, social, browsing, entertainment, other };

inline constexpr std::array<ScreenTimeCategory, 5> allScreenTimeCategories = {
    ScreenTimeCategory::productivity, ScreenTimeCategory::social, ScreenTimeCategory::browsing,
    ScreenTimeCategory::entertainment, ScreenTimeCategory::other};

// The stored text ("productivity" …) and back; nullopt for any other text.
QString categoryName(ScreenTimeCategory category);
std::optional<ScreenTimeCategory> categoryFromName(const QString& name);
// Teal, blue, purple, orange and gray.
QColor categoryColor(ScreenTimeCategory category);
// "Productivity" …; short: "Work", "Social", "Web", "Play", "Other".
QString categoryTitle(ScreenTimeCategory category);
QString categoryShortTitle(ScreenTimeCategory category);
// The symbol of a category's badge.
QString categorySymbol(ScreenTimeCategory category);

// One application's use on one day.
struct ScreenTimeApp {
    QString bundleID;                // desktop-entry id, or the window class
    QString name;                    // display name when the record was made
    std::optional<QString> path;     // the desktop entry's file when the record was made
    ScreenTimeCategory category = ScreenTimeCategory::other;
    QList<double> hourly = QList<double>(24, 0.0);   // seconds per hour of the day
    qint64 opens = 0;

    double total() const;
    bool operator==(const ScreenTimeApp&) const = default;
};

// One calendar day of use.
struct ScreenTimeDay {
    QString day;          // "yyyy-mm-dd" of the local day
    QDateTime start;      // its first instant
    QMap<QString, ScreenTimeApp> apps;
    qint64 unlocks = 0;
    qint64 switches = 0;
    std::optional<QDateTime> firstUse;
    double longestRun = 0;
    std::optional<QString> longestRunApp;

    double total() const;
    bool operator==(const ScreenTimeDay&) const = default;
};

namespace screentime {

inline constexpr int maxDays = 400;

// "%04d-%02d-%02d" of the date's day in `zone`.
QString dayKey(const QDateTime& date, const QTimeZone& zone);
// An empty day for the day of `date` in `zone`.
ScreenTimeDay emptyDay(const QDateTime& date, const QTimeZone& zone);

// Whole-second UTC "2025-03-04T23:00:00Z"; the reader takes exactly that form (no fraction,
// no other offset).
QString dateText(const QDateTime& date);
std::optional<QDateTime> parseDate(const QString& text);

// The file's JSON text of the days, compact.
QByteArray encode(const QList<ScreenTimeDay>& days);
// All or nothing: a missing member, a wrong type, a date of another form or an unknown
// category refuses the whole text. Sorted by start (stable), the newest 400 kept.
std::optional<QList<ScreenTimeDay>> decode(const QByteArray& text);

// The stored days in memory and their file. Saves in the background are the process's file
// writer's (platform/BackgroundFileWriter.h): copies' saves too land in the order asked for.
class History {
public:
    explicit History(QString path = {}, QTimeZone zone = QTimeZone::systemTimeZone());

    enum class LoadResult { missing, loaded, setAside, unreadable };
    // Reads the file. A file that cannot be decoded is moved aside (".corrupt-<time>")
    // before anything can write over it; when even that fails, saving stays off for the run.
    LoadResult load();

    // The same in two steps, for a read off the main thread: reader() gives the work that
    // reads, decodes and, when damaged, sets aside the file (it touches only the file, so any
    // thread may run it); adopt() takes its outcome on the history's thread. Days recorded
    // in between are kept: adopt() adds them onto the stored days of the same calendar day.
    struct Read {
        LoadResult result = LoadResult::missing;
        QList<ScreenTimeDay> days;
        QString setAsidePath;
    };
    std::function<Read()> reader();
    LoadResult adopt(Read read);
    // Writes every day atomically, after the saves in flight; false when nothing was written.
    bool save() const;
    // The same off the main thread: the days as they are now (a shared copy, so the call
    // costs no encoding) are encoded and written by a worker. Saves land in the order they
    // were asked for; one that has not started yet when a newer one is asked for is
    // replaced by it. False when saving is off.
    bool saveInBackground() const;
    // Blocks until every save asked for has landed; false when the last write failed.
    bool waitForSaves() const;
    bool savingAllowed() const { return m_saveAllowed; }

    QList<ScreenTimeDay>& days() { return m_days; }
    const QList<ScreenTimeDay>& days() const { return m_days; }
    void setDays(QList<ScreenTimeDay> days);
    const QTimeZone& zone() const { return m_zone; }
    const QString& path() const { return m_path; }
    QString setAsidePath() const { return m_setAsidePath; }

    // The index of the day of `date`, made when missing (the newest of equal keys wins);
    // nullopt when the new day is older than the 400 kept.
    std::optional<qsizetype> dayIndex(const QDateTime& date);
    // One day per calendar day the interval touches, stored or empty (the first stored of
    // equal keys wins).
    QList<ScreenTimeDay> daysIn(const QDateTime& start, const QDateTime& end) const;
    // The newest day, or an unstored empty day of `now`.
    ScreenTimeDay currentDay(const QDateTime& now) const;
    std::optional<QDateTime> firstDayStart() const;

private:
    void sortAndTrim();

    QString m_path;
    QTimeZone m_zone;
    QList<ScreenTimeDay> m_days;
    bool m_saveAllowed = true;
    bool m_temporariesTidied = false;   // at the first load only: no write of ours is under way then
    QString m_setAsidePath;
};

} // namespace screentime

} // namespace tindral
