#pragma once

#include "hud/BatteryActivityManager.h"
#include "platform/SharedInstance.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace tindral {

// The battery state the notch shows: the line beside the notch during a power event and
// the figures of the battery indicator. It is the one observer of the power-source
// monitor: each event changes its values, and a change of the power source, of charging
// or of the low-power mode asks for the battery notice in the closed notch, unless the
// Focus mode is on. A machine without a battery has `hasBattery` false and never asks.
class BatteryStatusViewModel : public QObject, public SharedInstance<BatteryStatusViewModel> {
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(float levelBattery READ levelBattery NOTIFY changed)
    Q_PROPERTY(float maxCapacity READ maxCapacity NOTIFY changed)
    Q_PROPERTY(bool isPluggedIn READ isPluggedIn NOTIFY changed)
    Q_PROPERTY(bool isCharging READ isCharging NOTIFY changed)
    Q_PROPERTY(bool isInLowPowerMode READ isInLowPowerMode NOTIFY changed)
    Q_PROPERTY(int timeToFullCharge READ timeToFullCharge NOTIFY changed)
    Q_PROPERTY(bool hasBattery READ hasBattery NOTIFY changed)
public:
    // A model that follows nothing until start().
    explicit BatteryStatusViewModel(QObject* parent = nullptr);
    ~BatteryStatusViewModel() override;
    // The application's: started on the shared monitor.
    static BatteryStatusViewModel* createShared();

    // Reads the state at start (which the monitor then compares its first notice with, so
    // that starting produces no events) and registers as the monitor's observer.
    void start(BatteryActivityManager* manager);

    struct Values {
        QString statusText;
        float levelBattery = 0;      // percent
        float maxCapacity = 0;       // percent the battery may charge to
        bool isPluggedIn = false;
        bool isCharging = false;
        bool isInLowPowerMode = false;
        int timeToFullCharge = 0;    // minutes
        bool operator==(const Values&) const = default;
    };

    const Values& values() const { return m_values; }
    void setValues(const Values& values);

    QString statusText() const { return m_values.statusText; }
    float levelBattery() const { return m_values.levelBattery; }
    float maxCapacity() const { return m_values.maxCapacity; }
    bool isPluggedIn() const { return m_values.isPluggedIn; }
    bool isCharging() const { return m_values.isCharging; }
    bool isInLowPowerMode() const { return m_values.isInLowPowerMode; }
    int timeToFullCharge() const { return m_values.timeToFullCharge; }
    bool hasBattery() const { return m_hasBattery; }
    void setHasBattery(bool has);

    // One event of the monitor: its log line(s), the change, and for a power-source,
    // charging or low-power change the notice request.
    void handle(const BatteryActivityManager::BatteryEvent& event);

    // The status texts.
    static QString pluggedInText(bool pluggedIn);
    static QString lowPowerText(bool on);
    static QString chargingText(bool charging, float maxCapacity, float level);

signals:
    void changed();

private:
    void applyBatteryInfo(const BatteryInfo& info);
    void announcePowerChange();

    Values m_values;
    bool m_hasBattery = false;
    QPointer<BatteryActivityManager> m_manager;
    std::optional<int> m_managerBatteryId;
};

} // namespace tindral
