#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "calendar/CalendarSettings.h"
#include "platform/Scheduler.h"

namespace tindral {

void registerCalendarFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::calendarHub, QStringLiteral("Tindral/Calendar"), QStringLiteral("CalendarPrototypeView"), false,
                      [] {
                          return QVariantMap{
                              {QStringLiteral("selectedDate"), Scheduler::shared().wallNow()},
                              {QStringLiteral("navigatorMode"), QStringLiteral("week")},
                              {QStringLiteral("editorTarget"), QVariant::fromValue(nullptr)},
                          };
                      }});
}

} // namespace tindral
