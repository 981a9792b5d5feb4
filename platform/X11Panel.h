#pragma once

#include <QRegion>
#include <QWindow>

namespace tindral::x11 {

// Small X11 helpers for the notch panels. Every function is a logged no-op when the
// application does not run on an X server (for example the offscreen platform in tests).

bool available();

// Marks a window as a panel: above other windows, on every virtual desktop, out of
// taskbars and pagers, no decorations. Call before the window is first shown.
void applyPanelTraits(QWindow* window);

// The part of the window that takes pointer input; the rest lets clicks through.
void setInputRegion(QWindow* window, const QRegion& region);

// Whether a compositing manager runs (transparent window areas are blended).
bool compositorRunning();

// The window the window manager reports as active (_NET_ACTIVE_WINDOW); without a window
// manager, the window that has the input focus; 0 when none.
WId activeWindow();
// Gives the input focus to one of the application's own unmanaged windows (the notch
// panels), with or without a window manager.
void focusWindow(WId window);
// Asks the window manager to activate a window (as a pager would); without a window
// manager, gives it the input focus directly.
void activateWindow(WId window);

// Hands the keyboard to whichever window is under the pointer (no window keeps it).
void focusPointerRoot();
// The window the server's keyboard focus is on; 0 for none or PointerRoot.
WId inputFocus();
// Whether `window` exists and is mapped where it can be seen (it can take the keyboard).
bool isViewable(WId window);

// Raises a window to the top of the stacking order.
void raise(WId window);

// The input region of a window as the X server has it (for checks).
QRegion inputRegion(QWindow* window);

} // namespace tindral::x11
