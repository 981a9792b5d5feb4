#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "home/HomeSettings.h"
#include "shell/ShellServices.h"
#include "home/QuickAccessStore.h"
#include "home/HomePages.h"
#include "home/WellnessNudgeEngine.h"
#include "shell/SettingsServices.h"
#include "platform/Scheduler.h"

namespace tindral {

namespace {
constexpr double kRecordPageUseDelay = 1.0;
} // namespace

void registerHomeFeature(FeatureRegistry& registry)
{
    // Written a moment after the page opened: the settings file's write, and its wait for the
    // disk, stay out of the frames that build and show the page.
    ShellServices::shared().recordPageUse = [](DuvivViews view) {
        const double at = double(Scheduler::shared().wallNow().toMSecsSinceEpoch()) / 1000.0;
        QuickAccessStore* store = &QuickAccessStore::shared();
        Scheduler::shared().after(kRecordPageUseDelay, store, [store, view, at] { store->recordUse(view, at); });
    };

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
    // What the panel opens on: its view, and the parts it loads itself, are loaded soon after
    // start, so the first opening builds them without waiting for their loading.
    for (const char* type : {"DuvivHomeView", "HomeSearchField", "HomeQuickAccessRow", "HomeStatusRow", "HomeThoughtCard"})
        registry.loadAhead(QStringLiteral("Tindral/Home"), QString::fromLatin1(type));
    // What the notch shows of the home page: its search field in the panel's header, and the
    // wellness nudge's peek in the closed notch.
    registry.addView({QStringLiteral("searchField"), QStringLiteral("Tindral/Home"), QStringLiteral("HomeSearchField")});
    registry.addView({QStringLiteral("wellnessPeek"), QStringLiteral("Tindral/Home"), QStringLiteral("WellnessSneakPeek")});
    registerHomePages(registry);
}

} // namespace tindral
