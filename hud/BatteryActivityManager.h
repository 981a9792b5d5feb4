#pragma once

#include "platform/PowerMonitor.h"
#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tindral {

// Watches the power source and turns its changes into a paced stream of events: each
// notice of the power monitor reads one record, compares it with the previous one and
// queues one event per value that differs; the observers receive the queued events one at a
// time, one second apart, never merged, reordered or dropped. Main thread only.
class BatteryActivityManager : public QObject, public SharedInstance<BatteryActivityManager> {
    Q_OBJECT
public:
    struct BatteryEvent {
        enum class Kind {
            powerSourceChanged,
            batteryLevelChanged,
            lowPowerModeChanged,
            isChargingChanged,
            timeToFullChargeChanged,
            maxCapacityChanged,
            error,
        };
        Kind kind = Kind::error;
        bool flag = false;        // plugged in, low power, charging
        float value = 0;          // level, capacity
        qint64 minutes = 0;       // time to full charge
        QString description;      // error
        bool operator==(const BatteryEvent&) const = default;

        static BatteryEvent powerSource(bool pluggedIn) { return {Kind::powerSourceChanged, pluggedIn}; }
        static BatteryEvent level(float l) { return {Kind::batteryLevelChanged, false, l}; }
        static BatteryEvent lowPower(bool on) { return {Kind::lowPowerModeChanged, on}; }
        static BatteryEvent charging(bool on) { return {Kind::isChargingChanged, on}; }
        static BatteryEvent timeToFull(qint64 t) { return {Kind::timeToFullChargeChanged, false, 0, t}; }
        static BatteryEvent maxCapacity(float c) { return {Kind::maxCapacityChanged, false, c}; }
        static BatteryEvent failure(const QString& d) { return {Kind::error, false, 0, 0, d}; }
    };
    using Observer = std::function<void(const BatteryEvent&)>;

    // Follows `monitor` (the shared power monitor when none); nothing is read until its
    // first notice.
    explicit BatteryActivityManager(PowerMonitor* monitor = nullptr, QObject* parent = nullptr);
    ~BatteryActivityManager() override;

    // Reads the current record now. A failed read logs one line and gives none; a machine
    // without a battery gives none too (see hasBattery).
    std::optional<BatteryInfo> readBatteryInfo();
    // Whether the last read found a battery.
    bool hasBattery() const { return m_hasBattery; }

    const std::optional<BatteryInfo>& previousBatteryInfo() const { return m_previous; }
    void setPreviousBatteryInfo(const std::optional<BatteryInfo>& info) { m_previous = info; }

    // Appends `observer`; its handle is its position in the list.
    int addEventObserver(Observer observer);
    // Removes the observer at `handle` when that position is inside the list; later
    // handles shift down by one.
    void removeEventObserver(int handle);
    int observerCount() const { return int(m_observers.size()); }

    // The events found for going from `previous` (none: the first read) to `current`, in
    // delivery order: power source, level, charging, low power, time to full, capacity.
    static std::vector<BatteryEvent> diff(const std::optional<BatteryInfo>& previous, const BatteryInfo& current);

    // A notice of the power monitor: read, compare, queue.
    void refreshBatteryState();
    // Events waiting for delivery (the one scheduled excluded).
    int queuedEvents() const { return int(m_queue.size()); }

signals:
    void hasBatteryChanged();

private:
    void drainEventQueue();
    void setHasBattery(bool has);

    QPointer<PowerMonitor> m_monitor;
    std::vector<Observer> m_observers;
    std::optional<BatteryInfo> m_previous;
    std::deque<BatteryEvent> m_queue;
    bool m_isProcessing = false;
    bool m_hasBattery = false;
    ScheduledWork m_delivery;
};

} // namespace tindral
