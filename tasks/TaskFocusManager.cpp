#include "TaskFocusManager.h"

#include "platform/DayChangeMonitor.h"
#include "platform/TypedSettings.h"
#include "shell/DuvivStates.h"
#include "shell/VessaViewCoordinator.h"
#include "tasks/FocusModeManager.h"
#include "tasks/TaskStore.h"
#include "tasks/TasksSettings.h"

#include <algorithm>
#include <cmath>

namespace tindral {

TaskFocusManager::TaskFocusManager(QObject* parent) : QObject(parent) {}

TaskFocusManager* TaskFocusManager::createShared()
{
    auto* manager = new TaskFocusManager();
    manager->load();
    return manager;
}

void TaskFocusManager::setSessions(const QList<TaskFocusState>& sessions)
{
    for (ScheduledWork& w : m_expiryTasks)
        w.cancel();
    m_expiryTasks.clear();
    m_sessions = sessions;
    emit sessionsChanged();
    for (const TaskFocusState& s : std::as_const(m_sessions))
        if (s.endsAt)
            armExpiry(s.taskID);
}

void TaskFocusManager::load()
{
    // The older single-session key moves into the list once.
    if (const std::optional<TaskFocusState> old = read(keys::taskFocusState)) {
        reset(keys::taskFocusState);
        QList<TaskFocusState> list = read(keys::taskFocusSessions);
        const bool present = std::any_of(list.cbegin(), list.cend(),
                                         [&](const TaskFocusState& s) { return s.taskID == old->taskID; });
        if (!present) {
            list.append(*old);
            write(keys::taskFocusSessions, list);
        }
    } else if (SettingsStore::shared().hasStored(keys::taskFocusState.name)) {
        reset(keys::taskFocusState);   // unreadable: emptied all the same
    }
    setSessions(read(keys::taskFocusSessions));
    connect(&DayChangeMonitor::shared(), &DayChangeMonitor::clockChanged, this, &TaskFocusManager::rearmAll,
            Qt::UniqueConnection);
}

TaskFocusManager::~TaskFocusManager()
{
    for (ScheduledWork& w : m_expiryTasks)
        w.cancel();
    m_reminderTask.cancel();
}

QDateTime TaskFocusManager::now() const
{
    return Scheduler::shared().wallNow();
}

int TaskFocusManager::indexOf(const QString& taskID) const
{
    for (int i = 0; i < m_sessions.size(); ++i)
        if (m_sessions.at(i).taskID == taskID)
            return i;
    return -1;
}

std::optional<TaskFocusState> TaskFocusManager::session(const QString& taskID) const
{
    const int i = indexOf(taskID);
    if (i < 0)
        return std::nullopt;
    return m_sessions.at(i);
}

bool TaskFocusManager::isPaused(const QString& taskID) const
{
    const int i = indexOf(taskID);
    return i >= 0 && !m_sessions.at(i).endsAt;
}

bool TaskFocusManager::isPaused() const
{
    const auto p = primarySession();
    return p && !p->endsAt;
}

std::optional<TaskFocusState> TaskFocusManager::primarySession() const
{
    const TaskFocusState* best = nullptr;
    for (const TaskFocusState& s : m_sessions)
        if (s.endsAt && (!best || *s.endsAt < *best->endsAt))
            best = &s;
    if (best)
        return *best;
    if (m_sessions.isEmpty())
        return std::nullopt;
    return m_sessions.last();
}

const TaskFocusState* TaskFocusManager::lookup(const std::optional<QString>& taskID) const
{
    if (taskID) {
        const int i = indexOf(*taskID);
        return i < 0 ? nullptr : &m_sessions.at(i);
    }
    const auto p = primarySession();
    if (!p)
        return nullptr;
    // The primary is a copy; find the same entry.
    for (const TaskFocusState& s : m_sessions)
        if (s == *p)
            return &s;
    return nullptr;
}

double TaskFocusManager::remainingOf(const std::optional<TaskFocusState>& s, const QDateTime& at)
{
    if (!s)
        return 0;
    if (!s->endsAt)
        return s->remainingWhenPaused;
    return std::max(0.0, at.msecsTo(*s->endsAt) / 1000.0);
}

double TaskFocusManager::remaining(const std::optional<QString>& taskID, const QDateTime& at) const
{
    const TaskFocusState* s = lookup(taskID);
    return s ? remainingOf(*s, at) : 0;
}

bool TaskFocusManager::isExpired(const std::optional<QString>& taskID, const QDateTime& at) const
{
    const TaskFocusState* s = lookup(taskID);
    return s && s->endsAt && remainingOf(*s, at) <= 0;
}

bool TaskFocusManager::isUrgent(const std::optional<QString>& taskID, const QDateTime& at) const
{
    const TaskFocusState* s = lookup(taskID);
    if (!s || !s->endsAt)
        return false;
    const double left = remainingOf(*s, at);
    return left > 0 && left <= 60;
}

double TaskFocusManager::progress(const std::optional<QString>& taskID, const QDateTime& at) const
{
    const TaskFocusState* s = lookup(taskID);
    if (!s || s->duration <= 0)
        return 0;
    return std::clamp(1.0 - remainingOf(*s, at) / s->duration, 0.0, 1.0);
}

QString TaskFocusManager::countdownText(double seconds)
{
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::ceil(seconds - 1e-9)) : 0;
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

QString TaskFocusManager::timerText(const std::optional<QString>& taskID, const QDateTime& at) const
{
    return countdownText(remaining(taskID, at));
}

void TaskFocusManager::save()
{
    write(keys::taskFocusSessions, m_sessions);
    emit sessionsChanged();
}

void TaskFocusManager::switchFocus(bool on)
{
    FocusModeManager& focus = FocusModeManager::shared();
    focus.setEnabled(on);
    write(keys::homeFocusEnabled, on);
    focus.setFocus(on);
}

void TaskFocusManager::start(const TaskItem& task, std::optional<int> minutes)
{
    if (isFocusing(task.id)) {
        resume(task.id);
        return;
    }
    qint64 m = 0;
    if (minutes)
        m = *minutes;
    else {
        const QMap<QString, qint64> limits = read(keys::taskTimeLimits);
        m = limits.contains(task.id) ? limits.value(task.id) : read(keys::taskDefaultFocusMinutes);
    }
    const double length = double(std::max<qint64>(m, 1)) * 60;
    bool duty = false;
    if (!FocusModeManager::shared().isEnabled()) {
        switchFocus(true);
        duty = true;
    }
    m_sessions.append(TaskFocusState{task.id, task.title, length, now().addMSecs(qint64(length * 1000)), length, duty});
    save();
    armExpiry(task.id);
}

void TaskFocusManager::pause(const QString& taskID)
{
    const int i = indexOf(taskID);
    if (i < 0 || !m_sessions.at(i).endsAt)
        return;
    TaskFocusState& s = m_sessions[i];
    s.remainingWhenPaused = remainingOf(s, now());
    s.endsAt.reset();
    save();
    cancelExpiry(taskID);
}

void TaskFocusManager::resume(const QString& taskID)
{
    const int i = indexOf(taskID);
    if (i < 0 || m_sessions.at(i).endsAt)
        return;
    TaskFocusState& s = m_sessions[i];
    s.endsAt = now().addMSecs(qint64(std::llround(s.remainingWhenPaused * 1000)));
    save();
    armExpiry(taskID);
}

void TaskFocusManager::extend(const QString& taskID, int minutes)
{
    const int i = indexOf(taskID);
    if (i < 0)
        return;
    TaskFocusState& s = m_sessions[i];
    const QDateTime at = now();
    const double left = remainingOf(s, at);
    const double extra = double(minutes) * 60;
    s.duration = std::max(s.duration, left) + extra;
    s.endsAt = at.addMSecs(qint64(std::llround((left + extra) * 1000)));
    save();
    armExpiry(taskID);
}

void TaskFocusManager::stop(const QString& taskID)
{
    const int i = indexOf(taskID);
    if (i < 0)
        return;
    const TaskFocusState removed = m_sessions.at(i);
    m_sessions.erase(std::remove_if(m_sessions.begin(), m_sessions.end(),
                                    [&](const TaskFocusState& s) { return s.taskID == taskID; }),
                     m_sessions.end());
    save();
    cancelExpiry(taskID);
    releaseDuty(removed);
}

void TaskFocusManager::cancelExpiry(const QString& taskID)
{
    auto it = m_expiryTasks.find(taskID);
    if (it == m_expiryTasks.end())
        return;
    it->cancel();
    m_expiryTasks.erase(it);
}

void TaskFocusManager::armExpiry(const QString& taskID)
{
    cancelExpiry(taskID);
    const int i = indexOf(taskID);
    if (i < 0 || !m_sessions.at(i).endsAt)
        return;
    const double delay = std::max(0.0, now().msecsTo(*m_sessions.at(i).endsAt) / 1000.0);
    m_expiryTasks.insert(taskID, Scheduler::shared().after(delay, this, [this, taskID] { handleExpiry(taskID); }));
}

void TaskFocusManager::handleExpiry(const QString& taskID)
{
    m_expiryTasks.remove(taskID);
    const int i = indexOf(taskID);
    if (i < 0 || !m_sessions.at(i).endsAt)
        return;
    if (remainingOf(m_sessions.at(i), now()) > 0) {
        // Woken early (the clock was set back): wait for the rest.
        armExpiry(taskID);
        return;
    }
    const TaskFocusState before = m_sessions.at(i);
    m_sessions[i].enabledFocusMode = false;
    save();
    releaseDuty(before);
    showPeek(QStringLiteral("Time's up · ") + before.title, QStringLiteral("timer"), kPeekSeconds);
}

void TaskFocusManager::releaseDuty(const TaskFocusState& ended)
{
    if (!ended.enabledFocusMode)
        return;
    const QDateTime at = now();
    for (TaskFocusState& s : m_sessions) {
        if (!s.endsAt || remainingOf(s, at) <= 0)
            continue;
        s.enabledFocusMode = true;
        save();
        return;
    }
    if (FocusModeManager::shared().isEnabled())
        switchFocus(false);
}

void TaskFocusManager::showPeek(const QString& text, const QString& icon, double seconds)
{
    if (m_peekText != text) {
        m_peekText = text;
        emit peekTextChanged();
    }
    VessaViewCoordinator::shared().setSneakPeekDuration(seconds);
    Scheduler::shared().soon([icon] {
        VessaViewCoordinator::shared().setSneakPeek(true, SneakContentType::task, 0, icon);
    });
}

QString TaskFocusManager::reminderKey(const TaskItem& task)
{
    return task.id + QLatin1Char('@') + QString::number(task.remindAt->toSecsSinceEpoch());
}

void TaskFocusManager::scheduleReminders(const QList<TaskItem>& tasks)
{
    m_reminderTask.cancel();
    m_reminderCandidates = tasks;
    const QDateTime at = now();
    const QDateTime earliest = at.addMSecs(qint64(-kReminderGrace * 1000));
    QList<TaskItem> candidates;
    for (const TaskItem& t : tasks)
        if (t.remindAt && *t.remindAt > earliest && !m_firedReminders.contains(reminderKey(t)))
            candidates.append(t);
    if (candidates.isEmpty())
        return;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TaskItem& a, const TaskItem& b) { return *a.remindAt < *b.remindAt; });
    const TaskItem first = candidates.first();
    const double delay = std::max(0.0, at.msecsTo(*first.remindAt) / 1000.0);
    m_reminderTask = Scheduler::shared().after(delay, this, [this, first] {
        if (now() < *first.remindAt) {
            // Woken early (the clock was set back): wait for the rest.
            scheduleReminders(m_reminderCandidates);
            return;
        }
        m_firedReminders.insert(reminderKey(first));
        showPeek(first.title, QStringLiteral("bell.fill"), kPeekSeconds);
        scheduleReminders(TaskStore::shared().todo());
    });
}

void TaskFocusManager::rearmAll()
{
    for (const TaskFocusState& s : std::as_const(m_sessions))
        if (s.endsAt)
            armExpiry(s.taskID);
    if (m_reminderTask.isActive())
        scheduleReminders(m_reminderCandidates);
}

} // namespace tindral
