#include "shell/FeatureRegistry.h"

namespace tindral {

void registerEmojiFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::emoji, QStringLiteral("Tindral/Emoji"), QStringLiteral("EmojiView"), false,
                      {}});
}

} // namespace tindral
