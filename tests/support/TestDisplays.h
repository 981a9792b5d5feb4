#pragma once

#include "platform/ScreenInfo.h"

#include <QRectF>

namespace tindral::testdisplays {

// A laptop panel with a camera housing: 1512 by 982 points, the housing 211 points wide
// between two 650.5-point strips at the top.
inline ScreenDescription housingPanel()
{
    ScreenDescription s;
    s.name = QStringLiteral("eDP-1");
    s.frame = QRectF(0, 0, 1512, 982);
    s.visibleFrame = QRectF(0, 37, 1512, 945);
    s.safeAreaTopInset = 38;
    s.auxiliaryTopLeftArea = QRectF(0, 0, 650.5, 37);
    s.auxiliaryTopRightArea = QRectF(861.5, 0, 650.5, 37);
    s.manufacturer = QStringLiteral("Built-in");
    s.model = QStringLiteral("Panel");
    s.serialNumber = QStringLiteral("0001");
    return s;
}

// An external 2560 by 1440 monitor without a housing, its left edge at `x`.
inline ScreenDescription externalMonitor(double x = 1512)
{
    ScreenDescription s;
    s.name = QStringLiteral("DP-1");
    s.frame = QRectF(x, 0, 2560, 1440);
    s.visibleFrame = QRectF(x, 32, 2560, 1408);
    s.manufacturer = QStringLiteral("Dell Inc.");
    s.model = QStringLiteral("DELL U2720Q");
    s.serialNumber = QStringLiteral("8J3K2Q3");
    return s;
}

} // namespace tindral::testdisplays
