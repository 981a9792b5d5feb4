#pragma once

#include "calendar/CalendarModels.h"
#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"
#include "tasks/TaskFocusState.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <optional>

namespace tindral {

// Focus timers on single tasks. A session counts down the task's own time limit (or the
// default length), can be paused, resumed, extended and stopped, survives a restart
// ("taskFocusSessions"), and announces its end with a peek under the closed notch. The first
// session started while the desktop's focus is off switches it on and holds the duty to
// switch it off again; the duty passes to another running session when its holder ends.
// The manager also announces task reminders and raises every task peek (`showPeek`).
//
// Nothing ticks: each running session has one delay to its end and the reminders one more.
// The delays are armed from wall-clock times and armed again when the machine resumes or
// the clock changes (DayChangeMonitor), since the scheduler's timers stand still in a
// suspend. Main thread only.
class TaskFocusManager : public QObject, public SharedInstance<TaskFocusManager> {
    Q_OBJECT
    Q_PROPERTY(int sessionCount READ sessionCount NOTIFY sessionsChanged)
    Q_PROPERTY(QString peekText READ peekText NOTIFY peekTextChanged)
public:
    // Empty; `load` reads the stored sessions. The application's instance is loaded.
    explicit TaskFocusManager(QObject* parent = nullptr);
    ~TaskFocusManager() override;
    static TaskFocusManager* createShared();

    // Reads the stored sessions (moving the older single-session key into the list), arms
    // the running ones and follows the clock's changes (DayChangeMonitor).
    void load();
    // Replaces the sessions as they are, arming the running ones (the views' tests).
    void setSessions(const QList<TaskFocusState>& sessions);

    const QList<TaskFocusState>& sessions() const { return m_sessions; }
    int sessionCount() const { return int(m_sessions.size()); }
    QString peekText() const { return m_peekText; }

    void start(const TaskItem& task, std::optional<int> minutes = std::nullopt);
    void stop(const QString& taskID);
    void pause(const QString& taskID);
    void resume(const QString& taskID);
    void extend(const QString& taskID, int minutes);

    bool isFocusing(const QString& taskID) const { return session(taskID).has_value(); }
    bool isPaused(const QString& taskID) const;
    // The primary session exists and is paused.
    bool isPaused() const;
    std::optional<TaskFocusState> session(const QString& taskID) const;
    // Among the running sessions the one ending first (the earlier in the list on a tie);
    // with none running, the last session.
    std::optional<TaskFocusState> primarySession() const;

    // With a task id, that task's session (none when it has none); without, the primary.
    double remaining(const std::optional<QString>& taskID, const QDateTime& at) const;
    bool isExpired(const std::optional<QString>& taskID, const QDateTime& at) const;
    bool isUrgent(const std::optional<QString>& taskID, const QDateTime& at) const;
    double progress(const std::optional<QString>& taskID, const QDateTime& at) const;
    QString timerText(const std::optional<QString>& taskID, const QDateTime& at) const;

    // A line of text with a symbol under the closed notch for `seconds`.
    void showPeek(const QString& text, const QString& icon, double seconds);
    // Arms the peek of the soonest remind-at time not yet announced (at most 30 s past).
    void scheduleReminders(const QList<TaskItem>& tasks);

    static double remainingOf(const std::optional<TaskFocusState>& s, const QDateTime& at);
    // "m:ss" of the remaining time rounded up to whole seconds; minutes are not split.
    static QString countdownText(double seconds);

    static constexpr double kReminderGrace = 30;
    static constexpr double kPeekSeconds = 6;

signals:
    void sessionsChanged();
    void peekTextChanged();

private:
    QDateTime now() const;
    int indexOf(const QString& taskID) const;
    const TaskFocusState* lookup(const std::optional<QString>& taskID) const;
    void save();
    void armExpiry(const QString& taskID);
    void cancelExpiry(const QString& taskID);
    void handleExpiry(const QString& taskID);
    void releaseDuty(const TaskFocusState& ended);
    void switchFocus(bool on);
    void rearmAll();
    static QString reminderKey(const TaskItem& task);

    QList<TaskFocusState> m_sessions;
    QString m_peekText;
    QMap<QString, ScheduledWork> m_expiryTasks;
    ScheduledWork m_reminderTask;
    QSet<QString> m_firedReminders;
    QList<TaskItem> m_reminderCandidates;   // the last list handed to scheduleReminders
};

} // namespace tindral
