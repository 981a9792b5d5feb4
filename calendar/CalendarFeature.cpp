#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "calendar/CalendarSettings.h"

namespace tindral {

void registerCalendarFeature(FeatureRegistry& registry)
{
    // The calendar hub page is the home folder's.
    (void)registry;
}

} // namespace tindral
