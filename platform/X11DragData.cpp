#include "X11DragData.h"

#include "platform/X11DragEventSource.h"

#include <QElapsedTimer>

#include <poll.h>

#include "platform/X11ErrorTrap.h"
#include <X11/Xatom.h>

namespace tindral::x11 {

namespace {

// Waits for the next event of `window` matching `type` (and `property`, for property
// notices), or gives up after `timeoutMs`.
bool waitFor(Display* d, Window window, int type, Atom property, XEvent* out, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        while (XPending(d) > 0) {
            XNextEvent(d, out);
            if (out->xany.window != window || out->type != type)
                continue;
            if (type == PropertyNotify && (out->xproperty.atom != property || out->xproperty.state != PropertyNewValue))
                continue;
            return true;
        }
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, int(left));
    }
}

// The property's type and length in bytes, without reading it.
bool propertyShape(Display* d, Window w, Atom property, Atom* type, qint64* bytes)
{
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, type, &format, &items, &after, &data) != Success)
        return false;
    if (data)
        XFree(data);
    *bytes = qint64(after);
    return true;
}

// Reads and deletes the whole property (its items as bytes; 32-bit items come as longs).
QByteArray takeProperty(Display* d, Window w, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    QByteArray out;
    if (XGetWindowProperty(d, w, property, 0, 0x7fffffff / 4, True, AnyPropertyType, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
        const qsizetype unit = format == 32 ? qsizetype(sizeof(long)) : format / 8;
        out = QByteArray(reinterpret_cast<const char*>(data), qsizetype(items) * unit);
        XFree(data);
    }
    return out;
}

} // namespace

std::optional<DragDataRead> readDragData(const QString& format, qint64 limit, int timeoutMs, unsigned long over)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return std::nullopt;
    adoptDisplay(d);
    struct Closer {
        Display* d;
        Window w = 0;
        ~Closer()
        {
            if (w)
                XDestroyWindow(d, w);
            releaseDisplay(d);
            XCloseDisplay(d);
        }
    } closer{d};

    const Atom selection = XInternAtom(d, "XdndSelection", False);
    const Window owner = XGetSelectionOwner(d, selection);
    if (owner == 0 || X11DragEventSource::isOwnWindow(owner))
        return std::nullopt;
    const Atom target = XInternAtom(d, format.toLatin1().constData(), False);
    const Atom property = XInternAtom(d, "TINDRAL_DRAG_DATA", False);
    const Atom incr = XInternAtom(d, "INCR", False);
    // An unmapped child of the window under the drag, on this connection, so that the answer
    // comes here; the root when that window is gone.
    Window w = 0;
    if (over) {
        ErrorTrap trap(d);
        w = XCreateSimpleWindow(d, Window(over), -10, -10, 1, 1, 0, 0, 0);
        if (!trap.sync().isEmpty())
            w = 0;
    }
    if (!w)
        w = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
    closer.w = w;
    XSelectInput(d, w, PropertyChangeMask);
    XConvertSelection(d, selection, target, property, w, CurrentTime);
    XFlush(d);

    DragDataRead read;
    XEvent e;
    if (!waitFor(d, w, SelectionNotify, 0, &e, timeoutMs) || e.xselection.property == 0)
        return read;   // unavailable
    Atom type = 0;
    qint64 stated = 0;
    if (!propertyShape(d, w, property, &type, &stated))
        return read;
    if (type != incr) {
        read.size = stated;
        if (stated > limit) {
            XDeleteProperty(d, w, property);
            XFlush(d);
            read.result = DragDataRead::Result::tooLarge;
            return read;
        }
        read.bytes = takeProperty(d, w, property);
        read.result = DragDataRead::Result::ok;
        return read;
    }
    // An incremental transfer: its property holds a lower bound of the size.
    const QByteArray bound = takeProperty(d, w, property);   // deleting it starts the transfer
    if (bound.size() >= qsizetype(sizeof(long)))
        read.size = qint64(*reinterpret_cast<const long*>(bound.constData()));
    if (read.size > limit) {
        // The window goes with this connection; the source gives up on its own.
        read.result = DragDataRead::Result::tooLarge;
        return read;
    }
    XFlush(d);
    while (true) {
        if (!waitFor(d, w, PropertyNotify, property, &e, timeoutMs))
            return DragDataRead{};   // unavailable
        const QByteArray chunk = takeProperty(d, w, property);
        XFlush(d);
        if (chunk.isEmpty())
            break;
        if (qint64(read.bytes.size()) + chunk.size() > limit) {
            read.size = qint64(read.bytes.size()) + chunk.size();
            read.bytes.clear();
            read.result = DragDataRead::Result::tooLarge;
            return read;
        }
        read.bytes += chunk;
    }
    read.size = read.bytes.size();
    read.result = DragDataRead::Result::ok;
    return read;
}

} // namespace tindral::x11
