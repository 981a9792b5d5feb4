#include "shell/FeatureRegistry.h"

namespace tindral {

void registerWeatherFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::weather, QStringLiteral("Tindral/Weather"), QStringLiteral("WeatherView"), false,
                      {}});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::weather);
}

} // namespace tindral
