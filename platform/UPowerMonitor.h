#pragma once

#include "platform/PowerMonitor.h"

#include <QDBusConnection>
#include <QHash>
#include <QVariantMap>

class QDBusMessage;
class QDBusServiceWatcher;

namespace tindral {

// The power source through UPower on the system bus: "OnBattery" of the daemon, and
// "State", "Percentage" and "TimeToFull" of the battery (the display device when it is a
// battery that is present, else the first battery that powers the machine). The charge
// limit comes from the battery's `charge_control_end_threshold` in the power-supply folder
// where the laptop has one (else 100), and low power from power-profiles-daemon's active
// profile "power-saver" when that service runs. Everything is kept from "GetAll" at the
// start and the PropertiesChanged signals after it; nothing is polled.
class UPowerMonitor : public PowerMonitor {
    Q_OBJECT
public:
    explicit UPowerMonitor(const QDBusConnection& systemBus = QDBusConnection::systemBus(),
                           const QString& powerSupplyRoot = QStringLiteral("/sys/class/power_supply"),
                           QObject* parent = nullptr);

    PowerReading read() const override;
    void fetchCapacity(std::function<void(std::optional<double>)> done) override;

    // Whether UPower answers on `bus` (owned or activatable).
    static bool isAvailable(const QDBusConnection& bus);

private slots:
    void onPropertiesChanged(const QDBusMessage& message);
    void onDevicesChanged();

private:
    void reload();
    void reloadProfiles();
    QVariantMap getAll(const QString& service, const QString& path, const QString& interface, bool* ok = nullptr) const;
    void chooseBattery();

    QDBusConnection m_bus;
    QString m_powerSupplyRoot;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_serviceUp = false;
    QString m_error;
    bool m_onBattery = false;
    QString m_batteryPath;                 // the object the levels are read from; empty: none
    QString m_nativePath;                  // the battery's name in the power-supply folder
    QHash<QString, QVariantMap> m_devices; // device path → its properties
    QString m_activeProfile;
};

} // namespace tindral
