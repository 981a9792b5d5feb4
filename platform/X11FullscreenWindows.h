#pragma once

#include "platform/FullscreenWindows.h"

#include <QHash>
#include <memory>

namespace tindral {

// The full-screen windows of an X server: every top-level window of the window manager's
// `_NET_CLIENT_LIST` is followed through property-change and configure events, and counts
// while its `_NET_WM_STATE` holds `_NET_WM_STATE_FULLSCREEN`; its application through
// `_NET_WM_PID` and `WM_CLASS`. Events only: nothing is polled.
class X11FullscreenWindows : public FullscreenWindows {
    Q_OBJECT
public:
    // Connects to `display` (the session's when empty); isConnected() false when that fails.
    explicit X11FullscreenWindows(const QByteArray& display = {}, QObject* parent = nullptr);
    ~X11FullscreenWindows() override;

    bool isConnected() const;
    QList<FullscreenWindow> windows() const override { return m_windows; }

private:
    struct Connection;
    void readEvents();
    void rescanClients();
    void rescan();
    std::unique_ptr<Connection> m_x;
    QList<FullscreenWindow> m_windows;
};

// The source of a session without an X server: no windows, ever.
class NoFullscreenWindows : public FullscreenWindows {
    Q_OBJECT
public:
    using FullscreenWindows::FullscreenWindows;
    QList<FullscreenWindow> windows() const override { return {}; }
};

} // namespace tindral
