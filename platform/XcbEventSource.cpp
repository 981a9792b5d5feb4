/*
 * Turns one X connection's socket into callbacks: watch() selects root events and ties the read
 * callback to a notifier, and drain() hands out what waits. Events that replies pulled into the
 * queue come back through readQueuedLater(), which parks one in m_held for the next drain(). A
 * lost connection ends in close(), leaving m_c null.
 */
#include "XcbEventSource.h"
#include "XcbProperties.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <cstdlib>
#include <utility>

namespace tindral {

XcbEventSource::XcbEventSource(const QByteArray& display)
{
    m_c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (!m_c || xcb_connection_has_error(m_c)) {
        // xcb_connect reports failure through an error object, which still has to be disconnected
        // to be freed.
        if (m_c)
            xcb_disconnect(m_c);
        m_c = nullptr;
        return;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
}

XcbEventSource::~XcbEventSource()
{
    free(m_held);
    close();
}

void XcbEventSource::close()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_c)
        xcb_disconnect(m_c);
    m_c = nullptr;
}

xcb_atom_t XcbEventSource::atom(const char* name) const
{
    return xcbprops::atom(m_c, name);
}

QByteArray XcbEventSource::bytes(xcb_window_t w, xcb_atom_t property) const
{
    return xcbprops::bytes(m_c, w, property);
}

QList<uint32_t> XcbEventSource::cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) const
{
    return xcbprops::cardinals(m_c, w, property, type);
}

void XcbEventSource::watch(QObject* context, uint32_t rootMask, std::function<void()> read)
{
    if (!m_c)
        return;
    m_context = context;
    m_read = std::move(read);
    xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(m_c);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_c), QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, context, [this] { m_read(); });
}

bool XcbEventSource::drain(const std::function<void(const xcb_generic_event_t&)>& each)
{
    auto next = [this]() -> xcb_generic_event_t* {
        // The parked event left the queue first, so it goes out before newer ones.
        if (xcb_generic_event_t* e = std::exchange(m_held, nullptr))
            return e;
        return xcb_poll_for_event(m_c);
    };
    while (xcb_generic_event_t* e = next()) {
        each(*e);
        free(e);
    }
    if (xcb_connection_has_error(m_c)) {
        close();
        return false;
    }
    return true;
}

void XcbEventSource::readQueuedLater()
{
    // Looks only at events already in memory. The one taken cannot be put back, so it is held;
    // while it is, further calls post nothing.
    if (m_c && !m_held && (m_held = xcb_poll_for_queued_event(m_c)))
        QMetaObject::invokeMethod(m_context, [this] { m_read(); }, Qt::QueuedConnection);
}

} // namespace tindral
