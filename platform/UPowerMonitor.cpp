/*
 * Keeps a copy of UPower's device properties and of the active power profile, and builds power
 * readings from it. The constructor subscribes to the D-Bus signals and then loads the state with
 * blocking calls. Later signals either patch the copy or reload it, pick the battery again where
 * devices are concerned, and emit changed(). read() makes no D-Bus call of its own: it works from
 * the copy and asks SysfsPowerMonitor for what UPower lacks. Capacity is the exception, fetched
 * asynchronously on request.
 */
#include "UPowerMonitor.h"

#include "platform/Scheduler.h"
#include "platform/SysfsPowerMonitor.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kInterface = QStringLiteral("org.freedesktop.UPower");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString kDisplayDevice = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// power-profiles-daemon's names: the older one first (Debian 12), then the newer one.
struct ProfilesName {
    QString service, path, interface;
};
const ProfilesName kProfiles[] = {
    {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles"),
     QStringLiteral("net.hadess.PowerProfiles")},
    {QStringLiteral("org.freedesktop.UPower.PowerProfiles"), QStringLiteral("/org/freedesktop/UPower/PowerProfiles"),
     QStringLiteral("org.freedesktop.UPower.PowerProfiles")},
};

constexpr uint kTypeBattery = 2;
constexpr uint kStateCharging = 1;
constexpr uint kStateDischarging = 2;
constexpr int kCallTimeoutMs = 3000;

// A missing "Type" reads as 0, so the empty map left by a failed getAll() is not a battery.
// "IsPresent" and "PowerSupply" count as true when missing, so only an explicit false rules a
// battery out.
bool isPresentBattery(const QVariantMap& device)
{
    return device.value(QStringLiteral("Type")).toUInt() == kTypeBattery
           && device.value(QStringLiteral("IsPresent"), true).toBool()
           && device.value(QStringLiteral("PowerSupply"), true).toBool();
}

// Strips one D-Bus variant wrapper, so that callers can use toUInt(), toString() and the like
// directly. Other values come back unchanged.
QVariant plain(const QVariant& v)
{
    if (v.canConvert<QDBusVariant>())
        return v.value<QDBusVariant>().variant();
    return v;
}

} // namespace

UPowerMonitor::UPowerMonitor(const QDBusConnection& systemBus, const QString& powerSupplyRoot, QObject* parent)
    : m_bus(systemBus), m_powerSupplyRoot(powerSupplyRoot)
{
    // The base class is default-constructed here, so the parent has to be attached in the body.
    setParent(parent);
    // Every PropertiesChanged of UPower's objects (the daemon, the display device, the
    // batteries) and of the power-profiles service.
    m_bus.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    for (const ProfilesName& p : kProfiles)
        m_bus.connect(p.service, p.path, kProperties, QStringLiteral("PropertiesChanged"), this,
                      SLOT(onPropertiesChanged(QDBusMessage)));
    // Either signal can change which battery is the right one, so both lead to a full reload
    // instead of a patch.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("DeviceAdded"), this, SLOT(onDevicesChanged()));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("DeviceRemoved"), this, SLOT(onDevicesChanged()));

    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(m_bus);
    m_watcher->addWatchedService(kService);
    for (const ProfilesName& p : kProfiles)
        m_watcher->addWatchedService(p.service);
    // Runs when a watched name gains, loses or changes its owner. After a loss, a reload that gets
    // no answer sets m_serviceUp to false, and read() then reports a failure instead of old
    // levels.
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this](const QString& service) {
        if (service == kService)
            reload();
        else
            reloadProfiles();
        emit changed();
    });
    // The first load comes after the subscriptions, so a change made while it runs still reaches
    // the slots.
    reload();
    reloadProfiles();
}

bool UPowerMonitor::isAvailable(const QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(kService))
        return true;
    // UPower may be installed but not running yet. A name the bus can activate is enough, because
    // the first method call then starts the service.
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(kService);
}

// Blocks for up to kCallTimeoutMs. An error gives an empty map, which looks the same as an object
// without properties; callers that must tell the two apart pass `ok`.
QVariantMap UPowerMonitor::getAll(const QString& service, const QString& path, const QString& interface, bool* ok) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, kProperties, QStringLiteral("GetAll"));
    call.setArguments({interface});
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (ok)
        *ok = reply.type() == QDBusMessage::ReplyMessage;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QVariantMap map;
    const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
    arg >> map;
    for (auto it = map.begin(); it != map.end(); ++it)
        it.value() = plain(it.value());
    return map;
}

// Rebuilds the device copy from nothing, with one blocking call per device. When the daemon does
// not answer, m_devices and both battery paths stay empty and m_onBattery keeps its last value,
// which read() does not reach while m_serviceUp is false.
void UPowerMonitor::reload()
{
    m_devices.clear();
    m_batteryPath.clear();
    m_nativePath.clear();
    bool ok = false;
    const QVariantMap main = getAll(kService, kPath, kInterface, &ok);
    m_serviceUp = ok;
    if (!ok) {
        m_error = QStringLiteral("UPower does not answer on the system bus");
        return;
    }
    m_error.clear();
    m_onBattery = main.value(QStringLiteral("OnBattery")).toBool();

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("EnumerateDevices"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    // Stays empty if the enumeration fails; the display device is still queried below.
    QList<QDBusObjectPath> paths;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        reply.arguments().first().value<QDBusArgument>() >> paths;
    QStringList all{kDisplayDevice};
    for (const QDBusObjectPath& p : paths)
        if (p.path() != kDisplayDevice)
            all.append(p.path());
    // A device that does not answer is stored with an empty map. Its path is then known, so later
    // PropertiesChanged signals for it are still accepted.
    for (const QString& path : all)
        m_devices.insert(path, getAll(kService, path, kDeviceInterface));
    chooseBattery();
}

// Sets two paths that may belong to different devices. With a present display device and batteries
// BAT0 and BAT1, the levels come from the display device while m_nativePath names BAT0, since the
// power-supply folder lookups need a real battery.
void UPowerMonitor::chooseBattery()
{
    m_batteryPath.clear();
    m_nativePath.clear();
    QStringList batteries;
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it)
        if (it.key() != kDisplayDevice && isPresentBattery(it.value()))
            batteries.append(it.key());
    // QHash has no stable order; sorting makes the same battery win each time.
    batteries.sort();
    if (!batteries.isEmpty())
        m_nativePath = m_devices.value(batteries.first()).value(QStringLiteral("NativePath")).toString();
    // The display device combines several batteries; use it when it is a present battery.
    if (isPresentBattery(m_devices.value(kDisplayDevice)))
        m_batteryPath = kDisplayDevice;
    else if (!batteries.isEmpty())
        m_batteryPath = batteries.first();
}

// The first registered service that answers wins. If none does, the profile stays empty and read()
// reports low power mode as off.
void UPowerMonitor::reloadProfiles()
{
    m_activeProfile.clear();
    for (const ProfilesName& p : kProfiles) {
        // Asking the bus first avoids starting a service that is not running just to read its
        // profile.
        if (!m_bus.interface() || !m_bus.interface()->isServiceRegistered(p.service))
            continue;
        bool ok = false;
        const QVariantMap props = getAll(p.service, p.path, p.interface, &ok);
        if (ok) {
            m_activeProfile = props.value(QStringLiteral("ActiveProfile")).toString();
            return;
        }
    }
}

void UPowerMonitor::onPropertiesChanged(const QDBusMessage& message)
{
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2)
        return;
    const QString interface = args.at(0).toString();
    QVariantMap changedProps;
    args.at(1).value<QDBusArgument>() >> changedProps;
    const QStringList invalidated = args.size() > 2 ? args.at(2).toStringList() : QStringList();
    for (auto it = changedProps.begin(); it != changedProps.end(); ++it)
        it.value() = plain(it.value());

    const QString path = message.path();
    if (interface == kInterface && path == kPath) {
        if (changedProps.contains(QStringLiteral("OnBattery")))
            m_onBattery = changedProps.value(QStringLiteral("OnBattery")).toBool();
    } else if (interface == kDeviceInterface) {
        // An unknown device is ignored here; the reload after "DeviceAdded" brings in new ones.
        if (!m_devices.contains(path))
            return;
        QVariantMap& device = m_devices[path];
        // Invalidated properties arrive as names without values, so the whole device is read
        // again. Otherwise the changed values are merged over the stored ones.
        if (!invalidated.isEmpty()) {
            device = getAll(kService, path, kDeviceInterface);
        } else {
            for (auto it = changedProps.cbegin(); it != changedProps.cend(); ++it)
                device.insert(it.key(), it.value());
        }
        // The change may concern "IsPresent" or "Type", which decide the choice of battery.
        chooseBattery();
    } else {
        bool profiles = false;
        for (const ProfilesName& p : kProfiles)
            profiles = profiles || (interface == p.interface && path == p.path);
        if (!profiles)
            return;
        if (changedProps.contains(QStringLiteral("ActiveProfile")))
            m_activeProfile = changedProps.value(QStringLiteral("ActiveProfile")).toString();
        else if (invalidated.contains(QStringLiteral("ActiveProfile")))
            reloadProfiles();
        else
            return;
    }
    // Also reached when the message changed nothing that read() uses, so receivers can get the
    // same reading twice.
    emit changed();
}

void UPowerMonitor::onDevicesChanged()
{
    reload();
    emit changed();
}

PowerReading UPowerMonitor::read() const
{
    PowerReading r;
    if (!m_serviceUp) {
        r.status = PowerReading::Status::failed;
        r.error = m_error.isEmpty() ? QStringLiteral("UPower does not answer on the system bus") : m_error;
        return r;
    }
    if (m_batteryPath.isEmpty()) {
        r.status = PowerReading::Status::noBattery;
        return r;
    }
    // value() returns a copy, which the const reference keeps alive until the end of the function.
    const QVariantMap& device = m_devices.value(m_batteryPath);
    const QVariant percentage = device.value(QStringLiteral("Percentage"));
    const QVariant state = device.value(QStringLiteral("State"));
    if (!percentage.isValid() || !state.isValid()) {
        r.status = PowerReading::Status::failed;
        r.error = QStringLiteral("the battery reports no level");
        return r;
    }
    r.status = PowerReading::Status::ok;
    BatteryInfo& info = r.info;
    info.isPluggedIn = !m_onBattery;
    // States other than charging and discharging, such as a full battery, leave both flags false.
    info.isCharging = state.toUInt() == kStateCharging;
    info.currentCapacity = float(percentage.toDouble());
    info.isInLowPowerMode = m_activeProfile == QLatin1String("power-saver");
    // UPower gives seconds; whole minutes are kept, so 5400 becomes 90 and 59 becomes 0.
    info.timeToFullCharge = device.value(QStringLiteral("TimeToFull")).toLongLong() / 60;
    info.maxCapacity = SysfsPowerMonitor::chargeLimit(m_powerSupplyRoot, m_nativePath);
    info.isDischarging = state.toUInt() == kStateDischarging;
    // ChargeCycles is -1 (or missing on older daemons) when UPower does not know: the
    // kernel's own count where the battery has one.
    const QVariant cycles = device.value(QStringLiteral("ChargeCycles"));
    info.cycleCount = cycles.isValid() && cycles.toInt() >= 0 ? cycles.toInt()
                                                               : SysfsPowerMonitor::cycleCount(m_powerSupplyRoot, m_nativePath);
    const double full = device.value(QStringLiteral("EnergyFull")).toDouble();
    const double design = device.value(QStringLiteral("EnergyFullDesign")).toDouble();
    // 45 of 50 gives 0.9, and 52 of 50 is capped at 1.0. A missing figure reads as 0 and leads to
    // the kernel's values instead.
    info.health = full > 0 && design > 0 && std::isfinite(full / design) ? std::min(full / design, 1.0)
                                                                         : SysfsPowerMonitor::health(m_powerSupplyRoot, m_nativePath);
    const double rate = device.value(QStringLiteral("EnergyRate")).toDouble();
    // The sign is dropped, so -12.5 becomes 12.5; the direction is told by isCharging and
    // isDischarging.
    info.energyRate = std::isfinite(rate) ? std::abs(rate) : 0;
    return r;
}

// Picks the lowest path, the same battery chooseBattery() takes m_nativePath from. The watcher is
// a child of this monitor, so if the monitor is destroyed first, `done` is not called.
void UPowerMonitor::fetchCapacity(std::function<void(std::optional<double>)> done)
{
    // The level figures come from the combined display device; the capacity belongs to a
    // real battery.
    QString path;
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it)
        if (it.key() != kDisplayDevice && isPresentBattery(it.value()) && (path.isEmpty() || it.key() < path))
            path = it.key();
    if (!m_serviceUp || path.isEmpty()) {
        PowerMonitor::fetchCapacity(std::move(done));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("Get"));
    call.setArguments({kDeviceInterface, QStringLiteral("Capacity")});
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* w) {
        // The watcher is still emitting its signal here, so it must not be deleted at once.
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        std::optional<double> capacity;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            bool ok = false;
            const double percent = plain(reply.arguments().first()).toDouble(&ok);
            // 87 becomes 0.87 and 104 is capped at 1.0. Zero, an error or a timeout gives an empty
            // optional.
            if (ok && std::isfinite(percent) && percent > 0)
                capacity = std::min(percent / 100, 1.0);
        }
        done(capacity);
    });
}

// The fallback for sources without a capacity figure. The callback goes through the scheduler
// instead of being called directly from here.
void PowerMonitor::fetchCapacity(std::function<void(std::optional<double>)> done)
{
    Scheduler::shared().soon([done = std::move(done)] { done(std::nullopt); });
}

// ---- shared instance --------------------------------------------------------------------

PowerMonitor* PowerMonitor::createShared()
{
    // The choice is made once per call; a UPower that appears later does not replace the object
    // returned.
    if (UPowerMonitor::isAvailable(QDBusConnection::systemBus()))
        return new UPowerMonitor();
    return new SysfsPowerMonitor();
}

} // namespace tindral
