#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>
#include <optional>

namespace tindral::helper {

// Level 0…1 to a device's integer steps: a level that is not finite gives none (refused),
// others are clamped to the device's range first.
std::optional<int> deviceStep(double level, int maxStep);

// A sysfs brightness class folder (/sys/class/backlight, /sys/class/leds): the device
// chosen, its level 0…1 and its steps.
class SysfsLevel {
public:
    enum class Kind { backlight, keyboardLeds };
    SysfsLevel(QString root, Kind kind);
    // The device's folder name; empty when there is none. Backlights: firmware before
    // platform before raw. Keyboard leds: the first "…kbd_backlight…" device.
    QString device() const;
    std::optional<int> maxStep() const;
    std::optional<double> level() const;

private:
    QString m_root;
    Kind m_kind;
};

// The display's brightness: read from /sys/class/backlight, written through logind's
// org.freedesktop.login1.Session.SetBrightness on the session of the process that asked,
// which needs no rights beyond being at the seat. A machine without a backlight (desktops,
// virtual machines) answers "not available".
class ScreenBrightness {
public:
    using Done = std::function<void(bool ok)>;
    ScreenBrightness(QString sysfsRoot, QDBusConnection systemBus);

    bool isAvailable() const { return level().has_value(); }
    std::optional<double> level() const { return m_sysfs.level(); }
    // Refuses a level that is not finite; clamps to 0…1. `callerPid` 0: our own session.
    void setLevel(double level, uint callerPid, Done done);

private:
    void setOnSession(const QString& sessionPath, const QString& device, int step, Done done);

    SysfsLevel m_sysfs;
    QDBusConnection m_bus;
};

// The keyboard backlight through UPower's org.freedesktop.UPower.KbdBacklight, with the
// sysfs leds as the fallback for reading.
class KeyboardBrightness {
public:
    using Done = std::function<void(bool ok)>;
    KeyboardBrightness(QString ledsRoot, QDBusConnection systemBus);

    void isAvailable(std::function<void(bool)> reply);
    void level(std::function<void(std::optional<double>)> reply);
    // Refuses a level that is not finite; clamps to the device's range.
    void setLevel(double level, Done done);

private:
    void maxStep(std::function<void(std::optional<int>)> reply);

    SysfsLevel m_sysfs;
    QDBusConnection m_bus;
};

// How long the helper waits for logind or UPower: well inside the application's own
// per-call time-out, so that the application always gets the helper's answer.
inline constexpr int systemCallTimeoutMs = 1500;

} // namespace tindral::helper
