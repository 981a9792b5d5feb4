#pragma once

#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tindral {

// The built-in display's backlight as the brightness service sees it.
class DisplayBacklight {
public:
    virtual ~DisplayBacklight() = default;
    // The current level 0…1; none when there is no backlight to read.
    virtual std::optional<float> level() const = 0;
    // Asks for a new level 0…1; `done` gets whether it was set (on the main thread,
    // possibly later).
    virtual void setLevel(float level, std::function<void(bool ok)> done) = 0;
};

// The Linux backlight: the first device under /sys/class/backlight (firmware before
// platform before raw interfaces) read from sysfs, written through the login manager's
// session call "SetBrightness", which needs no special rights for the user at the seat.
class LogindBacklight : public DisplayBacklight {
public:
    explicit LogindBacklight(QString sysfsRoot = QStringLiteral("/sys/class/backlight"));
    std::optional<float> level() const override;
    void setLevel(float level, std::function<void(bool ok)> done) override;
    // The device chosen (its directory name); empty when there is none.
    QString deviceName() const;

private:
    QString m_root;
};

// The display-brightness service: sets the built-in display's brightness and publishes
// the level the notch shows. This first form carries what the closed notch uses. Main
// thread only.
class BrightnessManager : public QObject, public SharedInstance<BrightnessManager> {
    Q_OBJECT
    Q_PROPERTY(float brightness READ brightness NOTIFY changed)
    Q_PROPERTY(QDateTime lastChange READ lastChange NOTIFY changed)
public:
    // Without a backlight given, the Linux one.
    explicit BrightnessManager(std::unique_ptr<DisplayBacklight> backlight = nullptr, QObject* parent = nullptr);
    ~BrightnessManager() override;


    // Sets the brightness (clamped to 0…1). When the backlight takes it the new level is
    // published as a change; when it fails a refresh is scheduled instead.
    void setBrightness(float level);
    // Reads the backlight's level and publishes it (no change time).
    void refresh();

    float brightness() const { return m_brightness; }
    QDateTime lastChange() const { return m_lastChange; }

signals:
    void changed();

private:
    std::unique_ptr<DisplayBacklight> m_backlight;
    float m_brightness = 0;
    QDateTime m_lastChange;
};

} // namespace tindral
