#pragma once

#include "SharedInstance.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tindral {

// What the calendar service asks of the calendar database: the calendars, the expanded
// occurrences of a span, the reminders of some lists, and the changes. The default back end
// is a folder of iCalendar files (VdirCalendarStore); on desktops with Evolution Data Server it
// is that database (EdsCalendarStore); tests use a fake for failure paths.
//
// Reads may run on any thread; the store serialises them itself. Changes are announced by
// `changed`, once per burst of changes (the store's own writes included), on the store's
// thread.

// Access to the calendar database, by the values the views know.
enum class CalendarAccess { notDetermined = 0, restricted = 1, denied = 2, fullAccess = 3, writeOnly = 4 };

struct StoredCalendar {
    QString id;            // the folder path under the root ("Calendar", "work/home")
    QString title;
    QString account;       // the account's title, "Other" for local calendars
    QColor color;
    bool isSubscribed = false;
    bool isReminderList = false;
    bool hasTodos = false;     // an event calendar that holds reminders too (listed as both)
    bool writable = true;
};

// A participant's answer, by the iCalendar PARTSTAT values.
enum class StoredParticipantStatus { unknown, pending, accepted, declined, tentative, delegated, completed, inProcess };

struct StoredParticipant {
    QString name;          // CN, empty when there is none
    QString address;       // the calendar address as written ("mailto:ann@example.org")
    StoredParticipantStatus status = StoredParticipantStatus::unknown;
};

// One occurrence of an event, or one reminder (VTODO).
struct StoredItem {
    QString calendarId;
    QString uid;
    bool isTodo = false;
    QString title;
    std::optional<QString> location;
    std::optional<QString> notes;
    std::optional<QUrl> url;
    std::optional<QDateTime> created;

    // Events.
    QDateTime start;
    QDateTime end;               // all-day items: the last day's 23:59:59 (DTEND − 1 s)
    QDateTime originalStart;     // where the occurrence stands in its series (its start for single events)
    bool isAllDay = false;
    QString timeZone;            // the TZID of DTSTART; empty for floating, all-day and UTC times
    bool recurring = false;      // part of a series (a changed occurrence included)
    bool detached = false;       // a changed occurrence
    bool birthday = false;
    QList<StoredParticipant> attendees;
    std::optional<StoredParticipant> organizer;

    // Reminders.
    std::optional<QDateTime> due;     // the due moment: midnight of the day for a date-only due
    bool dueHasTime = false;
    bool completed = false;
    std::optional<QDateTime> completedAt;
    int priority = 0;                 // 0 none, 1 highest … 9 lowest
    QList<QDateTime> absoluteAlarms;  // alarms at a fixed moment; relative ones are not listed
    bool hasRelativeAlarms = false;
};

// A new or changed event. With `uid` and `originalStart` of a series occurrence, the change
// applies to that occurrence alone.
struct StoredEventChange {
    std::optional<QString> uid;
    std::optional<QDateTime> originalStart;
    QString calendarId;
    QString title;
    QDateTime start;
    QDateTime end;                       // all-day: any moment of the last day
    bool isAllDay = false;
    std::optional<QString> location;     // none removes it
    std::optional<QString> notes;        // none removes it
};

// A new or changed reminder. Fields that are absent stay as they are.
struct StoredTodoChange {
    std::optional<QString> uid;
    QString calendarId;                              // the list of a new reminder
    QString title;
    std::optional<std::optional<QDate>> dueDay;      // present: set (a day) or clear (none)
    std::optional<std::optional<QDateTime>> remindAt; // present: replace every alarm (none: remove all)
    std::optional<bool> completed;
};

// The outcome of a change: a value (the item's or calendar's id) or the store's error text.
struct StoreResult {
    bool ok = false;
    QString value;
    QString error;
    static StoreResult success(QString v = {}) { return {true, std::move(v), {}}; }
    static StoreResult failure(QString e) { return {false, {}, std::move(e)}; }
};

class CalendarStore : public QObject, public SharedInstance<CalendarStore> {
    Q_OBJECT
public:
    using QObject::QObject;

    // The application's store, by `chooseBackend`: the desktop's calendar database (Evolution
    // Data Server) when its registry is on the session bus, else the iCalendar folders under
    // $XDG_DATA_HOME/calendars. The plain preference "calendarBackend" ("eds" or "vdir")
    // forces either.
    static CalendarStore* createShared();

    enum class Backend { vdir, eds };
    static Backend chooseBackend(const QString& preference, bool registryPresent);
    // Whether the calendar database's source registry owns its name on the session bus.
    static bool registryPresent();

    // Full access while the root folder is usable, denied (with `diagnostic()`) otherwise.
    virtual CalendarAccess access() = 0;
    // Creates the root (and, when it is empty, the "Calendar" and "Reminders" calendars);
    // never prompts. Returns the resulting access.
    virtual CalendarAccess requestAccess() = 0;
    // Why access is denied; empty while access is full.
    virtual QString diagnostic() const = 0;
    // The user's own calendar addresses as the database knows them ("mailto:" removed, lower
    // case); none where it keeps none.
    virtual QStringList userAddresses() { return {}; }

    // Event calendars first, then reminders lists, each in name order.
    virtual QList<StoredCalendar> calendars() = 0;
    // Whether calendars() would answer at once: false where it would first read the calendar
    // files, or wait while another thread reads them (ask it on a worker then).
    virtual bool calendarsAtHand() { return true; }
    // Occurrences of events of the given calendars that overlap [from, to), by start.
    virtual QList<StoredItem> events(const QDateTime& from, const QDateTime& to, const QStringList& calendarIds) = 0;
    // Every reminder of the given lists.
    virtual QList<StoredItem> todos(const QStringList& calendarIds) = 0;
    // The item with this uid: a reminder, or an event's first occurrence (or the occurrence
    // that starts at `originalStart` in its series).
    virtual std::optional<StoredItem> item(const QString& uid, const std::optional<QDateTime>& originalStart = {}) = 0;

    virtual StoreResult saveEvent(const StoredEventChange& change) = 0;
    // Without `originalStart`, the whole item; with it, that occurrence only.
    virtual StoreResult deleteItem(const QString& uid, const std::optional<QDateTime>& originalStart = {}) = 0;
    virtual StoreResult saveTodo(const StoredTodoChange& change) = 0;
    // A new calendar or reminders list in the account (the folder) of `besideCalendarId`.
    virtual StoreResult createCalendar(const QString& title, bool reminders, const QString& besideCalendarId) = 0;
    // Lets go of what is kept only to answer reads sooner (the occurrences of spans read
    // before, items read from files that can be read again), once no view shows the
    // calendar; the next read that needs them works them out anew. Never waits for a read
    // under way: it then keeps them. Any thread.
    virtual void releaseKeptReads() {}

signals:
    void changed();
};

} // namespace tindral
