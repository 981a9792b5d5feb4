#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "calendar/CalendarSettings.h"

namespace tindral {

void registerCalendarFeature(FeatureRegistry&) {}

} // namespace tindral
