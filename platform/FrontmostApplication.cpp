/*
 * Finds out which application's window is active on X11, reports when that changes, and asks the
 * window manager to bring an application's window forward. Two connections share the work:
 * current() and activate(pid) go through Qt's own Display, while the followed root window and
 * activate(desktopId) use the connection held in m_x. The constructor looks up the atoms first and
 * then starts the watch, whose events readEvents() turns into changed(). That signal carries no
 * value, so the new answer has to be read through current().
 */
#include "FrontmostApplication.h"
#include "XcbEventSource.h"

#include "ApplicationRegistry.h"
#include "FullscreenWindows.h"
#include "X11Panel.h"

#include <QGuiApplication>
#include <QWindow>

#include "X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

namespace tindral {

FrontmostApplication* FrontmostApplication::createShared()
{
    return new X11FrontmostApplication();
}

bool FrontmostApplication::activate(const QString&)
{
    return false;
}

// The root window's property changes are followed on a connection of our own.
struct X11FrontmostApplication::Connection {
    explicit Connection(const QByteArray& display) : x(display) {}
    XcbEventSource x;
    // These stay 0 when the X server can't be reached, so users of the atoms check isConnected()
    // first.
    xcb_atom_t activeWindow = 0, clientList = 0, gtkId = 0, wmPid = 0;
};

namespace {

Display* display()
{
    // Null without an application object or when Qt runs on a platform other than X11; callers
    // then give up before any X request.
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
    // The length counts 32-bit units, so 1024 reads at most 4096 bytes. An absent property also
    // returns Success, but with format 0, which the format check turns away.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 8)
        out = QByteArray(reinterpret_cast<const char*>(data), int(count));
    // Xlib allocates the buffer even when the format is not the one wanted, so it is freed
    // whatever the checks above said.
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
    // Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit Linux, hence the cast to
    // unsigned long. A result of 0 means the window names no process.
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
        // A listed window may close before its pid is read; the X error this raises is caught by
        // the trap.
        x11::ErrorTrap trap(d);
        const QList<Window> clients = clientWindows(d);
        // Walks from the newest window back and stops at the first match: with pids 40, 50, 40 in
        // the list, asking for 40 picks the third window.
        for (auto it = clients.crbegin(); it != clients.crend() && !target; ++it)
            if (windowPid(d, *it) == long(pid))
                target = *it;
        trap.sync();
    }
    if (!target)
        return false;
    x11::activateWindow(WId(target));
    // True says that a window was found and the request made, not that the window manager has
    // granted it.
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
    // The handle is tested first because winId() would create a native window for a QWindow that
    // has none yet.
    for (QWindow* w : QGuiApplication::allWindows()) {
        if (w->handle() && w->winId() == active)
            return FrontmostApp{{}, {}, true};
    }
    x11::ErrorTrap trap(d);
    const Window w = Window(active);
    // Catches windows of this process that Qt does not list as its own.
    if (windowPid(d, w) == long(::getpid()))
        return FrontmostApp{{}, {}, true};

    // Candidate ids: the GTK application id, then WM_CLASS's class and instance names.
    QStringList candidates;
    const QByteArray gtkId = property8(d, w, "_GTK_APPLICATION_ID");
    if (!gtkId.isEmpty())
        candidates << QString::fromUtf8(gtkId);
    // WM_CLASS holds the instance, then the class, each ended by a NUL: "Navigator\0Firefox-esr\0"
    // splits into "Navigator", "Firefox-esr" and an empty item. The candidates then run
    // Firefox-esr, firefox-esr, Navigator, navigator. An unset property splits into one empty
    // item, so both size and content are checked.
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

    const QString instanceName = wmClass.isEmpty() ? QString() : QString::fromLocal8Bit(wmClass.at(0));
    // The first candidate the registry knows wins, so the order of adding sets the priority.
    for (const QString& id : std::as_const(candidates)) {
        if (auto app = ApplicationRegistry::shared().application(id))
            return FrontmostApp{app->id, app->name, false, app->path, className, instanceName};
    }
    // With no desktop entry found there is still an answer: id and path stay empty and the class
    // name serves as the name.
    return FrontmostApp{{}, className, false, {}, className, instanceName};
}

X11FrontmostApplication::X11FrontmostApplication(const QByteArray& displayName, QObject* parent)
    : FrontmostApplication(parent), m_x(std::make_unique<Connection>(displayName))
{
    XcbEventSource& x = m_x->x;
    if (!x.isConnected())
        return;
    m_x->activeWindow = x.atom("_NET_ACTIVE_WINDOW");
    m_x->clientList = x.atom("_NET_CLIENT_LIST");
    m_x->gtkId = x.atom("_GTK_APPLICATION_ID");
    m_x->wmPid = x.atom("_NET_WM_PID");
    // Started last, since readEvents() compares incoming events with the activeWindow atom.
    x.watch(this, XCB_EVENT_MASK_PROPERTY_CHANGE, [this] { readEvents(); });
}

// Defined here because unique_ptr needs the complete Connection type to delete it.
X11FrontmostApplication::~X11FrontmostApplication() = default;

bool X11FrontmostApplication::isWatching() const
{
    return m_x->x.isConnected();
}

void X11FrontmostApplication::readEvents()
{
    XcbEventSource& x = m_x->x;
    if (!x.isConnected())
        return;
    // Several notifications read in one drain lead to a single changed().
    bool activeChanged = false;
    const bool connected = x.drain([&](const xcb_generic_event_t& e) {
        // The top bit marks events sent by another client; masking it lets 156 count as 28,
        // PropertyNotify.
        if ((e.response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
            if (p.window == x.root() && p.atom == m_x->activeWindow)
                activeChanged = true;
        }
    });
    // The X server went away: no window is active any more.
    if (!connected || activeChanged)
        emit changed();
}

bool X11FrontmostApplication::activate(const QString& desktopId)
{
    const XcbEventSource& x = m_x->x;
    if (!x.isConnected() || desktopId.isEmpty())
        return false;
    // The ending is 8 characters long: "firefox.desktop" and "firefox" both search for "firefox".
    const QString wanted = desktopId.endsWith(QLatin1String(".desktop")) ? desktopId.chopped(8) : desktopId;
    const QList<uint32_t> clients = x.cardinals(x.root(), m_x->clientList, XCB_ATOM_WINDOW);
    // Newest window first: the list runs in the order windows were mapped.
    for (auto it = clients.crbegin(); it != clients.crend(); ++it) {
        const xcb_window_t w = *it;
        QStringList names;
        const QByteArray gtk = x.bytes(w, m_x->gtkId);
        if (!gtk.isEmpty())
            names << QString::fromUtf8(gtk);
        const QList<QByteArray> wmClass = x.bytes(w, XCB_ATOM_WM_CLASS).split('\0');
        if (wmClass.size() >= 2 && !wmClass.at(1).isEmpty())
            names << QString::fromLocal8Bit(wmClass.at(1)) << QString::fromLocal8Bit(wmClass.at(1)).toLower();
        if (!wmClass.isEmpty() && !wmClass.at(0).isEmpty())
            names << QString::fromLocal8Bit(wmClass.at(0)) << QString::fromLocal8Bit(wmClass.at(0)).toLower();
        // The process adds its launcher scope's id and program name, which can match when the
        // window's own properties do not.
        const QList<uint32_t> pid = x.cardinals(w, m_x->wmPid, XCB_ATOM_CARDINAL);
        if (!pid.isEmpty())
            names << processApplicationIds(qint64(pid.first()));
        bool match = false;
        for (const QString& name : std::as_const(names)) {
            if (name == wanted) {
                match = true;
                break;
            }
            // A name that differs from the wanted id still matches if the registry resolves it to
            // that entry.
            if (auto app = ApplicationRegistry::shared().application(name); app && app->id == wanted) {
                match = true;
                break;
            }
        }
        if (!match)
            continue;
        // Asked as a pager would (source 2), so the window manager does not refuse it for
        // focus stealing.
        xcb_client_message_event_t msg;
        // Clears the fields not set below, so data32[2] to data32[4] go out as zeros.
        memset(&msg, 0, sizeof msg);
        msg.response_type = XCB_CLIENT_MESSAGE;
        msg.format = 32;
        msg.window = w;
        msg.type = m_x->activeWindow;
        msg.data.data32[0] = 2;
        msg.data.data32[1] = XCB_CURRENT_TIME;
        // The message names the client window but goes to the root, where the window manager
        // listens with the substructure redirect mask.
        xcb_send_event(x.connection(), 0, x.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&msg));
        // xcb buffers requests; without the flush this one could wait until some later call.
        xcb_flush(x.connection());
        return true;
    }
    return false;
}

} // namespace tindral
