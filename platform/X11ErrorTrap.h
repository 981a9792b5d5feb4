#pragma once

#include <QList>

#include <X11/Xlib.h>

// Include this header after every Qt header: Xlib defines macros (Bool, None, Status…)
// that clash with them.

namespace tindral::x11 {

// Xlib reports protocol errors through one process-wide handler, whose default ends the
// process. Displays that Tindral opens itself are adopted here: their errors never reach
// the default handler. The errors of requests sent while an ErrorTrap is alive for a display
// are the trap's: collected for the caller while it lives, dropped when they come after it
// has ended. Other errors of adopted displays are logged as warnings; errors of displays
// that were not adopted go to the handler that was installed before. A trap by itself never
// waits for the server (a round trip): only sync() does, for a caller that needs the answer.
void adoptDisplay(Display* display);
void releaseDisplay(Display* display);

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far and returns the
    // errors they caused (and clears them).
    QList<XErrorEvent> sync();

private:
    Display* m_display;
};

} // namespace tindral::x11
