#pragma once

#include "app/AppDelegate.h"
#include "app/NotchWindows.h"
#include "shell/DragDetector.h"
#include "platform/DragEventSource.h"
#include "platform/ScreenLockMonitor.h"

#include <QQmlApplicationEngine>
#include <memory>

namespace tindral::test {

// The application as it starts for a user: real notch windows on the X server, the real
// drag detectors and the X11 drag events of other programs.
inline std::unique_ptr<AppDelegate> launchWithRealWindows(QQmlApplicationEngine& engine, ScreenLockMonitor& lock)
{
    AppDelegate::Services s;
    s.makeDragDetector = [](QRectF region) { return std::make_unique<DragDetector>(region); };
    s.dragEvents = &DragEventSource::shared();
    auto delegate = std::make_unique<AppDelegate>(std::make_unique<SkyLightWindowFactory>(&engine), &lock, &engine, s);
    delegate->applicationDidFinishLaunching();
    return delegate;
}

} // namespace tindral::test
