#include "shell/FeatureRegistry.h"

namespace tindral {

void registerOnboardingFeature(FeatureRegistry& registry)
{
    // The mascot's face, which the notch shows under the closed notch and in its greeting.
    registry.addView({QStringLiteral("quibPeek"), QStringLiteral("Tindral/Onboarding"), QStringLiteral("QuibPeekView")});
}

} // namespace tindral
