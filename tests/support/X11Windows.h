#pragma once

// Included after Qt's headers: Xlib's macros clash with them.
#include <QByteArray>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tindral::test {

// Whether a viewable window of that title exists at or below `w` on the display.
inline bool viewableWindowTitled(Display* d, Window w, const QByteArray& title)
{
    XWindowAttributes attrs;
    if (XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            const bool match = title == name;
            XFree(name);
            if (match)
                return true;
        }
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = viewableWindowTitled(d, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

} // namespace tindral::test
