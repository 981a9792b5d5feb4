#pragma once

#include "platform/SharedInstance.h"
#include "shell/DuvivStates.h"

#include <QDateTime>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tindral {

// A level the application reaches only through the helper service: the display's
// brightness or the keyboard backlight.
class DisplayBacklight {
public:
    virtual ~DisplayBacklight() = default;
    // The current level 0…1 when it can be had at once; none otherwise.
    virtual std::optional<float> level() const { return std::nullopt; }
    // The current level 0…1, or none when it cannot be read; `done` on the main thread,
    // possibly later.
    virtual void readLevel(std::function<void(std::optional<float>)> done) { done(level()); }
    // Asks for a new level 0…1; `done` gets whether it was set (on the main thread,
    // possibly later).
    virtual void setLevel(float level, std::function<void(bool ok)> done) = 0;
};

// The display's brightness through the helper client.
class HelperDisplayBacklight : public DisplayBacklight {
public:
    void readLevel(std::function<void(std::optional<float>)> done) override;
    void setLevel(float level, std::function<void(bool ok)> done) override;
};

// The keyboard backlight through the helper client.
class HelperKeyboardBacklight : public DisplayBacklight {
public:
    void readLevel(std::function<void(std::optional<float>)> done) override;
    void setLevel(float level, std::function<void(bool ok)> done) override;
};

// A level service (display brightness, keyboard backlight): reads the level when made,
// steps it for the media keys, sets it from the level bar, and publishes the level the
// notch shows. Key steps run one after another, each from the level the one before it set,
// so quick presses never overlap or lose a step. After a failed set the level is read back
// and shown. Main thread only.
class LevelManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(float brightness READ brightness NOTIFY changed)
    Q_PROPERTY(QDateTime lastChange READ lastChange NOTIFY changed)
public:
    LevelManager(std::unique_ptr<DisplayBacklight> backlight, SneakContentType kind, QObject* parent = nullptr);
    ~LevelManager() override;

    // Sets the level (clamped to 0…1). When it is taken the new level is published as a
    // change; when it fails a refresh is scheduled instead. No peek.
    void setBrightness(float level);
    // Reads the level and publishes it (no change time).
    void refresh();
    // A media key: moves the level by `delta` (±1/16, ±1/64) and asks for the peek.
    void adjust(float delta);
    // Someone else may have changed the level: it is read, and when it differs from the
    // level shown it is published and its peek asked for (never while key steps run, whose
    // own changes arrive as such notices too).
    void changedElsewhere();

    float brightness() const { return m_brightness; }
    QDateTime lastChange() const { return m_lastChange; }
    SneakContentType kind() const { return m_kind; }
    // Whether key steps are still being carried out.
    bool isAdjusting() const { return m_adjusting; }

signals:
    void changed();

private:
    void nextAdjustment();
    void apply(bool markChanged, float level);

    std::unique_ptr<DisplayBacklight> m_backlight;
    SneakContentType m_kind;
    float m_brightness = 0;
    QDateTime m_lastChange;
    std::deque<float> m_pendingDeltas;
    bool m_adjusting = false;
    // The level the last step set, the start of the next one while steps follow each other.
    std::optional<float> m_chainLevel;
};

// The display's brightness (the notch's brightness indicator).
class BrightnessManager : public LevelManager, public SharedInstance<BrightnessManager> {
    Q_OBJECT
public:
    // Without a backlight given, the helper's.
    explicit BrightnessManager(std::unique_ptr<DisplayBacklight> backlight = nullptr, QObject* parent = nullptr);
};

// The keyboard backlight (the notch's backlight indicator).
class KeyboardBacklightManager : public LevelManager, public SharedInstance<KeyboardBacklightManager> {
    Q_OBJECT
public:
    explicit KeyboardBacklightManager(std::unique_ptr<DisplayBacklight> backlight = nullptr, QObject* parent = nullptr);
};

} // namespace tindral
