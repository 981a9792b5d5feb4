/*
 * Turns a set of battery values into the popover's rows and header text, and finds the command
 * behind its settings link. The text functions keep no state, so the same values give the same
 * rows; choosing the settings program is left to desktoptools.
 */
#include "BatteryMenu.h"

#include "platform/DesktopTools.h"

#include <cmath>

namespace tindral::batterymenu {

namespace {

QString whole(float v)
{
    // Drops the fraction instead of rounding, so 99.9 reads 99. NaN and infinity become 0 first,
    // because converting them to an integer is undefined.
    return QString::number(qint64(std::isfinite(v) ? std::trunc(v) : 0));
}

} // namespace

QList<Line> lines(const Values& v)
{
    QList<Line> out;
    out.append({QStringLiteral("Max Capacity: ") + whole(v.maxCapacity) + QLatin1Char('%'), QString()});
    if (v.isInLowPowerMode)
        out.append({QStringLiteral("Low Power Mode"), QStringLiteral("bolt.circle")});
    if (v.isCharging)
        out.append({QStringLiteral("Charging"), QStringLiteral("bolt.fill")});
    if (v.isPluggedIn)
        out.append({QStringLiteral("Plugged In"), QStringLiteral("powerplug.fill")});
    if (v.timeToFullCharge > 0)
        out.append({QStringLiteral("Time to Full Charge: ") + QString::number(v.timeToFullCharge) + QStringLiteral(" min"),
                    QStringLiteral("clock")});
    // Tests the raw level, so 79.9 gives no row.
    if (v.isPluggedIn && !v.isCharging && v.levelBattery >= 80)
        out.append({QStringLiteral("Charging on Hold: Desktop Mode"), QStringLiteral("desktopcomputer")});
    return out;
}

QString levelText(float level)
{
    return whole(level) + QLatin1Char('%');
}

QStringList settingsCommand(const QString& currentDesktop, bool (*exists)(const QString&))
{
    return desktoptools::command(desktoptools::Tool::powerSettings, currentDesktop, exists);
}

QStringList settingsCommand()
{
    return desktoptools::command(desktoptools::Tool::powerSettings);
}

} // namespace tindral::batterymenu
