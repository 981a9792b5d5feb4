/*
 * Mirrors the battery monitor into one set of values for the interface and asks for the battery
 * notice when power conditions change. start() takes a first reading as the baseline and then
 * registers handle() as the observer. Each event edits a copy of the values, which setValues()
 * publishes only if something differs. Notices go through the Scheduler, so they run after the
 * event has been dealt with.
 */
#include "BatteryStatusViewModel.h"

#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "shell/ShellServices.h"
#include "shell/VessaViewCoordinator.h"

#include <charconv>
#include <cmath>

namespace tindral {

using Event = BatteryActivityManager::BatteryEvent;

namespace {

// Floats print in their shortest form that reads back the same; whole numbers as "100.0".
QString floatText(float v)
{
    if (std::isfinite(v) && v == std::trunc(v))
        return QString::number(double(v), 'f', 1);
    // to_chars writes no terminating zero, hence the length taken from its end pointer. 32
    // characters are more than the shortest form of a float can need.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return QString::fromLatin1(buffer, int(end - buffer));
}

} // namespace

BatteryStatusViewModel::BatteryStatusViewModel(QObject* parent) : QObject(parent) {}

BatteryStatusViewModel::~BatteryStatusViewModel()
{
    // The pointer clears itself when the manager is destroyed first, and the id is set only at the
    // end of start(), so a model that was never started has nothing to unregister.
    if (m_manager && m_managerBatteryId) {
        diag::plain(QStringLiteral("🔌 Cleaning up battery monitoring..."));
        m_manager->removeEventObserver(*m_managerBatteryId);
    }
}

BatteryStatusViewModel* BatteryStatusViewModel::createShared()
{
    auto* model = new BatteryStatusViewModel();
    model->start(&BatteryActivityManager::shared());
    return model;
}

void BatteryStatusViewModel::start(BatteryActivityManager* manager)
{
    // A second call is ignored while the first manager lives; otherwise the model would be
    // registered twice and the first id lost.
    if (!manager || m_manager)
        return;
    m_manager = manager;
    const std::optional<BatteryInfo> info = manager->readBatteryInfo();
    // Passed on even when there is no reading; the values then keep their defaults until events
    // arrive.
    manager->setPreviousBatteryInfo(info);
    setHasBattery(manager->hasBattery());
    connect(manager, &BatteryActivityManager::hasBatteryChanged, this,
            [this] { setHasBattery(m_manager && m_manager->hasBattery()); });
    if (info)
        applyBatteryInfo(*info);
    QPointer<BatteryStatusViewModel> self(this);
    // The manager holds this callback, so it captures a guarded pointer and does nothing once the
    // model is gone.
    m_managerBatteryId = manager->addEventObserver([self](const Event& e) {
        if (self)
            self->handle(e);
    });
}

void BatteryStatusViewModel::setValues(const Values& values)
{
    if (values == m_values)
        return;
    m_values = values;
    emit changed();
}

void BatteryStatusViewModel::setHasBattery(bool has)
{
    if (has == m_hasBattery)
        return;
    m_hasBattery = has;
    emit changed();
}

void BatteryStatusViewModel::applyBatteryInfo(const BatteryInfo& info)
{
    // Filled as a copy and set in one go, so a full reading emits changed at most once and no
    // half-updated state is seen.
    Values v = m_values;
    v.levelBattery = info.currentCapacity;
    v.isPluggedIn = info.isPluggedIn;
    v.isCharging = info.isCharging;
    v.isInLowPowerMode = info.isInLowPowerMode;
    v.timeToFullCharge = int(info.timeToFullCharge);
    v.maxCapacity = info.maxCapacity;
    v.statusText = pluggedInText(info.isPluggedIn);
    setValues(v);
}

QString BatteryStatusViewModel::pluggedInText(bool pluggedIn)
{
    return pluggedIn ? QStringLiteral("Plugged In") : QStringLiteral("Unplugged");
}

QString BatteryStatusViewModel::lowPowerText(bool on)
{
    return QStringLiteral("Low Power: ") + (on ? QStringLiteral("On") : QStringLiteral("Off"));
}

QString BatteryStatusViewModel::chargingText(bool charging, float maxCapacity, float level)
{
    if (charging)
        return QStringLiteral("Charging battery");
    // A battery at or above its limit counts as full: with a limit of 80, level 80 gives "Full
    // charge" and 79 gives "Not charging".
    return maxCapacity > level ? QStringLiteral("Not charging") : QStringLiteral("Full charge");
}

void BatteryStatusViewModel::handle(const Event& e)
{
    Values v = m_values;
    // Set by the three kinds of event that also replace the status text; level, time and capacity
    // events update their figures silently.
    bool notice = false;
    switch (e.kind) {
    case Event::Kind::powerSourceChanged:
        diag::plain(QStringLiteral("🔌 Power source: ") + (e.flag ? QStringLiteral("Connected") : QStringLiteral("Disconnected")));
        v.isPluggedIn = e.flag;
        v.statusText = pluggedInText(e.flag);
        notice = true;
        break;
    case Event::Kind::batteryLevelChanged:
        diag::plain(QStringLiteral("🔋 Battery level: ") + QString::number(qint64(std::isfinite(e.value) ? std::trunc(e.value) : 0))
                    + QLatin1Char('%'));
        v.levelBattery = e.value;
        break;
    case Event::Kind::lowPowerModeChanged:
        diag::plain(QStringLiteral("⚡ Low power mode: ") + (e.flag ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));
        v.isInLowPowerMode = e.flag;
        v.statusText = lowPowerText(e.flag);
        notice = true;
        break;
    case Event::Kind::isChargingChanged:
        diag::plain(QStringLiteral("🔌 Charging: ") + (e.flag ? QStringLiteral("Yes") : QStringLiteral("No")));
        diag::plain(QStringLiteral("maxCapacity: ") + floatText(v.maxCapacity));
        diag::plain(QStringLiteral("levelBattery: ") + floatText(v.levelBattery));
        v.isCharging = e.flag;
        // Built from the limit and level held at this moment; later level or capacity events leave
        // the text as it is.
        v.statusText = chargingText(e.flag, v.maxCapacity, v.levelBattery);
        notice = true;
        break;
    case Event::Kind::timeToFullChargeChanged:
        diag::plain(QStringLiteral("🕒 Time to full charge: ") + QString::number(e.minutes) + QStringLiteral(" minutes"));
        v.timeToFullCharge = int(e.minutes);
        break;
    case Event::Kind::maxCapacityChanged:
        diag::plain(QStringLiteral("🔋 Max capacity: ") + floatText(e.value));
        v.maxCapacity = e.value;
        break;
    case Event::Kind::error:
        diag::plain(QStringLiteral("⚠️ Error: ") + e.description);
        // Leaves before the values are set, so an error changes nothing and asks for no notice.
        return;
    }
    // Published before the notice is requested, so the notice finds the new status text in place.
    setValues(v);
    if (notice)
        announcePowerChange();
}

void BatteryStatusViewModel::announcePowerChange()
{
    // After the change in hand has finished; nothing while Focus is on or without a battery.
    QPointer<BatteryStatusViewModel> self(this);
    Scheduler::shared().soon([self] {
        // Tested when the callback runs rather than when it was queued, since the model or the
        // battery may have gone in between.
        if (!self || !self->m_hasBattery)
            return;
        if (ShellServices::shared().focusModeEnabled())
            return;
        VessaViewCoordinator::shared().toggleExpandingView(true, SneakContentType::battery, 0, BrowserType::chromium);
    });
}

} // namespace tindral
