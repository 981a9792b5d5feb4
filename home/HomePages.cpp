#include "home/HomePages.h"

#include "shell/FeatureRegistry.h"

namespace tindral {

void registerHomePages(FeatureRegistry& registry)
{
    // Brings its own scroll view under a fixed header.
    registry.addPage({DuvivViews::revenue, QStringLiteral("Tindral/Home"), QStringLiteral("RevenuePrototypeView"), false,
                      {}});
}

} // namespace tindral
