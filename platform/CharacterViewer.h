#pragma once

#include <QString>
#include <QStringList>

namespace tindral {

// The desktop's character picker (GNOME Characters, else KDE's character selector), found by
// its desktop-entry id and started through the application registry: an argument list from
// its entry, never a shell.
namespace characterviewer {

// The ids looked for, in order of preference.
const QStringList& candidateIds();
// The installed picker's id; empty when none is installed.
QString installedId();
bool isAvailable();
// Starts it; false when none is installed or it could not be started.
bool open();

} // namespace characterviewer

} // namespace tindral
