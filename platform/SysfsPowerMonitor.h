#pragma once

#include "platform/PowerMonitor.h"

#include <memory>

namespace tindral {

// The power source from the kernel's power-supply folder, for machines without UPower: the
// system battery ("type" Battery, not a device's own battery) and the mains adapters. The
// kernel announces changes of the power supplies through udev; each one is read again
// then, never on a timer. No low-power profile is known here.
class SysfsPowerMonitor : public PowerMonitor {
    Q_OBJECT
public:
    explicit SysfsPowerMonitor(const QString& root = QStringLiteral("/sys/class/power_supply"), QObject* parent = nullptr);
    ~SysfsPowerMonitor() override;

    PowerReading read() const override;

    // The percentage the battery `name` may charge to: its `charge_control_end_threshold`
    // (1…100) where it has one, else 100. `name` must be one plain file name.
    static float chargeLimit(const QString& root, const QString& name);
    // The battery `name`'s `cycle_count`; -1 when absent, unreadable or negative.
    static int cycleCount(const QString& root, const QString& name);
    // Its energy_full (or charge_full) over energy_full_design (charge_full_design), at most
    // 1; -1 when unknown.
    static double health(const QString& root, const QString& name);

private:
    QString m_root;
};

} // namespace tindral
