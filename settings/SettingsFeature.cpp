#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "settings/SettingsWindowSettings.h"
#include "shell/ShellServices.h"
#include "settings/SettingsWindowController.h"

namespace tindral {

void registerSettingsFeature(FeatureRegistry&)
{
    ShellServices::shared().showSettings = [](std::optional<SettingsPane> pane) {
        if (pane)
            SettingsWindowController::shared().showSettings(*pane);
        else
            SettingsWindowController::shared().showSettings();
    };
}

} // namespace tindral
