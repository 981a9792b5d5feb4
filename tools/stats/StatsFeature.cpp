#include "shell/FeatureRegistry.h"

namespace tindral {

void registerStatsFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::stats, QStringLiteral("Tindral/Stats"), QStringLiteral("StatsView"), true,
                      [] {
                          return QVariantMap{{QStringLiteral("metric"), QStringLiteral("cpu")}};
                      }});
}

} // namespace tindral
