#pragma once

// Counts this thread's round trips to the X server: the times it waits for an answer (a
// reply, or the check of a request for an error) to a question the server did not have yet
// when the thread last waited. Answers to questions sent together come together: waiting for
// each of them after the first is no further round trip. Xlib's waits (XSync,
// XGetWindowProperty …) and xcb's (Qt's replies and syncs) are all counted. Linking this file
// puts counting stand-ins in front of libxcb's functions that send requests and wait for
// answers; they hand every call on to libxcb.

#include <cstdint>

namespace tindral::test {

class ServerWaits {
public:
    // Counts from now, on this thread, until destroyed.
    ServerWaits();
    ~ServerWaits();
    ServerWaits(const ServerWaits&) = delete;
    ServerWaits& operator=(const ServerWaits&) = delete;

    int count() const { return m_count; }

    // For the stand-ins.
    void sent(uint64_t request);
    void waited(uint64_t request);

private:
    int m_count = 0;
    uint64_t m_lastSent = 0;    // the last request seen sent through xcb
    uint64_t m_answered = 0;    // every request up to this one has been answered or is on its way
    ServerWaits* m_outer = nullptr;
};

} // namespace tindral::test
