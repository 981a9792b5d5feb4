#pragma once

#include <QList>

struct _XDisplay;

namespace tindral::x11 {

// Which modifier bits the X server's keyboard gives Alt and Super (Mod1 and Mod4 when the
// map names neither), and every combination of the lock modifiers (Caps, Num and Scroll
// Lock) that do not double as one of Shift, Control, Alt or Super, 0 included: a key grab
// made once per lock variant works whatever locks are on.
struct ModifierMasks {
    unsigned alt = 0;
    unsigned super = 0;
    QList<unsigned> lockVariants{0};
};

ModifierMasks readModifierMasks(_XDisplay* display);

} // namespace tindral::x11
