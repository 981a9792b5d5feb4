#pragma once

// Settings of the coding-agent usage page.

#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<QString> claudeRange{"claudeRange", QStringLiteral("1D")};
inline const Key<std::optional<QByteArray>> claudeFolderBookmark{"claudeFolderBookmark", std::optional<QByteArray>(std::nullopt)};

} // namespace tindral::keys
