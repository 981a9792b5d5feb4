#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <functional>
#include <xcb/xcb.h>

class QObject;
class QSocketNotifier;

namespace tindral {

// A connection of our own to the X server, read on the main loop: the watchers that follow
// the window manager's properties select their events on it, so the toolkit's own event mask
// on the root window stays as it is. Closed with the source, or when the server goes away.
class XcbEventSource {
public:
    // Connects to `display` (the environment's when empty); not connected when that fails.
    explicit XcbEventSource(const QByteArray& display);
    ~XcbEventSource();
    XcbEventSource(const XcbEventSource&) = delete;
    XcbEventSource& operator=(const XcbEventSource&) = delete;

    bool isConnected() const { return m_c != nullptr; }
    xcb_connection_t* connection() const { return m_c; }
    xcb_window_t root() const { return m_root; }

    // The readers of XcbProperties.h over this connection.
    xcb_atom_t atom(const char* name) const;
    QByteArray bytes(xcb_window_t w, xcb_atom_t property) const;
    QList<uint32_t> cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) const;

    // Selects `rootMask` on the root window and calls `read` in `context` whenever the
    // connection has events to read.
    void watch(QObject* context, uint32_t rootMask, std::function<void()> read);
    // Hands every event that waits to `each` (an event a reply brought in first). False when
    // the server went away: the connection is closed then.
    bool drain(const std::function<void(const xcb_generic_event_t&)>& each);
    // After requests whose replies may have queued events behind them, which the socket no
    // longer announces: when there are any, `read` runs again from the event loop.
    void readQueuedLater();

private:
    void close();

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    QSocketNotifier* m_notifier = nullptr;
    QObject* m_context = nullptr;
    std::function<void()> m_read;
    xcb_generic_event_t* m_held = nullptr;
};

} // namespace tindral
