#include "BatteryMenu.h"

#include <QStandardPaths>
#include <cmath>

namespace tindral::batterymenu {

namespace {

QString whole(float v)
{
    return QString::number(qint64(std::isfinite(v) ? std::trunc(v) : 0));
}

struct Entry {
    const char* desktop;          // as named in XDG_CURRENT_DESKTOP, lower case
    QStringList command;
};

const QList<Entry>& table()
{
    static const QList<Entry> t = {
        {"gnome", {"gnome-control-center", "power"}},
        {"unity", {"gnome-control-center", "power"}},
        {"budgie", {"gnome-control-center", "power"}},
        {"kde", {"systemsettings", "kcm_powerdevilprofilesconfig"}},
        {"kde", {"kcmshell5", "powerdevilprofilesconfig"}},
        {"xfce", {"xfce4-power-manager-settings"}},
        {"mate", {"mate-power-preferences"}},
        {"x-cinnamon", {"cinnamon-settings", "power"}},
        {"lxqt", {"lxqt-config-powermanagement"}},
    };
    return t;
}

bool installed(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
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
    const QStringList names = currentDesktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& name : names)
        for (const Entry& e : table())
            if (name == QLatin1String(e.desktop) && exists(e.command.first()))
                return e.command;
    return {};
}

QStringList settingsCommand()
{
    return settingsCommand(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), installed);
}

} // namespace tindral::batterymenu
