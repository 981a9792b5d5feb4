#include "support/ServerWaits.h"

#include <algorithm>
#include <dlfcn.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace tindral::test {

namespace {
thread_local ServerWaits* t_counting = nullptr;

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

ServerWaits::ServerWaits() : m_outer(t_counting)
{
    t_counting = this;
}

ServerWaits::~ServerWaits()
{
    t_counting = m_outer;
}

void ServerWaits::sent(uint64_t request)
{
    m_lastSent = std::max(m_lastSent, request);
}

void ServerWaits::waited(uint64_t request)
{
    // Requests that Xlib sends are not seen here: a wait for one of them is always a new
    // round trip, unless it was answered already.
    if (request > m_answered)
        ++m_count;
    // The wait sent everything before it on: what was sent by then is answered with it.
    m_answered = std::max({m_answered, request, m_lastSent});
}

} // namespace tindral::test

// libxcb's own request and reply functions (xcb_get_property, xcb_get_property_reply …) and
// Xlib's _XReply reach these through the dynamic linker, so the program's definitions come
// first.
extern "C" {

unsigned int xcb_send_request(xcb_connection_t* c, int flags, struct iovec* vector, const xcb_protocol_request_t* request)
{
    static const auto real =
        tindral::test::next<unsigned int (*)(xcb_connection_t*, int, struct iovec*, const xcb_protocol_request_t*)>(
            "xcb_send_request");
    const unsigned int sequence = real(c, flags, vector, request);
    if (tindral::test::t_counting)
        tindral::test::t_counting->sent(sequence);
    return sequence;
}

void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e)
{
    static const auto real = tindral::test::next<void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**)>(
        "xcb_wait_for_reply");
    if (tindral::test::t_counting)
        tindral::test::t_counting->waited(request);
    return real(c, request, e);
}

void* xcb_wait_for_reply64(xcb_connection_t* c, uint64_t request, xcb_generic_error_t** e)
{
    static const auto real = tindral::test::next<void* (*)(xcb_connection_t*, uint64_t, xcb_generic_error_t**)>(
        "xcb_wait_for_reply64");
    if (tindral::test::t_counting)
        tindral::test::t_counting->waited(request);
    return real(c, request, e);
}

xcb_generic_error_t* xcb_request_check(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    static const auto real =
        tindral::test::next<xcb_generic_error_t* (*)(xcb_connection_t*, xcb_void_cookie_t)>("xcb_request_check");
    if (tindral::test::t_counting)
        tindral::test::t_counting->waited(cookie.sequence);
    return real(c, cookie);
}

} // extern "C"
