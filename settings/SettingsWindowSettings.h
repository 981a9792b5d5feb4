/*
 * Declares the typed keys for these preferences, pairing each stored name with its value type and
 * the default given beside it.
 */
#pragma once

// Switches that only the settings window reads and writes.

#include "shell/DuvivStates.h"
#include "shell/SettingsEnums.h"
#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<QString> releaseName{"releaseName", QStringLiteral("Amber Finch 🐦")};
inline const Key<bool> extendHoverArea{"extendHoverArea", false};
inline const Key<bool> showEmojis{"showEmojis", false};
inline const Key<bool> lightingEffect{"lightingEffect", true};
inline const Key<bool> showCalendar{"showCalendar", false};
// An enumeration, not an on/off value, so code that reads it has to handle several cases.
inline const Key<SliderColorEnum> sliderUseAlbumArtColor{"sliderUseAlbumArtColor", SliderColorEnum::white};
// The list starts empty, so readers must cope with having no entry to pick.
inline const Key<QList<CustomVisualizer>> customVisualizers{"customVisualizers", QList<CustomVisualizer>({})};
inline const Key<bool> shelfTapToOpen{"shelfTapToOpen", true};
inline const Key<bool> showFullEventTitles{"showFullEventTitles", false};
inline const Key<bool> autoScrollToNextEvent{"autoScrollToNextEvent", true};

} // namespace tindral::keys
