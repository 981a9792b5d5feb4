#pragma once

#include <QString>
#include <QStringList>

namespace tindral {

// The desktop's own tools that the notch links to: its power settings, a disk-usage viewer
// and a system monitor, each from a fixed table per desktop.
namespace desktoptools {

enum class Tool { powerSettings, diskUsage, systemMonitor };

// The program and arguments that start `tool` on the desktop named by `currentDesktop`
// (XDG_CURRENT_DESKTOP, colon-separated names, any case): the first entry of the table for
// one of those desktops whose program `exists` says is installed. Empty when the desktop is
// not in the table or none of its programs is installed. Nothing of the outside text goes
// into the command: the desktop's name only picks a row.
QStringList command(Tool tool, const QString& currentDesktop, bool (*exists)(const QString& program));
// The same for this session (its desktop and the programs on PATH).
QStringList command(Tool tool);

// Starts this session's command for `tool` detached, as an argument list (never through a
// shell). false when the desktop has none or it could not start.
bool open(Tool tool);

} // namespace desktoptools

} // namespace tindral
