/*
 * Turns a key combination into text such as "Ctrl+Alt+K". formatShortcut() writes the modifiers in
 * a fixed order, then a key label from the first source that has one: the fixed names, the
 * keyboard layout, the keysym's own character, and last Qt's text. KeyboardLayout wraps an
 * xkbcommon keymap, which current() compiles from the names the X server publishes or from
 * environment variables. It owns the keymap and its context and releases both when destroyed.
 */
#include "ShortcutFormatter.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon.h>

namespace tindral {

namespace {
QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

// The rules names the X server's keyboard was set up with: rules, model, layout, variant,
// options, separated by NULs.
QStringList serverRulesNames()
{
    // A separate connection, opened and closed within this call. Without a reachable X server the
    // list stays empty and current() turns to the environment.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    QStringList names;
    // True asks for an existing atom only, so None means that the server has no such name and
    // there is no property to read.
    const Atom atom = XInternAtom(display, "_XKB_RULES_NAMES", True);
    if (atom != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is in 32-bit units, so 1024 allows up to 4096 bytes. Type and format are
        // checked because the call also succeeds for a missing property or one of another type;
        // data can be set in the latter case, hence the separate XFree below.
        if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 1024, False, XA_STRING, &type, &format,
                               &count, &after, &data) == Success &&
            data && type == XA_STRING && format == 8) {
            // A value of evdev, pc105, "de,us", "nodeadkeys," and empty options, each ended by a
            // NUL, splits into six parts, the last one empty. Empty fields keep their place, so
            // the indexes in current() hold.
            const QByteArray raw(reinterpret_cast<const char*>(data), int(count));
            for (const QByteArray& part : raw.split('\0'))
                names << QString::fromLatin1(part);
        }
        if (data)
            XFree(data);
    }
    XCloseDisplay(display);
    return names;
}
} // namespace

std::unique_ptr<KeyboardLayout> KeyboardLayout::fromNames(const QString& layout, const QString& variant,
                                                          const QString& model, const QString& options)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return nullptr;
    // The struct below only points into these arrays, so they must live until the keymap is
    // compiled. Empty names are passed as null, which leaves the choice to xkbcommon's defaults.
    const QByteArray l = utf8(layout), v = utf8(variant), m = utf8(model), o = utf8(options);
    xkb_rule_names names{};
    names.layout = l.isEmpty() ? nullptr : l.constData();
    names.variant = v.isEmpty() ? nullptr : v.constData();
    names.model = m.isEmpty() ? nullptr : m.constData();
    names.options = o.isEmpty() ? nullptr : o.constData();
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<KeyboardLayout>(new KeyboardLayout(context, keymap));
}

std::unique_ptr<KeyboardLayout> KeyboardLayout::current()
{
    const QStringList names = serverRulesNames();
    if (names.size() >= 5 && !names.at(2).isEmpty()) {
        // Only the first group: a combination is shown as the first layout types it.
        const QString layout = names.at(2).section(QLatin1Char(','), 0, 0);
        // The variant list runs parallel to the layout list, so both take their first entry:
        // "de,us" with "nodeadkeys," gives "de" with "nodeadkeys".
        const QString variant = names.at(3).section(QLatin1Char(','), 0, 0);
        if (auto l = fromNames(layout, variant, names.at(1)))
            return l;
    }
    // Also reached when the server's names do not compile. The result can still be null, which
    // formatShortcut() accepts as a layout.
    return fromNames(qEnvironmentVariable("XKB_DEFAULT_LAYOUT"), qEnvironmentVariable("XKB_DEFAULT_VARIANT"));
}

KeyboardLayout::~KeyboardLayout()
{
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

// Looks for the first key that types the keysym at any level and returns what that key types
// unshifted. On a US layout "?" is found on the second level of the slash key, so the result is
// "/".
QString KeyboardLayout::baseCharacter(unsigned keysym) const
{
    if (!keysym)
        return {};
    // Qt codes letter keys as capitals, so Key_A arrives as 0x41; the lower form 0x61 matches the
    // unshifted level directly.
    const xkb_keysym_t lower = xkb_keysym_to_lower(keysym);
    const xkb_keycode_t min = xkb_keymap_min_keycode(m_keymap), max = xkb_keymap_max_keycode(m_keymap);
    for (xkb_keycode_t code = min; code <= max; ++code) {
        // Group 0 is the first layout. A key without symbols there has no levels and is passed
        // over.
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(m_keymap, code, 0);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int n = xkb_keymap_key_get_syms_by_level(m_keymap, code, 0, level, &syms);
            bool found = false;
            for (int i = 0; i < n; ++i)
                found = found || syms[i] == keysym || syms[i] == lower;
            if (!found)
                continue;
            const xkb_keysym_t* base = nullptr;
            if (xkb_keymap_key_get_syms_by_level(m_keymap, code, 0, 0, &base) > 0) {
                const uint32_t ucs = xkb_keysym_to_utf32(base[0]);
                // Zero means that the keysym has no character, and values below 0x20 are control
                // codes; in both cases the search goes on.
                if (ucs >= 0x20)
                    return QString::fromUcs4(reinterpret_cast<const char32_t*>(&ucs), 1);
            }
        }
    }
    // No key gave a character, so the keysym's own one is used if it is printable.
    const uint32_t ucs = xkb_keysym_to_utf32(keysym);
    if (ucs < 0x20)
        return {};
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(&ucs), 1);
}

unsigned keysymForKey(Qt::Key key)
{
    const int k = int(key);
    // Printable Latin-1 keys share their code with their keysym.
    if (k >= 0x20 && k <= 0xff)
        return unsigned(k);
    // In this range Qt's key codes are Unicode code points, which xkbcommon can convert. Qt's
    // special keys start at 0x01000000 and yield 0, meaning no keysym.
    if (k > 0xff && k < 0x01000000)
        return xkb_utf32_to_keysym(uint32_t(k));
    return 0;
}

// An empty result tells formatShortcut() that the key has no fixed name and must be looked up by
// character.
QString namedKeyLabel(Qt::Key key)
{
    static const QHash<int, QString> labels{
        {Qt::Key_Space, QStringLiteral("Space")},
        {Qt::Key_Return, QStringLiteral("↩")},
        {Qt::Key_Enter, QStringLiteral("⌤")},
        {Qt::Key_Tab, QStringLiteral("⇥")},
        {Qt::Key_Backtab, QStringLiteral("⇤")},
        {Qt::Key_Escape, QStringLiteral("⎋")},
        {Qt::Key_Backspace, QStringLiteral("⌫")},
        {Qt::Key_Delete, QStringLiteral("⌦")},
        {Qt::Key_Insert, QStringLiteral("Insert")},
        {Qt::Key_Home, QStringLiteral("↖")},
        {Qt::Key_End, QStringLiteral("↘")},
        {Qt::Key_PageUp, QStringLiteral("⇞")},
        {Qt::Key_PageDown, QStringLiteral("⇟")},
        {Qt::Key_Left, QStringLiteral("←")},
        {Qt::Key_Right, QStringLiteral("→")},
        {Qt::Key_Up, QStringLiteral("↑")},
        {Qt::Key_Down, QStringLiteral("↓")},
        {Qt::Key_Print, QStringLiteral("Print")},
        {Qt::Key_Pause, QStringLiteral("Pause")},
        {Qt::Key_Menu, QStringLiteral("Menu")},
    };
    const auto it = labels.constFind(int(key));
    if (it != labels.constEnd())
        return *it;
    // Qt numbers the function keys consecutively, so F5 is four above F1 and gives "F5".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(int(key) - int(Qt::Key_F1) + 1);
    return {};
}

QString formatShortcut(const KeyCombination& combination, const KeyboardLayout* layout)
{
    if (combination.isEmpty())
        return {};
    QStringList parts;
    const Qt::KeyboardModifiers m = combination.modifiers;
    // The order of these tests is the order shown, however the combination was entered: Super,
    // Ctrl and K give "Ctrl+Super+K".
    if (m & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (m & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    if (m & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    if (m & Qt::MetaModifier)   // Qt's Meta is the Super key here
        parts << QStringLiteral("Super");
    QString key = namedKeyLabel(combination.key);
    if (key.isEmpty()) {
        const unsigned sym = keysymForKey(combination.key);
        key = layout ? layout->baseCharacter(sym) : QString();
        // Covers a missing layout as well as a layout that gave nothing; without a keysym there is
        // nothing to convert.
        if (key.isEmpty() && sym) {
            const uint32_t ucs = xkb_keysym_to_utf32(sym);
            if (ucs >= 0x20)
                key = QString::fromUcs4(reinterpret_cast<const char32_t*>(&ucs), 1);
        }
        // Last resort for keys with neither a name nor a character, such as the volume keys.
        if (key.isEmpty())
            key = QKeySequence(combination.key).toString(QKeySequence::NativeText);
        // Layout characters come unshifted, so "k" becomes "K". Fixed names skip this branch and
        // keep their spelling, as in "Space".
        key = key.toUpper();
    }
    parts << key;
    return parts.join(QLatin1Char('+'));
}

} // namespace tindral
