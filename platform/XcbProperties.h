#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <xcb/xcb.h>

// Small readers over a program's own xcb connection (the watchers that follow the window
// manager's root properties each keep one). Each is one round trip; a missing window or
// property gives an empty answer.
namespace tindral::xcbprops {

// The atom of `name`, interned on demand; 0 when the server does not answer.
xcb_atom_t atom(xcb_connection_t* c, const char* name);
// A property's 8-bit contents (up to 4 KiB).
QByteArray bytes(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property);
// A property's 32-bit items of `type`.
QList<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type);

} // namespace tindral::xcbprops
