#include "shell/FeatureRegistry.h"

namespace tindral {

void registerScreenTimeFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::screentime, QStringLiteral("Tindral/ScreenTime"), QStringLiteral("ScreenTimeView"), false,
                      {}});
}

} // namespace tindral
