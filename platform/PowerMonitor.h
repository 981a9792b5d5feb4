#pragma once

#include "platform/SharedInstance.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tindral {

// One reading of the machine's battery and power source.
struct BatteryInfo {
    bool isPluggedIn = false;          // on external power
    bool isCharging = false;
    float currentCapacity = 0;         // percent, 0…100
    float maxCapacity = 0;             // percent the battery is allowed to charge to
    bool isInLowPowerMode = false;     // the power-saving profile is active
    qint64 timeToFullCharge = 0;       // minutes; 0 while unknown
    bool isDischarging = false;        // the battery powers the machine
    int cycleCount = -1;               // charge cycles; -1 while unknown
    double health = -1;                // full charge over design charge, at most 1; -1 while unknown
    double energyRate = 0;             // watts flowing in or out of the battery; 0 while unknown
    bool operator==(const BatteryInfo&) const = default;
};

// What a read found.
struct PowerReading {
    enum class Status {
        ok,          // `info` holds the battery's state
        noBattery,   // the machine has no battery (a desktop, a virtual machine)
        failed,      // the power service could not be read; `error` says why
    };
    Status status = Status::failed;
    BatteryInfo info;
    QString error;
};

// The power source: a battery reading on demand, and a signal whenever the power service
// reports a change (the monitor is notified, it never polls). Main thread only.
class PowerMonitor : public QObject, public SharedInstance<PowerMonitor> {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PowerMonitor() override = default;

    // The current state, from what the power service last reported.
    virtual PowerReading read() const = 0;

    // The battery's maximum capacity as a fraction of its design (UPower's "Capacity"),
    // asked for anew; `done` runs later on the main thread with nothing when it is unknown.
    virtual void fetchCapacity(std::function<void(std::optional<double>)> done);

    // UPower on the system bus, else the kernel's power-supply folder.
    static PowerMonitor* createShared();

signals:
    // Something of the battery, the power source or the power profile may have changed.
    void changed();
};

} // namespace tindral
