#include "OpenHeaderModel.h"

#include "shell/ScreenUUIDCache.h"
#include "shell/ShellSettings.h"
#include "duviv/DuvivSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "hud/BatteryStatusViewModel.h"
#include "platform/Scheduler.h"
#include "platform/ScreenInfo.h"
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"
#include "shell/ShellServices.h"
#include "shelf/ShelfStateViewModel.h"

namespace tindral {

OpenHeaderModel::OpenHeaderModel(QObject* parent)
    : QObject(parent),
      m_coordinator(&VessaViewCoordinator::shared()),
      m_shelf(&ShelfStateViewModel::shared()),
      m_battery(&BatteryStatusViewModel::shared()),
      m_screens(&ScreenProvider::shared()),
      m_settingsOpener([] { ShellServices::shared().showSettings(std::nullopt); })
{
    connect(m_coordinator, &VessaViewCoordinator::alwaysShowTabsChanged, this, &OpenHeaderModel::changed);
    connect(m_coordinator, &VessaViewCoordinator::selectedScreenUUIDChanged, this, &OpenHeaderModel::changed);
    connect(m_coordinator, &VessaViewCoordinator::sneakPeekChanged, this, &OpenHeaderModel::changed);
    connect(m_shelf, &ShelfStateViewModel::itemsChanged, this, &OpenHeaderModel::changed);
    connect(m_battery, &BatteryStatusViewModel::changed, this, &OpenHeaderModel::changed);
    connect(m_screens, &ScreenProvider::screensChanged, this, &OpenHeaderModel::changed);

    static const QStringList watched{
        keys::vessaShelf.name,        keys::showOpenDuvivHUD.name,    keys::showOpenDuvivHUDPercentage.name,
        keys::showMirror.name,        keys::settingsIconInDuviv.name, keys::showBatteryIndicator.name,
        QString::fromLatin1(VessaViewCoordinator::alwaysShowTabsKey),
    };
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        if (watched.contains(name))
            emit changed();
    });
}

OpenHeaderModel::~OpenHeaderModel() = default;

void OpenHeaderModel::setVm(VessaViewModel* vm)
{
    if (vm == m_vm)
        return;
    m_vm = vm;
    watchVm();
    emit vmChanged();
    emit changed();
}

void OpenHeaderModel::watchVm()
{
    for (const auto& c : std::as_const(m_vmConnections))
        disconnect(c);
    m_vmConnections.clear();
    if (!m_vm)
        return;
    m_vmConnections << connect(m_vm, &VessaViewModel::duvivStateChanged, this, &OpenHeaderModel::changed)
                    << connect(m_vm, &VessaViewModel::closedDuvivSizeChanged, this, &OpenHeaderModel::changed)
                    << connect(m_vm, &QObject::destroyed, this, &OpenHeaderModel::changed);
}

bool OpenHeaderModel::isOpen() const
{
    return m_vm && m_vm->duvivState() == DuvivState::open;
}

// ---- left wing -------------------------------------------------------------------------

OpenHeaderModel::TabStripSlot OpenHeaderModel::tabStripSlot() const
{
    const bool shelfHasItems = m_shelf && !m_shelf->isEmpty();
    const bool alwaysShowTabs = m_coordinator && m_coordinator->alwaysShowTabs();
    if ((shelfHasItems || alwaysShowTabs) && read(keys::vessaShelf))
        return TabStripSlot::tabs;
    if (isOpen())
        return TabStripSlot::empty;
    return TabStripSlot::none;
}

QString OpenHeaderModel::tabStripSlotName() const
{
    switch (tabStripSlot()) {
    case TabStripSlot::tabs:
        return QStringLiteral("tabs");
    case TabStripSlot::empty:
        return QStringLiteral("empty");
    case TabStripSlot::none:
        break;
    }
    return QStringLiteral("none");
}

// ---- middle block ----------------------------------------------------------------------

double OpenHeaderModel::middleBlockWidth() const
{
    return m_vm ? m_vm->closedDuvivSize().width() : 0;
}

bool OpenHeaderModel::middleBlockFilled() const
{
    if (!m_coordinator)
        return false;
    const auto screen = screenWithUUID(m_coordinator->selectedScreenUUID());
    return screen && screen->safeAreaTopInset > 0;
}

// ---- right wing ------------------------------------------------------------------------

bool OpenHeaderModel::isLevelKind(SneakContentType type)
{
    switch (type) {
    case SneakContentType::brightness:
    case SneakContentType::volume:
    case SneakContentType::backlight:
    case SneakContentType::mic:
        return true;
    default:
        return false;
    }
}

OpenHeaderModel::ControlsSlot OpenHeaderModel::controlsSlot() const
{
    if (!isOpen())
        return ControlsSlot::none;
    if (m_coordinator) {
        const SneakPeek& peek = m_coordinator->sneakPeek();
        if (peek.show && isLevelKind(peek.type) && read(keys::showOpenDuvivHUD))
            return ControlsSlot::levelIndicator;
    }
    return ControlsSlot::controls;
}

QString OpenHeaderModel::controlsSlotName() const
{
    switch (controlsSlot()) {
    case ControlsSlot::levelIndicator:
        return QStringLiteral("levelIndicator");
    case ControlsSlot::controls:
        return QStringLiteral("controls");
    case ControlsSlot::none:
        break;
    }
    return QStringLiteral("none");
}

bool OpenHeaderModel::showsCameraButton() const
{
    return controlsSlot() == ControlsSlot::controls && read(keys::showMirror);
}

bool OpenHeaderModel::showsSettingsButton() const
{
    return controlsSlot() == ControlsSlot::controls && read(keys::settingsIconInDuviv);
}

bool OpenHeaderModel::showsBatteryIndicator() const
{
    return controlsSlot() == ControlsSlot::controls && read(keys::showBatteryIndicator);
}

QString OpenHeaderModel::levelType() const
{
    return m_coordinator ? caseName(m_coordinator->sneakPeek().type) : QString();
}

double OpenHeaderModel::levelValue() const
{
    return m_coordinator ? m_coordinator->sneakPeek().value : 0;
}

QString OpenHeaderModel::levelIcon() const
{
    return m_coordinator ? m_coordinator->sneakPeek().icon : QString();
}

bool OpenHeaderModel::levelShowsPercentage() const
{
    return read(keys::showOpenDuvivHUDPercentage);
}

bool OpenHeaderModel::batteryIsCharging() const
{
    return m_battery && m_battery->isCharging();
}

bool OpenHeaderModel::batteryIsInLowPowerMode() const
{
    return m_battery && m_battery->isInLowPowerMode();
}

bool OpenHeaderModel::batteryIsPluggedIn() const
{
    return m_battery && m_battery->isPluggedIn();
}

double OpenHeaderModel::batteryLevel() const
{
    return m_battery ? m_battery->levelBattery() : 0;
}

double OpenHeaderModel::batteryMaxCapacity() const
{
    return m_battery ? m_battery->maxCapacity() : 0;
}

int OpenHeaderModel::batteryTimeToFullCharge() const
{
    return m_battery ? m_battery->timeToFullCharge() : 0;
}

// ---- actions ---------------------------------------------------------------------------

void OpenHeaderModel::toggleCamera()
{
    if (m_vm)
        m_vm->toggleCameraPreview();
}

void OpenHeaderModel::openSettings()
{
    // The opener travels by value: closing the panel in the meantime must not lose it.
    Scheduler::shared().soon([opener = m_settingsOpener] {
        if (opener)
            opener();
    });
}

} // namespace tindral
