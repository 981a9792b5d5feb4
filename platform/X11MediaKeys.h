#pragma once

#include "MediaKeys.h"

#include <QByteArray>
#include <memory>

namespace tindral {

// The level keys on X11: XF86AudioRaiseVolume, XF86AudioLowerVolume, XF86AudioMute,
// XF86MonBrightnessUp/Down and XF86KbdBrightnessUp/Down are grabbed on the root window
// (XGrabKey) with Shift, Alt and Super in every combination, each once for every
// combination of the lock modifiers, on a connection of its own read on the main thread.
// A keyboard change (a new mapping or a new keyboard description) grabs them again under
// their new codes. While they are held, the raw presses of XInput 2.1 (which arrive
// whoever holds the keyboard) tell when a press of a held key went elsewhere: no grabbed
// press follows within `missWindow`, and keysMissed() is emitted.
class X11MediaKeys : public MediaKeySource {
    Q_OBJECT
public:
    // `displayName` empty: $DISPLAY.
    explicit X11MediaKeys(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11MediaKeys() override;

    bool grab() override;
    void release() override;
    bool isGrabbed() const override;

    // How long after a raw press its grabbed press may come (seconds).
    static constexpr double missWindow = 0.3;
    // Whether raw presses can be watched here (XInput 2.1 or later on the display).
    bool watchesRawPresses() const;

private:
    void readEvents();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tindral
