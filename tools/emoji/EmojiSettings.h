#pragma once

// Settings of the emoji picker.

#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<QStringList> emojiRecents{"emojiRecents", QStringList({})};
inline const Key<QStringList> emojiFavorites{"emojiFavorites", QStringList({})};
inline const Key<qint64> emojiSkinTone{"emojiSkinTone", 0};

} // namespace tindral::keys
