#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "settings/SettingsWindowSettings.h"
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
