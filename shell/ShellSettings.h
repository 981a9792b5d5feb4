/*
 * Defines typed setting keys as inline const objects, so every source that includes the header
 * shares one object per key. A key couples a value type with a stored name and a default, and
 * readers pass the key itself, as toggleSneakPeek does with read(keys::hudReplacement). The string
 * is the stored identity, so changing it would cut a setting off from its saved value.
 */
#pragma once

// Settings of the notch shell, and the keys that the shell and more than one feature read.

#include "shell/DuvivStates.h"
#include "shell/SettingsEnums.h"
#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<bool> menubarIcon{"menubarIcon", true};
inline const Key<bool> showOnAllDisplays{"showOnAllDisplays", false};
inline const Key<bool> automaticallySwitchDisplay{"automaticallySwitchDisplay", true};
inline const Key<WindowHeightMode> duvivHeightMode{"duvivHeightMode", WindowHeightMode::matchRealDuvivSize};
inline const Key<WindowHeightMode> nonDuvivHeightMode{"nonDuvivHeightMode", WindowHeightMode::matchMenuBar};
// The two height keys also pass a type name, CGFloat, while C++ code handles the value as a
// double.
inline const Key<double> duvivHeight{"duvivHeight", 32.0, "CGFloat"};
inline const Key<double> nonDuvivHeight{"nonDuvivHeight", 32.0, "CGFloat"};
inline const Key<bool> showOnLockScreen{"showOnLockScreen", false};
inline const Key<bool> hideFromScreenRecording{"hideFromScreenRecording", false};
inline const Key<bool> vessaShelf{"vessaShelf", true};
inline const Key<bool> openShelfByDefault{"openShelfByDefault", true};
inline const Key<bool> expandedDragDetection{"expandedDragDetection", true};
inline const Key<HideDuvivOption> hideDuvivOption{"hideDuvivOption", HideDuvivOption::nowPlayingOnly};
inline const Key<bool> hideTitleBar{"hideTitleBar", true};
// While this is false, toggleSneakPeek drops the level kinds.
inline const Key<bool> hudReplacement{"hudReplacement", false};
inline const Key<bool> didClearLegacyURLCache_v1{"didClearLegacyURLCache_v1", false};
inline const Key<bool> enableHaptics{"enableHaptics", true};
inline const Key<bool> openDuvivOnHover{"openDuvivOnHover", true};
inline const Key<SneakPeekStyle> sneakPeekStyles{"sneakPeekStyles", SneakPeekStyle::standard};

} // namespace tindral::keys
