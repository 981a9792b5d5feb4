#include "TaskStore.h"

#include "platform/DayChangeMonitor.h"
#include "platform/TypedSettings.h"
#include "tasks/TaskFocusManager.h"
#include "tasks/TasksSettings.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

namespace tindral {

bool isOverdue(const TaskItem& task, const QDateTime& now)
{
    if (!task.due || task.isCompleted)
        return false;
    return *task.due < QDateTime(now.toLocalTime().date(), QTime(0, 0));
}

TaskStore::TaskStore(std::shared_ptr<CalendarService> service, QObject* parent)
    : QObject(parent), m_service(service ? std::move(service) : std::make_shared<CalendarService>())
{
    m_service->now = [] { return Scheduler::shared().wallNow(); };
    m_authorization = m_service->reminderAccess();
    connect(&m_service->store(), &CalendarStore::changed, this, &TaskStore::scheduleRefresh);
    connect(&DayChangeMonitor::shared(), &DayChangeMonitor::dayChanged, this, &TaskStore::scheduleRefresh);
}

TaskStore::~TaskStore()
{
    *m_alive = false;
    m_undoTask.cancel();
    m_refreshTask.cancel();
}

QDateTime TaskStore::now() const
{
    return Scheduler::shared().wallNow();
}

QDateTime TaskStore::startOfToday() const
{
    return QDateTime(now().toLocalTime().date(), QTime(0, 0));
}

void TaskStore::setAuthorization(CalendarAccess a)
{
    if (a == m_authorization)
        return;
    m_authorization = a;
    emit authorizationChanged();
}

void TaskStore::setLastError(const std::optional<QString>& e)
{
    if (e == m_lastError)
        return;
    m_lastError = e;
    emit lastErrorChanged();
}

void TaskStore::setReminderLists(const QList<CalendarModel>& lists)
{
    if (lists == m_reminderLists)
        return;
    m_reminderLists = lists;
    emit reminderListsChanged();
}

void TaskStore::setTasks(const QList<TaskItem>& todo, const QList<TaskItem>& completed)
{
    if (todo == m_todo && completed == m_completed)
        return;
    m_todo = todo;
    m_completed = completed;
    emit tasksChanged();
}

void TaskStore::setPendingUndo(const std::optional<TaskItem>& t)
{
    if (t == m_pendingUndo)
        return;
    m_pendingUndo = t;
    emit pendingUndoChanged();
}

std::optional<QString> TaskStore::resolveList()
{
    if (m_listID)
        return m_listID;
    const QString stored = read(keys::tasksReminderListID);
    const auto preferred = stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
    const CalendarResult<QString> r = m_service->ensureReminderList(QString::fromLatin1(kListTitle), preferred);
    if (!r.ok()) {
        // Nothing is stored: the next edit or reload tries again.
        setLastError(kListError);
        return std::nullopt;
    }
    m_listID = *r.value;
    if (*r.value != stored)
        write(keys::tasksReminderListID, *r.value);
    setReminderLists(m_service->writableReminderLists());
    return m_listID;
}

void TaskStore::refresh(Then then)
{
    setAuthorization(m_service->reminderAccess());
    if (m_authorization != CalendarAccess::fullAccess) {
        ++m_generation;   // a reload under way must not bring the tasks back
        setTasks({}, {});
        if (then)
            then();
        return;
    }
    if (!m_service->store().calendarsAtHand()) {
        // The lists are read on this thread below: where the store would first read its files
        // (or wait for another thread reading them, as at the first opening), they are read on
        // a worker first, and the reload goes on once they are at hand.
        m_afterReading.push_back(std::move(then));
        if (m_afterReading.size() > 1)
            return;   // the read under way serves this reload too
        std::shared_ptr<CalendarService> service = m_service;
        QPointer<TaskStore> self(this);
        std::shared_ptr<bool> alive = m_alive;
        Scheduler::shared().background([service] { service->store().calendars(); },
                                       [self, alive] {
                                           if (!*alive || !self)
                                               return;
                                           const std::vector<Then> waiting = std::exchange(self->m_afterReading, {});
                                           self->load([waiting] {
                                               for (const Then& t : waiting)
                                                   if (t)
                                                       t();
                                           });
                                       });
        return;
    }
    load(std::move(then));
}

void TaskStore::load(Then then)
{
    auto finish = [then] {
        if (then)
            then();
    };
    setReminderLists(m_service->writableReminderLists());
    const std::optional<QString> list = resolveList();
    if (!list) {
        finish();
        return;
    }
    struct Loaded {
        bool listFound = false;
        QList<TaskItem> todo;
        QList<TaskItem> completed;
    };
    auto loaded = std::make_shared<Loaded>();
    const quint64 generation = ++m_generation;
    const QString id = *list;
    std::shared_ptr<CalendarService> service = m_service;
    QPointer<TaskStore> self(this);
    std::shared_ptr<bool> alive = m_alive;
    Scheduler::shared().background(
        [service, id, loaded] {
            const QList<StoredCalendar> all = service->store().calendars();
            loaded->listFound = std::any_of(all.cbegin(), all.cend(),
                                            [&](const StoredCalendar& c) { return c.isReminderList && c.id == id; });
            if (!loaded->listFound)
                return;
            loaded->todo = service->todayTasks(id);
            loaded->completed = service->completedTodayTasks(id);
        },
        [self, alive, generation, id, loaded, finish] {
            if (!*alive || !self)
                return;
            TaskStore& store = *self;
            if (generation != store.m_generation) {
                // Overtaken by a newer reload: its result is the one to publish.
                finish();
                return;
            }
            if (!loaded->listFound) {
                // The list went away elsewhere: resolve again on the next reload; nothing is
                // pruned on a failed lookup.
                if (store.m_listID == id)
                    store.m_listID.reset();
                store.scheduleRefresh();
                finish();
                return;
            }
            store.setTasks(loaded->todo, loaded->completed);
            store.pruneTimeLimits(loaded->todo, loaded->completed);
            TaskFocusManager::shared().scheduleReminders(store.m_todo);
            finish();
        });
}

void TaskStore::pruneTimeLimits(const QList<TaskItem>& todo, const QList<TaskItem>& completed)
{
    QSet<QString> ids;
    for (const TaskItem& t : todo)
        ids.insert(t.id);
    for (const TaskItem& t : completed)
        ids.insert(t.id);
    QMap<QString, qint64> limits = read(keys::taskTimeLimits);
    bool dropped = false;
    for (auto it = limits.begin(); it != limits.end();) {
        if (ids.contains(it.key())) {
            ++it;
        } else {
            it = limits.erase(it);
            dropped = true;
        }
    }
    if (!dropped)
        return;
    write(keys::taskTimeLimits, limits);
    emit timeLimitsChanged();
}

void TaskStore::requestAccess(Then then)
{
    m_service->store().requestAccess();
    setAuthorization(m_service->reminderAccess());
    refresh(std::move(then));
}

void TaskStore::scheduleRefresh()
{
    m_refreshTask.cancel();
    m_refreshTask = Scheduler::shared().after(kReloadDelay, this, [this] { refresh(); });
}

std::optional<QString> TaskStore::save(const TaskSave& change)
{
    const CalendarResult<QString> r = m_service->saveTask(change);
    setLastError(r.ok() ? std::nullopt : std::optional<QString>(kSaveError));
    scheduleRefresh();
    return r.value;
}

void TaskStore::patch(const QString& id, const std::function<void(TaskItem&)>& change)
{
    bool any = false;
    for (QList<TaskItem>* list : {&m_todo, &m_completed}) {
        for (TaskItem& t : *list) {
            if (t.id == id) {
                change(t);
                any = true;
                break;
            }
        }
    }
    if (any)
        emit tasksChanged();
}

static void removeById(QList<TaskItem>& list, const QString& id)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](const TaskItem& t) { return t.id == id; }), list.end());
}

void TaskStore::add(const QString& title)
{
    const QString t = title.trimmed();
    if (t.isEmpty())
        return;
    const auto list = resolveList();
    if (!list)
        return;
    save(TaskSave{std::nullopt, t, now(), std::nullopt, std::nullopt, *list});
}

void TaskStore::rename(const TaskItem& task, const QString& title)
{
    const QString t = title.trimmed();
    if (t.isEmpty() || t == task.title)
        return;
    const auto list = resolveList();
    if (!list)
        return;
    patch(task.id, [&](TaskItem& item) { item.title = t; });
    save(TaskSave{task.id, t, task.due, std::nullopt, std::nullopt, *list});
}

void TaskStore::complete(const TaskItem& task)
{
    const auto list = resolveList();
    if (!list)
        return;
    removeById(m_todo, task.id);
    TaskItem done = task;
    done.isCompleted = true;
    done.completedAt = now();
    m_completed.prepend(done);
    emit tasksChanged();
    TaskFocusManager::shared().stop(task.id);
    openUndoWindow(task);
    save(TaskSave{task.id, task.title, task.due, std::nullopt, true, *list});
}

void TaskStore::reopen(const TaskItem& task)
{
    const auto list = resolveList();
    if (!list)
        return;
    removeById(m_completed, task.id);
    TaskItem open = task;
    open.isCompleted = false;
    open.completedAt.reset();
    m_todo.prepend(open);
    emit tasksChanged();
    const QDateTime today = startOfToday();
    const QDateTime due = task.due && *task.due > today ? *task.due : today;
    save(TaskSave{task.id, task.title, due, std::nullopt, false, *list});
}

void TaskStore::openUndoWindow(const TaskItem& task)
{
    m_undoTask.cancel();
    setPendingUndo(task);
    m_undoTask = Scheduler::shared().after(kUndoWindow, this, [this] { setPendingUndo(std::nullopt); });
}

void TaskStore::undo()
{
    if (!m_pendingUndo)
        return;
    m_undoTask.cancel();
    const TaskItem task = *m_pendingUndo;
    setPendingUndo(std::nullopt);
    reopen(task);
}

void TaskStore::remove(const TaskItem& task)
{
    removeById(m_todo, task.id);
    removeById(m_completed, task.id);
    emit tasksChanged();
    QMap<QString, qint64> limits = read(keys::taskTimeLimits);
    limits.remove(task.id);
    write(keys::taskTimeLimits, limits);
    emit timeLimitsChanged();
    TaskFocusManager::shared().stop(task.id);
    const std::optional<CalendarError> e = m_service->deleteTask(task.id);
    setLastError(e ? std::optional<QString>(kSaveError) : std::nullopt);
    scheduleRefresh();
}

void TaskStore::moveToTomorrow(const TaskItem& task)
{
    const auto list = resolveList();
    if (!list)
        return;
    removeById(m_todo, task.id);
    emit tasksChanged();
    TaskFocusManager::shared().stop(task.id);
    const QDateTime tomorrow(startOfToday().date().addDays(1), QTime(0, 0));
    save(TaskSave{task.id, task.title, tomorrow, std::nullopt, std::nullopt, *list});
}

void TaskStore::setReminder(const TaskItem& task, const std::optional<QDateTime>& date)
{
    const auto list = resolveList();
    if (!list)
        return;
    patch(task.id, [&](TaskItem& item) { item.remindAt = date; });
    TaskFocusManager::shared().scheduleReminders(m_todo);
    save(TaskSave{task.id, task.title, task.due, std::optional<std::optional<QDateTime>>(date), std::nullopt, *list});
}

void TaskStore::setTimeLimit(const TaskItem& task, const std::optional<int>& minutes)
{
    QMap<QString, qint64> limits = read(keys::taskTimeLimits);
    if (minutes)
        limits.insert(task.id, *minutes);
    else
        limits.remove(task.id);
    write(keys::taskTimeLimits, limits);
    emit timeLimitsChanged();
}

void TaskStore::duplicate(const TaskItem& task)
{
    const auto list = resolveList();
    if (!list)
        return;
    const QMap<QString, qint64> limits = read(keys::taskTimeLimits);
    const std::optional<qint64> limit = limits.contains(task.id) ? std::optional<qint64>(limits.value(task.id)) : std::nullopt;
    const std::optional<QString> id =
        save(TaskSave{std::nullopt, task.title, task.due.value_or(now()), std::nullopt, std::nullopt, *list});
    if (!id || !limit)
        return;
    QMap<QString, qint64> after = read(keys::taskTimeLimits);
    after.insert(*id, *limit);
    write(keys::taskTimeLimits, after);
    emit timeLimitsChanged();
}

} // namespace tindral
