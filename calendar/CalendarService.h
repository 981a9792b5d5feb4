#pragma once

#include "calendar/CalendarModels.h"
#include "platform/CalendarStore.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QTimeZone>
#include <functional>
#include <optional>

namespace tindral {

// A value or the reason there is none.
template<typename T>
struct CalendarResult {
    std::optional<T> value;
    std::optional<CalendarError> error;
    bool ok() const { return value.has_value(); }
    static CalendarResult success(T v) { return {std::move(v), std::nullopt}; }
    static CalendarResult failure(CalendarEventMutationError e) { return {std::nullopt, CalendarError{e, {}}}; }
    static CalendarResult failure(CalendarError e) { return {std::nullopt, std::move(e)}; }
};

// What the event editor saves.
struct EventSave {
    std::optional<QString> eventID;
    std::optional<QDateTime> originalStart;   // with eventID: that occurrence of a series alone
    QString title;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    QString location;
    QString notes;
    QString calendarID;
};

// What a task save changes.
struct TaskSave {
    std::optional<QString> id;
    QString title;
    std::optional<QDateTime> due;                        // only its day counts; none clears it
    std::optional<std::optional<QDateTime>> remindAt;    // absent: alarms kept; none: removed
    std::optional<bool> completed;
    QString listID;
};

// The one seam to the calendar store: its records become the calendar's values, and the
// views' changes become the store's. Every operation reads the store afresh and may run on
// any thread (the manager runs reads on a worker); nothing is kept between calls.
class CalendarService {
public:
    // nullptr: the application's store.
    explicit CalendarService(CalendarStore* store = nullptr);
    virtual ~CalendarService() = default;

    CalendarStore& store() const;

    // Only full access counts; the store decides for events and reminders alike.
    CalendarAccess eventAccess() const;
    CalendarAccess reminderAccess() const;

    virtual QList<CalendarModel> calendars() const;
    virtual QList<CalendarModel> writableEventCalendars() const;
    // The events of the event calendars and the reminders of the lists among `calendarIds`
    // in [start, end), by start (events before reminders of the same start).
    virtual QList<EventModel> events(const QDateTime& start, const QDateTime& end, const QStringList& calendarIds) const;
    QList<EventModel> fetchReminders(const QDateTime& start, const QDateTime& end, const QList<StoredCalendar>& lists) const;

    virtual void setReminderCompleted(const QString& id, bool completed);
    virtual std::optional<CalendarError> saveEvent(const EventSave& save);
    // Without `originalStart` the whole event; with it, that occurrence of its series.
    virtual std::optional<CalendarError> deleteEvent(const QString& id, const std::optional<QDateTime>& originalStart = {});

    QList<CalendarModel> writableReminderLists() const;
    CalendarResult<QString> ensureReminderList(const QString& title, const std::optional<QString>& storedID);
    QList<TaskItem> todayTasks(const QString& listID) const;
    QList<TaskItem> completedTodayTasks(const QString& listID) const;
    CalendarResult<QString> saveTask(const TaskSave& save);
    std::optional<CalendarError> deleteTask(const QString& id);

    // Conversions.
    static CalendarModel makeCalendarModel(const StoredCalendar& c);
    EventModel makeEventModel(const StoredItem& item, const StoredCalendar& calendar) const;
    static std::optional<EventModel> makeReminderModel(const StoredItem& item, const StoredCalendar& calendar);
    QList<Participant> makeParticipants(const StoredItem& item) const;
    static TaskItem makeTaskItem(const StoredItem& item);
    static AttendanceStatus attendance(StoredParticipantStatus s);
    static std::optional<Priority> priority(int value);

    // The user's own calendar addresses (plain preference "calendarUserAddresses", separated
    // by commas, then the store's own), without "mailto:", lower case.
    QStringList userAddresses() const;
    // The current moment; tests set it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    static QDateTime endOfDay(const QDateTime& moment);
    static QDateTime startOfDay(const QDateTime& moment);

private:
    CalendarStore* m_store = nullptr;
    QList<StoredCalendar> storedCalendars(bool events, bool reminders) const;
    // One zone per name for every item made: each zone made anew carries its own copy of the
    // zone's description, which the items would keep.
    QTimeZone zone(const QString& id) const;
    mutable QMutex m_zonesMutex;
    mutable QHash<QString, QTimeZone> m_zones;
};

} // namespace tindral
