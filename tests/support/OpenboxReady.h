#pragma once

// Included after Qt's headers: Xlib's macros clash with them.
#include <X11/Xlib.h>

namespace tindral::test {

// Whether openbox has finished starting on `display`. It claims the screen (the "WM_S0"
// selection, `_NET_SUPPORTING_WM_CHECK`) before it has, and a window mapped in between is
// never managed; it names its theme on the root window (`_OB_THEME`) once it has loaded it,
// after which a window mapped is managed.
inline bool openboxReady(Display* display)
{
    if (!display || XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_OB_THEME", False),
                                          0, 0, False, AnyPropertyType, &type, &format, &n, &after, &data) == Success
                       && type != None;
    if (data)
        XFree(data);
    return named;
}

} // namespace tindral::test
