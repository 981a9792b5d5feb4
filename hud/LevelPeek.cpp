#include "LevelPeek.h"

#include "platform/Scheduler.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"

namespace tindral::hud {

void requestLevelPeek(SneakContentType type, double value)
{
    VessaViewCoordinator::shared().setSneakPeekDuration(1.5);
    if (!read(keys::hudReplacement))
        return;
    Scheduler::shared().soon([type, value] { VessaViewCoordinator::shared().setSneakPeek(true, type, value, QString()); });
}

} // namespace tindral::hud
