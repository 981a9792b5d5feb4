#pragma once

#include <QProcessEnvironment>

namespace tindral::helper {

// Whether this session lets a program take global keys: an X11 display that the helper can
// open. A Wayland session gives no program the keys of other (native Wayland) windows, so
// it is never trusted, even with XWayland running. Nothing is grabbed to find out: a grab
// fails as soon as the application itself holds the keys.
bool sessionLetsCaptureKeys(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace tindral::helper
