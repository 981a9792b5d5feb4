#pragma once

// Settings of the timers.

#include "tools/timers/TimerItem.h"
#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<QList<TimerItem>> timerItems{"timerItems", QList<TimerItem>({})};

} // namespace tindral::keys
