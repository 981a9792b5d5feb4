#include "shell/FeatureRegistry.h"

namespace tindral {

void registerNotesFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::notes, QStringLiteral("Tindral/Notes"), QStringLiteral("NotesView"), false,
                      {}});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::notes);
}

} // namespace tindral
