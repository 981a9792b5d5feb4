#pragma once

#include "calendar/CalendarManager.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// What the event editor works on: a new event on a day, or an existing event.
struct CalendarEditorTarget {
    std::optional<QDateTime> addDay;   // add(day)
    std::optional<EventModel> event;   // edit(event)

    static CalendarEditorTarget add(const QDateTime& day) { return {day, std::nullopt}; }
    static CalendarEditorTarget edit(const EventModel& e) { return {std::nullopt, e}; }
    // "add-<secs>" or "edit-<id>|<start secs>|<end secs>|<title>".
    QString id() const;
    friend bool operator==(const CalendarEditorTarget& a, const CalendarEditorTarget& b)
    {
        return a.addDay == b.addDay && a.event == b.event;
    }
};

// The event editor's state and rules: filled from its target, the derived values that gate
// editing, the start that carries the end along, save and the two-tap delete. Its close
// request names its target, so a late one from an editor that was replaced is ignored.
class EventEditorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(bool isAllDay READ isAllDay WRITE setAllDay NOTIFY changed)
    Q_PROPERTY(QDateTime start READ start WRITE setStart NOTIFY changed)
    Q_PROPERTY(QDateTime end READ end WRITE setEnd NOTIFY changed)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY changed)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
    Q_PROPERTY(QString calendarID READ calendarID WRITE setCalendarID NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool confirmDelete READ confirmDelete NOTIFY changed)
    Q_PROPERTY(bool isReadOnly READ isReadOnly NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(bool hasDelete READ hasDelete NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString targetId READ targetId CONSTANT)

public:
    EventEditorModel(CalendarManager& manager, const CalendarEditorTarget& target, QObject* parent = nullptr);

    // The start and end of a new event on `day`: the next whole hour (23:00 at the latest),
    // a quarter of an hour from now when that hour has passed today; one hour long.
    static std::pair<QDateTime, QDateTime> defaultTimes(const QDateTime& day, const QDateTime& now);

    QString title() const { return m_title; }
    void setTitle(const QString& t) { m_title = t; emit changed(); }
    bool isAllDay() const { return m_isAllDay; }
    void setAllDay(bool v) { m_isAllDay = v; emit changed(); }
    QDateTime start() const { return m_start; }
    // The end moves with the start, keeping the event's length.
    void setStart(const QDateTime& s);
    QDateTime end() const { return m_end; }
    // Never before the start.
    void setEnd(const QDateTime& e);
    QString location() const { return m_location; }
    void setLocation(const QString& v) { m_location = v; emit changed(); }
    QString notes() const { return m_notes; }
    void setNotes(const QString& v) { m_notes = v; emit changed(); }
    QString calendarID() const { return m_calendarID; }
    void setCalendarID(const QString& v) { m_calendarID = v; emit changed(); }
    bool isSaving() const { return m_isSaving; }
    QString errorMessage() const { return m_error; }
    bool confirmDelete() const { return m_confirmDelete; }
    bool isReadOnly() const;
    bool canSave() const;
    // Delete waits while a save (or a delete already asked for) runs.
    bool canDelete() const { return m_target.event && !isReadOnly() && !m_isSaving && !m_deleting; }
    // An existing event that can be changed: the Delete button is shown (disabled while saving).
    bool hasDelete() const { return m_target.event && !isReadOnly(); }
    // The colour of the event's calendar (a new event: the chosen calendar's), for the title's bar.
    QColor accentColor() const;
    QString headerTitle() const;
    QString targetId() const { return m_target.id(); }

    Q_INVOKABLE QVariantList calendarTitles() const;
    Q_INVOKABLE QVariantList calendarIds() const;
    Q_INVOKABLE void save();
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void cancel() { emit closeRequested(targetId()); }
    // The form was shown: the editor counts as a session that holds the open panel open, and
    // the panel under the pointer takes the keyboard. Once per showing.
    Q_INVOKABLE void appeared();
    // The form went (or the editor did): the session ends and the keyboard goes back.
    Q_INVOKABLE void disappeared();
    bool isShown() const { return m_shown; }
    ~EventEditorModel() override;

signals:
    void changed();
    // The editor is done; the page closes it only while it still shows this target.
    void closeRequested(const QString& targetId);

private:
    void holdPanelOpen();
    // After a change: the week, the coming days and the markers are loaded again, then the
    // editor (when it is still there) closes.
    static void reloadThenClose(QPointer<CalendarManager> manager, QPointer<EventEditorModel> self, const QString& id);

    CalendarManager& m_manager;
    CalendarEditorTarget m_target;
    QString m_title;
    bool m_isAllDay = false;
    QDateTime m_start;
    QDateTime m_end;
    QString m_location;
    QString m_notes;
    QString m_calendarID;
    bool m_isSaving = false;
    QString m_error;
    bool m_confirmDelete = false;
    bool m_deleting = false;
    bool m_shown = false;
};

} // namespace tindral
