/*
 * Registers key combinations as grabs on the X root window and triggers the names bound to them
 * when they are pressed. activate() turns a Qt combination into a keycode and modifier mask, and
 * names with the same pair share one grab; deactivate() takes a name off and releases the grab
 * with the last one. readEvents() reduces each press to the same kind of pair, looks it up and
 * queues the handlers. A grab must be released with the masks it was made with, so a keyboard
 * change releases everything before the masks are read again.
 */
#include "X11KeyboardShortcuts.h"

#include "platform/X11Modifiers.h"
#include "Diagnostics.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>

#include "X11ErrorTrap.h"
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace tindral {

namespace {

// The X keysym of a Qt key; 0 when there is none.
KeySym keysymFor(Qt::Key key)
{
    // Letters are tested before the printable range, which also contains them: Key_A has code 0x41
    // and would otherwise give the upper-case keysym instead of XK_a. Function keys are
    // consecutive in both numberings, so Key_F5 becomes XK_F1 + 4, which is XK_F5.
    const int k = int(key);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return KeySym(XK_a + (k - Qt::Key_A));
    // Printable Latin-1 keys share their code with their keysym.
    if ((k >= 0x20 && k <= 0x7e) || (k >= 0xa0 && k <= 0xff))
        return KeySym(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F35)
        return KeySym(XK_F1 + (k - Qt::Key_F1));
    static const QHash<int, KeySym> table = {
        {Qt::Key_Escape, XK_Escape},       {Qt::Key_Tab, XK_Tab},
        {Qt::Key_Backtab, XK_ISO_Left_Tab}, {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Return, XK_Return},       {Qt::Key_Enter, XK_KP_Enter},
        {Qt::Key_Insert, XK_Insert},       {Qt::Key_Delete, XK_Delete},
        {Qt::Key_Pause, XK_Pause},         {Qt::Key_Print, XK_Print},
        {Qt::Key_Home, XK_Home},           {Qt::Key_End, XK_End},
        {Qt::Key_Left, XK_Left},           {Qt::Key_Up, XK_Up},
        {Qt::Key_Right, XK_Right},         {Qt::Key_Down, XK_Down},
        {Qt::Key_PageUp, XK_Page_Up},      {Qt::Key_PageDown, XK_Page_Down},
        {Qt::Key_Menu, XK_Menu},           {Qt::Key_Help, XK_Help},
    };
    return table.value(k, 0);
}

// One combination and the names that share it. An entry stays while it has names even if the
// server refused the grab; held tells the two cases apart.
struct Grab {
    unsigned keycode = 0;
    unsigned modifiers = 0;
    QStringList names;
    bool held = false;
};

using GrabKey = QPair<unsigned, unsigned>;   // keycode, X modifier mask

} // namespace

// The connection and what is registered on it. grabOfName leads from a name to its entry in grabs,
// so deactivate() finds the pair that was used at activation without translating the combination
// again.
struct X11KeyboardShortcuts::Impl {
    QByteArray displayName;
    bool connectionTried = false;
    Display* display = nullptr;
    Window root = 0;
    QSocketNotifier* notifier = nullptr;
    unsigned altMask = Mod1Mask;
    unsigned superMask = Mod4Mask;
    // Holds 0 from the start, so the loops over the variants make at least the plain grab.
    QList<unsigned> lockVariants{0};
    QMap<GrabKey, Grab> grabs;
    QHash<QString, GrabKey> grabOfName;
    // Physical keys now down, by keycode. A press of a key already in the set is a repeat.
    QSet<unsigned> keysDown;
    bool readScheduled = false;

    void readModifierMapping()
    {
        const x11::ModifierMasks masks = x11::readModifierMasks(display);
        altMask = masks.alt;
        superMask = masks.super;
        lockVariants = masks.lockVariants;
    }

    unsigned xModifiers(Qt::KeyboardModifiers m) const
    {
        unsigned out = 0;
        if (m & Qt::ShiftModifier)
            out |= ShiftMask;
        if (m & Qt::ControlModifier)
            out |= ControlMask;
        if (m & Qt::AltModifier)
            out |= altMask;
        if (m & Qt::MetaModifier)
            out |= superMask;
        return out;
    }

    // Grabs every lock variant; all or nothing.
    bool grab(unsigned keycode, unsigned modifiers, const QString& name, const KeyCombination& combination)
    {
        // The trap must exist before the first request, since it collects only errors of requests
        // sent during its life. One sync() then covers all variants with a single round trip.
        x11::ErrorTrap trap(display);
        for (unsigned variant : lockVariants)
            XGrabKey(display, int(keycode), modifiers | variant, root, 0, GrabModeAsync, GrabModeAsync);
        const QList<XErrorEvent> errors = trap.sync();
        if (errors.isEmpty())
            return true;
        bool taken = false;
        // The server answers BadAccess when another client holds the same key and modifiers. One
        // such error among the variants is enough to choose the more precise warning.
        for (const XErrorEvent& e : errors)
            taken = taken || e.error_code == BadAccess;
        // Release the variants that did succeed, so the shortcut behaves the same whatever
        // lock is on. Ungrabbing never touches another client's grab.
        for (unsigned variant : lockVariants)
            XUngrabKey(display, int(keycode), modifiers | variant, root);
        trap.sync();
        if (taken)
            diag::warning(QStringLiteral("Global shortcut ") + combination.text() + QStringLiteral(" for ") + name +
                          QStringLiteral(" is already taken by another application; it stays unregistered"));
        else
            diag::warning(QStringLiteral("Global shortcut ") + combination.text() + QStringLiteral(" for ") + name +
                          QStringLiteral(" could not be registered"));
        return false;
    }

    void ungrab(const Grab& g)
    {
        x11::ErrorTrap trap(display);
        for (unsigned variant : lockVariants)
            XUngrabKey(display, int(g.keycode), g.modifiers | variant, root);
        // Waits so that the combination is free when this returns, and a grab made next does not
        // meet the old one.
        trap.sync();
    }
};

X11KeyboardShortcuts::X11KeyboardShortcuts(QObject* parent, const QByteArray& displayName)
    : KeyboardShortcuts(parent), d(std::make_unique<Impl>())
{
    d->displayName = displayName;
}

X11KeyboardShortcuts::~X11KeyboardShortcuts()
{
    // The grabs are released first, while the display is still open for the requests.
    deactivateAll();
    if (d->display) {
        // The notifier watches the connection's descriptor, so it has to go before XCloseDisplay()
        // closes that descriptor.
        delete d->notifier;
        XFlush(d->display);
        x11::releaseDisplay(d->display);
        XCloseDisplay(d->display);
    }
}

bool X11KeyboardShortcuts::connectDisplay()
{
    // A failed attempt is final: later calls return false without trying again or repeating the
    // warning.
    if (d->connectionTried)
        return d->display != nullptr;
    d->connectionTried = true;
    d->display = XOpenDisplay(d->displayName.isEmpty() ? nullptr : d->displayName.constData());
    if (!d->display) {
        diag::warning(QStringLiteral("Global shortcuts are inactive: no connection to the X display"));
        return false;
    }
    x11::adoptDisplay(d->display);
    d->root = DefaultRootWindow(d->display);
    // Held keys repeat as presses without releases in between, which tells repeats apart.
    int detectable = 0;
    XkbSetDetectableAutoRepeat(d->display, 1, &detectable);
    d->readModifierMapping();
    d->notifier = new QSocketNotifier(ConnectionNumber(d->display), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, &X11KeyboardShortcuts::readEvents);
    XFlush(d->display);
    return true;
}

bool X11KeyboardShortcuts::isConnected()
{
    return connectDisplay();
}

bool X11KeyboardShortcuts::isGrabbed(const QString& name) const
{
    auto it = d->grabOfName.constFind(name);
    // Being listed is not enough: a name whose grab was refused is in grabOfName too, with held
    // false.
    return it != d->grabOfName.constEnd() && d->grabs.value(*it).held;
}

void X11KeyboardShortcuts::activate(const QString& name, const KeyCombination& combination)
{
    if (!connectDisplay())
        return;
    const KeySym sym = keysymFor(combination.key);
    // XKeysymToKeycode() gives 0 for a keysym that no key produces. Such a name is not recorded,
    // so a later deactivate() finds nothing and returns.
    const unsigned keycode = sym ? XKeysymToKeycode(d->display, sym) : 0;
    if (!keycode) {
        diag::warning(QStringLiteral("Global shortcut ") + combination.text() + QStringLiteral(" for ") + name +
                      QStringLiteral(" has no key on this keyboard"));
        return;
    }
    const GrabKey key{keycode, d->xModifiers(combination.modifiers)};
    d->grabOfName.insert(name, key);
    // Creates an entry with held false when the pair is new; otherwise the name joins the existing
    // one.
    Grab& g = d->grabs[key];
    g.keycode = key.first;
    g.modifiers = key.second;
    // One handler run per press, however often a name is activated.
    if (g.names.contains(name))
        return;
    g.names.append(name);
    // Only the first name asks the server. A second name on the same pair shares the result,
    // whether the grab was held or refused.
    if (g.names.size() == 1)
        g.held = d->grab(key.first, key.second, name, combination);
    scheduleRead();
}

void X11KeyboardShortcuts::deactivate(const QString& name, const KeyCombination&)
{
    if (!d->display)
        return;
    auto nameIt = d->grabOfName.find(name);
    if (nameIt == d->grabOfName.end())
        return;
    // Copied because erasing the name invalidates the iterator it is read from.
    const GrabKey key = *nameIt;
    d->grabOfName.erase(nameIt);
    auto it = d->grabs.find(key);
    if (it == d->grabs.end())
        return;
    it->names.removeOne(name);
    if (it->names.isEmpty()) {
        // A refused grab left nothing on the server, so there is nothing to release.
        if (it->held)
            d->ungrab(*it);
        d->grabs.erase(it);
    }
    scheduleRead();
}

void X11KeyboardShortcuts::scheduleRead()
{
    // Waiting for the server may have queued events that the socket no longer announces.
    if (d->readScheduled)
        return;
    d->readScheduled = true;
    QMetaObject::invokeMethod(this, &X11KeyboardShortcuts::readEvents, Qt::QueuedConnection);
}

void X11KeyboardShortcuts::readEvents()
{
    // Cleared before reading, so that a request made while the events are handled, such as by the
    // regrabbing below, queues another read.
    d->readScheduled = false;
    if (!d->display)
        return;
    bool remap = false;
    // XPending() also takes in what has arrived on the socket, and XNextEvent() would block on an
    // empty queue, so it is asked before each event.
    while (XPending(d->display)) {
        XEvent event;
        XNextEvent(d->display, &event);
        if (event.type == 2 /* KeyPress */) {
            const XKeyEvent& k = event.xkey;
            // Drops lock and mouse button bits, as the pairs in grabs are stored without them.
            // With Num Lock on Mod2, Alt on Mod1 and Super on Mod4, Control plus a key arrives as
            // 0x14 and is looked up as 0x04.
            const unsigned mods = k.state & (ShiftMask | ControlMask | d->altMask | d->superMask);
            const bool repeat = d->keysDown.contains(k.keycode);
            d->keysDown.insert(k.keycode);
            if (repeat)
                continue;
            const auto it = d->grabs.constFind(GrabKey{k.keycode, mods});
            if (it == d->grabs.constEnd())
                continue;
            for (const QString& name : it->names) {
                // A handler runs in a main-thread turn of its own, after this read.
                QMetaObject::invokeMethod(
                    this,
                    [this, name] {
                        // The name may have been disabled or deactivated between the press and
                        // this turn, so both are checked again.
                        if (isEnabled(name) && active().contains(name))
                            trigger(name);
                    },
                    Qt::QueuedConnection);
            }
        } else if (event.type == 3 /* KeyRelease */) {
            d->keysDown.remove(event.xkey.keycode);
        } else if (event.type == MappingNotify) {
            if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier) {
                // Xlib caches the keyboard mapping; without the refresh, XKeysymToKeycode() would
                // keep returning the old codes.
                XRefreshKeyboardMapping(&event.xmapping);
                // Only noted here, so several notices in one read lead to one regrab, after the
                // queue is empty.
                remap = true;
            }
        }
    }
    if (remap) {
        // Keycodes or modifier bits moved: grab every active combination again.
        const auto activeNow = active();
        // Runs with the old masks still in place, because ungrab() combines them with the stored
        // modifiers to name the grabs that were made.
        for (auto it = activeNow.constBegin(); it != activeNow.constEnd(); ++it)
            deactivate(it.key(), it.value());
        d->readModifierMapping();
        // Each combination is translated afresh. One whose key has disappeared is warned about and
        // stays out, and one refused before gets another attempt.
        for (auto it = activeNow.constBegin(); it != activeNow.constEnd(); ++it)
            activate(it.key(), it.value());
    }
}

} // namespace tindral
