#include "shell/FeatureRegistry.h"

namespace tindral {

void registerSoundsFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::sounds, QStringLiteral("Tindral/Sounds"), QStringLiteral("SoundsView"), false,
                      {}});
}

} // namespace tindral
