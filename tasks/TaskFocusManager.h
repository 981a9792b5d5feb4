#pragma once

#include "tasks/TaskFocusState.h"
#include "platform/SharedInstance.h"

#include <QList>
#include <QObject>

namespace tindral {

// The running focus sessions, one per task. This first form holds the published list;
// starting, pausing and ending sessions join it later.
class TaskFocusManager : public QObject, public SharedInstance<TaskFocusManager> {
    Q_OBJECT
    Q_PROPERTY(int sessionCount READ sessionCount NOTIFY sessionsChanged)
public:
    explicit TaskFocusManager(QObject* parent = nullptr);


    const QList<TaskFocusState>& sessions() const { return m_sessions; }
    int sessionCount() const { return int(m_sessions.size()); }
    void setSessions(const QList<TaskFocusState>& sessions);

signals:
    void sessionsChanged();

private:
    QList<TaskFocusState> m_sessions;
};

} // namespace tindral
