/*
 * Derives the battery glyph, its texts and its popover from plain values the views set. The
 * setters, the two display switches and the shared battery status all report through changed(),
 * after which bindings read the getters again. The popover has its own path: opening and closing
 * go through setShowPopupMenu(), which informs the window's model and emits popupChanged().
 * Leaving the popover starts a delayed close, which re-entering or dismiss() cancels.
 */
#include "VessaBatteryViewModel.h"

#include "hud/BatteryMenu.h"
#include "hud/BatteryStatusViewModel.h"
#include "hud/HudSettings.h"
#include "platform/Diagnostics.h"
#include "shell/VessaViewModel.h"

#include <QProcess>
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"

#include <algorithm>
#include <cmath>

namespace tindral {

VessaBatteryViewModel::VessaBatteryViewModel(QObject* parent) : QObject(parent)
{
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        if (name == keys::showBatteryPercentage.name || name == keys::showPowerStatusIcons.name)
            emit changed();
    });
    // hasBattery() asks the shared status on each call and keeps no copy, so its changes must be
    // passed on for bindings to ask again.
    connect(&BatteryStatusViewModel::shared(), &BatteryStatusViewModel::changed, this, &VessaBatteryViewModel::changed);
}

VessaBatteryViewModel::~VessaBatteryViewModel()
{
    // The pending task captures this object, so it must not outlive it.
    m_hideTask.cancel();
}

#define TINDRAL_BATTERY_SETTER(name, type, member) \
    void VessaBatteryViewModel::name(type v)       \
    {                                              \
        if (v == member)                           \
            return;                                \
        member = v;                                \
        emit changed();                            \
    }

TINDRAL_BATTERY_SETTER(setLevelBattery, double, m_level)
TINDRAL_BATTERY_SETTER(setCharging, bool, m_charging)
TINDRAL_BATTERY_SETTER(setInLowPowerMode, bool, m_lowPower)
TINDRAL_BATTERY_SETTER(setPluggedIn, bool, m_pluggedIn)
TINDRAL_BATTERY_SETTER(setBatteryWidth, double, m_width)
TINDRAL_BATTERY_SETTER(setForNotification, bool, m_forNotification)

TINDRAL_BATTERY_SETTER(setMaxCapacity, double, m_maxCapacity)
TINDRAL_BATTERY_SETTER(setTimeToFullCharge, int, m_timeToFull)

#undef TINDRAL_BATTERY_SETTER

void VessaBatteryViewModel::setVm(VessaViewModel* vm)
{
    if (vm == m_vm)
        return;
    m_vm = vm;
    emit changed();
}

bool VessaBatteryViewModel::hasBattery() const
{
    return BatteryStatusViewModel::shared().hasBattery();
}

QVariantList VessaBatteryViewModel::menuLines() const
{
    batterymenu::Values v;
    v.isPluggedIn = m_pluggedIn;
    v.isCharging = m_charging;
    v.levelBattery = float(m_level);
    v.maxCapacity = float(m_maxCapacity);
    v.timeToFullCharge = m_timeToFull;
    v.isInLowPowerMode = m_lowPower;
    QVariantList out;
    for (const batterymenu::Line& line : batterymenu::lines(v))
        out.append(QVariantMap{{QStringLiteral("text"), line.text}, {QStringLiteral("symbol"), line.symbol}});
    return out;
}

QString VessaBatteryViewModel::menuLevelText() const
{
    return batterymenu::levelText(float(m_level));
}

bool VessaBatteryViewModel::hasSettingsLink() const
{
    return !batterymenu::settingsCommand().isEmpty();
}

void VessaBatteryViewModel::setShowPopupMenu(bool on)
{
    // An unchanged state returns here, so the window's model and popupChanged() hear only of real
    // transitions.
    if (on == m_showPopupMenu)
        return;
    m_showPopupMenu = on;
    if (!on)
        m_isHoveringPopover = false;
    // The pointer is null before a model is set and again once that model is destroyed. The model
    // is told before the signal goes out, so handlers run after it knows.
    if (m_vm)
        m_vm->setBatteryPopoverActive(on);
    emit popupChanged();
}

void VessaBatteryViewModel::togglePopupMenu()
{
    setShowPopupMenu(!m_showPopupMenu);
}

void VessaBatteryViewModel::dismiss()
{
    // A close left pending from an earlier leave would otherwise shut a popover reopened within
    // its 0.35 s.
    m_hideTask.cancel();
    setShowPopupMenu(false);
}

void VessaBatteryViewModel::popoverHoverChanged(bool hovering)
{
    // Stored before scheduleHide() runs, since that returns early while the flag is true.
    m_isHoveringPopover = hovering;
    if (hovering) {
        m_hideTask.cancel();
        return;
    }
    scheduleHide();
}

void VessaBatteryViewModel::scheduleHide()
{
    if (m_isHoveringPopover)
        return;
    // Another leave restarts the wait: leaves at 0 s and 0.2 s close the popover at 0.55 s.
    m_hideTask.cancel();
    m_hideTask = Scheduler::shared().after(0.35, this, [this] { setShowPopupMenu(false); });
}

void VessaBatteryViewModel::openBatterySettings()
{
    const QStringList command = batterymenu::settingsCommand();
    // The first entry is the program, the rest its arguments. An empty list is skipped silently, a
    // failed start is logged, and the popover closes in either case.
    if (!command.isEmpty() && !QProcess::startDetached(command.first(), command.mid(1)))
        diag::warning(QStringLiteral("Could not open the power settings"));
    dismiss();
}

bool VessaBatteryViewModel::showsPercentage() const
{
    return read(keys::showBatteryPercentage);
}

QString VessaBatteryViewModel::percentageText() const
{
    // Converting NaN or infinity to an integer is undefined, so they count as 0. 57.9 gives "57%".
    const double whole = std::isfinite(m_level) ? std::trunc(m_level) : 0;
    return QString::number(qint64(whole)) + QLatin1Char('%');
}

QString VessaBatteryViewModel::fillColorName() const
{
    // The order decides: at 15, charging gives green before the low-level test is reached,
    // unplugged gives red, and plugged in without charging falls through to green.
    if (m_lowPower)
        return QStringLiteral("yellow");
    if (m_charging)
        return QStringLiteral("green");
    if (m_level <= 20 && !m_pluggedIn)
        return QStringLiteral("red");
    if (m_level == 100 || m_pluggedIn)
        return QStringLiteral("green");
    return QStringLiteral("primary");
}

double VessaBatteryViewModel::fillWidth() const
{
    if (!std::isfinite(m_level))
        return 0;
    // At width 30 and level 50 this is 24 × 50 / 100 = 12. Only the lower end is bounded, so a
    // level over 100 gives more than width − 6.
    return std::max(0.0, (m_width - 6) * m_level / 100);
}

QString VessaBatteryViewModel::powerSymbol() const
{
    if (!m_forNotification && !read(keys::showPowerStatusIcons))
        return {};
    // Tested before the plug because both flags can be set at once; the plug therefore means
    // plugged in but not charging.
    if (m_charging)
        return QStringLiteral("bolt");
    if (m_pluggedIn)
        return QStringLiteral("plug");
    return {};
}

} // namespace tindral
