#pragma once

#include "platform/PowerMonitor.h"

namespace tindral::test {

// A power source whose reading a test sets; `notify()` is the power service's notice.
class FakePowerMonitor : public PowerMonitor {
public:
    PowerReading read() const override { return reading; }
    void set(const BatteryInfo& info)
    {
        reading.status = PowerReading::Status::ok;
        reading.info = info;
        reading.error.clear();
    }
    void fail(const QString& why)
    {
        reading.status = PowerReading::Status::failed;
        reading.error = why;
    }
    void removeBattery()
    {
        reading.status = PowerReading::Status::noBattery;
        reading.error.clear();
    }
    void notify() { emit changed(); }

    PowerReading reading;
};

} // namespace tindral::test
