#pragma once

#include "calendar/CalendarDayRows.h"
#include "calendar/CalendarModels.h"
#include "calendar/CalendarNavigatorState.h"
#include "calendar/EventEditorModel.h"
#include "platform/CalendarStore.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <optional>
#include <QtQml/qqmlregistration.h>

namespace tindral {

class CalendarManager;

namespace hub {

// When an event of the hub happens: "All day"; else its start time, then " · in 30 min",
// " · in 1h 1m" while it is ahead, " · Now" while it runs, nothing more once it is over.
QString eventTimeText(const EventModel& event, const QDateTime& now, const QLocale& locale = QLocale());
// The row's trailing text: "All day", else the location, else the end time.
QString eventDetailText(const EventModel& event, const QLocale& locale = QLocale());
// New events need full access and a calendar that takes them.
bool canAdd(CalendarAccess access, int writableCalendars);
// The day's items as the hub shows them (after the display filter): events and birthdays,
// and reminders, each in the order given.
struct Split {
    QList<EventModel> events;
    QList<EventModel> reminders;
};
Split split(const QList<EventModel>& items);

} // namespace hub

// The calendar hub page's state over the shared calendar manager: the navigator, the
// selected day's events and reminders, access, the editor shown in place of the page, and
// the page's actions (delete an occurrence, tick a reminder).
//   CalendarHubModel { id: hub; Component.onCompleted: if (!isDuvivMeasuring) hub.appear() }
class CalendarHubModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::CalendarNavigatorState* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString dayTitle READ dayTitle NOTIFY dayChanged)
    Q_PROPERTY(QVariantList events READ events NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList reminders READ reminders NOTIFY itemsChanged)
    // The page's list: the events, then the reminders under their title, each row's entry
    // what events/reminders hold for it, made when the row is first shown (see CalendarDayRows).
    // It offers no rows until the page sets it shown.
    Q_PROPERTY(tindral::CalendarDayRows* rows READ rows CONSTANT)
    Q_PROPERTY(int eventCount READ eventCount NOTIFY itemsChanged)
    Q_PROPERTY(int reminderCount READ reminderCount NOTIFY itemsChanged)
    // The selected day's first answer has not come yet: the page says it is loading, never
    // that the day has no events.
    Q_PROPERTY(bool loading READ loading NOTIFY itemsChanged)
    Q_PROPERTY(bool accessBlocked READ accessBlocked NOTIFY accessChanged)
    Q_PROPERTY(bool fullAccess READ fullAccess NOTIFY accessChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY accessChanged)
    Q_PROPERTY(QString addHelp READ addHelp NOTIFY accessChanged)
    Q_PROPERTY(int markersRevision READ markersRevision NOTIFY markersChanged)
    Q_PROPERTY(tindral::EventEditorModel* editor READ editor NOTIFY editorChanged)

public:
    static constexpr double kEditorHoldSeconds = 30;

    explicit CalendarHubModel(QObject* parent = nullptr);
    explicit CalendarHubModel(CalendarManager* manager, QObject* parent = nullptr);
    ~CalendarHubModel() override;

    CalendarNavigatorState* navigator() { return &m_navigator; }
    QString dayTitle() const;
    QVariantList events() const;
    QVariantList reminders() const;
    CalendarDayRows* rows() { return &m_rows; }
    int eventCount() const { return int(shown().events.size()); }
    int reminderCount() const { return int(shown().reminders.size()); }
    bool loading() const;
    bool accessBlocked() const;
    bool fullAccess() const;
    bool canAdd() const;
    QString addHelp() const;
    int markersRevision() const { return m_markersRevision; }
    EventEditorModel* editor() const { return m_editor; }
    const hub::Split& shown() const;

    Q_INVOKABLE QVariantList markers(const QDate& day) const;
    // The same for a day handed over as a Julian day number (the navigator's cells).
    Q_INVOKABLE QVariantList markersForDay(qint64 julianDay) const { return markers(QDate::fromJulianDay(julianDay)); }
    // The page appears: access, the calendars, the day of now and the coming days (each read
    // only when older than the store's last change), then now selected.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void openAddEditor();
    Q_INVOKABLE void openEditEditor(int eventIndex);
    Q_INVOKABLE void closeEditor();
    // Removes that one occurrence; on success reloads the week, the coming days and the markers.
    Q_INVOKABLE void deleteEvent(int eventIndex);
    Q_INVOKABLE void toggleReminder(int reminderIndex);
    // The desktop settings never open here: our own settings window's calendar pane does.
    Q_INVOKABLE void openPrivacySettings();

signals:
    void dayChanged();
    void itemsChanged();
    void accessChanged();
    void markersChanged();
    void editorChanged();

private:
    CalendarManager& manager() const { return *m_manager; }
    // One entry of events() and of reminders().
    QVariantMap eventEntry(const EventModel& e, const QDateTime& now) const;
    QVariantMap reminderEntry(const EventModel& e, const QLocale& locale) const;
    void resetRows();
    void reload();
    void holdPanelOpen();
    void showEditor(const CalendarEditorTarget& target);

    QPointer<CalendarManager> m_manager;
    CalendarNavigatorState m_navigator;
    bool m_appeared = false;
    int m_markersRevision = 0;
    EventEditorModel* m_editor = nullptr;
    // What the page shows, worked out once per change of the items (and of the display
    // filter's settings): each of the page's properties reads it.
    struct ShownMemo {
        quint64 generation = 0;
        bool hideCompleted = false;
        bool hideAllDay = false;
        hub::Split split;
    };
    quint64 m_generation = 0;
    mutable std::optional<ShownMemo> m_shown;
    CalendarDayRows m_rows{this};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tindral
