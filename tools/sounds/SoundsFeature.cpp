#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/sounds/SoundsSettings.h"

namespace tindral {

void registerSoundsFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::sounds, QStringLiteral("Tindral/Sounds"), QStringLiteral("SoundsView"), false,
                      {}});
}

} // namespace tindral
