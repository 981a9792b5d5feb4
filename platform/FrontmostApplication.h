#pragma once

#include "SharedInstance.h"

#include <QString>
#include <optional>

namespace tindral {

// The application whose window has the keyboard.
struct FrontmostApp {
    QString id;      // desktop-entry id, empty when none is known
    QString name;    // its name, empty when none is known
    bool isSelf = false;   // one of this application's own windows
};

// Which application is in front. The X11 back end reads the window manager's active window
// (_NET_ACTIVE_WINDOW) and names it by its _GTK_APPLICATION_ID or WM_CLASS through the
// application registry; windows of Wayland-native programs are not seen, so there is no
// answer for them.
class FrontmostApplication : public SharedInstance<FrontmostApplication> {
public:
    virtual ~FrontmostApplication() = default;
    // nullopt when no window is active or it cannot be read.
    virtual std::optional<FrontmostApp> current() const = 0;
    // Brings the newest window of the process `pid` to the front, as a pager would (the
    // window manager's _NET_ACTIVE_WINDOW request for the last client in its list whose
    // _NET_WM_PID is `pid`). false when no such window is known or pid is not a process id.
    virtual bool activate(qint64 /*pid*/) { return false; }

    static FrontmostApplication* createShared();
};

class X11FrontmostApplication : public FrontmostApplication {
public:
    std::optional<FrontmostApp> current() const override;
    bool activate(qint64 pid) override;
};

} // namespace tindral
