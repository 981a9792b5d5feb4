#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/filepress/FilePressSettings.h"
#include "shell/ShellServices.h"
#include "tools/filepress/FilesStore.h"

namespace tindral {

void registerFilePressFeature(FeatureRegistry& registry)
{
    ShellServices::shared().addPressFiles = [](const QList<ItemProvider>& providers) {
        FilesStore::shared().addProviders(providers);
    };

    registry.addPage({DuvivViews::files, QStringLiteral("Tindral/FilePress"), QStringLiteral("FilesView"), false,
                      {}});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::files);
}

} // namespace tindral
