#pragma once

// Settings of the clipboard history.

#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<bool> clipboardHistoryPaused{"clipboardHistoryPaused", false};
inline const Key<qint64> clipboardHistoryLimit{"clipboardHistoryLimit", 200};

} // namespace tindral::keys
