#include "shell/FeatureRegistry.h"
#include "shell/ShellServices.h"
#include "settings/SettingsWindowController.h"

namespace tindral {

void registerSettingsFeature(FeatureRegistry&)
{
    ShellServices::shared().showSettings = [](const QString& tab) {
        if (tab.isEmpty())
            SettingsWindowController::shared().showSettings();
        else
            SettingsWindowController::shared().showSettings(tab);
    };
}

} // namespace tindral
