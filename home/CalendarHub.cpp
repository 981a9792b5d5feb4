/*
 * Prepares calendar data for a page and carries out the page's actions. Changes reported by the
 * manager become itemsChanged and accessChanged, which raise a generation number and reset the
 * rows; the rows then fetch their entries one by one through shown(), which filters and splits the
 * events again only when something has changed. In the other direction, the navigator's selected
 * day and visible range tell the manager what to load. Deleting an event or toggling a reminder
 * runs through the manager and is followed by a reload. The indexes these actions take are
 * positions in the lists of shown().
 */
#include "home/CalendarHub.h"

#include "calendar/CalendarDisplay.h"
#include "calendar/CalendarManager.h"
#include "calendar/CalendarSettings.h"
#include "platform/DateTemplates.h"
#include "platform/Scheduler.h"
#include "shell/ShellServices.h"
#include "shell/VessaViewCoordinator.h"
#include "platform/OutsideText.h"

#include <algorithm>

namespace tindral {

namespace hub {

namespace {

QString shortTime(const QDateTime& t, const QLocale& locale)
{
    return datetemplates::shortTime(t.toLocalTime().time(), locale);
}

const QString kDot = QStringLiteral(" \u00B7 ");

} // namespace

// An event that starts exactly now is no longer ahead, so it reads "Now" until its end; once it
// has ended only the start time is left.
QString eventTimeText(const EventModel& event, const QDateTime& now, const QLocale& locale)
{
    if (event.isAllDay)
        return QStringLiteral("All day");
    const QString time = shortTime(event.start, locale);
    if (event.start > now) {
        // Part minutes are dropped: 10:30 seen from 10:00:45 is 1755 s away and reads "in 29 min".
        const qint64 minutes = std::max<qint64>(0, now.secsTo(event.start) / 60);
        if (minutes < 60)
            return time + kDot + QStringLiteral("in %1 min").arg(minutes);
        // 135 minutes read "in 2h 15m", and exactly 60 read "in 1h 0m".
        return time + kDot + QStringLiteral("in %1h %2m").arg(minutes / 60).arg(minutes % 60);
    }
    if (event.end > now)
        return time + kDot + QStringLiteral("Now");
    return time;
}

// Falls back to the end time when there is no location; the start time is already in
// eventTimeText.
QString eventDetailText(const EventModel& event, const QLocale& locale)
{
    if (event.isAllDay)
        return QStringLiteral("All day");
    if (event.location && !event.location->isEmpty())
        return *event.location;
    return shortTime(event.end, locale);
}

bool canAdd(CalendarAccess access, int writableCalendars)
{
    return access == CalendarAccess::fullAccess && writableCalendars > 0;
}

// Both lists keep the order the filter returns, and an item the filter drops is in neither.
Split split(const QList<EventModel>& items)
{
    Split s;
    for (const EventModel& e : filterEventsForDisplay(items))
        (e.type.isReminder() ? s.reminders : s.events).append(e);
    return s;
}

} // namespace hub

CalendarHubModel::CalendarHubModel(QObject* parent)
    : CalendarHubModel(nullptr, parent)
{
}

CalendarHubModel::CalendarHubModel(CalendarManager* manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager ? manager : &CalendarManager::shared())
{
    // First of all the receivers of a change, so that none reads what was worked out before it.
    connect(this, &CalendarHubModel::itemsChanged, this, [this] { ++m_generation; });
    connect(this, &CalendarHubModel::accessChanged, this, [this] { ++m_generation; });   // which rows are writable
    // Direct connections run in the order they were made, so resetRows already sees the raised
    // generation and cannot pick up the old split.
    connect(this, &CalendarHubModel::itemsChanged, this, &CalendarHubModel::resetRows);
    connect(this, &CalendarHubModel::accessChanged, this, &CalendarHubModel::resetRows);
    // The navigator needs its clock before the next line calls it. That first date is set before
    // the connections below exist, so it causes no load.
    m_navigator.now = m_manager->now;
    m_navigator.setSelectedDate(m_navigator.now());
    connect(&m_navigator, &CalendarNavigatorState::selectedDateChanged, this, [this] {
        emit dayChanged();
        // A new day loads that day (not the first value, which the appearance loads).
        if (m_appeared && m_manager)
            m_manager->setWeekStart(m_navigator.selectedDate());
    });
    connect(&m_navigator, &CalendarNavigatorState::visibleRangeChanged, this,
            [this](const QDateTime& from, const QDateTime& to) {
                if (m_manager)
                    m_manager->setMarkerRange(from, to);
            });
    connect(m_manager, &CalendarManager::eventsChanged, this, &CalendarHubModel::itemsChanged);
    // One access change is passed on as two signals, because it can alter both what may be edited
    // and what is listed.
    connect(m_manager, &CalendarManager::accessChanged, this, &CalendarHubModel::accessChanged);
    connect(m_manager, &CalendarManager::accessChanged, this, &CalendarHubModel::itemsChanged);
    // Whether an event can be added or changed depends on the list of writable calendars, so a
    // change of calendars is reported as an access change.
    connect(m_manager, &CalendarManager::calendarsChanged, this, &CalendarHubModel::accessChanged);
    connect(m_manager, &CalendarManager::markersChanged, this, [this] {
        ++m_markersRevision;
        emit markersChanged();
    });
    // The page shows its rows once it has drawn the rest of itself (CalendarDayRows::shown).
    m_rows.setShown(false);
    resetRows();
}

CalendarHubModel::~CalendarHubModel()
{
    *m_alive = false;
}

QString CalendarHubModel::dayTitle() const
{
    return relativeDayTitle(m_navigator.selectedDate(), m_navigator.now());
}

bool CalendarHubModel::loading() const
{
    return m_manager && m_manager->eventsLoading();
}

// The two settings are read on each call and kept with the result, since changing them does not
// raise the generation. The reference points into the memo, which a later call may replace, so a
// list needed for longer must be copied, as deleteEvent does.
const hub::Split& CalendarHubModel::shown() const
{
    const bool hideCompleted = read(keys::hideCompletedReminders);
    const bool hideAllDay = read(keys::hideAllDayEvents);
    if (!m_shown || m_shown->generation != m_generation || m_shown->hideCompleted != hideCompleted ||
        m_shown->hideAllDay != hideAllDay)
        m_shown = ShownMemo{m_generation, hideCompleted, hideAllDay, hub::split(manager().events())};
    return m_shown->split;
}

QVariantMap CalendarHubModel::eventEntry(const EventModel& e, const QDateTime& now) const
{
    const QList<CalendarModel>& writable = manager().writableEventCalendars();
    // An event counts as writable when its calendar's id is among the writable calendars.
    const bool canChange = std::any_of(writable.cbegin(), writable.cend(),
                                       [&e](const CalendarModel& c) { return c.id == e.calendar.id; });
    return QVariantMap{
        {QStringLiteral("writable"), canChange},
        {QStringLiteral("id"), e.id},
        {QStringLiteral("title"), singleLineText(e.title)},
        {QStringLiteral("sub"), hub::eventTimeText(e, now)},
        {QStringLiteral("trailing"), hub::eventDetailText(e)},
        {QStringLiteral("icon"), e.isAllDay ? QStringLiteral("sun.max.fill") : QStringLiteral("calendar")},
        {QStringLiteral("color"), e.calendar.color},
    };
}

// An all-day reminder gets an empty time.
QVariantMap CalendarHubModel::reminderEntry(const EventModel& e, const QLocale& locale) const
{
    return QVariantMap{
        {QStringLiteral("id"), e.id},
        {QStringLiteral("title"), singleLineText(e.title)},
        {QStringLiteral("completed"), e.type.completed},
        {QStringLiteral("time"), e.isAllDay ? QString() : datetemplates::shortTime(e.start.toLocalTime().time(), locale)},
        {QStringLiteral("color"), e.calendar.color},
    };
}

QVariantList CalendarHubModel::events() const
{
    QVariantList out;
    // One reading of the clock serves the whole list, so its "in n min" texts agree with each
    // other.
    const QDateTime now = m_navigator.now();
    for (const EventModel& e : shown().events)
        out.append(eventEntry(e, now));
    return out;
}

QVariantList CalendarHubModel::reminders() const
{
    QVariantList out;
    const QLocale locale;
    for (const EventModel& e : shown().reminders)
        out.append(reminderEntry(e, locale));
    return out;
}

void CalendarHubModel::resetRows()
{
    // Each row's entry is made when a view first shows it, from what is shown then (a change
    // of it resets the rows first); its time says how far off the event is at that moment.
    const hub::Split& s = shown();
    // Only the counts are taken now. The callback calls shown() again instead of keeping s, which
    // would dangle once the memo is replaced.
    m_rows.reset(int(s.events.size()), int(s.reminders.size()), [this](CalendarDayRows::Kind kind, int at) -> QVariant {
        const hub::Split& now = shown();
        // The list may have become shorter than the count given above, for instance after a hide
        // setting changed; a row beyond its end gets an invalid value.
        if (kind == CalendarDayRows::Kind::event)
            return at < now.events.size() ? eventEntry(now.events.at(at), m_navigator.now()) : QVariant();
        return at < now.reminders.size() ? reminderEntry(now.reminders.at(at), QLocale()) : QVariant();
    });
}

// Not the opposite of fullAccess: a status other than denied, restricted or fullAccess makes both
// false.
bool CalendarHubModel::accessBlocked() const
{
    const CalendarAccess a = manager().calendarAuthorizationStatus();
    return a == CalendarAccess::denied || a == CalendarAccess::restricted;
}

bool CalendarHubModel::fullAccess() const
{
    return manager().calendarAuthorizationStatus() == CalendarAccess::fullAccess;
}

bool CalendarHubModel::canAdd() const
{
    return hub::canAdd(manager().calendarAuthorizationStatus(), int(manager().writableEventCalendars().size()));
}

QString CalendarHubModel::addHelp() const
{
    return canAdd() ? QStringLiteral("Add event") : QStringLiteral("Calendar access required to add events");
}

QVariantList CalendarHubModel::markers(const QDate& day) const
{
    QVariantList out;
    for (const QColor& c : manager().eventMarkers().value(day))
        out.append(c);
    return out;
}

// The callback may come after the page is gone, so it holds m_alive weakly and stops when that has
// expired.
void CalendarHubModel::appear()
{
    m_navigator.appear();
    std::weak_ptr<bool> alive = m_alive;
    m_manager->appear(m_navigator.now(), [this, alive] {
        if (alive.expired())
            return;
        // The date is set before m_appeared becomes true, so the selectedDateChanged handler does
        // not ask the manager for a second load of the same day.
        m_navigator.setSelectedDate(m_navigator.now());
        m_appeared = true;
    });
}

// The hold is a point in wall-clock time counted from this call; closeEditor does not shorten it.
void CalendarHubModel::holdPanelOpen()
{
    VessaViewCoordinator::shared().setSuppressAutoCloseUntil(
        Scheduler::shared().wallNow().addMSecs(qint64(kEditorHoldSeconds * 1000)));
}

void CalendarHubModel::showEditor(const CalendarEditorTarget& target)
{
    // Deletion waits for the event loop, so anything still bound to the old editor can switch to
    // the new one when editorChanged is emitted.
    if (m_editor)
        m_editor->deleteLater();
    // The editor takes the page's place: the navigator's popover goes with the page.
    m_navigator.setShowYearPicker(false);
    m_editor = new EventEditorModel(manager(), target, this);
    // A close request from an editor that has since been replaced changes nothing.
    connect(m_editor, &EventEditorModel::closeRequested, this, [this](const QString& targetId) {
        if (m_editor && m_editor->targetId() == targetId)
            closeEditor();
    });
    emit editorChanged();
}

void CalendarHubModel::openAddEditor()
{
    holdPanelOpen();
    showEditor(CalendarEditorTarget::add(m_navigator.selectedDate()));
}

// The index is checked against the current list, which may have changed since the view was drawn;
// one out of range is ignored.
void CalendarHubModel::openEditEditor(int eventIndex)
{
    const QList<EventModel> list = shown().events;
    if (eventIndex < 0 || eventIndex >= list.size())
        return;
    holdPanelOpen();
    showEditor(CalendarEditorTarget::edit(list.at(eventIndex)));
}

void CalendarHubModel::closeEditor()
{
    if (!m_editor)
        return;
    // closeEditor can run inside the editor's own closeRequested signal, so deleting it at once
    // would destroy the sender while it is still emitting.
    m_editor->deleteLater();
    m_editor = nullptr;
    emit editorChanged();
}

void CalendarHubModel::reload()
{
    // The manager outlives the page; the loads go on when the page is gone.
    QPointer<CalendarManager> m = m_manager;
    if (!m)
        return;
    // The three loads run one after another, each started by the callback of the one before. They
    // capture the manager and not this model, and the chain ends if the manager is gone.
    m->loadWeekEvents([m] {
        if (m)
            m->loadUpcomingEvents([m] {
                if (m)
                    m->loadEventMarkers();
            });
    });
}

void CalendarHubModel::deleteEvent(int eventIndex)
{
    const QList<EventModel> list = shown().events;
    if (eventIndex < 0 || eventIndex >= list.size() || !fullAccess())
        return;
    const EventModel& e = list.at(eventIndex);
    // Only this occurrence of a repeating event, away from the main thread; a failure leaves
    // the row until the next load.
    auto failed = std::make_shared<bool>(false);
    // The work gets copies of the id and the occurrence's start, and never touches the model. The
    // shared flag carries its outcome to the second function, where a value returned by
    // deleteEvent means failure and the model may already be gone.
    QPointer<CalendarHubModel> self(this);
    manager().runChange(
        [id = e.id, originalStart = e.originalStart, failed](CalendarService& service) {
            *failed = service.deleteEvent(id, originalStart).has_value();
        },
        [self, failed] {
            if (self && !*failed)
                self->reload();
        });
}

// The new state is the opposite of the one last loaded. Unlike deleteEvent, this reloads whatever
// the outcome, so the row goes back to the stored state if the change did not take.
void CalendarHubModel::toggleReminder(int reminderIndex)
{
    const QList<EventModel> list = shown().reminders;
    if (reminderIndex < 0 || reminderIndex >= list.size())
        return;
    QPointer<CalendarHubModel> self(this);
    manager().runChange(
        [id = list.at(reminderIndex).id, completed = !list.at(reminderIndex).type.completed](CalendarService& service) {
            service.setReminderCompleted(id, completed);
        },
        [self] {
            if (self)
                self->reload();
        });
}

void CalendarHubModel::openPrivacySettings()
{
    ShellServices::shared().showSettings(SettingsPane::calendar);
}

} // namespace tindral
