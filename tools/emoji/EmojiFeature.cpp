#include "shell/FeatureRegistry.h"
#include "tools/emoji/EmojiMotion.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/emoji/EmojiSettings.h"

namespace tindral {

void registerEmojiFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::emoji, QStringLiteral("Tindral/Emoji"), QStringLiteral("EmojiView"), false,
                      {}});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::emoji);
    EmojiMotion::prepareInBackground();
}

} // namespace tindral
