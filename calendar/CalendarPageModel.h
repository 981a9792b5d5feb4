#pragma once

#include "calendar/CalendarManager.h"
#include "calendar/CalendarNavigatorState.h"
#include "calendar/EventEditorModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The calendar page's state: its navigator, the selected day's items as the view draws
// them, the day markers, access, and the page's actions (tick a reminder, add an event,
// rename, delete). Works on the shared calendar manager.
class CalendarPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::CalendarNavigatorState* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString dayTitle READ dayTitle NOTIFY dayChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool accessDenied READ accessDenied NOTIFY accessChanged)
    Q_PROPERTY(QString accessDiagnostic READ accessDiagnostic NOTIFY accessChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY calendarsChanged)
    Q_PROPERTY(int markersRevision READ markersRevision NOTIFY markersChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString armedDelete READ armedDelete NOTIFY armedDeleteChanged)
    Q_PROPERTY(tindral::EventEditorModel* editor READ editor NOTIFY editorChanged)

public:
    // `manager` nullptr: the shared one.
    explicit CalendarPageModel(QObject* parent = nullptr);
    explicit CalendarPageModel(CalendarManager* manager, QObject* parent = nullptr);

    CalendarNavigatorState* navigator() { return &m_navigator; }
    QString dayTitle() const;
    QVariantList items() const;
    bool accessDenied() const;
    QString accessDiagnostic() const;
    bool canAdd() const;
    int markersRevision() const { return m_markersRevision; }
    QString errorMessage() const { return m_error; }
    QString armedDelete() const { return m_armedDelete; }

    // The colours of the day's dots.
    Q_INVOKABLE QVariantList markers(const QDate& day) const;
    // Shows the page: today, its items and its markers.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void toggleReminder(int index);
    // A one-hour event on the selected day, at the next whole hour (from 9:00 on other days),
    // in the first writable calendar among the chosen ones, else the first writable one.
    Q_INVOKABLE bool addEvent(const QString& title);
    Q_INVOKABLE bool renameItem(int index, const QString& title);
    // First tap arms, the second deletes (that occurrence alone for a series).
    Q_INVOKABLE void requestDelete(int index);
    Q_INVOKABLE void openSettings();
    // The editor for a new event on the selected day, or for the item at `index`.
    Q_INVOKABLE void openNewEditor();
    Q_INVOKABLE void openEditor(int index);
    EventEditorModel* editor() const { return m_editor; }

signals:
    void dayChanged();
    void itemsChanged();
    void accessChanged();
    void calendarsChanged();
    void markersChanged();
    void errorMessageChanged();
    void armedDeleteChanged();
    void editorChanged();

private:
    CalendarManager& manager() const { return *m_manager; }
    QList<EventModel> shownItems() const;
    void setError(const QString& e);
    void reload();
    static QString itemKey(const EventModel& e);

    CalendarManager* m_manager;
    CalendarNavigatorState m_navigator;
    int m_markersRevision = 0;
    QString m_error;
    QString m_armedDelete;
    EventEditorModel* m_editor = nullptr;
    void showEditor(const CalendarEditorTarget& target);
};

} // namespace tindral
