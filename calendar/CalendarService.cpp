#include "CalendarService.h"

#include "platform/Diagnostics.h"
#include "platform/SettingsStore.h"

#include <algorithm>

namespace tindral {

namespace {

QString withoutMailto(QString address)
{
    return address.remove(QStringLiteral("mailto:"), Qt::CaseInsensitive);
}

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

} // namespace

CalendarService::CalendarService(CalendarStore* store)
    : m_store(store)
{
}

CalendarStore& CalendarService::store() const
{
    return m_store ? *m_store : CalendarStore::shared();
}

CalendarAccess CalendarService::eventAccess() const
{
    return store().access();
}

CalendarAccess CalendarService::reminderAccess() const
{
    return store().access();
}

QDateTime CalendarService::startOfDay(const QDateTime& moment)
{
    return QDateTime(moment.toLocalTime().date(), QTime(0, 0));
}

QDateTime CalendarService::endOfDay(const QDateTime& moment)
{
    return QDateTime(moment.toLocalTime().date().addDays(1), QTime(0, 0));
}

QStringList CalendarService::userAddresses() const
{
    QStringList out;
    const QString raw = SettingsStore::shared().stringPreference(QStringLiteral("calendarUserAddresses"));
    for (const QString& part : raw.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString a = withoutMailto(part.trimmed()).toLower();
        if (!a.isEmpty())
            out.append(a);
    }
    // And those the calendar database keeps for its accounts.
    for (const QString& a : store().userAddresses())
        if (!out.contains(a))
            out.append(a);
    return out;
}

QList<StoredCalendar> CalendarService::storedCalendars(bool events, bool reminders) const
{
    QList<StoredCalendar> out;
    const bool full = store().access() == CalendarAccess::fullAccess;
    if (!full)
        return out;
    const QList<StoredCalendar> all = store().calendars();
    if (events)
        for (const StoredCalendar& c : all)
            if (!c.isReminderList)
                out.append(c);
    if (reminders)
        for (const StoredCalendar& c : all) {
            if (c.isReminderList) {
                out.append(c);
            } else if (c.hasTodos) {
                // An event calendar holding reminders too: its reminders are a list of their own.
                StoredCalendar list = c;
                list.isReminderList = true;
                list.hasTodos = false;
                out.append(list);
            }
        }
    return out;
}

CalendarModel CalendarService::makeCalendarModel(const StoredCalendar& c)
{
    return CalendarModel{c.id, c.account.isEmpty() ? QStringLiteral("Other") : c.account, c.title, c.color,
                         c.isSubscribed, c.isReminderList};
}

QList<CalendarModel> CalendarService::calendars() const
{
    QList<CalendarModel> out;
    for (const StoredCalendar& c : storedCalendars(true, true))
        out.append(makeCalendarModel(c));
    return out;
}

QList<CalendarModel> CalendarService::writableEventCalendars() const
{
    QList<CalendarModel> out;
    for (const StoredCalendar& c : storedCalendars(true, false))
        if (c.writable)
            out.append(makeCalendarModel(c));
    return out;
}

AttendanceStatus CalendarService::attendance(StoredParticipantStatus s)
{
    switch (s) {
    case StoredParticipantStatus::pending: return AttendanceStatus::pending;
    case StoredParticipantStatus::accepted: return AttendanceStatus::accepted;
    case StoredParticipantStatus::declined: return AttendanceStatus::declined;
    case StoredParticipantStatus::tentative: return AttendanceStatus::maybe;
    default: return AttendanceStatus::unknown;
    }
}

std::optional<Priority> CalendarService::priority(int value)
{
    if (value >= 1 && value <= 4)
        return Priority::high;
    if (value == 5)
        return Priority::medium;
    if (value >= 6 && value <= 9)
        return Priority::low;
    return std::nullopt;
}

QList<Participant> CalendarService::makeParticipants(const StoredItem& item) const
{
    const QStringList mine = userAddresses();
    auto isMine = [&mine](const QString& address) { return mine.contains(withoutMailto(address).toLower()); };
    QList<StoredParticipant> people = item.attendees;
    if (item.organizer) {
        const bool listed = std::any_of(people.cbegin(), people.cend(), [&](const StoredParticipant& p) {
            return p.address == item.organizer->address;
        });
        if (!listed)
            people.append(*item.organizer);
    }
    QList<Participant> out;
    for (const StoredParticipant& p : people) {
        Participant part;
        part.name = p.name.isEmpty() ? withoutMailto(p.address) : p.name;
        part.status = attendance(p.status);
        part.isOrganizer = item.organizer && p.address == item.organizer->address;
        part.isCurrentUser = isMine(p.address);
        out.append(part);
    }
    return out;
}

QTimeZone CalendarService::zone(const QString& id) const
{
    const QMutexLocker lock(&m_zonesMutex);
    auto it = m_zones.constFind(id);
    if (it == m_zones.cend())
        it = m_zones.insert(id, QTimeZone(id.toUtf8()));
    return *it;
}

EventModel CalendarService::makeEventModel(const StoredItem& item, const StoredCalendar& calendar) const
{
    EventModel m;
    m.id = item.uid.isEmpty() ? fallbackEventId(item.calendarId, item.start) : item.uid;
    m.start = item.start;
    m.end = item.end;
    m.originalStart = item.originalStart.isValid() ? item.originalStart : item.start;
    m.title = item.title;
    m.location = item.location;
    m.notes = item.notes;
    m.url = item.url;
    m.isAllDay = item.isAllDay;
    m.calendar = makeCalendarModel(calendar);
    m.participants = makeParticipants(item);
    if (item.birthday) {
        m.type = EventType::birthday();
    } else {
        const QStringList mine = userAddresses();
        AttendanceStatus own = AttendanceStatus::unknown;
        for (const StoredParticipant& a : item.attendees) {
            if (mine.contains(withoutMailto(a.address).toLower())) {
                own = attendance(a.status);
                break;
            }
        }
        m.type = EventType::event(own);
    }
    if (!calendar.isSubscribed && !item.timeZone.isEmpty()) {
        const QTimeZone z = zone(item.timeZone);
        if (z.isValid())
            m.timeZone = z;
    }
    m.hasRecurrenceRules = item.recurring || item.detached;
    return m;
}

std::optional<EventModel> CalendarService::makeReminderModel(const StoredItem& item, const StoredCalendar& calendar)
{
    if (!item.due || !item.due->isValid())
        return std::nullopt;
    EventModel m;
    m.id = item.uid;
    m.start = *item.due;
    m.end = endOfDay(m.start);
    m.originalStart = m.start;
    m.title = item.title;
    m.location = item.location;
    m.notes = item.notes;
    m.url = item.url;
    m.isAllDay = !item.dueHasTime;
    m.type = EventType::reminder(item.completed);
    m.calendar = makeCalendarModel(calendar);
    m.hasRecurrenceRules = item.recurring;
    m.priority = priority(item.priority);
    return m;
}

QList<EventModel> CalendarService::fetchReminders(const QDateTime& start, const QDateTime& end,
                                                  const QList<StoredCalendar>& lists) const
{
    QList<EventModel> out;
    if (lists.isEmpty())
        return out;
    QStringList ids;
    for (const StoredCalendar& c : lists)
        ids.append(c.id);
    for (const StoredItem& item : store().todos(ids)) {
        // Half-open: a reminder due at the end of the span belongs to the next one.
        if (!item.due || !(*item.due >= start && *item.due < end))
            continue;
        const auto cal = std::find_if(lists.cbegin(), lists.cend(),
                                      [&](const StoredCalendar& c) { return c.id == item.calendarId; });
        if (cal == lists.cend())
            continue;
        if (auto m = makeReminderModel(item, *cal))
            out.append(*m);
    }
    return out;
}

QList<EventModel> CalendarService::events(const QDateTime& start, const QDateTime& end, const QStringList& calendarIds) const
{
    QList<EventModel> out;
    // No calendars, no items.
    if (calendarIds.isEmpty())
        return out;
    QList<StoredCalendar> eventCals, lists;
    for (const StoredCalendar& c : storedCalendars(true, true)) {
        if (!calendarIds.contains(c.id))
            continue;
        (c.isReminderList ? lists : eventCals).append(c);
    }
    if (!eventCals.isEmpty()) {
        QStringList ids;
        for (const StoredCalendar& c : eventCals)
            ids.append(c.id);
        for (const StoredItem& item : store().events(start, end, ids)) {
            const auto cal = std::find_if(eventCals.cbegin(), eventCals.cend(),
                                          [&](const StoredCalendar& c) { return c.id == item.calendarId; });
            if (cal != eventCals.cend())
                out.append(makeEventModel(item, *cal));
        }
    }
    out.append(fetchReminders(start, end, lists));
    std::stable_sort(out.begin(), out.end(), [](const EventModel& a, const EventModel& b) { return a.start < b.start; });
    return out;
}

void CalendarService::setReminderCompleted(const QString& id, bool completed)
{
    if (store().access() != CalendarAccess::fullAccess)
        return;
    const auto item = store().item(id);
    if (!item || !item->isTodo)
        return;
    StoredTodoChange change;
    change.uid = id;
    change.title = item->title;
    change.completed = completed;
    const StoreResult r = store().saveTodo(change);
    if (!r.ok)
        diag::plain(QStringLiteral("Failed to update reminder completion: ") + r.error);
}

std::optional<CalendarError> CalendarService::saveEvent(const EventSave& save)
{
    if (store().access() != CalendarAccess::fullAccess)
        return CalendarError{CalendarEventMutationError::accessDenied, {}};
    const QList<StoredCalendar> cals = storedCalendars(true, false);
    const auto cal = std::find_if(cals.cbegin(), cals.cend(), [&](const StoredCalendar& c) { return c.id == save.calendarID; });
    if (cal == cals.cend() || !cal->writable)
        return CalendarError{CalendarEventMutationError::calendarReadOnly, {}};
    const QString title = save.title.trimmed();
    if (title.isEmpty())
        return CalendarError{CalendarEventMutationError::invalidTitle, {}};

    StoredEventChange change;
    if (save.eventID) {
        // An id that no longer resolves makes a new event.
        const auto existing = store().item(*save.eventID);
        if (existing && !existing->isTodo) {
            change.uid = save.eventID;
            change.originalStart = save.originalStart;
        }
    }
    change.calendarId = cal->id;
    change.title = title;
    change.start = save.start;
    change.end = std::max(save.end, save.start.addSecs(60));
    change.isAllDay = save.isAllDay;
    change.location = trimmedOrNone(save.location);
    change.notes = trimmedOrNone(save.notes);
    const StoreResult r = store().saveEvent(change);
    if (!r.ok)
        return CalendarError{std::nullopt, r.error};
    return std::nullopt;
}

std::optional<CalendarError> CalendarService::deleteEvent(const QString& id, const std::optional<QDateTime>& originalStart)
{
    if (store().access() != CalendarAccess::fullAccess)
        return CalendarError{CalendarEventMutationError::accessDenied, {}};
    const auto item = store().item(id, originalStart);
    if (!item || item->isTodo)
        return CalendarError{CalendarEventMutationError::eventNotFound, {}};
    const StoreResult r = store().deleteItem(id, originalStart);
    if (!r.ok)
        return CalendarError{std::nullopt, r.error};
    return std::nullopt;
}

QList<CalendarModel> CalendarService::writableReminderLists() const
{
    QList<CalendarModel> out;
    for (const StoredCalendar& c : storedCalendars(false, true))
        if (c.writable)
            out.append(makeCalendarModel(c));
    return out;
}

CalendarResult<QString> CalendarService::ensureReminderList(const QString& title, const std::optional<QString>& storedID)
{
    using R = CalendarResult<QString>;
    if (store().access() != CalendarAccess::fullAccess)
        return R::failure(CalendarEventMutationError::accessDenied);
    const QList<StoredCalendar> lists = storedCalendars(false, true);
    if (storedID) {
        for (const StoredCalendar& c : lists)
            if (c.id == *storedID)
                return R::success(c.id);
    }
    for (const StoredCalendar& c : lists)
        if (c.title == title && c.writable)
            return R::success(c.id);
    // The default list for new reminders: the first writable one.
    const auto def = std::find_if(lists.cbegin(), lists.cend(), [](const StoredCalendar& c) { return c.writable; });
    if (def == lists.cend())
        return R::failure(CalendarEventMutationError::calendarNotFound);
    const StoreResult made = store().createCalendar(title, true, def->id);
    if (!made.ok)
        return R::failure(CalendarError{std::nullopt, made.error});
    return R::success(made.value);
}

QList<TaskItem> CalendarService::todayTasks(const QString& listID) const
{
    QList<TaskItem> out;
    const QList<StoredCalendar> lists = storedCalendars(false, true);
    if (std::none_of(lists.cbegin(), lists.cend(), [&](const StoredCalendar& c) { return c.id == listID; }))
        return out;
    const QDateTime bound = endOfDay(now());
    QList<StoredItem> kept;
    for (const StoredItem& item : store().todos({listID}))
        if (!item.completed && (!item.due || !item.due->isValid() || *item.due < bound))
            kept.append(item);
    std::stable_sort(kept.begin(), kept.end(), [](const StoredItem& a, const StoredItem& b) {
        const QDateTime ca = a.created.value_or(QDateTime()), cb = b.created.value_or(QDateTime());
        if (!ca.isValid() || !cb.isValid())
            return ca.isValid() && !cb.isValid();
        return ca > cb;
    });
    for (const StoredItem& item : kept)
        out.append(makeTaskItem(item));
    return out;
}

QList<TaskItem> CalendarService::completedTodayTasks(const QString& listID) const
{
    QList<TaskItem> out;
    const QList<StoredCalendar> lists = storedCalendars(false, true);
    if (std::none_of(lists.cbegin(), lists.cend(), [&](const StoredCalendar& c) { return c.id == listID; }))
        return out;
    const QDateTime current = now();
    const QDateTime from = startOfDay(current), to = current.addSecs(60);
    QList<StoredItem> kept;
    for (const StoredItem& item : store().todos({listID}))
        if (item.completed && item.completedAt && *item.completedAt >= from && *item.completedAt <= to)
            kept.append(item);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const StoredItem& a, const StoredItem& b) { return *a.completedAt > *b.completedAt; });
    for (const StoredItem& item : kept)
        out.append(makeTaskItem(item));
    return out;
}

TaskItem CalendarService::makeTaskItem(const StoredItem& item)
{
    TaskItem t;
    t.id = item.uid;
    t.title = item.title;
    t.due = item.due;
    t.isCompleted = item.completed;
    t.completedAt = item.completedAt;
    for (const QDateTime& a : item.absoluteAlarms)
        if (a.isValid() && (!t.remindAt || a < *t.remindAt))
            t.remindAt = a;
    return t;
}

CalendarResult<QString> CalendarService::saveTask(const TaskSave& save)
{
    using R = CalendarResult<QString>;
    if (store().access() != CalendarAccess::fullAccess)
        return R::failure(CalendarEventMutationError::accessDenied);
    const QString title = save.title.trimmed();
    if (title.isEmpty())
        return R::failure(CalendarEventMutationError::invalidTitle);
    StoredTodoChange change;
    if (save.id) {
        const auto existing = store().item(*save.id);
        if (existing && existing->isTodo)
            change.uid = save.id;
    }
    if (!change.uid) {
        const QList<StoredCalendar> lists = storedCalendars(false, true);
        if (std::none_of(lists.cbegin(), lists.cend(), [&](const StoredCalendar& c) { return c.id == save.listID; }))
            return R::failure(CalendarEventMutationError::calendarNotFound);
        change.calendarId = save.listID;
    }
    change.title = title;
    change.dueDay = save.due ? std::optional<QDate>(save.due->toLocalTime().date()) : std::optional<QDate>();
    change.remindAt = save.remindAt;
    change.completed = save.completed;
    const StoreResult r = store().saveTodo(change);
    if (!r.ok)
        return R::failure(CalendarError{std::nullopt, r.error});
    return R::success(r.value);
}

std::optional<CalendarError> CalendarService::deleteTask(const QString& id)
{
    if (store().access() != CalendarAccess::fullAccess)
        return CalendarError{CalendarEventMutationError::accessDenied, {}};
    const auto item = store().item(id);
    if (!item || !item->isTodo)
        return CalendarError{CalendarEventMutationError::eventNotFound, {}};
    const StoreResult r = store().deleteItem(id);
    if (!r.ok)
        return CalendarError{std::nullopt, r.error};
    return std::nullopt;
}

} // namespace tindral
