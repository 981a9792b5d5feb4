#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "home/HomeSettings.h"
#include "shell/ShellServices.h"
#include "home/QuickAccessStore.h"
#include "home/HomePages.h"
#include "home/WellnessNudgeEngine.h"
#include "shell/SettingsServices.h"

namespace tindral {

void registerHomeFeature(FeatureRegistry& registry)
{
    ShellServices::shared().recordPageUse = [](DuvivViews view) { QuickAccessStore::shared().recordUse(view); };

    // The settings window's Home pane: the pins and the wellness history.
    SettingsServices& settings = SettingsServices::shared();
    settings.pinnedPages = [] { return QuickAccessStore::shared().pinned(); };
    settings.togglePin = [](DuvivViews view) { QuickAccessStore::shared().togglePin(view); };
    settings.resetQuickAccess = [] { QuickAccessStore::shared().reset(); };
    settings.observePins = [](QObject* receiver, std::function<void()> changed) {
        return QObject::connect(&QuickAccessStore::shared(), &QuickAccessStore::pinnedChanged, receiver, std::move(changed));
    };
    settings.resetWellnessHistory = [] { WellnessNudgeEngine::shared().resetHistory(); };

    registry.addPage({DuvivViews::home, QStringLiteral("Tindral/Home"), QStringLiteral("DuvivHomeView"), true,
                      {}});
    registerHomePages(registry);
}

} // namespace tindral
