#pragma once

#include <QString>

namespace tindral {

// The pages of the onboarding. The order of the cases is not the order of the flow
// (OnboardingFlow::steps gives that).
enum class OnboardingStep { welcome, tryIt, permissions, music, finished };

inline QString onboardingStepName(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::welcome: return QStringLiteral("welcome");
    case OnboardingStep::tryIt: return QStringLiteral("tryIt");
    case OnboardingStep::permissions: return QStringLiteral("permissions");
    case OnboardingStep::music: return QStringLiteral("music");
    case OnboardingStep::finished: return QStringLiteral("finished");
    }
    return {};
}

} // namespace tindral
