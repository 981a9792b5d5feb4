#pragma once

#include "platform/SharedInstance.h"

#include <QWindow>

namespace tindral {

// Who has the keyboard, for handing it back when a notch panel that took it closes.
// The X11 back end reads and sets the window manager's active window; tests install a fake.
class KeyWindowFocus : public SharedInstance<KeyWindowFocus> {
public:
    virtual ~KeyWindowFocus() = default;

    // The window that has the keyboard, whichever application owns it; 0 when unknown.
    virtual WId activeWindow() const;
    // Whether `window` is one of this application's own windows.
    virtual bool isOwnWindow(WId window) const;
    // Gives the keyboard to `window` (another application's window).
    virtual void activateWindow(WId window);
    // The application's key window when it is a notch panel, else none.
    virtual QWindow* keyNotchPanel() const;
    // Takes the focus away from whatever has it inside `panel`.
    virtual void resignFocus(QWindow* panel);
    // Gives the keyboard back to the desktop (the window under the pointer) when no
    // earlier window is known, so that it is never left on a closed panel.
    virtual void releaseKeyboard(QWindow* panel);

    static KeyWindowFocus* createShared();   // the X11 one
};

} // namespace tindral
