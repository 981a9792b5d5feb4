#include "FocusModeManager.h"

#include "platform/FocusSwitch.h"
#include "tasks/TasksSettings.h"

namespace tindral {

FocusModeManager::FocusModeManager(QObject* parent) : QObject(parent), m_enabled(read(keys::homeFocusEnabled))
{
    if (m_enabled)
        FocusSwitch::shared().renew(read(keys::focusShortcutName).trimmed());
}

void FocusModeManager::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit isEnabledChanged();
}

void FocusModeManager::setFocus(bool on)
{
    FocusSwitch::shared().setFocus(on, read(keys::focusShortcutName).trimmed());
}

} // namespace tindral
