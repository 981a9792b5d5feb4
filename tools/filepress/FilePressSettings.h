/*
 * Ties each stored name to a type and a default, so that without stored values files become JPEG
 * at quality 0.8, in original size and without metadata.
 */
#pragma once

// Settings of the file press.

#include "tools/filepress/PressOptions.h"
#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<PressFormat> filesFormat{"filesFormat", PressFormat::jpeg};
inline const Key<double> filesQuality{"filesQuality", 0.8};
inline const Key<PressResize> filesResize{"filesResize", PressResize::original};
inline const Key<bool> filesStripMetadata{"filesStripMetadata", true};
inline const Key<std::optional<QByteArray>> filesDestinationBookmark{"filesDestinationBookmark", std::optional<QByteArray>(std::nullopt)};

} // namespace tindral::keys
