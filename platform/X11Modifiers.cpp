/*
 * Reads the server's modifier map to find the bits of Alt, Super and the locks, then expands the
 * lock bits into the variants a grab must cover.
 */
#include "X11Modifiers.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace tindral::x11 {

ModifierMasks readModifierMasks(Display* display)
{
    ModifierMasks out;
    unsigned numLock = 0, scrollLock = 0;
    if (XModifierKeymap* map = XGetModifierMapping(display)) {
        for (int mod = 0; mod < 8; ++mod) {
            for (int i = 0; i < map->max_keypermod; ++i) {
                // One flat table: eight rows of max_keypermod codes, zero marking an empty slot.
                const KeyCode code = map->modifiermap[mod * map->max_keypermod + i];
                if (!code)
                    continue;
                const KeySym sym = XkbKeycodeToKeysym(display, code, 0, 0);
                const unsigned mask = 1u << mod;
                if (sym == XK_Num_Lock)
                    numLock |= mask;
                else if (sym == XK_Scroll_Lock)
                    scrollLock |= mask;
                else if (sym == XK_Super_L || sym == XK_Super_R)
                    out.super |= mask;
                else if (sym == XK_Alt_L || sym == XK_Alt_R)
                    out.alt |= mask;
            }
        }
        XFreeModifiermap(map);
    }
    if (!out.alt)
        out.alt = Mod1Mask;
    if (!out.super)
        out.super = Mod4Mask;
    const unsigned used = ShiftMask | ControlMask | out.alt | out.super;
    QList<unsigned> locks;
    for (unsigned m : {unsigned(LockMask), numLock, scrollLock})
        if (m && !(m & used) && !locks.contains(m))
            locks.append(m);
    // Each lock doubles the list, which starts as {0}: Caps (2) gives {0, 2}, then Num Lock on
    // Mod2 (16) gives {0, 2, 16, 18}. The copy is walked because appending to the list would
    // disturb its own loop.
    for (unsigned m : locks) {
        const QList<unsigned> before = out.lockVariants;
        for (unsigned v : before)
            out.lockVariants.append(v | m);
    }
    return out;
}

} // namespace tindral::x11
