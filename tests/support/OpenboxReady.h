#pragma once

// Included after Qt's headers: Xlib's macros clash with them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tindral::test {

// Whether openbox has finished starting on a display, asked again at each call until it has.
// It claims the screen (the "WM_S0" selection, `_NET_SUPPORTING_WM_CHECK`) and names its
// theme on the root window (`_OB_THEME`) before it handles what comes to it: a window
// mapped in between is never managed. Nor does the theme's name tell which openbox set
// it: one that has ended leaves it on the display. What tells is an answer: the frame
// extents openbox sets on a window of the probe's that asks for them
// (`_NET_REQUEST_FRAME_EXTENTS`), asked again until answered since what reaches openbox
// before it handles anything is dropped. Once answered, a window mapped is managed.
class OpenboxProbe {
public:
    explicit OpenboxProbe(Display* display) : m_display(display)
    {
        if (!display)
            return;
        m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        m_extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
        m_request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        m_screen = XInternAtom(display, "WM_S0", False);
    }
    ~OpenboxProbe()
    {
        if (m_window) {
            XDestroyWindow(m_display, m_window);
            XFlush(m_display);
        }
    }
    OpenboxProbe(const OpenboxProbe&) = delete;
    OpenboxProbe& operator=(const OpenboxProbe&) = delete;

    bool ready()
    {
        if (!m_window || XGetSelectionOwner(m_display, m_screen) == None)
            return false;
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, m_window, m_extents, 0, 4, False, AnyPropertyType, &type, &format, &n, &after,
                           &data);
        if (data)
            XFree(data);
        if (type != None)
            return true;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = m_window;
        e.xclient.message_type = m_request;
        e.xclient.format = 32;
        XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &e);
        XFlush(m_display);
        return false;
    }

private:
    Display* m_display = nullptr;
    Window m_window = 0;
    Atom m_extents = None;
    Atom m_request = None;
    Atom m_screen = None;
};

} // namespace tindral::test
