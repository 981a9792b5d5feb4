#pragma once

#include "platform/SharedInstance.h"

#include <QObject>
#include <QString>

namespace tindral {

// The battery state the notch shows: the line beside the notch during a power event and
// the figures of the battery indicator. This first form only holds the published values;
// the power-source readings fill them in later.
class BatteryStatusViewModel : public QObject, public SharedInstance<BatteryStatusViewModel> {
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(float levelBattery READ levelBattery NOTIFY changed)
    Q_PROPERTY(float maxCapacity READ maxCapacity NOTIFY changed)
    Q_PROPERTY(bool isPluggedIn READ isPluggedIn NOTIFY changed)
    Q_PROPERTY(bool isCharging READ isCharging NOTIFY changed)
    Q_PROPERTY(bool isInLowPowerMode READ isInLowPowerMode NOTIFY changed)
    Q_PROPERTY(int timeToFullCharge READ timeToFullCharge NOTIFY changed)
public:
    explicit BatteryStatusViewModel(QObject* parent = nullptr);


    struct Values {
        QString statusText;
        float levelBattery = 0;      // percent
        float maxCapacity = 0;       // percent of design capacity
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

signals:
    void changed();

private:
    Values m_values;
};

} // namespace tindral
