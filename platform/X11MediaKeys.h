#pragma once

#include "MediaKeys.h"

#include <QByteArray>
#include <memory>

namespace tindral {

// The level keys on X11: XF86AudioRaiseVolume, XF86AudioLowerVolume, XF86AudioMute,
// XF86MonBrightnessUp/Down and XF86KbdBrightnessUp/Down are grabbed on the root window
// (XGrabKey) with Shift, Alt and Super in every combination, each once for every
// combination of the lock modifiers, on a connection of its own read on the main thread.
// A keyboard change grabs them again.
class X11MediaKeys : public MediaKeySource {
    Q_OBJECT
public:
    // `displayName` empty: $DISPLAY.
    explicit X11MediaKeys(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11MediaKeys() override;

    bool grab() override;
    void release() override;
    bool isGrabbed() const override;

private:
    void readEvents();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tindral
