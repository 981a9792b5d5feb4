#include "shell/FeatureRegistry.h"

namespace tindral {

void registerStatsFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::stats, QStringLiteral("Tindral/Stats"), QStringLiteral("StatsView"), true,
                      [] {
                          return QVariantMap{{QStringLiteral("metric"), QStringLiteral("cpu")}};
                      }});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::stats);
}

} // namespace tindral
