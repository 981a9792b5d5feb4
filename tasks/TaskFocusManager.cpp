#include "TaskFocusManager.h"

namespace tindral {

TaskFocusManager::TaskFocusManager(QObject* parent) : QObject(parent) {}

void TaskFocusManager::setSessions(const QList<TaskFocusState>& sessions)
{
    m_sessions = sessions;
    emit sessionsChanged();
}

} // namespace tindral
