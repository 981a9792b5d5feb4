/*
 * Backs the tasks card: it turns the shared TaskStore's lists and the TaskFocusManager's sessions
 * into rows, menus and editor state for a view, and sends the user's actions back to those two.
 * Most changes arrive as their signals and leave as rowsChanged, which refills the row model
 * before other listeners see it. Menus are built as maps with an action name and a value; perform
 * takes the same names and values back, so both sides must be changed together. Tasks are looked
 * up again by id for each action, because the store may have replaced its lists meanwhile. While
 * the card is active and a session exists, a one-second tick redraws the rows.
 */
#include "TasksCardModel.h"

#include "platform/DateTemplates.h"
#include "platform/TypedSettings.h"
#include "shell/ShellServices.h"
#include "shell/VessaViewCoordinator.h"
#include "tasks/AgentHandoff.h"
#include "tasks/TaskFocusManager.h"
#include "tasks/TaskStore.h"
#include "tasks/TasksSettings.h"

#include <QLocale>
#include <algorithm>

namespace tindral {

// ---- reminder presets --------------------------------------------------------------------

namespace reminderpreset {

// The order here is the order of the Remind Me submenu. fromRaw searches this list too, so a
// preset left out can be neither offered nor recognised.
QList<ReminderPreset> all()
{
    return {ReminderPreset::thirtyMinutes, ReminderPreset::oneHour, ReminderPreset::thisEvening,
            ReminderPreset::tomorrowMorning};
}

// This text is the value a menu item carries to perform, where fromRaw turns it back into a
// preset. The switch has no default; a value outside the enum falls through to an empty string.
QString rawValue(ReminderPreset p)
{
    switch (p) {
    case ReminderPreset::thirtyMinutes: return QStringLiteral("thirtyMinutes");
    case ReminderPreset::oneHour: return QStringLiteral("oneHour");
    case ReminderPreset::thisEvening: return QStringLiteral("thisEvening");
    case ReminderPreset::tomorrowMorning: return QStringLiteral("tomorrowMorning");
    }
    return {};
}

// Compares against rawValue of each preset, so the spelling lives in one place. Unknown text,
// including a difference in case, gives nullopt, and perform then sets no reminder.
std::optional<ReminderPreset> fromRaw(const QString& raw)
{
    for (ReminderPreset p : all())
        if (rawValue(p) == raw)
            return p;
    return std::nullopt;
}

QString title(ReminderPreset p)
{
    switch (p) {
    case ReminderPreset::thirtyMinutes: return QStringLiteral("In 30 Minutes");
    case ReminderPreset::oneHour: return QStringLiteral("In 1 Hour");
    case ReminderPreset::thisEvening: return QStringLiteral("This Evening");
    case ReminderPreset::tomorrowMorning: return QStringLiteral("Tomorrow Morning");
    }
    return {};
}

// The two offsets count from now itself, while the evening and morning presets are built from the
// local calendar date and a wall-clock time.
QDateTime date(ReminderPreset p, const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    switch (p) {
    case ReminderPreset::thirtyMinutes: return now.addSecs(1800);
    case ReminderPreset::oneHour: return now.addSecs(3600);
    case ReminderPreset::thisEvening: {
        // A time in a skipped hour moves on to the next one that exists.
        const QDateTime evening(local.date(), QTime(18, 0));
        // Once 18:00 has come the preset falls back to an hour from now, so the result is never in
        // the past: at 15:00 it gives 18:00, at exactly 18:00 it gives 19:00, at 20:15 it gives
        // 21:15.
        return evening.isValid() && evening > now ? evening : now.addSecs(3600);
    }
    case ReminderPreset::tomorrowMorning: {
        // Tomorrow means the next calendar date, however early it is now: chosen at 00:30, the
        // reminder lands 32.5 hours later, not at 09:00 the same morning.
        const QDateTime morning(local.date().addDays(1), QTime(9, 0));
        return morning.isValid() ? morning : local.addDays(1);
    }
    }
    return now;
}

} // namespace reminderpreset

// ---- the card ----------------------------------------------------------------------------

TasksCardModel::TasksCardModel(QObject* parent) : QObject(parent)
{
    // Gives the reminder editor a valid starting value before anything is opened; openEditor
    // replaces it for the chosen task.
    m_customDate = now().addSecs(3600);
    // The row model follows first, so that whatever reads the card after a change finds its
    // rows already changed.
    m_rows = new TaskRowsModel([this](const TaskItem& task) { return row(task, now()); }, this);
    // Qt runs slots in the order they were connected, so this connection must stay ahead of those
    // the views make to rowsChanged. The direct call after it fills the model for the first time,
    // since no signal has been emitted yet.
    connect(this, &TasksCardModel::rowsChanged, this, [this] { m_rows->setTasks(visibleTaskItems()); });
    m_rows->setTasks(visibleTaskItems());
    TaskStore& store = TaskStore::shared();
    TaskFocusManager& focus = TaskFocusManager::shared();
    connect(&store, &TaskStore::tasksChanged, this, &TasksCardModel::rowsChanged);
    connect(&store, &TaskStore::timeLimitsChanged, this, &TasksCardModel::rowsChanged);
    connect(&store, &TaskStore::authorizationChanged, this, [this] {
        emit accessChanged();
        emit rowsChanged();
    });
    connect(&store, &TaskStore::pendingUndoChanged, this, &TasksCardModel::undoChanged);
    // Starting or ending a session both decides whether the tick is needed and changes the row
    // order, as focused tasks are listed first.
    connect(&focus, &TaskFocusManager::sessionsChanged, this, [this] {
        updateTick();
        emit rowsChanged();
    });
    connect(this, &TasksCardModel::rowsChanged, this, &TasksCardModel::updateInnerScroll);
}

TasksCardModel::~TasksCardModel()
{
    m_tick.cancel();
    // The coordinator outlives this object in its role as shared instance, so a flag still held
    // has to be given back here. It is left alone when this card did not set it.
    if (m_innerScroll)
        VessaViewCoordinator::shared().setHomeInnerScrollActive(false);
}

// Every time the card compares or shows comes from the scheduler's wall clock, so rows, presets
// and the hold-open time agree on what now is.
QDateTime TasksCardModel::now() const
{
    return Scheduler::shared().wallNow();
}

// m_active is stored before updateTick and updateInnerScroll run, because both read it.
// Deactivating therefore stops the tick and gives back the scroll flag before activeChanged is
// emitted.
void TasksCardModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    updateTick();
    if (!m_active)
        m_listHovered = false;   // the list went away with the card
    updateInnerScroll();
    emit activeChanged();
}

void TasksCardModel::updateTick()
{
    // The timer runs only while there is a countdown to show and a card to show it on. When the
    // wanted state already holds, nothing is touched, so a second session starting does not
    // restart the running tick.
    const bool wanted = m_active && !TaskFocusManager::shared().sessions().isEmpty();
    if (wanted == m_tick.isActive())
        return;
    m_tick.cancel();
    if (wanted)
        m_tick = Scheduler::shared().every(1.0, 0.05, this, [this] { emit rowsChanged(); });
}

// On the to-do tab, tasks in focus move to the front and each group keeps the store's order: with
// A, B, C and a session on B the result is B, A, C. Completed tasks are shown just as the store
// lists them.
QList<TaskItem> TasksCardModel::visibleTaskItems() const
{
    const TaskStore& store = TaskStore::shared();
    if (m_tab == QLatin1String("completed"))
        return store.completed();
    const TaskFocusManager& focus = TaskFocusManager::shared();
    QList<TaskItem> focused, others;
    for (const TaskItem& t : store.todo())
        (focus.isFocusing(t.id) ? focused : others).append(t);
    return focused + others;
}

// The height stops growing at kMaxVisibleRows. Gaps lie only between rows, so three rows have two
// gaps, and the max keeps an empty list at 0 instead of minus one gap. An open editor adds its
// slot and one more gap.
double TasksCardModel::listHeightFor(int count, bool editorOpen)
{
    const int rows = std::min(kMaxVisibleRows, count);
    return rows * kRowHeight + std::max(rows - 1, 0) * kRowSpacing + (editorOpen ? kEditorSlot + kRowSpacing : 0);
}

double TasksCardModel::listHeight() const
{
    return listHeightFor(visibleCount(), !m_editorKind.isEmpty());
}

int TasksCardModel::todoCount() const
{
    return int(TaskStore::shared().todo().size());
}

int TasksCardModel::completedCount() const
{
    return int(TaskStore::shared().completed().size());
}

QString TasksCardModel::emptyText() const
{
    return m_tab == QLatin1String("completed") ? QStringLiteral("Nothing completed yet")
                                               : QStringLiteral("Nothing left for today");
}

// Only full access counts. Any other state, including one where the user has not been asked yet,
// is treated as no access, and accessText and accessButtonTitle then tell a refusal from a
// question still open.
bool TasksCardModel::hasAccess() const
{
    return TaskStore::shared().authorization() == CalendarAccess::fullAccess;
}

QString TasksCardModel::accessText() const
{
    return TaskStore::shared().isAccessDenied() ? QStringLiteral("Reminders access is off")
                                                : QStringLiteral("Keep today's tasks in Reminders");
}

QString TasksCardModel::accessButtonTitle() const
{
    return TaskStore::shared().isAccessDenied() ? QStringLiteral("Open Settings") : QStringLiteral("Allow");
}

bool TasksCardModel::hasPendingUndo() const
{
    return TaskStore::shared().pendingUndo().has_value();
}

// Empty when there is nothing to take back. The closing curly quote is appended as a character
// code to match the opening one in the literal.
QString TasksCardModel::undoHelp() const
{
    const auto& t = TaskStore::shared().pendingUndo();
    return t ? QStringLiteral("Undo completing “") + t->title + QChar(0x201D) : QString();
}

QString TasksCardModel::dateText() const
{
    return QLocale().toString(now().toLocalTime().date(), QStringLiteral("ddd d MMM"));
}

// An invalid date is ignored and the earlier one kept. A date in the past is raised to now, so
// what gets stored can differ from what was passed in, and editorChanged lets the view show the
// real value.
void TasksCardModel::setCustomDate(const QDateTime& date)
{
    if (!date.isValid())
        return;
    const QDateTime at = std::max(date, now());
    if (at == m_customDate)
        return;
    m_customDate = at;
    emit editorChanged();
}

QString TasksCardModel::customDateText() const
{
    return m_customDate.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The text is read as local time in the same format customDateText writes, after trimming. False
// means it could not be parsed and nothing changed; true does not promise the exact time was kept,
// as setCustomDate may raise it to now.
bool TasksCardModel::setCustomDateText(const QString& text)
{
    const QDateTime parsed = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!parsed.isValid())
        return false;
    setCustomDate(parsed);
    return true;
}

void TasksCardModel::setRenameText(const QString& text)
{
    if (text == m_renameText)
        return;
    m_renameText = text;
    emit renameChanged();
}

void TasksCardModel::setNewTitle(const QString& text)
{
    if (text == m_newTitle)
        return;
    m_newTitle = text;
    emit newTitleChanged();
}

// Empty when hand-off is switched off, whatever targets are enabled. The raw entry is what handOff
// expects back; the others are for display.
QVariantList TasksCardModel::handoffTargets() const
{
    QVariantList out;
    if (!read(keys::agentHandoffEnabled))
        return out;
    for (AgentTarget t : agent::enabledTargets()) {
        const QString name = agent::displayName(t);
        out.append(QVariantMap{{QStringLiteral("raw"), rawValue(t)},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("help"), QStringLiteral("Send to ") + name},
                               {QStringLiteral("icon"), agent::iconAsset(t)},
                               {QStringLiteral("symbol"), agent::symbol(t)}});
    }
    return out;
}

// Only a reminder still to come on an open task gets a label; one due exactly now already gives an
// empty text. Today's shows the time alone, another day's puts the short weekday in front, so the
// day is compared in local time on both sides.
QString TasksCardModel::reminderLabel(const TaskItem& task, const QDateTime& now)
{
    if (!task.remindAt || task.isCompleted || *task.remindAt <= now)
        return {};
    const QDateTime at = task.remindAt->toLocalTime();
    const QLocale locale;
    const QString time = datetemplates::shortTime(at.time(), locale);
    if (at.date() == now.toLocalTime().date())
        return time;
    return locale.toString(at.date(), QStringLiteral("ddd")) + QLatin1Char(' ') + time;
}

// Everything that depends on time is worked out for the instant passed in, so the overdue mark,
// progress and timer text of one row cannot disagree.
QVariantMap TasksCardModel::row(const TaskItem& task, const QDateTime& at) const
{
    const TaskFocusManager& focus = TaskFocusManager::shared();
    const bool focusing = focus.isFocusing(task.id);
    const bool expired = focus.isExpired(task.id, at);
    const QMap<QString, qint64> limits = read(keys::taskTimeLimits);
    QString limit;
    // The plain limit, such as 25m, is shown only while it is not running; during a session the
    // timer text takes its place, and a completed task has no use for it.
    if (limits.contains(task.id) && !task.isCompleted && !focusing)
        limit = QString::number(limits.value(task.id)) + QLatin1Char('m');
    return QVariantMap{
        {QStringLiteral("id"), task.id},
        {QStringLiteral("title"), task.title},
        {QStringLiteral("isCompleted"), task.isCompleted},
        {QStringLiteral("isOverdue"), isOverdue(task, at)},
        {QStringLiteral("focusing"), focusing},
        {QStringLiteral("paused"), focus.isPaused(task.id)},
        {QStringLiteral("expired"), expired},
        {QStringLiteral("urgent"), focus.isUrgent(task.id, at)},
        {QStringLiteral("progress"), focus.progress(task.id, at)},
        {QStringLiteral("timerText"), expired ? QStringLiteral("Time's up") : focus.timerText(task.id, at)},
        {QStringLiteral("timeLimitText"), limit},
        {QStringLiteral("reminderText"), reminderLabel(task, at)},
        {QStringLiteral("checkboxHelp"), task.isCompleted ? QStringLiteral("Mark as not done") : QStringLiteral("Mark as done")},
        {QStringLiteral("editorBelow"), !m_editorKind.isEmpty() && m_editorTask && m_editorTask->id == task.id},
    };
}

// Takes the time once, so all rows of one list are judged at the same instant.
QVariantList TasksCardModel::visibleTasks() const
{
    const QDateTime at = now();
    QVariantList out;
    for (const TaskItem& t : visibleTaskItems())
        out.append(row(t, at));
    return out;
}

// Searches open tasks before completed ones and returns a copy, which stays valid when the store
// replaces its lists. Callers treat nullopt as a task that has gone and do nothing.
std::optional<TaskItem> TasksCardModel::findTask(const QString& id) const
{
    const TaskStore& store = TaskStore::shared();
    for (const QList<TaskItem>* list : {&store.todo(), &store.completed()})
        for (const TaskItem& t : *list)
            if (t.id == id)
                return t;
    return std::nullopt;
}

namespace {

// Action and value form the contract with perform, which compares the action text exactly. The
// value stays empty for actions that need no argument.
QVariantMap item(const QString& title, const QString& symbol, const QString& action, const QString& value = {},
                 bool destructive = false)
{
    return {{QStringLiteral("type"), QStringLiteral("item")}, {QStringLiteral("title"), title},
            {QStringLiteral("symbol"), symbol},                {QStringLiteral("action"), action},
            {QStringLiteral("value"), value},                  {QStringLiteral("destructive"), destructive}};
}

QVariantMap divider()
{
    return {{QStringLiteral("type"), QStringLiteral("divider")}};
}

QVariantMap submenu(const QString& title, const QString& symbol, const QVariantList& items)
{
    return {{QStringLiteral("type"), QStringLiteral("menu")},
            {QStringLiteral("title"), title},
            {QStringLiteral("symbol"), symbol},
            {QStringLiteral("items"), items}};
}

} // namespace

QVariantList TasksCardModel::taskMenuItems(const QString& taskID) const
{
    const auto task = findTask(taskID);
    return task ? taskMenuItems(*task) : QVariantList();
}

// A completed task gets the short menu, without focus, rename, limits or reminders. The entries
// that remove a limit or a reminder appear only when there is one to remove.
QVariantList TasksCardModel::taskMenuItems(const TaskItem& task) const
{
    if (task.isCompleted)
        return {item(QStringLiteral("Mark as Not Done"), QStringLiteral("arrow.uturn.backward"), QStringLiteral("reopen")),
                item(QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"), QStringLiteral("duplicate")),
                divider(), item(QStringLiteral("Delete"), QStringLiteral("trash"), QStringLiteral("delete"), {}, true)};

    QVariantList limits;
    // The minutes travel as decimal text, for example 15 as "15" under the title "15 Minutes", and
    // perform parses them back to a number.
    for (int m : kTimeLimitChoices)
        limits.append(item(QString::number(m) + QStringLiteral(" Minutes"), {}, QStringLiteral("timeLimit"), QString::number(m)));
    limits.append(item(QStringLiteral("Custom…"), {}, QStringLiteral("timeLimitCustom")));
    if (read(keys::taskTimeLimits).contains(task.id)) {
        limits.append(divider());
        limits.append(item(QStringLiteral("Remove Time Limit"), {}, QStringLiteral("removeTimeLimit")));
    }
    QVariantList reminders;
    for (ReminderPreset p : reminderpreset::all())
        reminders.append(item(reminderpreset::title(p), {}, QStringLiteral("remind"), reminderpreset::rawValue(p)));
    reminders.append(item(QStringLiteral("Custom…"), {}, QStringLiteral("remindCustom")));
    if (task.remindAt) {
        reminders.append(divider());
        reminders.append(item(QStringLiteral("Remove Reminder"), {}, QStringLiteral("removeReminder")));
    }

    const bool focusing = TaskFocusManager::shared().isFocusing(task.id);
    QVariantList out{
        focusing ? item(QStringLiteral("Stop Focus"), QStringLiteral("stop"), QStringLiteral("stopFocus"))
                 : item(QStringLiteral("Focus"), QStringLiteral("scope"), QStringLiteral("focus")),
        item(QStringLiteral("Mark as Done"), QStringLiteral("checkmark"), QStringLiteral("complete")),
        item(QStringLiteral("Rename…"), QStringLiteral("square.and.pencil"), QStringLiteral("rename")),
        submenu(QStringLiteral("Set Time Limit"), QStringLiteral("timer"), limits),
        submenu(QStringLiteral("Remind Me"), QStringLiteral("bell"), reminders),
        item(QStringLiteral("Move to Tomorrow"), QStringLiteral("arrow.right"), QStringLiteral("moveToTomorrow")),
        item(QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"), QStringLiteral("duplicate")),
    };
    // With hand-off switched off or no target enabled, the whole submenu is left out rather than
    // shown empty.
    const QList<AgentTarget> targets = read(keys::agentHandoffEnabled) ? agent::enabledTargets() : QList<AgentTarget>();
    if (!targets.isEmpty()) {
        QVariantList send;
        for (AgentTarget t : targets)
            send.append(item(agent::displayName(t), agent::symbol(t), QStringLiteral("sendTo"), rawValue(t)));
        out.append(submenu(QStringLiteral("Send to"), QStringLiteral("paperplane"), send));
    }
    out.append(divider());
    out.append(item(QStringLiteral("Delete"), QStringLiteral("trash"), QStringLiteral("delete"), {}, true));
    return out;
}

// kHoldOpen is in seconds and addMSecs takes milliseconds, hence the factor of 1000. Each user
// action counts the time afresh from now.
void TasksCardModel::holdDuvivOpen()
{
    VessaViewCoordinator::shared().setSuppressAutoCloseUntil(now().addMSecs(qint64(kHoldOpen * 1000)));
}

// Only starts the read; the lists arrive later through tasksChanged.
void TasksCardModel::appear()
{
    TaskStore::shared().refresh();
}

// Any text other than "completed" selects the to-do tab, so m_tab holds just these two values.
// rowsChanged follows because the visible list depends on the tab.
void TasksCardModel::selectTab(const QString& tab)
{
    holdDuvivOpen();
    const QString t = tab == QLatin1String("completed") ? tab : QStringLiteral("todo");
    if (t == m_tab)
        return;
    m_tab = t;
    emit tabChanged();
    emit rowsChanged();
}

// The direction is decided by the store's current state, not by what the view last drew.
void TasksCardModel::toggleComplete(const QString& taskID)
{
    holdDuvivOpen();
    const auto task = findTask(taskID);
    if (!task)
        return;
    if (task->isCompleted)
        TaskStore::shared().reopen(*task);
    else
        TaskStore::shared().complete(*task);
}

// An id no longer in either list ends here, as does an action name that matches no branch, though
// the hold-open time has been extended by then. The task handed on is a copy, so store changes
// made along the way do not alter it.
void TasksCardModel::perform(const QString& action, const QString& taskID, const QString& value)
{
    holdDuvivOpen();
    const auto found = findTask(taskID);
    if (!found)
        return;
    const TaskItem task = *found;
    TaskStore& store = TaskStore::shared();
    TaskFocusManager& focus = TaskFocusManager::shared();
    if (action == QLatin1String("focus"))
        focus.start(task);
    else if (action == QLatin1String("stopFocus"))
        focus.stop(task.id);
    else if (action == QLatin1String("pause"))
        focus.pause(task.id);
    else if (action == QLatin1String("resume"))
        focus.resume(task.id);
    else if (action == QLatin1String("extend"))
        focus.extend(task.id, 5);
    else if (action == QLatin1String("complete"))
        store.complete(task);
    else if (action == QLatin1String("reopen"))
        store.reopen(task);
    else if (action == QLatin1String("rename"))
        beginRename(task.id);
    else if (action == QLatin1String("timeLimit")) {
        // Text that is not a number, zero and negative values are dropped here, because removing a
        // limit has its own action.
        bool ok = false;
        const int minutes = value.toInt(&ok);
        if (ok && minutes > 0)
            store.setTimeLimit(task, minutes);
    } else if (action == QLatin1String("timeLimitCustom"))
        openEditor(QStringLiteral("timeLimit"), task.id);
    else if (action == QLatin1String("removeTimeLimit"))
        store.setTimeLimit(task, std::nullopt);
    else if (action == QLatin1String("remind")) {
        if (const auto preset = reminderpreset::fromRaw(value))
            store.setReminder(task, reminderpreset::date(*preset, now()));
    } else if (action == QLatin1String("remindCustom"))
        openEditor(QStringLiteral("reminder"), task.id);
    else if (action == QLatin1String("removeReminder"))
        store.setReminder(task, std::nullopt);
    else if (action == QLatin1String("moveToTomorrow"))
        store.moveToTomorrow(task);
    else if (action == QLatin1String("duplicate"))
        store.duplicate(task);
    else if (action == QLatin1String("delete"))
        store.remove(task);
    else if (action == QLatin1String("sendTo"))
        handOff(value, task.id);
}

void TasksCardModel::undo()
{
    TaskStore::shared().undo();
}

// Only open tasks can be renamed. Text and id are set before renameChanged, so a listener finds
// both ready.
void TasksCardModel::beginRename(const QString& taskID)
{
    const auto task = findTask(taskID);
    if (!task || task->isCompleted)
        return;
    holdDuvivOpen();
    m_renameText = task->title;
    m_renamingID = task->id;
    emit renameChanged();
    // The focus request is left to the scheduler so that the view can first react to renameChanged
    // and show its field. The QPointer covers the card being destroyed before the callback runs.
    Scheduler::shared().soon([self = QPointer<TasksCardModel>(this)] {
        if (self)
            emit self->renameFocusRequested();
    });
}

void TasksCardModel::commitRename()
{
    if (!m_renamingID)
        return;
    const QString id = *m_renamingID;
    // The id is cleared before the signal and the save. Hiding the field can make it lose focus,
    // which leads to renameFocusLost; with the id already empty, that call does not save a second
    // time.
    m_renamingID.reset();
    emit renameChanged();
    // Only the to-do list is searched, so a task completed or removed while its name was being
    // edited is not renamed.
    const QList<TaskItem>& todo = TaskStore::shared().todo();
    const auto it = std::find_if(todo.cbegin(), todo.cend(), [&](const TaskItem& t) { return t.id == id; });
    if (it != todo.cend())
        TaskStore::shared().rename(*it, m_renameText);
}

void TasksCardModel::cancelRename()
{
    if (!m_renamingID)
        return;
    m_renamingID.reset();
    emit renameChanged();
}

// Leaving the field saves the name. After cancelRename the id is empty, so the loss of focus that
// follows does not save the discarded text.
void TasksCardModel::renameFocusLost()
{
    if (m_renamingID)
        commitRename();
}

// The value to edit is loaded before the kind and task are set and the signals sent, so the editor
// opens with this task's value. rowsChanged is needed as well, because each row tells whether the
// editor sits below it.
void TasksCardModel::openEditor(const QString& kind, const QString& taskID)
{
    const auto task = findTask(taskID);
    if (!task || (kind != QLatin1String("reminder") && kind != QLatin1String("timeLimit")))
        return;
    if (kind == QLatin1String("timeLimit")) {
        const QMap<QString, qint64> limits = read(keys::taskTimeLimits);
        // A limit already set for the task wins over the default focus length. The stored number
        // is 64 bits wide, so it is clamped before the cast to int: 500000 opens as 100000.
        const qint64 m = limits.contains(task->id) ? limits.value(task->id) : read(keys::taskDefaultFocusMinutes);
        m_customMinutes = int(std::clamp<qint64>(m, 0, 100000));
    } else {
        m_customDate = task->remindAt.value_or(now().addSecs(3600));
    }
    m_editorKind = kind;
    m_editorTask = task;
    emit editorChanged();
    emit rowsChanged();
}

void TasksCardModel::stepMinutes(int steps)
{
    // The step range may be narrower than what openEditor accepts, so the first step from a value
    // outside it lands on the nearest bound. At a bound, further steps emit nothing.
    const int next = std::clamp(m_customMinutes + steps * kMinutesStep, kMinutesMin, kMinutesMax);
    if (next == m_customMinutes)
        return;
    m_customMinutes = next;
    emit editorChanged();
}

// Saves to the task copied when the editor opened, then clears only the kind. An empty kind is
// what marks the editor as closed, which is why row checks it besides the task, and why closing
// again with apply saves nothing.
void TasksCardModel::closeEditor(bool apply)
{
    holdDuvivOpen();
    if (apply && m_editorTask) {
        if (m_editorKind == QLatin1String("reminder"))
            TaskStore::shared().setReminder(*m_editorTask, m_customDate);
        else if (m_editorKind == QLatin1String("timeLimit"))
            TaskStore::shared().setTimeLimit(*m_editorTask, m_customMinutes);
    }
    m_editorKind.clear();
    emit editorChanged();
    emit rowsChanged();
}

void TasksCardModel::submitNewTask()
{
    // The title must go to the store before the field is cleared, since clearing overwrites
    // m_newTitle.
    TaskStore::shared().add(m_newTitle);
    setNewTitle(QString());
    holdDuvivOpen();
}

void TasksCardModel::cancelNewTask()
{
    setNewTitle(QString());
}

// After a refusal the button leads to the calendar settings pane; otherwise it asks for access.
// The outcome comes back through authorizationChanged, which updates the access texts and the
// rows.
void TasksCardModel::accessButtonTapped()
{
    holdDuvivOpen();
    if (TaskStore::shared().isAccessDenied()) {
        ShellServices::shared().showSettings(SettingsPane::calendar);
        return;
    }
    TaskStore::shared().requestAccess();
}

// Does nothing when the target text is unknown or the task has gone, so an outdated menu choice
// has no effect.
void TasksCardModel::handOff(const QString& targetRaw, const QString& taskID)
{
    const auto target = fromRawValue<AgentTarget>(targetRaw);
    const auto task = findTask(taskID);
    if (!target || !task)
        return;
    agent::handOff(*target, *task);
}

void TasksCardModel::setListHovered(bool hovered)
{
    m_listHovered = hovered;
    updateInnerScroll();
}

// Runs on hover, on activation and after every rowsChanged. The coordinator is told only when the
// answer changes, so repeated ticks cause no calls, and a card that never claimed the flag does
// not clear it.
void TasksCardModel::updateInnerScroll()
{
    // The flag is ours while the pointer is over the list; leaving gives it back.
    const bool wanted = m_listHovered && m_active && scrolls();
    if (wanted == m_innerScroll)
        return;
    m_innerScroll = wanted;
    VessaViewCoordinator::shared().setHomeInnerScrollActive(wanted);
}

} // namespace tindral
