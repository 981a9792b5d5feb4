#include "shell/FeatureRegistry.h"

namespace tindral {

void registerClipboardFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::clipboard, QStringLiteral("Tindral/Clipboard"), QStringLiteral("ClipboardView"), false,
                      {}});
}

} // namespace tindral
