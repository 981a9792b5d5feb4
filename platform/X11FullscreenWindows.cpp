/*
 * Keeps a list of an X server's full-screen windows current and emits changed() when it differs.
 * Events only set flags in readEvents(); after the queue is drained, rescanClients() refreshes the
 * set of followed windows and rescan() rebuilds the list from that set, so the two must run in
 * this order. rescan() asks the server again for state, position and process, and
 * processApplicationIds() turns the process id into names the application may be known by.
 * createShared() chooses between this source and one that has no windows.
 */
#include "X11FullscreenWindows.h"
#include "XcbEventSource.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cstdlib>
#include <utility>
#include <xcb/xcb.h>

namespace tindral {

// Collects candidates from the scope name in the process's cgroup file, then from the target of
// its exe link. Either source may be missing, so the list can be empty, and a name can appear
// twice when both agree.
QStringList processApplicationIds(qint64 pid, const QString& procRoot)
{
    QStringList ids;
    if (pid <= 0)
        return ids;
    const QString base = procRoot + QLatin1Char('/') + QString::number(pid) + QLatin1Char('/');
    QFile cgroup(base + QStringLiteral("cgroup"));
    if (cgroup.open(QIODevice::ReadOnly)) {
        // app-<id>-<random>.scope, or app-<launcher>-<id>-<random>.scope.
        static const QRegularExpression scope(QStringLiteral("app-([^/]+)-[0-9a-f]+\\.scope"));
        const QString text = QString::fromUtf8(cgroup.read(8192));
        const QRegularExpressionMatch m = scope.match(text);
        if (m.hasMatch()) {
            // The capture is greedy, so only the last dash-separated part is dropped:
            // app-gnome-foo\x2dbar-42.scope leaves gnome-foo\x2dbar.
            QString id = m.captured(1);
            // Escapes of the unit name ("\x2d" for "-").
            id.replace(QStringLiteral("\\x2d"), QStringLiteral("-"));
            static const QStringList launchers = {QStringLiteral("gnome"), QStringLiteral("kde"),
                                                  QStringLiteral("flatpak"), QStringLiteral("snap"),
                                                  QStringLiteral("xfce4"), QStringLiteral("dbus")};
            const QString first = id.section(QLatin1Char('-'), 0, 0);
            // With a launcher in front, gnome-foo-bar yields foo-bar first and then the whole
            // gnome-foo-bar, because the first word could also belong to the application's own
            // name.
            if (launchers.contains(first) && id.contains(QLatin1Char('-')))
                ids.append(id.section(QLatin1Char('-'), 1));
            ids.append(id);
        }
    }
    const QString exe = QFileInfo(base + QStringLiteral("exe")).symLinkTarget();
    // The target is empty when the process has ended or its link may not be read.
    if (!exe.isEmpty())
        ids.append(QFileInfo(exe).fileName());
    return ids;
}

struct X11FullscreenWindows::Connection {
    explicit Connection(const QByteArray& display) : x(display) {}
    XcbEventSource x;
    xcb_atom_t clientList = 0, wmState = 0, fullscreen = 0, wmPid = 0;
    QSet<xcb_window_t> clients;
    QStringList wmClass(xcb_window_t w) const
    {
        xcb_connection_t* c = x.connection();
        QStringList out;
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
        if (r && r->format == 8) {
            const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
            // The property holds strings that each end in a zero byte: "foo\0Foo\0" splits into
            // foo, Foo and an empty last part, which is skipped.
            for (const QByteArray& part : bytes.split('\0'))
                if (!part.isEmpty())
                    out.append(QString::fromUtf8(part));
        }
        free(r);
        return out;
    }
    void follow(xcb_window_t w) const
    {
        // The event mask belongs to this client alone, so selecting here leaves the selections of
        // the window manager and the application as they are.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x.connection(), w, XCB_CW_EVENT_MASK, &mask);
    }
};

X11FullscreenWindows::X11FullscreenWindows(const QByteArray& display, QObject* parent)
    : FullscreenWindows(parent), m_x(std::make_unique<Connection>(display))
{
    XcbEventSource& x = m_x->x;
    // Without a connection the object stays usable but idle: windows() is empty, and
    // createShared() sees isConnected() false and discards it.
    if (!x.isConnected())
        return;
    m_x->clientList = x.atom("_NET_CLIENT_LIST");
    m_x->wmState = x.atom("_NET_WM_STATE");
    m_x->fullscreen = x.atom("_NET_WM_STATE_FULLSCREEN");
    m_x->wmPid = x.atom("_NET_WM_PID");
    x.watch(this, XCB_EVENT_MASK_PROPERTY_CHANGE, [this] { readEvents(); });
    rescanClients();
    rescan();
    // The first scan's replies may have queued events that the socket will not announce.
    QMetaObject::invokeMethod(this, &X11FullscreenWindows::readEvents, Qt::QueuedConnection);
}

X11FullscreenWindows::~X11FullscreenWindows() = default;

bool X11FullscreenWindows::isConnected() const
{
    return m_x->x.isConnected();
}

void X11FullscreenWindows::readEvents()
{
    XcbEventSource& x = m_x->x;
    if (!x.isConnected())
        return;
    bool clientsChanged = false;
    bool windowsChanged = false;
    const bool connected = x.drain([&](const xcb_generic_event_t& e) {
        // The top bit marks events sent by another client through SendEvent. Window managers send
        // ConfigureNotify that way, so the bit is masked off to treat both kinds alike.
        switch (e.response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
            // Either flag may be set many times in one drain; a burst of twenty configure events
            // still costs a single rescan.
            if (p.window == x.root() && p.atom == m_x->clientList)
                clientsChanged = true;
            else if (p.atom == m_x->wmState)
                windowsChanged = true;
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_MAP_NOTIFY:
            windowsChanged = true;
            break;
        default:
            break;
        }
    });
    if (!connected) {
        // The X server went away: nothing is full screen any more.
        if (!m_windows.isEmpty()) {
            m_windows.clear();
            emit changed();
        }
        return;
    }
    if (clientsChanged)
        rescanClients();
    if (clientsChanged || windowsChanged)
        rescan();
    // The replies above may have queued events behind them.
    x.readQueuedLater();
}

void X11FullscreenWindows::rescanClients()
{
    QSet<xcb_window_t> now;
    for (uint32_t w : m_x->x.cardinals(m_x->x.root(), m_x->clientList, XCB_ATOM_WINDOW))
        now.insert(w);
    // Events are selected before rescan() reads the windows' state: an earlier change is seen by
    // that read, a later one arrives as an event, and none falls between.
    for (xcb_window_t w : now)
        if (!m_x->clients.contains(w))
            m_x->follow(w);
    m_x->clients = now;
    // Selecting events has no reply to wait for, so the requests could otherwise stay in the
    // output buffer.
    xcb_flush(m_x->x.connection());
}

void X11FullscreenWindows::rescan()
{
    const XcbEventSource& x = m_x->x;
    xcb_connection_t* c = x.connection();
    QList<FullscreenWindow> found;
    for (xcb_window_t w : std::as_const(m_x->clients)) {
        if (!x.cardinals(w, m_x->wmState, XCB_ATOM_ATOM).contains(m_x->fullscreen))
            continue;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        // The window can be destroyed between the client list and this request; it is then left
        // out.
        if (!g)
            continue;
        xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, x.root(), 0, 0), nullptr);
        FullscreenWindow window;
        // The geometry reply is relative to the parent, which may be a window manager's frame, so
        // the window's origin is translated to root coordinates. The parent-relative position
        // serves only if that fails.
        window.geometry = QRect(t ? t->dst_x : g->x, t ? t->dst_y : g->y, g->width, g->height);
        free(g);
        free(t);
        const QList<uint32_t> pid = x.cardinals(w, m_x->wmPid, XCB_ATOM_CARDINAL);
        if (!pid.isEmpty())
            window.applicationIds = processApplicationIds(qint64(pid.first()));
        // WM_CLASS: instance then class, each also in lower case.
        for (const QString& name : m_x->wmClass(w))
            for (const QString& n : {name, name.toLower()})
                if (!window.applicationIds.contains(n))
                    window.applicationIds.append(n);
        found.append(window);
    }
    // The set has no fixed order. Sorting by x, then y, puts a window at (0, 0) before one at
    // (1920, 0) on every scan, so the comparison below does not report a mere reordering.
    std::sort(found.begin(), found.end(), [](const FullscreenWindow& a, const FullscreenWindow& b) {
        return std::pair(a.geometry.x(), a.geometry.y()) < std::pair(b.geometry.x(), b.geometry.y());
    });
    if (found == m_windows)
        return;
    m_windows = found;
    emit changed();
}

FullscreenWindows* FullscreenWindows::createShared()
{
    // Both sources are created without a QObject parent, so nothing here deletes the one returned.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        auto* x = new X11FullscreenWindows();
        if (x->isConnected())
            return x;
        delete x;
    }
    return new NoFullscreenWindows();
}

} // namespace tindral
