/*
 * Turns a level change into a peek on the shared coordinator: the duration is set at once, the
 * peek goes through the scheduler, and two trace marks bracket that wait.
 */
#include "LevelPeek.h"

#include "platform/BenchTrace.h"
#include "platform/Scheduler.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"

namespace tindral::hud {

void requestLevelPeek(SneakContentType type, double value)
{
    VessaViewCoordinator::shared().setSneakPeekDuration(1.5);
    if (!read(keys::hudReplacement))
        return;
    trace::mark("peek-asked");
    Scheduler::shared().soon([type, value] {
        VessaViewCoordinator::shared().setSneakPeek(true, type, value, QString());
        trace::mark("peek-shown");
    });
}

} // namespace tindral::hud
