#pragma once

#include <QObject>

namespace tindral {

// The keyboard's level keys.
enum class MediaKey { soundUp, soundDown, mute, brightnessUp, brightnessDown, keyboardBrightnessUp, keyboardBrightnessDown };

struct MediaKeyModifiers {
    bool shift = false;
    bool alt = false;
    bool super = false;
    bool control = false;
};

// Takes the level keys from the desktop: while grabbed, their presses (repeats included)
// come here and reach no other program.
class MediaKeySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Takes every key; false (and nothing held) when one cannot be had: no X11 display,
    // or another program holds it.
    virtual bool grab() = 0;
    virtual void release() = 0;
    virtual bool isGrabbed() const = 0;

signals:
    void pressed(tindral::MediaKey key, tindral::MediaKeyModifiers modifiers);
    // The keys were taken away (the display went, or the keyboard changed and a key could
    // not be taken again).
    void grabLost();
    // A held key was pressed but its press went to another program: one that holds the
    // whole keyboard, or one that took the key after us. The keys still count as held;
    // taking them again (release, then grab) puts this source first.
    void keysMissed();
};

} // namespace tindral

Q_DECLARE_METATYPE(tindral::MediaKey)
Q_DECLARE_METATYPE(tindral::MediaKeyModifiers)
