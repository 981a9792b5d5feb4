#pragma once

#include "platform/MediaKeys.h"
#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"
#include "shell/DuvivStates.h"
#include "shell/SettingsEnums.h"

#include <QObject>
#include <functional>
#include <memory>

namespace tindral {

// What one press of a level key does.
struct MediaKeyAction {
    enum class Kind { volumeUp, volumeDown, mute, display, keyboard, openSettings, showLevel, nothing };
    Kind kind = Kind::nothing;
    float divisor = 1;                                 // volume keys: 1, or 4 for a fine step
    float delta = 0;                                   // display and keyboard: the step
    SneakContentType shows = SneakContentType::volume;   // showLevel: which level
    bool feedbackSound = false;

    bool operator==(const MediaKeyAction&) const = default;
};

// Takes the volume, brightness and backlight keys away from the desktop while
// "hudReplacement" is on and the helper reports trust (an X11 session), so that the notch's
// own indicators replace the desktop's. Where a key cannot be taken (another program holds
// it, or a Wayland session) it falls back to observing: the notch shows the indicator
// whenever the volume changes, whoever changed it. Main thread only.
class MediaKeyInterceptor : public QObject, public SharedInstance<MediaKeyInterceptor> {
    Q_OBJECT
    Q_PROPERTY(bool isIntercepting READ isIntercepting NOTIFY interceptingChanged)
public:
    // One step of a level key: a sixteenth of the range.
    static constexpr float step = 0.0625f;
    // While the keys cannot be had, how often they are asked for again (seconds).
    static constexpr double regrabInterval = 30;

    explicit MediaKeyInterceptor(QObject* parent = nullptr);
    ~MediaKeyInterceptor() override;

    // With "hudReplacement" off: stop(). With interception already on: nothing. Otherwise
    // asks the helper for trust (without a prompt; with one when `promptIfNeeded` and the
    // first answer is no) and takes the keys when trusted.
    virtual void start(bool promptIfNeeded);
    // Gives the keys back; nothing when not intercepting.
    virtual void stop();

    bool isIntercepting() const { return m_intercepting; }
    // Whether the keys are held (false while observing only).
    bool holdsKeys() const { return m_source && m_source->isGrabbed(); }

    // The key table: Alt without Shift runs "optionKeyAction" (swallowed even for none),
    // Alt+Shift takes a fine step (1/64), Super sends the brightness keys to the backlight.
    static MediaKeyAction actionFor(MediaKey key, MediaKeyModifiers modifiers, OptionKeyAction optionAction);
    // Carries out one press.
    void handle(MediaKey key, MediaKeyModifiers modifiers);

    // The key source (the X11 one unless a test gives its own); taken over.
    void setKeySource(std::unique_ptr<MediaKeySource> source);
    // Alt with a level key under "openSettings": this desktop's sound, display or keyboard
    // settings, else the notch's settings window on its HUDs pane.
    static void openSettingsPage(MediaKey key, bool super);
    // Plays the desktop's volume feedback sound (while the desktop's event sounds are on);
    // replaced by tests.
    std::function<void()> playFeedbackSound;

signals:
    void interceptingChanged();

protected:
    void setIntercepting(bool on);

private:
    void takeKeys();
    void observeLevels();
    void keysLost(const QString& why);
    void keysMissed();

    bool m_intercepting = false;
    bool m_observing = false;
    ScheduledWork m_retry;
    bool m_lossReported = false;
    std::unique_ptr<MediaKeySource> m_source;
};

} // namespace tindral
