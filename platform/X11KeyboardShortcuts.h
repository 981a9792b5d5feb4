#pragma once

#include "KeyboardShortcuts.h"

#include <QByteArray>
#include <memory>

namespace tindral {

// The global shortcut service on X11: every enabled combination is grabbed on the root
// window (XGrabKey) once for each combination of the lock modifiers (Caps Lock, Num Lock,
// Scroll Lock), so the shortcut works whatever lock is on. Key presses arrive on a
// connection of its own, read on the main thread, and run the name's handler in a new
// main-thread turn. A combination another client already holds is reported with a "⚠️"
// line and stays unregistered. The connection is opened when it is first needed (the first
// combination to grab, or isConnected()), so that declaring the names costs no round trip.
class X11KeyboardShortcuts : public KeyboardShortcuts {
    Q_OBJECT
public:
    // `displayName` empty: $DISPLAY.
    explicit X11KeyboardShortcuts(QObject* parent = nullptr, const QByteArray& displayName = {});
    ~X11KeyboardShortcuts() override;

    // Opens the connection if it was not tried yet.
    bool isConnected();
    // Whether a name's combination is registered with the X server (false when it is
    // disabled, has no key on this keyboard or another client holds it).
    bool isGrabbed(const QString& name) const;

protected:
    void activate(const QString& name, const KeyCombination& combination) override;
    void deactivate(const QString& name, const KeyCombination& combination) override;

private:
    // Opens the connection once; false when there is none.
    bool connectDisplay();
    void readEvents();
    void scheduleRead();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tindral
