#include "FrontmostApplication.h"

#include "ApplicationRegistry.h"
#include "X11Panel.h"

#include <QGuiApplication>
#include <QWindow>

#include "X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <limits>
#include <unistd.h>

namespace tindral {

FrontmostApplication* FrontmostApplication::createShared()
{
    return new X11FrontmostApplication();
}

namespace {

Display* display()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}

// The raw bytes of a window property of 8-bit format; empty when absent.
QByteArray property8(Display* d, Window w, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QByteArray out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 8)
        out = QByteArray(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return out;
}

long windowPid(Display* d, Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// The managed client windows, oldest mapped first (_NET_CLIENT_LIST of the root window).
QList<Window> clientWindows(Display* d)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QList<Window> out;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0, 4096, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            out.append(Window(windows[i]));
    }
    if (data)
        XFree(data);
    return out;
}

} // namespace

bool X11FrontmostApplication::activate(qint64 pid)
{
    // Process ids are positive and fit the kernel's 32-bit pid type.
    if (pid <= 0 || pid > std::numeric_limits<qint32>::max())
        return false;
    Display* d = display();
    if (!d)
        return false;
    Window target = 0;
    {
        x11::ErrorTrap trap(d);
        const QList<Window> clients = clientWindows(d);
        for (auto it = clients.crbegin(); it != clients.crend() && !target; ++it)
            if (windowPid(d, *it) == long(pid))
                target = *it;
        trap.sync();
    }
    if (!target)
        return false;
    x11::activateWindow(WId(target));
    return true;
}

std::optional<FrontmostApp> X11FrontmostApplication::current() const
{
    Display* d = display();
    if (!d)
        return std::nullopt;
    const WId active = x11::activeWindow();
    if (!active)
        return std::nullopt;
    for (QWindow* w : QGuiApplication::allWindows()) {
        if (w->handle() && w->winId() == active)
            return FrontmostApp{{}, {}, true};
    }
    x11::ErrorTrap trap(d);
    const Window w = Window(active);
    if (windowPid(d, w) == long(::getpid()))
        return FrontmostApp{{}, {}, true};

    // Candidate ids: the GTK application id, then WM_CLASS's class and instance names.
    QStringList candidates;
    const QByteArray gtkId = property8(d, w, "_GTK_APPLICATION_ID");
    if (!gtkId.isEmpty())
        candidates << QString::fromUtf8(gtkId);
    const QList<QByteArray> wmClass = property8(d, w, "WM_CLASS").split('\0');
    QString className;
    if (wmClass.size() >= 2 && !wmClass.at(1).isEmpty()) {
        className = QString::fromLocal8Bit(wmClass.at(1));
        candidates << className << className.toLower();
    }
    if (!wmClass.isEmpty() && !wmClass.at(0).isEmpty())
        candidates << QString::fromLocal8Bit(wmClass.at(0)) << QString::fromLocal8Bit(wmClass.at(0)).toLower();
    if (!trap.sync().isEmpty())   // the window went away meanwhile
        return std::nullopt;

    for (const QString& id : std::as_const(candidates)) {
        if (auto app = ApplicationRegistry::shared().application(id))
            return FrontmostApp{app->id, app->name, false};
    }
    return FrontmostApp{{}, className, false};
}

} // namespace tindral
