/*
 * Checks the battery menu's text lines, the choice of the power settings command, and the
 * popover's closing by hover. The first two are plain functions of their arguments, so they need
 * no clock or fixture. The popover keeps its open state in two places, its own model and the
 * window's, and the test moves the clock to see both change together.
 */
#include "TestSupport.h"
#include "hud/BatteryMenu.h"
#include "hud/VessaBatteryViewModel.h"
#include "shell/VessaViewModel.h"

using namespace tindral;
using namespace tindral::batterymenu;

namespace {
// Reduces the lines to their texts, so the tests compare wording and order and nothing else a line
// carries.
QStringList texts(const QList<Line>& lines)
{
    QStringList out;
    for (const Line& l : lines)
        out.append(l.text);
    return out;
}
} // namespace

TEST(BatteryMenu, StatusLines)
{
    struct Row {
        const char* what;
        // Filled by position, with the time before the low-power flag, which is the reverse of
        // BatteryInfo.
        Values values;
        QStringList expected;
    };
    // The hold line needs a charger, no charging and a level of at least 80, compared before
    // rounding: 79.9 gives none. A time line appears for 35 but not for 0 or -1.
    const Row rows[] = {
        {"on battery", {false, false, 57.9f, 100, 0, false}, {"Max Capacity: 100%"}},
        {"charging with a time", {true, true, 40, 80, 35, false},
         {"Max Capacity: 80%", "Charging", "Plugged In", "Time to Full Charge: 35 min"}},
        {"time 0 or -1 gives no line", {true, true, 40, 100, -1, false}, {"Max Capacity: 100%", "Charging", "Plugged In"}},
        {"on hold at 79.9", {true, false, 79.9f, 100, 0, false}, {"Max Capacity: 100%", "Plugged In"}},
        {"on hold at 80", {true, false, 80, 100, 0, false},
         {"Max Capacity: 100%", "Plugged In", "Charging on Hold: Desktop Mode"}},
        {"low power", {false, false, 50, 100, 0, true}, {"Max Capacity: 100%", "Low Power Mode"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(texts(lines(row.values)), row.expected);
    }
    // The fraction is cut off, as in the status model's log.
    EXPECT_EQ(levelText(57.9f), "57%");
}

namespace {
// This and the next two answer the question whether a program is there, so the result does not
// depend on the machine running the test.
bool everything(const QString&)
{
    return true;
}
bool onlyKcmshell(const QString& p)
{
    return p == QLatin1String("kcmshell5");
}
bool nothing(const QString&)
{
    return false;
}
} // namespace

TEST(BatteryMenu, SettingsCommandFromAFixedTable)
{
    EXPECT_EQ(settingsCommand("GNOME", everything), (QStringList{"gnome-control-center", "power"}));
    // The desktop name may be a list separated by colons, and one known entry is enough.
    EXPECT_EQ(settingsCommand("ubuntu:GNOME", everything), (QStringList{"gnome-control-center", "power"}));
    EXPECT_EQ(settingsCommand("KDE", everything), (QStringList{"systemsettings", "kcm_powerdevilprofilesconfig"}));
    // The second choice for KDE, taken when systemsettings is not found. The module's name differs
    // between the two programs.
    EXPECT_EQ(settingsCommand("KDE", onlyKcmshell), (QStringList{"kcmshell5", "powerdevilprofilesconfig"}));
    EXPECT_EQ(settingsCommand("XFCE", everything), (QStringList{"xfce4-power-manager-settings"}));
    // A known desktop without its program gives an empty command, the same as an unknown desktop.
    EXPECT_TRUE(settingsCommand("GNOME", nothing).isEmpty());
    EXPECT_TRUE(settingsCommand("", everything).isEmpty());
    // Outside text never becomes part of the command.
    EXPECT_TRUE(settingsCommand("gnome-control-center;rm -rf ~", everything).isEmpty());
}

namespace {
class BatteryPopover : public tindral::test::ShellFixture {};
} // namespace

TEST_F(BatteryPopover, ClosesAfterThePointerLeavesAndMirrorsTheWindow)
{
    VessaViewModel vm(std::nullopt);
    VessaBatteryViewModel battery;
    // Links the popover to the window, whose flag must follow each opening and closing.
    battery.setVm(&vm);
    battery.togglePopupMenu();
    EXPECT_TRUE(battery.showPopupMenu());
    EXPECT_TRUE(vm.isBatteryPopoverActive());

    // Never entered: no timer closes it.
    clock.advance(2);
    EXPECT_TRUE(battery.showPopupMenu());

    // Leaves and comes back within 0.35 s: stays.
    battery.popoverHoverChanged(true);
    battery.popoverHoverChanged(false);
    clock.advance(0.2);
    // Coming back after 0.2 s cancels the pending close; otherwise it would fall within the second
    // that follows.
    battery.popoverHoverChanged(true);
    clock.advance(1);
    EXPECT_TRUE(battery.showPopupMenu());

    // Leaves for good: closes 0.35 s later.
    battery.popoverHoverChanged(false);
    clock.advance(0.34);
    EXPECT_TRUE(battery.showPopupMenu());
    // Together 0.36 s since the pointer left, just past the limit.
    clock.advance(0.02);
    EXPECT_FALSE(battery.showPopupMenu());
    EXPECT_FALSE(vm.isBatteryPopoverActive());

    battery.togglePopupMenu();
    // Closes at once, without hover or delay, and clears the window's flag too.
    battery.dismiss();
    EXPECT_FALSE(vm.isBatteryPopoverActive());
}
