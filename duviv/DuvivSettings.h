/*
 * Declares typed constants, each pairing a name string with a value of the key's own type, so that
 * code using a setting shares one spelling and one type. The string repeats the C++ identifier but
 * is separate from it: renaming the identifier leaves the string as it was. Being inline, each key
 * is one object across all the source files that include the header.
 */
#pragma once

// Settings of the notch content: hover, gestures, header, closed-notch activities, mirror.

#include "shell/DuvivStates.h"
#include "shell/SettingsEnums.h"
#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<double> minimumHoverDuration{"minimumHoverDuration", 0.3};
inline const Key<bool> enableGestures{"enableGestures", true};
inline const Key<bool> closeGestureEnabled{"closeGestureEnabled", true};
// The one key here with a third argument, a type name; in C++ the value is still a plain double.
inline const Key<double> gestureSensitivity{"gestureSensitivity", 200.0, "CGFloat"};
inline const Key<bool> showMirror{"showMirror", false};
inline const Key<bool> settingsIconInDuviv{"settingsIconInDuviv", true};
inline const Key<bool> enableShadow{"enableShadow", true};
inline const Key<bool> cornerRadiusScaling{"cornerRadiusScaling", true};
inline const Key<bool> showNotHumanFace{"showNotHumanFace", false};
inline const Key<bool> playerColorTinting{"playerColorTinting", true};
inline const Key<bool> useMusicVisualizer{"useMusicVisualizer", true};
// An empty optional stands for no visualizer chosen, which stays distinct from every
// CustomVisualizer value.
inline const Key<std::optional<CustomVisualizer>> selectedVisualizer{"selectedVisualizer", std::optional<CustomVisualizer>(std::nullopt)};
inline const Key<bool> showPowerStatusNotifications{"showPowerStatusNotifications", true};
inline const Key<bool> showBatteryIndicator{"showBatteryIndicator", true};
inline const Key<bool> showOpenDuvivHUD{"showOpenDuvivHUD", true};
inline const Key<bool> showOpenDuvivHUDPercentage{"showOpenDuvivHUDPercentage", true};
inline const Key<bool> showTaskFocusLiveActivity{"showTaskFocusLiveActivity", true};
inline const Key<bool> showTimersLiveActivity{"showTimersLiveActivity", true};
inline const Key<MirrorShapeEnum> mirrorShape{"mirrorShape", MirrorShapeEnum::rectangle};

} // namespace tindral::keys
