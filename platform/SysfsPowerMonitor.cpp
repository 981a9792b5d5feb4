#include "SysfsPowerMonitor.h"

#include "UdevMonitor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(256)).trimmed();
}

bool isPlainFileName(const QString& name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_:+-][A-Za-z0-9_.:+-]*$"));
    return valid.match(name).hasMatch();
}

} // namespace

SysfsPowerMonitor::SysfsPowerMonitor(const QString& root, QObject* parent) : m_root(root)
{
    setParent(parent);
    auto* devices = new UdevMonitor("udev", {"power_supply"}, this);
    connect(devices, &UdevMonitor::deviceChanged, this, [this] { emit changed(); });
}

SysfsPowerMonitor::~SysfsPowerMonitor() = default;

float SysfsPowerMonitor::chargeLimit(const QString& root, const QString& name)
{
    if (name.isEmpty() || !isPlainFileName(name))
        return 100;
    bool ok = false;
    const int limit = readText(root + QLatin1Char('/') + name + QStringLiteral("/charge_control_end_threshold")).toInt(&ok);
    return ok && limit >= 1 && limit <= 100 ? float(limit) : 100.0f;
}

int SysfsPowerMonitor::cycleCount(const QString& root, const QString& name)
{
    if (name.isEmpty() || !isPlainFileName(name))
        return -1;
    bool ok = false;
    const int cycles = readText(root + QLatin1Char('/') + name + QStringLiteral("/cycle_count")).toInt(&ok);
    return ok && cycles >= 0 ? cycles : -1;
}

double SysfsPowerMonitor::health(const QString& root, const QString& name)
{
    if (name.isEmpty() || !isPlainFileName(name))
        return -1;
    const QString base = root + QLatin1Char('/') + name + QLatin1Char('/');
    for (const char* kind : {"energy", "charge"}) {
        bool okFull = false, okDesign = false;
        const double full = readText(base + QLatin1String(kind) + QStringLiteral("_full")).toDouble(&okFull);
        const double design = readText(base + QLatin1String(kind) + QStringLiteral("_full_design")).toDouble(&okDesign);
        if (okFull && okDesign && full >= 1 && design >= 1)
            return std::min(full / design, 1.0);
    }
    return -1;
}

PowerReading SysfsPowerMonitor::read() const
{
    PowerReading r;
    const QDir dir(m_root);
    if (!dir.exists()) {
        r.error = QStringLiteral("no power-supply folder");
        return r;
    }
    QString battery;
    bool mainsOnline = false;
    bool anyMains = false;
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString base = dir.filePath(name) + QLatin1Char('/');
        const QString type = readText(base + QStringLiteral("type"));
        if (type == QLatin1String("Mains")) {
            anyMains = true;
            mainsOnline = mainsOnline || readText(base + QStringLiteral("online")) == QLatin1String("1");
        } else if (type == QLatin1String("Battery") && battery.isEmpty()
                   && readText(base + QStringLiteral("scope")) != QLatin1String("Device")
                   && readText(base + QStringLiteral("present")) != QLatin1String("0")) {
            battery = name;
        }
    }
    if (battery.isEmpty()) {
        r.status = PowerReading::Status::noBattery;
        return r;
    }
    const QString base = dir.filePath(battery) + QLatin1Char('/');
    bool ok = false;
    const double capacity = readText(base + QStringLiteral("capacity")).toDouble(&ok);
    if (!ok) {
        r.error = QStringLiteral("the battery reports no level");
        return r;
    }
    const QString status = readText(base + QStringLiteral("status"));
    r.status = PowerReading::Status::ok;
    r.info.currentCapacity = float(capacity);
    r.info.isCharging = status == QLatin1String("Charging");
    r.info.isPluggedIn = anyMains ? mainsOnline : status != QLatin1String("Discharging");
    r.info.timeToFullCharge = readText(base + QStringLiteral("time_to_full_now")).toLongLong() / 60;
    r.info.maxCapacity = chargeLimit(m_root, battery);
    r.info.isDischarging = status == QLatin1String("Discharging");
    r.info.cycleCount = cycleCount(m_root, battery);
    r.info.health = health(m_root, battery);
    // power_now in microwatts, else current (µA) times voltage (µV).
    bool okPower = false, okCurrent = false, okVoltage = false;
    const double power = readText(base + QStringLiteral("power_now")).toDouble(&okPower);
    const double current = readText(base + QStringLiteral("current_now")).toDouble(&okCurrent);
    const double voltage = readText(base + QStringLiteral("voltage_now")).toDouble(&okVoltage);
    if (okPower && std::isfinite(power))
        r.info.energyRate = std::abs(power) / 1e6;
    else if (okCurrent && okVoltage && std::isfinite(current * voltage))
        r.info.energyRate = std::abs(current * voltage) / 1e12;
    return r;
}

} // namespace tindral
