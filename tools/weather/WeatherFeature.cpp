#include "shell/FeatureRegistry.h"

namespace tindral {

void registerWeatherFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::weather, QStringLiteral("Tindral/Weather"), QStringLiteral("WeatherView"), false,
                      {}});
}

} // namespace tindral
