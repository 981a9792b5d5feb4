#include "FocusModeManager.h"

#include "tasks/TasksSettings.h"

namespace tindral {

FocusModeManager::FocusModeManager(QObject* parent) : QObject(parent), m_enabled(read(keys::homeFocusEnabled)) {}

void FocusModeManager::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit isEnabledChanged();
}

} // namespace tindral
