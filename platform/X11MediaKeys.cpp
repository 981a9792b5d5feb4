#include "X11MediaKeys.h"

#include "platform/X11Modifiers.h"
#include "BenchTrace.h"
#include "Diagnostics.h"
#include "Scheduler.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>

#include "X11ErrorTrap.h"
#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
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
    int xiOpcode = -1;                // XInput 2.1 or later: raw presses can be watched
    int xkbEventBase = -1;
    QSet<unsigned> awaited;           // raw presses whose grabbed press has not come yet
    ScheduledWork missCheck;

    void openExtensions()
    {
        int event = 0, error = 0;
        if (XQueryExtension(display, "XInputExtension", &xiOpcode, &event, &error)) {
            int major = 2, minor = 1;   // raw events regardless of grabs since 2.1
            if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1))
                xiOpcode = -1;
        } else {
            xiOpcode = -1;
        }
        int opcode = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (XkbQueryExtension(display, &opcode, &xkbEventBase, &error, &major, &minor)) {
            // A new keyboard description (setxkbmap, a keyboard plugged in) and map changes,
            // asked for directly rather than relying on their translation to MappingNotify.
            const unsigned long which = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
            XkbSelectEvents(display, XkbUseCoreKbd, which, which);
        } else {
            xkbEventBase = -1;
        }
    }

    void watchRawPresses(bool on)
    {
        if (xiOpcode < 0)
            return;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        if (on)
            XISetMask(bits, XI_RawKeyPress);
        // From every device: a master keyboard's own raw events stop for the first press
        // after it switches to another of its keyboards; a keyboard's own never do.
        XIEventMask mask;
        mask.deviceid = XIAllDevices;
        mask.mask_len = sizeof bits;
        mask.mask = bits;
        XISelectEvents(display, root, &mask, 1);
        if (!on) {
            awaited.clear();
            missCheck.cancel();
        }
    }

    bool isAttachedKeyboard(int device)
    {
        int count = 0;
        x11::ErrorTrap trap(display);
        XIDeviceInfo* info = XIQueryDevice(display, device, &count);
        const bool attached = trap.sync().isEmpty() && info && count == 1 && info->use == XISlaveKeyboard;
        if (info)
            XIFreeDeviceInfo(info);
        return attached;
    }

    // Whether a press with the keyboard's present modifiers is one of the grabbed
    // combinations (a key with, say, AltGr held was never ours).
    bool grabbedWithPresentModifiers()
    {
        XkbStateRec state;
        if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
            return true;
        unsigned allowed = ShiftMask | ControlMask | altMask | superMask;
        for (unsigned lock : lockVariants)
            allowed |= lock;
        return (state.grab_mods & ~allowed) == 0;
    }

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
        watchRawPresses(false);
        XSync(display, False);   // released before anyone else asks
    }

    // The keys' codes on the keyboard as it is now.
    QHash<unsigned, MediaKey> resolveKeys() const
    {
        QHash<unsigned, MediaKey> out;
        for (const auto& [sym, key] : keyTable) {
            const KeyCode code = XKeysymToKeycode(display, sym);
            if (code)   // else not on this keyboard
                out.insert(code, key);
        }
        return out;
    }

    // Whether a keyboard notice changed what the grabs need: the keys' codes or the
    // modifier bits. Switching between two keyboards of the same layout (each press of
    // another one announces a "new" keyboard) changes neither.
    bool grabsOutdated() const
    {
        const x11::ModifierMasks masks = x11::readModifierMasks(display);
        return resolveKeys() != keys || masks.alt != altMask || masks.super != superMask ||
               masks.lockVariants != lockVariants;
    }

    bool grabAll()
    {
        readModifiers();
        keys = resolveKeys();
        x11::ErrorTrap trap(display);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            for (unsigned v : variants())
                XGrabKey(display, int(it.key()), v, root, False, GrabModeAsync, GrabModeAsync);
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
        if (ok)
            watchRawPresses(true);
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
    d->openExtensions();
    d->notifier = new QSocketNotifier(ConnectionNumber(d->display), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, &X11MediaKeys::readEvents);
}

X11MediaKeys::~X11MediaKeys()
{
    d->missCheck.cancel();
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
    // The grab's round trips may have queued events that the socket will not announce.
    if (XQLength(d->display) > 0)
        QMetaObject::invokeMethod(this, &X11MediaKeys::readEvents, Qt::QueuedConnection);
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

bool X11MediaKeys::watchesRawPresses() const
{
    return d->xiOpcode >= 0;
}

void X11MediaKeys::readEvents()
{
    if (!d->display)
        return;
    bool remap = false;
    bool rawPress = false;
    while (XPending(d->display)) {
        XEvent event;
        XNextEvent(d->display, &event);
        if (event.type == KeyPress) {   // presses and their repeats
            const auto it = d->keys.constFind(event.xkey.keycode);
            if (it == d->keys.cend())
                continue;
            trace::mark("key");
            d->awaited.remove(event.xkey.keycode);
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
        } else if (d->xkbEventBase >= 0 && event.type == d->xkbEventBase + XkbEventCode) {
            const auto* any = reinterpret_cast<const XkbAnyEvent*>(&event);
            if (any->xkb_type == XkbNewKeyboardNotify || any->xkb_type == XkbMapNotify)
                remap = true;
        } else if (event.type == GenericEvent && event.xcookie.extension == d->xiOpcode) {
            if (!XGetEventData(d->display, &event.xcookie))
                continue;
            if (event.xcookie.evtype == XI_RawKeyPress) {
                const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
                const unsigned code = unsigned(raw->detail);
                // Each press once, from the keyboard itself (not again from its master),
                // and only from a keyboard that types (a floating one reaches no one).
                if (d->grabbed && raw->deviceid == raw->sourceid && d->keys.contains(code) &&
                    !(raw->flags & XIKeyRepeat) && d->isAttachedKeyboard(raw->deviceid)) {
                    d->awaited.insert(code);
                    rawPress = true;
                }
            }
            XFreeEventData(d->display, &event.xcookie);
        }
    }
    if (remap && d->grabbed && d->grabsOutdated()) {
        // The keyboard changed: take the keys again under their new codes.
        d->ungrabAll();
        if (!d->grabAll())
            emit grabLost();
        XFlush(d->display);
        if (XQLength(d->display) > 0)
            QMetaObject::invokeMethod(this, &X11MediaKeys::readEvents, Qt::QueuedConnection);
        return;
    }
    if (rawPress && !d->awaited.isEmpty()) {
        // Our own press of the key comes right behind its raw press; one that has not come
        // shortly after went to whoever holds the keyboard or the key now. A press made
        // with a modifier that was never grabbed (AltGr, say) is not ours to miss.
        if (!d->grabbedWithPresentModifiers()) {
            d->awaited.clear();
            return;
        }
        if (d->missCheck.isActive())
            return;
        QPointer<X11MediaKeys> self(this);
        d->missCheck = Scheduler::shared().after(missWindow, this, [self] {
            if (!self)
                return;
            self->d->missCheck = ScheduledWork();
            // What the server sent meanwhile counts, even when the loop was busy and turns to
            // this before the connection's notifier.
            self->readEvents();
            if (self->d->missCheck.isActive() || self->d->awaited.isEmpty() || !self->d->grabbed)
                return;   // a newer press's check decides for all
            self->d->awaited.clear();
            emit self->keysMissed();
        });
    }
}

} // namespace tindral
