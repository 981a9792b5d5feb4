#include "shell/FeatureRegistry.h"

namespace tindral {

void registerNotesFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::notes, QStringLiteral("Tindral/Notes"), QStringLiteral("NotesView"), false,
                      {}});
}

} // namespace tindral
