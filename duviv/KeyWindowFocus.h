#pragma once

#include "platform/SharedInstance.h"

#include <QPoint>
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
    // Whether `window` is there to take the keyboard (exists and is shown).
    virtual bool canTakeKeyboard(WId window) const;
    // The application's key window when it is a notch panel, else none.
    virtual QWindow* keyNotchPanel() const;
    // Whether the server's keyboard focus is on `window` (whatever the application knows yet).
    virtual bool hasKeyboard(QWindow* window) const;
    // Takes the focus away from whatever has it inside `panel`.
    virtual void resignFocus(QWindow* panel);
    // Gives the keyboard back to the desktop (the window under the pointer) when no
    // earlier window is known, so that it is never left on a closed panel.
    virtual void releaseKeyboard(QWindow* panel);

    // Makes the notch panel under the pointer the key window, or the first visible panel when
    // the pointer is over none, remembering who had the keyboard. Nothing happens without a
    // visible panel, or while the chosen one may not take the keyboard (over the lock screen).
    void activateWindowUnderMouse();
    // While a notch panel is the key window: the focus inside it goes and the keyboard returns
    // to the window that had it before (the desktop when none is known). Nothing while
    // another window of the application (the settings window) is key.
    void resignKeyWindow();

    // The pointer's place on the screen (asked only while more than one panel is shown).
    virtual QPoint pointerPosition() const;
    // Makes `panel` (a notch panel) the key window.
    virtual void makeKey(QWindow* panel);

    static KeyWindowFocus* createShared();   // the X11 one

private:
    WId m_previous = 0;
};

} // namespace tindral
