#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/analytics/AnalyticsSettings.h"

namespace tindral {

void registerAnalyticsFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::analytics, QStringLiteral("Tindral/Analytics"), QStringLiteral("AnalyticsView"), false,
                      {}});
}

} // namespace tindral
