#include "X11MediaKeys.h"

#include "platform/X11Modifiers.h"
#include "Diagnostics.h"
#include "X11ErrorTrap.h"

#include <QHash>
#include <QList>
#include <QSocketNotifier>
#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace tindral {

namespace {

const std::pair<KeySym, MediaKey> keyTable[] = {
    {XF86XK_AudioRaiseVolume, MediaKey::soundUp},
    {XF86XK_AudioLowerVolume, MediaKey::soundDown},
    {XF86XK_AudioMute, MediaKey::mute},
    {XF86XK_MonBrightnessUp, MediaKey::brightnessUp},
    {XF86XK_MonBrightnessDown, MediaKey::brightnessDown},
    {XF86XK_KbdBrightnessUp, MediaKey::keyboardBrightnessUp},
    {XF86XK_KbdBrightnessDown, MediaKey::keyboardBrightnessDown},
};

} // namespace

struct X11MediaKeys::Impl {
    Display* display = nullptr;
    Window root = 0;
    QSocketNotifier* notifier = nullptr;
    unsigned altMask = Mod1Mask;
    unsigned superMask = Mod4Mask;
    QList<unsigned> lockVariants{0};
    QHash<unsigned, MediaKey> keys;   // grabbed keycode → key
    bool grabbed = false;

    void readModifiers()
    {
        const x11::ModifierMasks masks = x11::readModifierMasks(display);
        altMask = masks.alt;
        superMask = masks.super;
        lockVariants = masks.lockVariants;
    }

    // Every combination of Shift, Control, Alt and Super, each with every lock variant.
    QList<unsigned> variants() const
    {
        QList<unsigned> out;
        const unsigned mods[] = {unsigned(ShiftMask), unsigned(ControlMask), altMask, superMask};
        for (unsigned set = 0; set < 16; ++set) {
            unsigned m = 0;
            for (int i = 0; i < 4; ++i)
                if (set & (1u << i))
                    m |= mods[i];
            for (unsigned lock : lockVariants)
                out.append(m | lock);
        }
        return out;
    }

    void ungrabAll()
    {
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            for (unsigned v : variants())
                XUngrabKey(display, int(it.key()), v, root);
        keys.clear();
        grabbed = false;
        XSync(display, False);   // released before anyone else asks
    }

    bool grabAll()
    {
        readModifiers();
        keys.clear();
        x11::ErrorTrap trap(display);
        for (const auto& [sym, key] : keyTable) {
            const KeyCode code = XKeysymToKeycode(display, sym);
            if (!code)
                continue;   // not on this keyboard
            keys.insert(code, key);
            for (unsigned v : variants())
                XGrabKey(display, code, v, root, False, GrabModeAsync, GrabModeAsync);
        }
        const bool ok = trap.sync().isEmpty() && !keys.isEmpty();
        if (!ok) {
            // All or nothing: what did succeed is released (never another client's grab).
            for (auto it = keys.cbegin(); it != keys.cend(); ++it)
                for (unsigned v : variants())
                    XUngrabKey(display, int(it.key()), v, root);
            trap.sync();
            keys.clear();
        }
        grabbed = ok;
        return ok;
    }
};

X11MediaKeys::X11MediaKeys(const QByteArray& displayName, QObject* parent) : MediaKeySource(parent), d(std::make_unique<Impl>())
{
    d->display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!d->display)
        return;
    x11::adoptDisplay(d->display);
    d->root = DefaultRootWindow(d->display);
    d->notifier = new QSocketNotifier(ConnectionNumber(d->display), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, &X11MediaKeys::readEvents);
}

X11MediaKeys::~X11MediaKeys()
{
    if (!d->display)
        return;
    if (d->grabbed)
        d->ungrabAll();
    delete d->notifier;
    x11::releaseDisplay(d->display);
    XCloseDisplay(d->display);
}

bool X11MediaKeys::grab()
{
    if (!d->display)
        return false;
    if (d->grabbed)
        return true;
    const bool ok = d->grabAll();
    XFlush(d->display);
    return ok;
}

void X11MediaKeys::release()
{
    if (d->display && d->grabbed)
        d->ungrabAll();
}

bool X11MediaKeys::isGrabbed() const
{
    return d->grabbed;
}

void X11MediaKeys::readEvents()
{
    if (!d->display)
        return;
    bool remap = false;
    while (XPending(d->display)) {
        XEvent event;
        XNextEvent(d->display, &event);
        if (event.type == KeyPress) {   // presses and their repeats
            const auto it = d->keys.constFind(event.xkey.keycode);
            if (it == d->keys.cend())
                continue;
            const unsigned s = event.xkey.state;
            MediaKeyModifiers m;
            m.shift = s & ShiftMask;
            m.control = s & ControlMask;
            m.alt = s & d->altMask;
            m.super = s & d->superMask;
            emit pressed(it.value(), m);
        } else if (event.type == MappingNotify) {
            if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier) {
                XRefreshKeyboardMapping(&event.xmapping);
                remap = true;
            }
        }
    }
    if (remap && d->grabbed) {
        // The keyboard changed: take the keys again under their new codes.
        d->ungrabAll();
        if (!d->grabAll())
            emit grabLost();
        XFlush(d->display);
    }
}

} // namespace tindral
