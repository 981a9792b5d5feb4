#include "DesktopTools.h"

#include "DesktopSettings.h"

#include <QList>
#include <QProcess>
#include <QStandardPaths>

namespace tindral::desktoptools {

namespace {

struct Entry {
    const char* desktop;   // as named in XDG_CURRENT_DESKTOP, lower case
    Tool tool;
    QStringList command;
};

// In order of preference within a desktop and tool. The power settings are the settings
// program's own page (desktopsettings), not a table row here.
const QList<Entry>& table()
{
    static const QList<Entry> t = {
        {"gnome", Tool::diskUsage, {"baobab"}},
        {"gnome", Tool::systemMonitor, {"gnome-system-monitor"}},
        {"unity", Tool::diskUsage, {"baobab"}},
        {"unity", Tool::systemMonitor, {"gnome-system-monitor"}},
        {"budgie", Tool::diskUsage, {"baobab"}},
        {"budgie", Tool::systemMonitor, {"gnome-system-monitor"}},
        {"kde", Tool::diskUsage, {"filelight"}},
        {"kde", Tool::systemMonitor, {"plasma-systemmonitor"}},
        {"kde", Tool::systemMonitor, {"ksysguard"}},
        {"xfce", Tool::diskUsage, {"baobab"}},
        {"xfce", Tool::systemMonitor, {"xfce4-taskmanager"}},
        {"mate", Tool::diskUsage, {"mate-disk-usage-analyzer"}},
        {"mate", Tool::diskUsage, {"baobab"}},
        {"mate", Tool::systemMonitor, {"mate-system-monitor"}},
        {"x-cinnamon", Tool::diskUsage, {"baobab"}},
        {"x-cinnamon", Tool::systemMonitor, {"gnome-system-monitor"}},
        {"lxqt", Tool::diskUsage, {"filelight"}},
        {"lxqt", Tool::diskUsage, {"baobab"}},
        {"lxqt", Tool::systemMonitor, {"qps"}},
    };
    return t;
}

bool installed(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

QStringList command(Tool tool, const QString& currentDesktop, bool (*exists)(const QString&))
{
    if (tool == Tool::powerSettings)
        return desktopsettings::command(desktopsettings::Page::power, currentDesktop, exists);
    const QStringList names = currentDesktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& name : names)
        for (const Entry& e : table())
            if (e.tool == tool && name == QLatin1String(e.desktop) && exists(e.command.first()))
                return e.command;
    return {};
}

QStringList command(Tool tool)
{
    return command(tool, qEnvironmentVariable("XDG_CURRENT_DESKTOP"), installed);
}

bool open(Tool tool)
{
    const QStringList c = command(tool);
    return !c.isEmpty() && QProcess::startDetached(c.first(), c.mid(1));
}

} // namespace tindral::desktoptools
