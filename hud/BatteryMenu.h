#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tindral {

// The battery popover's content and its link to the desktop's power settings.
namespace batterymenu {

struct Line {
    QString text;
    QString symbol;   // empty: no symbol
    bool operator==(const Line&) const = default;
};

struct Values {
    bool isPluggedIn = false;
    bool isCharging = false;
    float levelBattery = 0;     // percent
    float maxCapacity = 0;      // percent
    int timeToFullCharge = 0;   // minutes
    bool isInLowPowerMode = false;
};

// The status lines in order: the charge limit always; low power, charging, plugged in
// when they hold; the time to full charge when above 0; "Charging on Hold: Desktop Mode"
// when plugged in, not charging and at 80 % or more.
QList<Line> lines(const Values& v);
// The header's level: a whole number, then "%".
QString levelText(float level);

// The program and arguments that open the power settings of the desktop named by
// `currentDesktop` (XDG_CURRENT_DESKTOP, colon-separated), from a fixed table; the first
// entry whose program `exists` says is installed. Empty when the desktop has none: the
// link is then hidden. Nothing of the outside text goes into the command.
QStringList settingsCommand(const QString& currentDesktop, bool (*exists)(const QString& program));
// The same for this session (its desktop and installed programs).
QStringList settingsCommand();

} // namespace batterymenu

} // namespace tindral
