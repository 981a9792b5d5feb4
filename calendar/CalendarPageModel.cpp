#include "CalendarPageModel.h"

#include "calendar/CalendarDisplay.h"
#include "platform/DateTemplates.h"
#include "shell/ShellServices.h"
#include "platform/OutsideText.h"

namespace tindral {

CalendarPageModel::CalendarPageModel(QObject* parent)
    : CalendarPageModel(nullptr, parent)
{
}

CalendarPageModel::CalendarPageModel(CalendarManager* manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager ? manager : &CalendarManager::shared())
{
    m_navigator.now = manager ? manager->now : std::function<QDateTime()>([] { return QDateTime::currentDateTime(); });
    m_navigator.setSelectedDate(m_navigator.now());
    connect(&m_navigator, &CalendarNavigatorState::selectedDateChanged, this, [this] {
        emit dayChanged();
        m_armedDelete.clear();
        emit armedDeleteChanged();
        this->manager().setWeekStart(m_navigator.selectedDate());
    });
    connect(&m_navigator, &CalendarNavigatorState::visibleRangeChanged, this,
            [this](const QDateTime& from, const QDateTime& to) { this->manager().setMarkerRange(from, to); });
    connect(m_manager, &CalendarManager::eventsChanged, this, &CalendarPageModel::itemsChanged);
    connect(m_manager, &CalendarManager::accessChanged, this, &CalendarPageModel::accessChanged);
    connect(m_manager, &CalendarManager::calendarsChanged, this, &CalendarPageModel::calendarsChanged);
    connect(m_manager, &CalendarManager::markersChanged, this, [this] {
        ++m_markersRevision;
        emit markersChanged();
    });
}

QString CalendarPageModel::dayTitle() const
{
    return relativeDayTitle(m_navigator.selectedDate(), m_navigator.now());
}

QList<EventModel> CalendarPageModel::shownItems() const
{
    return filterEventsForDisplay(manager().events());
}

QString CalendarPageModel::itemKey(const EventModel& e)
{
    return e.id + QLatin1Char('|') + QString::number(e.originalStart.toSecsSinceEpoch());
}

QVariantList CalendarPageModel::items() const
{
    QVariantList out;
    const QLocale locale;
    for (const EventModel& e : shownItems()) {
        QString time;
        if (e.isAllDay)
            time = e.type.isReminder() ? QStringLiteral("Today") : QStringLiteral("All day");
        else
            time = datetemplates::shortTime(e.start.toLocalTime().time(), locale) +
                   (e.type.isReminder() ? QString()
                                        : QStringLiteral(" – ") + datetemplates::shortTime(e.end.toLocalTime().time(), locale));
        if (e.type.isReminder() && e.isAllDay)
            time = QString();
        const bool writable = std::any_of(manager().writableEventCalendars().cbegin(), manager().writableEventCalendars().cend(),
                                          [&](const CalendarModel& c) { return c.id == e.calendar.id; });
        out.append(QVariantMap{
            {QStringLiteral("key"), itemKey(e)},
            {QStringLiteral("title"), e.title.isEmpty() ? QStringLiteral("(No title)") : singleLineText(e.title)},
            {QStringLiteral("time"), time},
            {QStringLiteral("location"), e.location.value_or(QString())},
            {QStringLiteral("color"), e.calendar.color},
            {QStringLiteral("calendar"), e.calendar.title},
            {QStringLiteral("isReminder"), e.type.isReminder()},
            {QStringLiteral("completed"), e.type.completed},
            {QStringLiteral("isBirthday"), e.type.kind == EventType::Kind::birthday},
            {QStringLiteral("repeats"), e.hasRecurrenceRules},
            {QStringLiteral("editable"), e.type.isReminder() || writable},
        });
    }
    return out;
}

bool CalendarPageModel::accessDenied() const
{
    const CalendarAccess a = manager().calendarAuthorizationStatus();
    return a != CalendarAccess::fullAccess && a != CalendarAccess::notDetermined;
}

QString CalendarPageModel::accessDiagnostic() const
{
    return manager().accessDiagnostic();
}

bool CalendarPageModel::canAdd() const
{
    return !manager().writableEventCalendars().isEmpty();
}

QVariantList CalendarPageModel::markers(const QDate& day) const
{
    QVariantList out;
    for (const QColor& c : manager().eventMarkers().value(day))
        out.append(c);
    return out;
}

void CalendarPageModel::appear()
{
    m_navigator.appear();
    manager().setWeekStart(m_navigator.selectedDate());
}

void CalendarPageModel::setError(const QString& e)
{
    if (e == m_error)
        return;
    m_error = e;
    emit errorMessageChanged();
}

void CalendarPageModel::reload()
{
    // The manager outlives the page; the page may be gone when the loads finish.
    CalendarManager* m = m_manager;
    m->loadWeekEvents([m] { m->loadUpcomingEvents([m] { m->loadEventMarkers(); }); });
}

void CalendarPageModel::toggleReminder(int index)
{
    const QList<EventModel> shown = shownItems();
    if (index < 0 || index >= shown.size() || !shown[index].type.isReminder())
        return;
    manager().calendarService().setReminderCompleted(shown[index].id, !shown[index].type.completed);
    reload();
}

bool CalendarPageModel::addEvent(const QString& title)
{
    const QList<CalendarModel>& writable = manager().writableEventCalendars();
    if (writable.isEmpty() || title.trimmed().isEmpty())
        return false;
    QString calendarId = writable.first().id;
    for (const CalendarModel& c : writable)
        if (manager().selectedCalendarIDs().contains(c.id)) {
            calendarId = c.id;
            break;
        }
    const QDateTime now = m_navigator.now();
    const QDate day = m_navigator.selectedDate().toLocalTime().date();
    QDateTime start(day, QTime(9, 0));
    if (day == now.toLocalTime().date())
        start = QDateTime(day, QTime(now.toLocalTime().time().hour(), 0)).addSecs(3600);
    EventSave save;
    save.title = title;
    save.start = start;
    save.end = start.addSecs(3600);
    save.calendarID = calendarId;
    if (const auto error = manager().calendarService().saveEvent(save)) {
        setError(QStringLiteral("Couldn't save event: ") + error->description());
        return false;
    }
    setError(QString());
    reload();
    return true;
}

bool CalendarPageModel::renameItem(int index, const QString& title)
{
    const QList<EventModel> shown = shownItems();
    if (index < 0 || index >= shown.size())
        return false;
    const EventModel& e = shown[index];
    if (e.type.isReminder()) {
        TaskSave save;
        save.id = e.id;
        save.title = title;
        save.due = e.start;
        const auto r = manager().calendarService().saveTask(save);
        if (!r.ok()) {
            setError(QStringLiteral("Couldn't save event: ") + r.error->description());
            return false;
        }
    } else {
        EventSave save;
        save.eventID = e.id;
        save.originalStart = e.originalStart;
        save.title = title;
        save.start = e.start;
        // All-day items are read with their last second; the day is what counts.
        save.end = e.end;
        save.isAllDay = e.isAllDay;
        save.location = e.location.value_or(QString());
        save.notes = e.notes.value_or(QString());
        save.calendarID = e.calendar.id;
        if (const auto error = manager().calendarService().saveEvent(save)) {
            setError(QStringLiteral("Couldn't save event: ") + error->description());
            return false;
        }
    }
    setError(QString());
    reload();
    return true;
}

void CalendarPageModel::requestDelete(int index)
{
    const QList<EventModel> shown = shownItems();
    if (index < 0 || index >= shown.size())
        return;
    const EventModel& e = shown[index];
    const QString key = itemKey(e);
    if (m_armedDelete != key) {
        m_armedDelete = key;
        emit armedDeleteChanged();
        return;
    }
    m_armedDelete.clear();
    emit armedDeleteChanged();
    const auto error = e.type.isReminder() ? manager().calendarService().deleteTask(e.id)
                                           : manager().calendarService().deleteEvent(e.id, e.originalStart);
    if (error) {
        setError(QStringLiteral("Couldn't delete event: ") + error->description());
        return;
    }
    setError(QString());
    reload();
}

void CalendarPageModel::openSettings()
{
    ShellServices::shared().showSettings(QStringLiteral("calendar"));
}

} // namespace tindral

namespace tindral {

void CalendarPageModel::showEditor(const CalendarEditorTarget& target)
{
    if (m_editor)
        m_editor->deleteLater();
    m_editor = new EventEditorModel(manager(), target, this);
    // A close request from an editor that has since been replaced changes nothing.
    connect(m_editor, &EventEditorModel::closeRequested, this, [this](const QString& targetId) {
        if (!m_editor || m_editor->targetId() != targetId)
            return;
        m_editor->deleteLater();
        m_editor = nullptr;
        emit editorChanged();
    });
    emit editorChanged();
}

void CalendarPageModel::openNewEditor()
{
    showEditor(CalendarEditorTarget::add(m_navigator.selectedDate()));
}

void CalendarPageModel::openEditor(int index)
{
    const QList<EventModel> shown = shownItems();
    if (index < 0 || index >= shown.size() || shown[index].type.isReminder())
        return;
    showEditor(CalendarEditorTarget::edit(shown[index]));
}

} // namespace tindral
