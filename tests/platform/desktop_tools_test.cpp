/*
 * Checks which program and arguments open a desktop tool, given the tool, the desktop's name and a
 * predicate that says which programs exist. Each row of the table is passed to command(), with the
 * predicates standing in for the installed programs. An empty list means there is nothing to
 * start.
 */
#include "platform/DesktopTools.h"

#include <gtest/gtest.h>

using namespace tindral;
using namespace tindral::desktoptools;

namespace {

bool everything(const QString&)
{
    return true;
}
// Hides the first choice for two KDE tools: the system monitor then falls back to ksysguard, while
// disk usage has no other program and gives an empty list.
bool noFilelight(const QString& p)
{
    return p != QLatin1String("filelight") && p != QLatin1String("plasma-systemmonitor");
}
bool nothing(const QString&)
{
    return false;
}

} // namespace

TEST(DesktopTools, ToolsFromAFixedTable)
{
    struct Row {
        Tool tool;
        const char* desktop;
        bool (*exists)(const QString&);
        QStringList expected;
    };
    // The name may be a colon-separated list: ubuntu:GNOME gets the GNOME program.
    const Row rows[] = {
        {Tool::powerSettings, "GNOME", everything, {"gnome-control-center", "power"}},
        {Tool::diskUsage, "ubuntu:GNOME", everything, {"baobab"}},
        {Tool::systemMonitor, "GNOME", everything, {"gnome-system-monitor"}},
        {Tool::powerSettings, "KDE", everything, {"systemsettings", "kcm_powerdevilprofilesconfig"}},
        {Tool::diskUsage, "KDE", everything, {"filelight"}},
        {Tool::systemMonitor, "KDE", everything, {"plasma-systemmonitor"}},
        {Tool::systemMonitor, "KDE", noFilelight, {"ksysguard"}},
        {Tool::diskUsage, "KDE", noFilelight, {}},
        {Tool::systemMonitor, "XFCE", everything, {"xfce4-taskmanager"}},
        {Tool::diskUsage, "MATE", everything, {"mate-disk-usage-analyzer"}},
        {Tool::systemMonitor, "X-Cinnamon", everything, {"gnome-system-monitor"}},
        {Tool::diskUsage, "GNOME", nothing, {}},
        {Tool::systemMonitor, "", everything, {}},
        {Tool::systemMonitor, "openbox", everything, {}},
        // The desktop's name only picks a row; it never becomes part of the command.
        {Tool::systemMonitor, "gnome-system-monitor;rm -rf ~", everything, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(command(r.tool, QString::fromLatin1(r.desktop), r.exists), r.expected) << r.desktop;
}
