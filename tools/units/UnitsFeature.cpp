#include "shell/FeatureRegistry.h"

namespace tindral {

void registerUnitsFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::units, QStringLiteral("Tindral/Units"), QStringLiteral("UnitsView"), false,
                      {}});
}

} // namespace tindral
