/*
 * Sits between the calendar code and a real store, handing calls on unless a test has set an
 * override. Overrides are read at each call, so a test can change them midway. Forced access
 * changes the answers about access and the diagnostic, while reads and writes still go through.
 * The inner store is not owned, and its change signal is passed on as this store's own.
 */
#include "FakeCalendarStore.h"

namespace tindral {

FakeCalendarStore::FakeCalendarStore(CalendarStore* inner)
    : m_inner(inner)
{
    connect(inner, &CalendarStore::changed, this, &CalendarStore::changed);
}

CalendarAccess FakeCalendarStore::access()
{
    return forcedAccess ? *forcedAccess : m_inner->access();
}

CalendarAccess FakeCalendarStore::requestAccess()
{
    // With a forced answer the inner store is never asked, so no real request is made.
    return forcedAccess ? *forcedAccess : m_inner->requestAccess();
}

QString FakeCalendarStore::diagnostic() const
{
    return forcedAccess ? QStringLiteral("forced") : m_inner->diagnostic();
}

bool FakeCalendarStore::calendarsAtHand()
{
    if (forcedAtHand)
        return *forcedAtHand;
    // With the inner store gone there is nothing left to wait for, so the answer is true.
    return m_inner ? m_inner->calendarsAtHand() : true;
}

QList<StoredCalendar> FakeCalendarStore::calendars()
{
    ++calendarReads;
    QList<StoredCalendar> out = m_inner->calendars();
    // Marks the returned copy only; the inner store still holds the calendar as writable, and a
    // save to it is not refused here.
    for (StoredCalendar& c : out)
        if (readOnlyCalendars.contains(c.id))
            c.writable = false;
    return out;
}

QList<StoredItem> FakeCalendarStore::events(const QDateTime& from, const QDateTime& to, const QStringList& ids)
{
    return m_inner->events(from, to, ids);
}

QList<StoredItem> FakeCalendarStore::todos(const QStringList& ids)
{
    return m_inner->todos(ids);
}

std::optional<StoredItem> FakeCalendarStore::item(const QString& uid, const std::optional<QDateTime>& originalStart)
{
    return m_inner->item(uid, originalStart);
}

StoreResult FakeCalendarStore::saveEvent(const StoredEventChange& change)
{
    // A refused save returns before the count. One handed on counts even if the inner store then
    // fails it.
    if (!writeError.isEmpty())
        return StoreResult::failure(writeError);
    ++writes;
    return m_inner->saveEvent(change);
}

StoreResult FakeCalendarStore::deleteItem(const QString& uid, const std::optional<QDateTime>& originalStart)
{
    if (!writeError.isEmpty())
        return StoreResult::failure(writeError);
    ++writes;
    return m_inner->deleteItem(uid, originalStart);
}

StoreResult FakeCalendarStore::saveTodo(const StoredTodoChange& change)
{
    if (!writeError.isEmpty())
        return StoreResult::failure(writeError);
    ++writes;
    return m_inner->saveTodo(change);
}

StoreResult FakeCalendarStore::createCalendar(const QString& title, bool reminders, const QString& besideCalendarId)
{
    // Depends on createError alone, so a test can let calendars be created while saves fail, or
    // the reverse.
    if (!createError.isEmpty())
        return StoreResult::failure(createError);
    ++writes;
    return m_inner->createCalendar(title, reminders, besideCalendarId);
}

} // namespace tindral
