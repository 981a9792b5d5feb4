#pragma once

#include "platform/SharedInstance.h"

#include <QString>
#include <optional>

namespace tindral {

// How long the user has not touched keyboard or pointer. The Linux back end asks, in this
// order: the X server's screen-saver extension (X11 sessions; under Wayland XWayland sees
// only X clients' input, so it is skipped there), GNOME's idle monitor on the session bus
// ("GetIdletime" of org.gnome.Mutter.IdleMonitor), then logind's idle hint of this
// session on the system bus. When none answers there is no reading.
class IdleTime : public SharedInstance<IdleTime> {
public:
    virtual ~IdleTime() = default;

    // Seconds since the last input event of any kind, or none when no source answers.
    virtual std::optional<double> secondsSinceLastInput() = 0;

    static IdleTime* createShared();
};

// The X11 screen-saver extension's idle time on a display of its own.
class X11IdleTime : public IdleTime {
public:
    // `displayName` empty: $DISPLAY.
    explicit X11IdleTime(const QByteArray& displayName = {});
    ~X11IdleTime() override;
    bool isAvailable() const { return m_display != nullptr && m_hasExtension; }
    std::optional<double> secondsSinceLastInput() override;

private:
    void* m_display = nullptr;   // Display*
    bool m_hasExtension = false;
};

// The chain of sources described above; warns once when none answers.
class LinuxIdleTime : public IdleTime {
public:
    LinuxIdleTime();
    ~LinuxIdleTime() override;
    std::optional<double> secondsSinceLastInput() override;

    static std::optional<double> mutterIdleSeconds();
    static std::optional<double> logindIdleSeconds();

private:
    X11IdleTime* m_x11 = nullptr;
    bool m_warned = false;
};

} // namespace tindral
