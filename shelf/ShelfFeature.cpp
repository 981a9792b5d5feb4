#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "shelf/ShelfSettings.h"
#include "shell/ShellServices.h"
#include "shelf/SharingStateManager.h"
#include "shelf/ShelfStateViewModel.h"
#include "shelf/ShelfImageActions.h"
#include "shelf/ShelfMenuActions.h"
#include "shelf/QuickShareService.h"
#include "shell/SettingsServices.h"

namespace tindral {

void registerShelfFeature(FeatureRegistry& registry)
{
    ShellServices& services = ShellServices::shared();
    services.sharingPreventsClose = [] { return SharingStateManager::shared().preventDuvivClose(); };
    services.beginSharing = [] { SharingStateManager::shared().beginSharing(); };
    services.endSharing = [] { SharingStateManager::shared().endSharing(); };
    services.shelfHasItems = [] { return !ShelfStateViewModel::shared().isEmpty(); };
    services.addShelfItems = [](const QList<ItemProvider>& providers) { return ShelfStateViewModel::shared().addItems(providers); };

    // The settings window's Shelf pane: the offered share targets.
    SettingsServices& settings = SettingsServices::shared();
    settings.shareProviders = [] {
        QList<SettingsShareProvider> providers;
        for (const QuickShareProvider& p : QuickShareService::shared().availableProviders())
            providers.append({p.id, p.imageData.value_or(QByteArray())});
        return providers;
    };
    settings.refreshShareProviders = [] { QuickShareService::shared().refreshProviders(); };
    settings.observeShareProviders = [](QObject* receiver, std::function<void()> changed) {
        return QObject::connect(&QuickShareService::shared(), &QuickShareService::availableProvidersChanged, receiver,
                                std::move(changed));
    };

    // The tiles' "Image Actions" submenu runs the image work on the selection it was opened for.
    MenuActionTarget::imageActionHandler() = [](const QString& title, const QList<ShelfItem>& selection) {
        auto* actions = new ShelfImageActions();
        QStringList ids;
        for (const ShelfItem& item : selection)
            ids.append(item.id.toString());
        actions->setItemIds(ids);
        if (title == ShelfImageActions::removeBackgroundTitle())
            actions->removeBackgroundForSelection();
        else if (title == ShelfImageActions::convertImageTitle())
            actions->showConvertImageDialog();
        else if (title == ShelfImageActions::createPdfTitle())
            actions->createPDFFromSelection();
        actions->deleteLater();   // the work it started holds what it needs
    };

    registry.addPage({DuvivViews::shelf, QStringLiteral("Tindral/Shelf"), QStringLiteral("ShelfView"), false,
                      [] {
                          return QVariantMap{{QStringLiteral("spacing"), 8.0}};
                      }});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::shelf);
}

} // namespace tindral
