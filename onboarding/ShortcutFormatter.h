#pragma once

#include "platform/KeyboardShortcuts.h"

#include <QString>
#include <memory>

struct xkb_context;
struct xkb_keymap;

namespace tindral {

// A keyboard layout through xkbcommon: which character a key gives on it.
class KeyboardLayout {
public:
    // The layout named by XKB names (layout "de", variant "" …); nullptr when xkbcommon
    // cannot compile it.
    static std::unique_ptr<KeyboardLayout> fromNames(const QString& layout, const QString& variant = {},
                                                     const QString& model = {}, const QString& options = {});
    // This session's layout: the X server's _XKB_RULES_NAMES, else XKB_DEFAULT_LAYOUT, else
    // the xkbcommon default. nullptr when none can be compiled.
    static std::unique_ptr<KeyboardLayout> current();
    ~KeyboardLayout();

    // The character the key that produces `keysym` gives without modifiers, on this layout;
    // the keysym's own character when no key of the layout produces it; empty when it has none.
    QString baseCharacter(unsigned keysym) const;

private:
    KeyboardLayout(xkb_context* context, xkb_keymap* keymap) : m_context(context), m_keymap(keymap) {}
    xkb_context* m_context;
    xkb_keymap* m_keymap;
};

// The printable form of a key combination: the held modifiers in the order Ctrl, Alt, Shift,
// Super, then the key, joined by "+". Space shows as "Space", editing and navigation keys by
// their symbols, function keys as "F5", any other key as the character it gives on the
// layout, capitalised.
QString formatShortcut(const KeyCombination& combination, const KeyboardLayout* layout);
// The symbol or name of a named key; empty for a key that gives a character.
QString namedKeyLabel(Qt::Key key);
// The X keysym of a Qt key that gives a character; 0 when there is none.
unsigned keysymForKey(Qt::Key key);

} // namespace tindral
