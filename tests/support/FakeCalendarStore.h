#pragma once

#include <atomic>

#include "platform/CalendarStore.h"

#include <QPointer>

namespace tindral {

// A calendar store for failure paths: passes everything to a real store and, on request,
// denies access or refuses writes with a given error.
class FakeCalendarStore : public CalendarStore {
    Q_OBJECT
public:
    explicit FakeCalendarStore(CalendarStore* inner);

    std::optional<CalendarAccess> forcedAccess;   // set: access() answers this
    QString writeError;                            // set: saves and deletes fail with it
    QString createError;                           // set: createCalendar fails with it
    int writes = 0;                                // writes that reached the inner store
    QStringList readOnlyCalendars;                 // listed as not writable
    std::optional<bool> forcedAtHand;              // set: calendarsAtHand() answers this
    std::atomic<int> calendarReads{0};             // calls of calendars(), from any thread

    CalendarAccess access() override;
    CalendarAccess requestAccess() override;
    QString diagnostic() const override;
    QStringList userAddresses() override { return m_inner ? m_inner->userAddresses() : QStringList(); }
    QList<StoredCalendar> calendars() override;
    bool calendarsAtHand() override;
    QList<StoredItem> events(const QDateTime& from, const QDateTime& to, const QStringList& calendarIds) override;
    QList<StoredItem> todos(const QStringList& calendarIds) override;
    std::optional<StoredItem> item(const QString& uid, const std::optional<QDateTime>& originalStart = {}) override;
    StoreResult saveEvent(const StoredEventChange& change) override;
    StoreResult deleteItem(const QString& uid, const std::optional<QDateTime>& originalStart = {}) override;
    StoreResult saveTodo(const StoredTodoChange& change) override;
    StoreResult createCalendar(const QString& title, bool reminders, const QString& besideCalendarId) override;

private:
    QPointer<CalendarStore> m_inner;
};

} // namespace tindral
