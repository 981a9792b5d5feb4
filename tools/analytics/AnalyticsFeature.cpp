#include "shell/FeatureRegistry.h"

namespace tindral {

void registerAnalyticsFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::revenue, QStringLiteral("Tindral/Analytics"), QStringLiteral("RevenuePrototypeView"), false,
                      {}});
    registry.addPage({DuvivViews::analytics, QStringLiteral("Tindral/Analytics"), QStringLiteral("AnalyticsView"), false,
                      {}});
}

} // namespace tindral
