/*
 * Hands out one process-wide instance, built on the first call.
 */
#include "OnboardingServices.h"

namespace tindral {

OnboardingServices& OnboardingServices::shared()
{
    static OnboardingServices services;
    return services;
}

} // namespace tindral
