#include "shell/FeatureRegistry.h"

namespace tindral {

void registerScreenTimeFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::screentime, QStringLiteral("Tindral/ScreenTime"), QStringLiteral("ScreenTimeView"), false,
                      {}});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::screentime);
}

} // namespace tindral
