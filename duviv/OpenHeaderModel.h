#pragma once

#include "shell/DuvivStates.h"
#include "shell/VessaViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tindral {

class BatteryStatusViewModel;
class ScreenProvider;
class ShelfStateViewModel;
class VessaViewCoordinator;

// The rules of the open panel's header row: the tab strip on the left, the black block
// that repeats the notch in the middle, and on the right either the level indicator of a
// running level peek or the camera, settings and battery controls. Everything is read
// live from the window's view model, the shared coordinator, the battery model, the
// shelf's items and the settings; `changed` fires whenever anything the header shows
// changes. The header keeps no state of its own.
//   OpenHeaderModel { id: model; vm: header.vm }
class OpenHeaderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::VessaViewModel* vm READ vm WRITE setVm NOTIFY vmChanged)

    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    // Both wings: transparent and blurred (20) while closed, shown and sharp while open.
    Q_PROPERTY(double wingOpacity READ wingOpacity NOTIFY changed)
    Q_PROPERTY(double wingBlur READ wingBlur NOTIFY changed)

    // "tabs" (the strip), "empty" (an open panel without tabs) or "none".
    Q_PROPERTY(QString tabStripSlot READ tabStripSlotName NOTIFY changed)
    Q_PROPERTY(bool showsTabStrip READ showsTabStrip NOTIFY changed)

    Q_PROPERTY(bool showsMiddleBlock READ showsMiddleBlock NOTIFY changed)
    Q_PROPERTY(double middleBlockWidth READ middleBlockWidth NOTIFY changed)
    // Black on a display with a camera housing, clear otherwise.
    Q_PROPERTY(bool middleBlockFilled READ middleBlockFilled NOTIFY changed)

    // "levelIndicator", "controls" or "none" (closed).
    Q_PROPERTY(QString controlsSlot READ controlsSlotName NOTIFY changed)
    Q_PROPERTY(bool showsLevelIndicator READ showsLevelIndicator NOTIFY changed)
    Q_PROPERTY(bool showsCameraButton READ showsCameraButton NOTIFY changed)
    Q_PROPERTY(bool showsSettingsButton READ showsSettingsButton NOTIFY changed)
    Q_PROPERTY(bool showsBatteryIndicator READ showsBatteryIndicator NOTIFY changed)

    // The level indicator's inputs: the sneak peek's kind (case name), level and symbol,
    // and the "showOpenDuvivHUDPercentage" switch.
    Q_PROPERTY(QString levelType READ levelType NOTIFY changed)
    Q_PROPERTY(double levelValue READ levelValue NOTIFY changed)
    Q_PROPERTY(QString levelIcon READ levelIcon NOTIFY changed)
    Q_PROPERTY(bool levelShowsPercentage READ levelShowsPercentage NOTIFY changed)

    // The battery indicator's values, copied from the battery model.
    Q_PROPERTY(bool batteryIsCharging READ batteryIsCharging NOTIFY changed)
    Q_PROPERTY(bool batteryIsInLowPowerMode READ batteryIsInLowPowerMode NOTIFY changed)
    Q_PROPERTY(bool batteryIsPluggedIn READ batteryIsPluggedIn NOTIFY changed)
    Q_PROPERTY(double batteryLevel READ batteryLevel NOTIFY changed)
    Q_PROPERTY(double batteryMaxCapacity READ batteryMaxCapacity NOTIFY changed)
    Q_PROPERTY(int batteryTimeToFullCharge READ batteryTimeToFullCharge NOTIFY changed)

public:
    enum class TabStripSlot { tabs, empty, none };
    enum class ControlsSlot { levelIndicator, controls, none };

    // Follows the shared coordinator, shelf, battery model, screens and settings store.
    explicit OpenHeaderModel(QObject* parent = nullptr);
    ~OpenHeaderModel() override;

    VessaViewModel* vm() const { return m_vm; }
    void setVm(VessaViewModel* vm);

    bool isOpen() const;
    double wingOpacity() const { return isOpen() ? 1.0 : 0.0; }
    double wingBlur() const { return isOpen() ? 0.0 : 20.0; }

    // In this order: the strip when the shelf holds an item or "alwaysShowTabs" is on, and
    // "vessaShelf" is on; otherwise nothing (an empty slot while open).
    TabStripSlot tabStripSlot() const;
    QString tabStripSlotName() const;
    bool showsTabStrip() const { return tabStripSlot() == TabStripSlot::tabs; }

    bool showsMiddleBlock() const { return isOpen(); }
    double middleBlockWidth() const;
    bool middleBlockFilled() const;

    // Absent while closed; the level indicator while a brightness, volume, backlight or mic
    // peek shows and "showOpenDuvivHUD" is on; the controls otherwise.
    ControlsSlot controlsSlot() const;
    QString controlsSlotName() const;
    bool showsLevelIndicator() const { return controlsSlot() == ControlsSlot::levelIndicator; }
    bool showsCameraButton() const;
    bool showsSettingsButton() const;
    bool showsBatteryIndicator() const;

    QString levelType() const;
    double levelValue() const;
    QString levelIcon() const;
    bool levelShowsPercentage() const;

    bool batteryIsCharging() const;
    bool batteryIsInLowPowerMode() const;
    bool batteryIsPluggedIn() const;
    double batteryLevel() const;
    double batteryMaxCapacity() const;
    int batteryTimeToFullCharge() const;

    // The camera button: the view model's permission flow, then the mirror on or off.
    Q_INVOKABLE void toggleCamera();
    // The settings button: opens the settings window on the next turn of the main loop,
    // never inside the button's own action.
    Q_INVOKABLE void openSettings();
    // What opening the settings does (tests replace it); the settings window by default.
    void setSettingsOpener(std::function<void()> opener) { m_settingsOpener = std::move(opener); }

    // The peek kinds that the level indicator shows.
    static bool isLevelKind(SneakContentType type);

signals:
    void vmChanged();
    void changed();

private:
    void watchVm();

    QPointer<VessaViewModel> m_vm;
    QPointer<VessaViewCoordinator> m_coordinator;
    QPointer<ShelfStateViewModel> m_shelf;
    QPointer<BatteryStatusViewModel> m_battery;
    QPointer<ScreenProvider> m_screens;
    QList<QMetaObject::Connection> m_vmConnections;
    std::function<void()> m_settingsOpener;
};

} // namespace tindral
