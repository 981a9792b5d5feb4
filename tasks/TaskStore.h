#pragma once

#include "calendar/CalendarModels.h"
#include "calendar/CalendarService.h"
#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

namespace tindral {

// True when the task is open and due before the start of the current local day.
bool isOverdue(const TaskItem& task, const QDateTime& now);

// Today's tasks, kept as reminders in one reminders list ("Duviv Tasks" unless the user
// chose another) through a calendar service of the store's own. Edits patch the published
// lists at once, write to the calendar store, and a quarter of a second after the last edit
// everything is read again (one reload per burst; the store's own change notices restart the
// wait). A completed task can be taken back for four seconds. The reads run off the main
// thread; a reload overtaken by a newer one is dropped. Reloads also at local midnight.
// Main thread only.
class TaskStore : public QObject, public SharedInstance<TaskStore> {
    Q_OBJECT
public:
    using Then = std::function<void()>;

    static constexpr const char* kListTitle = "Duviv Tasks";
    static constexpr double kReloadDelay = 0.25;
    static constexpr double kUndoWindow = 4;
    static inline const QString kListError = QStringLiteral("Couldn't open the Reminders list");
    static inline const QString kSaveError = QStringLiteral("Couldn't save to Reminders");

    // `service` nullptr: a service over the application's calendar store. Does not load.
    explicit TaskStore(std::shared_ptr<CalendarService> service = nullptr, QObject* parent = nullptr);
    ~TaskStore() override;

    const QList<TaskItem>& todo() const { return m_todo; }
    const QList<TaskItem>& completed() const { return m_completed; }
    CalendarAccess authorization() const { return m_authorization; }
    const QList<CalendarModel>& reminderLists() const { return m_reminderLists; }
    const std::optional<TaskItem>& pendingUndo() const { return m_pendingUndo; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    bool isAccessDenied() const
    {
        return m_authorization == CalendarAccess::denied || m_authorization == CalendarAccess::restricted;
    }
    // The resolved list; the settings window clears it after choosing another list.
    const std::optional<QString>& listID() const { return m_listID; }
    void setListID(const std::optional<QString>& id) { m_listID = id; }
    CalendarService& service() const { return *m_service; }

    // Reads access, lists and both task lists; `then` runs once the lists are published (or
    // the reload stopped early or was overtaken).
    void refresh(Then then = {});
    void requestAccess(Then then = {});

    void add(const QString& title);
    void rename(const TaskItem& task, const QString& title);
    void complete(const TaskItem& task);
    void reopen(const TaskItem& task);
    void undo();
    void remove(const TaskItem& task);
    void moveToTomorrow(const TaskItem& task);
    void setReminder(const TaskItem& task, const std::optional<QDateTime>& date);
    void setTimeLimit(const TaskItem& task, const std::optional<int>& minutes);
    void duplicate(const TaskItem& task);

    // The delayed reload: a later call within the delay replaces the earlier one.
    void scheduleRefresh();

signals:
    void tasksChanged();
    void authorizationChanged();
    void reminderListsChanged();
    void pendingUndoChanged();
    void lastErrorChanged();
    // "taskTimeLimits" changed through `setTimeLimit`, `remove`, `duplicate` or pruning.
    void timeLimitsChanged();

private:
    QDateTime now() const;
    QDateTime startOfToday() const;
    std::optional<QString> resolveList();
    void setAuthorization(CalendarAccess a);
    void setLastError(const std::optional<QString>& e);
    void setReminderLists(const QList<CalendarModel>& lists);
    void setTasks(const QList<TaskItem>& todo, const QList<TaskItem>& completed);
    void setPendingUndo(const std::optional<TaskItem>& t);
    // Saves and ends as every write does: the error text or none, then the delayed reload.
    std::optional<QString> save(const TaskSave& change);
    void patch(const QString& id, const std::function<void(TaskItem&)>& change);
    void openUndoWindow(const TaskItem& task);
    void pruneTimeLimits(const QList<TaskItem>& todo, const QList<TaskItem>& completed);

    std::shared_ptr<CalendarService> m_service;
    QList<TaskItem> m_todo;
    QList<TaskItem> m_completed;
    CalendarAccess m_authorization = CalendarAccess::notDetermined;
    QList<CalendarModel> m_reminderLists;
    std::optional<TaskItem> m_pendingUndo;
    std::optional<QString> m_lastError;
    std::optional<QString> m_listID;
    ScheduledWork m_undoTask;
    ScheduledWork m_refreshTask;
    quint64 m_generation = 0;
    // Reloads asked while the calendars are read on a worker first (see refresh): run once
    // they are at hand.
    std::vector<Then> m_afterReading;
    void load(Then then);
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tindral
