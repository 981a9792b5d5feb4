#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "home/HomeSettings.h"
#include "shell/ShellServices.h"
#include "home/QuickAccessStore.h"
#include "home/HomePages.h"

namespace tindral {

void registerHomeFeature(FeatureRegistry& registry)
{
    ShellServices::shared().recordPageUse = [](DuvivViews view) { QuickAccessStore::shared().recordUse(view); };

    registry.addPage({DuvivViews::home, QStringLiteral("Tindral/Home"), QStringLiteral("DuvivHomeView"), true,
                      {}});
    registerHomePages(registry);
}

} // namespace tindral
