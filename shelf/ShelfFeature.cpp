#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "shelf/ShelfSettings.h"
#include "shell/ShellServices.h"
#include "shelf/SharingStateManager.h"
#include "shelf/ShelfStateViewModel.h"

namespace tindral {

void registerShelfFeature(FeatureRegistry& registry)
{
    ShellServices& services = ShellServices::shared();
    services.sharingPreventsClose = [] { return SharingStateManager::shared().preventDuvivClose(); };
    services.beginSharing = [] { SharingStateManager::shared().beginSharing(); };
    services.endSharing = [] { SharingStateManager::shared().endSharing(); };
    services.shelfHasItems = [] { return !ShelfStateViewModel::shared().isEmpty(); };
    services.addShelfItems = [](const QList<ItemProvider>& providers) { ShelfStateViewModel::shared().addItems(providers); };

    registry.addPage({DuvivViews::shelf, QStringLiteral("Tindral/Shelf"), QStringLiteral("ShelfView"), false,
                      [] {
                          return QVariantMap{{QStringLiteral("spacing"), 8.0}};
                      }});
}

} // namespace tindral
