#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/units/UnitsSettings.h"

namespace tindral {

void registerUnitsFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::units, QStringLiteral("Tindral/Units"), QStringLiteral("UnitsView"), false,
                      {}});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::units);
}

} // namespace tindral
