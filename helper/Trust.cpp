/*
 * Rules out Wayland and a missing display from the environment alone, then tries the X server by
 * opening a connection and closing it again.
 */
#include "Trust.h"

#include <xcb/xcb.h>

namespace tindral::helper {

bool sessionLetsCaptureKeys(const QProcessEnvironment& environment)
{
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        || environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland"))
        return false;
    const QByteArray display = environment.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    if (display.isEmpty())
        return false;
    // xcb_connect returns an object even when connecting fails, so the error state decides the
    // result, and a failed connection must be disconnected too.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return ok;
}

} // namespace tindral::helper
