/*
 * Declares the typed keys, each a name with a default, from which MessageStore loads its fields at
 * construction and to which its setters save.
 */
#pragma once

// Settings of the banner messages.

#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<QString> messageDraft{"messageDraft", QStringLiteral("Hello from the notch ✨")};
inline const Key<QString> messageEffect{"messageEffect", QStringLiteral("wave")};
inline const Key<qint64> messageSpeed{"messageSpeed", 1};
inline const Key<qint64> messageDuration{"messageDuration", 60};
inline const Key<QStringList> messageRecents{"messageRecents", QStringList({})};

} // namespace tindral::keys
