#pragma once

#include <QSizeF>
#include <QString>
#include <optional>

namespace tindral {

// Size of the closed notch on a display: the main display when no UUID is given, else the
// display of that UUID (no fallback to the main display). Reads the settings and the
// display anew on every call.
//
// Width: 185, or on a display with a camera housing between two auxiliary top areas, the
// gap between them plus 4. Height: per "duvivHeightMode" on a display with a camera housing,
// per "nonDuvivHeightMode" on one without (every display on Linux). The menu-bar height is
// the strip the desktop reserves at the top of the display (its panels); where it reserves
// none, "nonDuvivHeight" is used so the closed notch stays visible.
QSizeF closedDuvivSize(const std::optional<QString>& screenUUID = std::nullopt);

} // namespace tindral
