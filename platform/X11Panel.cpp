#include "X11Panel.h"

#include "Diagnostics.h"

#include <QGuiApplication>
#include <QVector>
#include <cstdlib>

#include "X11ErrorTrap.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace tindral::x11 {

namespace {

Display* display()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}

Atom atom(Display* d, const char* name)
{
    return XInternAtom(d, name, False);
}

void setAtomList(Display* d, Window w, const char* property, const QVector<const char*>& values)
{
    QVector<Atom> atoms;
    for (const char* v : values)
        atoms.push_back(atom(d, v));
    XChangeProperty(d, w, atom(d, property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.constData()), int(atoms.size()));
}

void sendClientMessage(Display* d, Window w, const char* type, long l0, long l1, long l2)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom(d, type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// Scale between the window's logical coordinates and X11 pixels.
qreal scaleOf(QWindow* w)
{
    return w ? w->devicePixelRatio() : 1.0;
}

QRegion toDevice(const QRegion& region, qreal scale)
{
    if (qFuzzyCompare(scale, 1.0))
        return region;
    QRegion out;
    for (const QRect& r : region)
        out += QRect((QPointF(r.topLeft()) * scale).toPoint(), (QSizeF(r.size()) * scale).toSize());
    return out;
}

} // namespace

bool available()
{
    return display() != nullptr;
}

void applyPanelTraits(QWindow* window)
{
    Display* d = display();
    if (!d || !window)
        return;
    const Window w = Window(window->winId());
    // A dock: kept above normal windows, not moved, not listed in taskbars or pagers.
    setAtomList(d, w, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    setAtomList(d, w, "_NET_WM_STATE",
                {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                 "_NET_WM_STATE_SKIP_PAGER"});
    const long allDesktops = 0xFFFFFFFF;
    XChangeProperty(d, w, atom(d, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&allDesktops), 1);
    if (window->isVisible()) {
        // A mapped window changes state through the window manager.
        for (const char* s : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                              "_NET_WM_STATE_SKIP_PAGER"})
            sendClientMessage(d, w, "_NET_WM_STATE", 1, long(atom(d, s)), 0);
    }
    XFlush(d);
}

void setInputRegion(QWindow* window, const QRegion& region)
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = app ? app->connection() : nullptr;
    if (!c || !window)
        return;
    QVector<xcb_rectangle_t> rects;
    for (const QRect& r : toDevice(region, scaleOf(window)))
        rects.push_back(xcb_rectangle_t{int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
    // On the application's own connection: sent with its next requests (the frame that follows
    // a change of the notch's size) or when its event loop next turns, not flushed on its own
    // at every frame.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window->winId()), 0, 0, uint32_t(rects.size()), rects.constData());
}

bool compositorRunning()
{
    Display* d = display();
    if (!d)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(d));
    return XGetSelectionOwner(d, atom(d, name.constData())) != None;
}

namespace {

// A window named by a property of the root window (format 32, type WINDOW), once its answer
// has come; None without it.
xcb_window_t windowProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    xcb_window_t window = XCB_NONE;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= 4)
        window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    free(reply);
    return window;
}

} // namespace

WId activeWindow()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* d = app ? app->display() : nullptr;
    xcb_connection_t* c = app ? app->connection() : nullptr;
    if (!d || !c)
        return 0;
    const xcb_window_t root = DefaultRootWindow(d);
    // Asked of the server once (the application keeps its one connection).
    static const Atom activeProperty = atom(d, "_NET_ACTIVE_WINDOW");
    static const Atom checkProperty = atom(d, "_NET_SUPPORTING_WM_CHECK");
    static const Atom screenSelection = atom(d, QStringLiteral("WM_S%1").arg(DefaultScreen(d)).toLatin1().constData());
    // The questions go out together, so the answers come in one round trip to the server:
    // the window manager's active window; whether a window manager holds the screen (one
    // that has gone leaves the property behind, naming a window it activated, which may be
    // gone too); the server's own focus, which tells who types where no window manager keeps
    // the property; and the window manager's check window, where a window manager parks the
    // keyboard when no window of its clients has it (openbox does): that is nobody's.
    const xcb_get_property_cookie_t activeAsked =
        xcb_get_property(c, 0, root, xcb_atom_t(activeProperty), XCB_ATOM_WINDOW, 0, 1);
    const xcb_get_selection_owner_cookie_t managerAsked = xcb_get_selection_owner(c, xcb_atom_t(screenSelection));
    const xcb_get_input_focus_cookie_t focusAsked = xcb_get_input_focus(c);
    const xcb_get_property_cookie_t checkAsked =
        xcb_get_property(c, 0, root, xcb_atom_t(checkProperty), XCB_ATOM_WINDOW, 0, 1);
    const xcb_window_t active = windowProperty(c, activeAsked);
    xcb_get_selection_owner_reply_t* managerReply = xcb_get_selection_owner_reply(c, managerAsked, nullptr);
    const bool managed = managerReply && managerReply->owner != XCB_NONE;
    free(managerReply);
    xcb_get_input_focus_reply_t* focusReply = xcb_get_input_focus_reply(c, focusAsked, nullptr);
    const xcb_window_t focus = focusReply ? focusReply->focus : xcb_window_t(XCB_NONE);
    free(focusReply);
    const xcb_window_t check = windowProperty(c, checkAsked);
    if (active != XCB_NONE && managed)
        return WId(active);
    if (focus != XCB_NONE && focus != XCB_INPUT_FOCUS_POINTER_ROOT && focus != root && focus != check)
        return WId(focus);
    return 0;
}

void focusWindow(WId window)
{
    Display* d = display();
    if (!d || window == 0)
        return;
    // Unmanaged windows are never activated by a window manager: the window takes the focus
    // itself. Should it go away, the keyboard returns to the window under the pointer. The
    // request is sent on and nothing waits for the server's answer (a window not shown yet
    // refuses the focus: nobody is told).
    x11::ErrorTrap trap(d);
    XSetInputFocus(d, Window(window), RevertToPointerRoot, CurrentTime);
}

namespace {
// Whether an EWMH window manager runs (it names its check window on the root).
bool windowManagerRunning(Display* d)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Window check = XGetWindowProperty(d, DefaultRootWindow(d), atom(d, "_NET_SUPPORTING_WM_CHECK"), 0, 1,
                                            False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                                 data && count == 1 && format == 32
                             ? Window(*reinterpret_cast<unsigned long*>(data))
                             : None;
    if (data)
        XFree(data);
    if (check == None)
        return false;
    // A window manager that has gone may leave the property behind, naming a window that no
    // longer exists: then nobody would answer an activation request. (The answer tells: no
    // wait for the server beyond it.)
    x11::ErrorTrap trap(d);
    XWindowAttributes attributes;
    return XGetWindowAttributes(d, check, &attributes) != 0;
}
} // namespace

void activateWindow(WId window)
{
    Display* d = display();
    if (!d || window == 0)
        return;
    if (windowManagerRunning(d)) {
        // Source 2: a pager-like request, which window managers honour.
        sendClientMessage(d, Window(window), "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
    } else {
        // Nobody answers that request: focus the window ourselves. Should it go away, the
        // keyboard returns to the window under the pointer, never to nothing.
        x11::ErrorTrap trap(d);
        XSetInputFocus(d, Window(window), RevertToPointerRoot, CurrentTime);
    }
    XFlush(d);
}

WId inputFocus()
{
    Display* d = display();
    if (!d)
        return 0;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus == None || focus == PointerRoot ? 0 : WId(focus);
}

bool isViewable(WId window)
{
    Display* d = display();
    if (!d || window == 0)
        return false;
    x11::ErrorTrap trap(d);
    XWindowAttributes attributes;
    const bool known = XGetWindowAttributes(d, Window(window), &attributes) != 0;
    return known && attributes.map_state == IsViewable;
}

void focusPointerRoot()
{
    Display* d = display();
    if (!d)
        return;
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XFlush(d);
}

void raise(WId window)
{
    Display* d = display();
    if (!d || window == 0)
        return;
    XRaiseWindow(d, Window(window));
    XFlush(d);
}

QRegion inputRegion(QWindow* window)
{
    Display* d = display();
    if (!d || !window)
        return {};
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(d, Window(window->winId()), ShapeInput, &count, &ordering);
    QRegion out;
    for (int i = 0; i < count; ++i)
        out += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects)
        XFree(rects);
    return out;
}

} // namespace tindral::x11
