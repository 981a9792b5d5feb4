/*
 * Defines the calendar's setting keys as shared inline constants, each tying a value type to a
 * name and a value of that type.
 */
#pragma once

// Settings of the calendar.

#include "calendar/CalendarSelectionState.h"
#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<CalendarSelectionState> calendarSelectionState{"calendarSelectionState", CalendarSelectionState::all()};
inline const Key<bool> hideCompletedReminders{"hideCompletedReminders", true};
inline const Key<bool> hideAllDayEvents{"hideAllDayEvents", false};

} // namespace tindral::keys
