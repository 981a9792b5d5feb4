#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/clipboard/ClipboardSettings.h"

namespace tindral {

void registerClipboardFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::clipboard, QStringLiteral("Tindral/Clipboard"), QStringLiteral("ClipboardView"), false,
                      {}});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::clipboard);
    // The shortcut opens the history: its page is ready before it is asked for.
    registry.prepareAhead(DuvivViews::clipboard);
}

} // namespace tindral
