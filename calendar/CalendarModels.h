#pragma once

#include <QColor>
#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <optional>
#include <string>

namespace tindral {

// One's own answer to an invitation. Ordered by rank, not by declaration.
enum class AttendanceStatus { accepted, maybe, pending, declined, unknown };

constexpr int attendanceRank(AttendanceStatus s)
{
    switch (s) {
    case AttendanceStatus::accepted: return 1;
    case AttendanceStatus::maybe: return 2;
    case AttendanceStatus::declined: return 3;
    case AttendanceStatus::pending: return 4;
    case AttendanceStatus::unknown: return 5;
    }
    return 5;
}

inline bool operator<(AttendanceStatus a, AttendanceStatus b) { return attendanceRank(a) < attendanceRank(b); }
inline bool operator>(AttendanceStatus a, AttendanceStatus b) { return b < a; }
inline bool operator<=(AttendanceStatus a, AttendanceStatus b) { return !(b < a); }
inline bool operator>=(AttendanceStatus a, AttendanceStatus b) { return !(a < b); }

enum class Priority { high, medium, low };

// What a calendar item is: an event (with one's own attendance), a reminder (done or not) or
// a birthday.
struct EventType {
    enum class Kind { event, reminder, birthday };
    Kind kind = Kind::event;
    AttendanceStatus attendance = AttendanceStatus::unknown;   // events only
    bool completed = false;                                    // reminders only

    static EventType event(AttendanceStatus a) { return {Kind::event, a, false}; }
    static EventType reminder(bool completed) { return {Kind::reminder, AttendanceStatus::unknown, completed}; }
    static EventType birthday() { return {Kind::birthday, AttendanceStatus::unknown, false}; }

    bool isReminder() const { return kind == Kind::reminder; }
    friend bool operator==(const EventType& a, const EventType& b)
    {
        if (a.kind != b.kind)
            return false;
        switch (a.kind) {
        case Kind::event: return a.attendance == b.attendance;
        case Kind::reminder: return a.completed == b.completed;
        case Kind::birthday: return true;
        }
        return false;
    }
};

struct Participant {
    QString name;
    AttendanceStatus status = AttendanceStatus::unknown;
    bool isOrganizer = false;
    bool isCurrentUser = false;
    friend bool operator==(const Participant&, const Participant&) = default;
};

inline size_t qHash(const Participant& p, size_t seed = 0)
{
    return qHashMulti(seed, p.name, int(p.status), p.isOrganizer, p.isCurrentUser);
}

// One calendar or reminders list.
struct CalendarModel {
    QString id;
    QString account;
    QString title;
    QColor color;
    bool isSubscribed = false;
    bool isReminder = false;
    friend bool operator==(const CalendarModel&, const CalendarModel&) = default;
};

// One event occurrence, reminder or birthday as the views see it. All occurrences of a
// series share `id`; `originalStart` (where the occurrence stands in its series) tells them
// apart for changes and is not part of equality.
struct EventModel {
    QString id;
    QDateTime start;
    QDateTime end;
    QString title;
    std::optional<QString> location;
    std::optional<QString> notes;
    std::optional<QUrl> url;
    bool isAllDay = false;
    EventType type;
    CalendarModel calendar;
    QList<Participant> participants;
    std::optional<QTimeZone> timeZone;
    bool hasRecurrenceRules = false;
    std::optional<Priority> priority;

    QDateTime originalStart;

    friend bool operator==(const EventModel& a, const EventModel& b)
    {
        return a.id == b.id && a.start == b.start && a.end == b.end && a.title == b.title && a.location == b.location &&
               a.notes == b.notes && a.url == b.url && a.isAllDay == b.isAllDay && a.type == b.type &&
               a.calendar == b.calendar && a.participants == b.participants && a.timeZone == b.timeZone &&
               a.hasRecurrenceRules == b.hasRecurrenceRules && a.priority == b.priority;
    }
};

// What tells one occurrence from another (its id, instants and title), to be looked up in
// a set: std::unordered_set<OccurrenceKey, OccurrenceKeyHash>.
struct OccurrenceKey {
    QString id;
    qint64 start = 0;   // ms since 1970
    qint64 end = 0;
    QString title;
    bool operator==(const OccurrenceKey&) const = default;
    static OccurrenceKey of(const EventModel& e)
    {
        return {e.id, e.start.toMSecsSinceEpoch(), e.end.toMSecsSinceEpoch(), e.title};
    }
};
struct OccurrenceKeyHash {
    size_t operator()(const OccurrenceKey& k) const { return qHashMulti(0, k.id, k.start, k.end, k.title); }
};

// The errors of the calendar's changes; the case's position is its code.
enum class CalendarEventMutationError { accessDenied = 0, calendarNotFound = 1, eventNotFound = 2, calendarReadOnly = 3, invalidTitle = 4 };

inline size_t qHash(CalendarEventMutationError e, size_t seed = 0)
{
    return ::qHash(int(e), seed);
}

// A failure of a change: one of ours, or the store's own text.
struct CalendarError {
    std::optional<CalendarEventMutationError> kind;
    QString storeMessage;
    friend bool operator==(const CalendarError&, const CalendarError&) = default;
    // The text after "Couldn't save event: " and its kin.
    QString description() const;
};

// One task made from one reminder.
struct TaskItem {
    QString id;
    QString title;
    std::optional<QDateTime> due;
    bool isCompleted = false;
    std::optional<QDateTime> completedAt;
    std::optional<QDateTime> remindAt;
    friend bool operator==(const TaskItem&, const TaskItem&) = default;
};

inline size_t qHash(const TaskItem& t, size_t seed = 0)
{
    auto dateHash = [](const std::optional<QDateTime>& d) { return d ? ::qHash(d->toMSecsSinceEpoch()) : size_t(0); };
    return qHashMulti(seed, t.id, t.title, dateHash(t.due), t.isCompleted, dateHash(t.completedAt), dateHash(t.remindAt));
}

// Seconds since 1970 as the shortest decimal that reads back to the same value, with ".0"
// after a whole number ("1700000000.0").
QString secondsText(double seconds);
// "<calendar item id>-<seconds>": the id of an event that has no identifier of its own.
QString fallbackEventId(const QString& calendarItemId, const QDateTime& start);

} // namespace tindral
