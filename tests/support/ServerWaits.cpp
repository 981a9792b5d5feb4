#include "support/ServerWaits.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

namespace tindral::test {

namespace {
thread_local ServerWaits* t_counting = nullptr;

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

void countServerWait()
{
    if (t_counting)
        ++t_counting->m_count;
}

ServerWaits::ServerWaits() : m_outer(t_counting)
{
    t_counting = this;
}

ServerWaits::~ServerWaits()
{
    t_counting = m_outer;
}

} // namespace tindral::test

// libxcb's own reply functions (xcb_get_property_reply …) and Xlib's _XReply reach these
// through the dynamic linker, so the program's definitions come first.
extern "C" {

void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e)
{
    static const auto real = tindral::test::next<void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**)>(
        "xcb_wait_for_reply");
    tindral::test::countServerWait();
    return real(c, request, e);
}

void* xcb_wait_for_reply64(xcb_connection_t* c, uint64_t request, xcb_generic_error_t** e)
{
    static const auto real = tindral::test::next<void* (*)(xcb_connection_t*, uint64_t, xcb_generic_error_t**)>(
        "xcb_wait_for_reply64");
    tindral::test::countServerWait();
    return real(c, request, e);
}

xcb_generic_error_t* xcb_request_check(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    static const auto real =
        tindral::test::next<xcb_generic_error_t* (*)(xcb_connection_t*, xcb_void_cookie_t)>("xcb_request_check");
    tindral::test::countServerWait();
    return real(c, cookie);
}

} // extern "C"
