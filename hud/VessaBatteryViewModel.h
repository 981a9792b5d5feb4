#pragma once

#include "platform/Scheduler.h"
#include "shell/VessaViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The rules of the battery indicator: its percentage text, the glyph's fill (length and
// colour) and power symbol, and its popover (open state, the status lines, closing 0.35 s
// after the pointer leaves it, the window's `isBatteryPopoverActive` following it, and the
// link to the desktop's power settings). The views take plain values; this reads the two
// display switches "showBatteryPercentage" and "showPowerStatusIcons", and whether the
// machine has a battery at all (without one nothing is drawn).
//   VessaBatteryViewModel { levelBattery: 57.9; isCharging: true; batteryWidth: 30 }
class VessaBatteryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double levelBattery READ levelBattery WRITE setLevelBattery NOTIFY changed)
    Q_PROPERTY(bool isCharging READ isCharging WRITE setCharging NOTIFY changed)
    Q_PROPERTY(bool isInLowPowerMode READ isInLowPowerMode WRITE setInLowPowerMode NOTIFY changed)
    Q_PROPERTY(bool isPluggedIn READ isPluggedIn WRITE setPluggedIn NOTIFY changed)
    Q_PROPERTY(double batteryWidth READ batteryWidth WRITE setBatteryWidth NOTIFY changed)
    Q_PROPERTY(bool isForNotification READ isForNotification WRITE setForNotification NOTIFY changed)
    Q_PROPERTY(double maxCapacity READ maxCapacity WRITE setMaxCapacity NOTIFY changed)
    Q_PROPERTY(int timeToFullCharge READ timeToFullCharge WRITE setTimeToFullCharge NOTIFY changed)
    Q_PROPERTY(tindral::VessaViewModel* vm READ vm WRITE setVm NOTIFY changed)

    Q_PROPERTY(bool hasBattery READ hasBattery NOTIFY changed)
    Q_PROPERTY(bool showPopupMenu READ showPopupMenu NOTIFY popupChanged)
    // [{text, symbol}] of the popover, in order.
    Q_PROPERTY(QVariantList menuLines READ menuLines NOTIFY changed)
    Q_PROPERTY(QString menuLevelText READ menuLevelText NOTIFY changed)
    Q_PROPERTY(bool hasSettingsLink READ hasSettingsLink CONSTANT)

    Q_PROPERTY(bool showsPercentage READ showsPercentage NOTIFY changed)
    Q_PROPERTY(QString percentageText READ percentageText NOTIFY changed)
    // "yellow", "green", "red" or "primary".
    Q_PROPERTY(QString fillColorName READ fillColorName NOTIFY changed)
    Q_PROPERTY(double fillWidth READ fillWidth NOTIFY changed)
    Q_PROPERTY(double fillHeight READ fillHeight NOTIFY changed)
    // "bolt", "plug" or "" (none shown).
    Q_PROPERTY(QString powerSymbol READ powerSymbol NOTIFY changed)
public:
    explicit VessaBatteryViewModel(QObject* parent = nullptr);

    double levelBattery() const { return m_level; }
    void setLevelBattery(double level);
    bool isCharging() const { return m_charging; }
    void setCharging(bool on);
    bool isInLowPowerMode() const { return m_lowPower; }
    void setInLowPowerMode(bool on);
    bool isPluggedIn() const { return m_pluggedIn; }
    void setPluggedIn(bool on);
    double batteryWidth() const { return m_width; }
    void setBatteryWidth(double width);
    bool isForNotification() const { return m_forNotification; }
    void setForNotification(bool on);

    double maxCapacity() const { return m_maxCapacity; }
    void setMaxCapacity(double capacity);
    int timeToFullCharge() const { return m_timeToFull; }
    void setTimeToFullCharge(int minutes);
    VessaViewModel* vm() const { return m_vm; }
    void setVm(VessaViewModel* vm);

    // False on a machine without a battery: the indicator draws nothing.
    bool hasBattery() const;
    bool showPopupMenu() const { return m_showPopupMenu; }
    QVariantList menuLines() const;
    QString menuLevelText() const;
    bool hasSettingsLink() const;

    // The indicator's button: opens or closes the popover.
    Q_INVOKABLE void togglePopupMenu();
    // Closes the popover.
    Q_INVOKABLE void dismiss();
    // The pointer entered (true) or left (false) the popover: leaving closes it 0.35 s
    // later unless the pointer comes back first.
    Q_INVOKABLE void popoverHoverChanged(bool hovering);
    // Opens the desktop's power settings, then closes the popover.
    Q_INVOKABLE void openBatterySettings();

    bool showsPercentage() const;
    // The level as a whole number (fraction dropped), then "%".
    QString percentageText() const;
    // The first rule that applies: low power mode yellow; charging green; 20 or less on
    // battery red; full or plugged in green; otherwise the text colour.
    QString fillColorName() const;
    // (width − 6) × level / 100, never negative; and width − 2.75 − 18.
    double fillWidth() const;
    double fillHeight() const { return m_width - 2.75 - 18; }
    // "bolt" while charging, else "plug" while plugged in; shown in the notice always and
    // elsewhere only with "showPowerStatusIcons" on.
    QString powerSymbol() const;

    ~VessaBatteryViewModel() override;

signals:
    void changed();
    void popupChanged();

private:
    void setShowPopupMenu(bool on);
    void scheduleHide();

    double m_maxCapacity = 0;
    int m_timeToFull = 0;
    QPointer<VessaViewModel> m_vm;
    bool m_showPopupMenu = false;
    bool m_isHoveringPopover = false;
    ScheduledWork m_hideTask;
    double m_level = 0;
    bool m_charging = false;
    bool m_lowPower = false;
    bool m_pluggedIn = false;
    double m_width = 30;
    bool m_forNotification = false;
};

} // namespace tindral
