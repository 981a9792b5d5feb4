#include "shell/FeatureRegistry.h"
#include "tools/emoji/EmojiMotion.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/emoji/EmojiSettings.h"

namespace tindral {

void registerEmojiFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::emoji, QStringLiteral("Tindral/Emoji"), QStringLiteral("EmojiView"), false,
                      {}});
    EmojiMotion::prepareInBackground();
}

} // namespace tindral
