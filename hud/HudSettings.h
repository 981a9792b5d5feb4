/*
 * Typed keys, each pairing a setting's name with a value of its type; code elsewhere passes a key
 * to read() for the current value, or compares its name with the one in the store's change signal.
 */
#pragma once

// Settings of the system indicators and the battery.

#include "shell/SettingsEnums.h"
#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<bool> inlineHUD{"inlineHUD", false};
inline const Key<OptionKeyAction> optionKeyAction{"optionKeyAction", OptionKeyAction::openSettings};
inline const Key<bool> showBatteryPercentage{"showBatteryPercentage", true};
inline const Key<bool> showPowerStatusIcons{"showPowerStatusIcons", true};
inline const Key<bool> enableGradient{"enableGradient", false};
inline const Key<bool> systemEventIndicatorShadow{"systemEventIndicatorShadow", false};
inline const Key<bool> systemEventIndicatorUseAccent{"systemEventIndicatorUseAccent", false};
inline const Key<bool> showClosedDuvivHUDPercentage{"showClosedDuvivHUDPercentage", false};

} // namespace tindral::keys
