#pragma once

// Counts the waits of this thread for an answer of the X server: every request whose reply
// (or whose check for an error) a caller waits for, through Xlib (XSync, XGetWindowProperty …)
// or xcb (Qt's replies and its syncs). Linking this file puts counting stand-ins in front of
// libxcb's waiting functions; they hand every call on to libxcb.

namespace tindral::test {

class ServerWaits {
public:
    // Counts from now, on this thread, until destroyed.
    ServerWaits();
    ~ServerWaits();
    ServerWaits(const ServerWaits&) = delete;
    ServerWaits& operator=(const ServerWaits&) = delete;

    int count() const { return m_count; }

private:
    friend void countServerWait();
    int m_count = 0;
    ServerWaits* m_outer = nullptr;
};

} // namespace tindral::test
