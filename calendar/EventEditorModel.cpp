/*
 * Keeps a working copy of one event while a form edits it, and writes it back through the calendar
 * manager. The constructor fills the members from the target, or picks default times and a
 * calendar for a new event; later edits touch only those members, so the target stays as it was
 * opened. save() and requestDelete() hand the write to runChange(), whose second callback either
 * shows the error and leaves the form open, or reloads the views through reloadThenClose() and
 * then asks to be closed.
 */
#include "EventEditorModel.h"

#include "platform/Scheduler.h"
#include "shell/ShellServices.h"
#include "shell/VessaViewCoordinator.h"

#include <QPointer>

namespace tindral {

// Built from the target, not from the edited fields, so the id stays the same while the user
// types.
QString CalendarEditorTarget::id() const
{
    auto secs = [](const QDateTime& d) { return secondsText(d.toMSecsSinceEpoch() / 1000.0); };
    if (event)
        return QStringLiteral("edit-") + event->id + QLatin1Char('|') + secs(event->start) + QLatin1Char('|') + secs(event->end) +
               QLatin1Char('|') + event->title;
    return QStringLiteral("add-") + secs(addDay.value_or(QDateTime()));
}

EventEditorModel::EventEditorModel(CalendarManager& manager, const CalendarEditorTarget& target, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_target(target)
{
    // An existing event keeps its calendar even when that one is not writable; isReadOnly()
    // reports that case. The early return keeps the defaults below from replacing its times and
    // calendar.
    if (target.event) {
        const EventModel& e = *target.event;
        m_title = e.title;
        m_isAllDay = e.isAllDay;
        m_start = e.start;
        m_end = e.end;
        m_location = e.location.value_or(QString());
        m_notes = e.notes.value_or(QString());
        m_calendarID = e.calendar.id;
        return;
    }
    std::tie(m_start, m_end) = defaultTimes(target.addDay.value_or(manager.now()), manager.now());
    // The first writable calendar among the chosen ones, else the first writable one.
    for (const CalendarModel& c : manager.writableEventCalendars())
        if (manager.selectedCalendarIDs().contains(c.id)) {
            m_calendarID = c.id;
            break;
        }
    if (m_calendarID.isEmpty() && !manager.writableEventCalendars().isEmpty())
        m_calendarID = manager.writableEventCalendars().first().id;
}

// Works in local time: at 14:20, a new event today runs from 15:00 to 16:00. At 23:30 the hour is
// held at 23, 23:00 has already passed, and the result is 23:45 to 00:45 the next day.
std::pair<QDateTime, QDateTime> EventEditorModel::defaultTimes(const QDateTime& day, const QDateTime& now)
{
    const QDateTime localNow = now.toLocalTime();
    const QDate date = day.toLocalTime().date();
    const int hour = std::min(localNow.time().hour() + 1, 23);
    // A wall time that does not exist (the clocks moved forward) becomes the next one that does.
    QDateTime start;
    // Tries each minute for up to three hours. If the clocks jump from 02:00 to 03:00 and the hour
    // is 2, the first 60 tries fail and 03:00 is taken.
    for (int minutes = 0; minutes <= 180 && !start.isValid(); ++minutes) {
        const QTime wall = QTime(hour, 0).addSecs(minutes * 60);
        const QDateTime candidate(date, wall);
        // Reading the time back rejects a candidate that Qt moved out of the gap itself. The last
        // test rejects times that wrapped past midnight: 60 minutes after 23:00 is 00:00, which
        // would fall at the beginning of the same date.
        if (candidate.isValid() && candidate.time() == wall && wall >= QTime(hour, 0))
            start = candidate;
    }
    if (!start.isValid())
        start = day;
    if (start.date() == date && date == localNow.date() && start < localNow)
        start = localNow.addSecs(15 * 60);
    return {start, start.addSecs(3600)};
}

void EventEditorModel::setStart(const QDateTime& s)
{
    if (!s.isValid())
        return;
    // A 10:00 to 11:30 event moved to 14:00 keeps its 5400 seconds and ends at 15:30. A negative
    // length counts as zero; a missing start or end gives one hour.
    const qint64 length = m_start.isValid() && m_end.isValid() ? std::max<qint64>(0, m_start.secsTo(m_end)) : 3600;
    m_start = s;
    m_end = s.addSecs(length);
    emit changed();
}

void EventEditorModel::setEnd(const QDateTime& e)
{
    if (!e.isValid())
        return;
    m_end = std::max(e, m_start);
    emit changed();
}

// Looks at the calendar the event came from, not at m_calendarID, so picking another calendar in
// the form does not change the answer.
bool EventEditorModel::isReadOnly() const
{
    if (!m_target.event)
        return false;
    if (m_manager.calendarAuthorizationStatus() != CalendarAccess::fullAccess)
        return true;
    const QList<CalendarModel>& writable = m_manager.writableEventCalendars();
    return std::none_of(writable.cbegin(), writable.cend(),
                        [this](const CalendarModel& c) { return c.id == m_target.event->calendar.id; });
}

// The title is trimmed only for this test; save() passes it on as typed. The calendar id is empty
// when a new event found no writable calendar.
bool EventEditorModel::canSave() const
{
    return !isReadOnly() && !m_isSaving && !m_calendarID.isEmpty() && !m_title.trimmed().isEmpty();
}

QColor EventEditorModel::accentColor() const
{
    if (m_target.event && m_target.event->calendar.id == m_calendarID && m_target.event->calendar.color.isValid())
        return m_target.event->calendar.color;
    for (const CalendarModel& c : m_manager.allCalendars())
        if (c.id == m_calendarID && !c.isReminder && c.color.isValid())
            return c.color;
    if (m_target.event && m_target.event->calendar.color.isValid())
        return m_target.event->calendar.color;
    return QColor(QStringLiteral("#ff453a"));
}

QString EventEditorModel::headerTitle() const
{
    if (isReadOnly())
        return QStringLiteral("Event");
    return m_target.event ? QStringLiteral("Edit Event") : QStringLiteral("New Event");
}

QVariantList EventEditorModel::calendarTitles() const
{
    QVariantList out;
    for (const CalendarModel& c : m_manager.writableEventCalendars())
        out.append(c.title);
    return out;
}

// Same list and order as calendarTitles(), so an index into one fits the other while the writable
// calendars stay unchanged.
QVariantList EventEditorModel::calendarIds() const
{
    QVariantList out;
    for (const CalendarModel& c : m_manager.writableEventCalendars())
        out.append(c.id);
    return out;
}

EventEditorModel::~EventEditorModel()
{
    disappeared();
}

void EventEditorModel::appeared()
{
    if (m_shown)
        return;
    m_shown = true;
    ShellServices& services = ShellServices::shared();
    services.beginSharing();
    services.activateDuvivWindowUnderMouse();
}

void EventEditorModel::disappeared()
{
    // Ends only the session it began, so the count never goes below what others hold.
    if (!m_shown)
        return;
    m_shown = false;
    ShellServices& services = ShellServices::shared();
    services.endSharing();
    services.resignDuvivWindowKey();
}

void EventEditorModel::holdPanelOpen()
{
    VessaViewCoordinator::shared().setSuppressAutoCloseUntil(Scheduler::shared().wallNow().addSecs(30));
}

void EventEditorModel::reloadThenClose(QPointer<CalendarManager> m, QPointer<EventEditorModel> self, const QString& id)
{
    // The loads go on when the editor is gone (a Cancel during the save): the views show the
    // change either way.
    if (!m)
        return;
    // Each load starts from the callback of the one before, so the editor closes only after all
    // three. The manager may be destroyed while a load runs, hence the test at each step.
    m->loadWeekEvents([m, self, id] {
        if (!m)
            return;
        m->loadUpcomingEvents([m, self, id] {
            if (!m)
                return;
            m->loadEventMarkers([self, id] {
                if (!self)
                    return;
                // Save and delete share this path, so both flags are cleared. Until then
                // canDelete() stays false, through the loads as well.
                self->m_isSaving = false;
                self->m_deleting = false;
                emit self->changed();
                emit self->closeRequested(id);
            });
        });
    });
}

void EventEditorModel::save()
{
    if (!canSave())
        return;
    m_isSaving = true;
    m_error.clear();
    emit changed();
    holdPanelOpen();
    EventSave s;
    if (m_target.event) {
        s.eventID = m_target.event->id;
        s.originalStart = m_target.event->originalStart;
    }
    s.title = m_title;
    s.isAllDay = m_isAllDay;
    s.start = m_isAllDay ? QDateTime(m_start.toLocalTime().date(), QTime(0, 0)) : m_start;
    s.end = m_isAllDay ? QDateTime(m_end.toLocalTime().date(), QTime(0, 0)) : m_end;
    s.location = m_location;
    s.notes = m_notes;
    s.calendarID = m_calendarID;
    // The write runs away from the main thread; the editor shows "Saving…" until it ends.
    auto outcome = std::make_shared<std::optional<CalendarError>>();
    QPointer<EventEditorModel> self(this);
    QPointer<CalendarManager> manager(&m_manager);
    const QString id = targetId();
    // The write has its own copy of s and shares only outcome with the callback, so it does not
    // need the editor to exist. An empty outcome means success.
    m_manager.runChange([s, outcome](CalendarService& service) { *outcome = service.saveEvent(s); },
                        [self, manager, outcome, id] {
                            if (!*outcome) {
                                reloadThenClose(manager, self, id);
                                return;
                            }
                            if (!self)
                                return;
                            self->m_isSaving = false;
                            self->m_error = QStringLiteral("Couldn't save event: ") + (*outcome)->description();
                            emit self->changed();
                        });
}

// The first call only sets m_confirmDelete; the second deletes. A failed delete clears it, so
// another attempt takes two calls again.
void EventEditorModel::requestDelete()
{
    if (!canDelete())
        return;
    if (!m_confirmDelete) {
        m_confirmDelete = true;
        emit changed();
        return;
    }
    holdPanelOpen();
    m_deleting = true;
    emit changed();
    const EventModel& e = *m_target.event;
    auto outcome = std::make_shared<std::optional<CalendarError>>();
    QPointer<EventEditorModel> self(this);
    QPointer<CalendarManager> manager(&m_manager);
    const QString id = targetId();
    m_manager.runChange(
        [eventId = e.id, originalStart = e.originalStart, outcome](CalendarService& service) {
            *outcome = service.deleteEvent(eventId, originalStart);
        },
        [self, manager, outcome, id] {
            if (!*outcome) {
                reloadThenClose(manager, self, id);
                return;
            }
            if (!self)
                return;
            self->m_deleting = false;
            self->m_confirmDelete = false;
            self->m_error = QStringLiteral("Couldn't delete event: ") + (*outcome)->description();
            emit self->changed();
        });
}

} // namespace tindral
