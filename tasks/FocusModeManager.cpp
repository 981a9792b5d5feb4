#include "FocusModeManager.h"

#include "tasks/TasksSettings.h"

namespace tindral {

namespace {
FocusModeManager* g_override = nullptr;
}

FocusModeManager::FocusModeManager(QObject* parent) : QObject(parent), m_enabled(read(keys::homeFocusEnabled)) {}

FocusModeManager& FocusModeManager::shared()
{
    if (g_override)
        return *g_override;
    static FocusModeManager* manager = new FocusModeManager();
    return *manager;
}

void FocusModeManager::setShared(FocusModeManager* manager)
{
    g_override = manager;
}

void FocusModeManager::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit isEnabledChanged();
}

} // namespace tindral
