#pragma once

#include "platform/DayChangeMonitor.h"

namespace tindral {

// The day-change monitor on the test's clock: midnight comes from the virtual scheduler,
// and the test says when the machine resumed or the clock changed. Install with
// DayChangeMonitor::setShared after the virtual scheduler.
class FakeDayChangeMonitor : public DayChangeMonitor {
public:
    using DayChangeMonitor::DayChangeMonitor;
    // The machine woke, the clock was set or the zone changed.
    void simulateClockChange() { noteClockChange(); }
};

} // namespace tindral
