/*
 * Maps named shortcuts to key combinations and handlers, and keeps the combinations in force in
 * step with what is wanted. A name's combination is the user's recorded choice or else its
 * default; it is in force only while the name is enabled, the object is not suspended and the
 * combination is not empty. Changes to these go through sync(), which calls the activate and
 * deactivate hooks only where something differs. Choices are kept in the settings store as
 * portable text, and trigger() runs the handler of a name.
 */
#include "KeyboardShortcuts.h"

#include "Diagnostics.h"
#include "SettingsStore.h"
#include "X11KeyboardShortcuts.h"

#include <QGuiApplication>

namespace tindral {

QString KeyCombination::text() const
{
    if (isEmpty())
        return {};
    QStringList parts;
    // Qt's Meta modifier is the Super key on Linux.
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("Super");
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    parts << QKeySequence(key).toString(QKeySequence::NativeText);
    return parts.join(QLatin1Char('+'));
}

QString KeyCombination::portableText() const
{
    if (isEmpty())
        return {};
    return QKeySequence(QKeyCombination(modifiers & relevantModifiers(), key))
        .toString(QKeySequence::PortableText);
}

std::optional<KeyCombination> KeyCombination::fromPortableText(const QString& text)
{
    // Empty text is a valid stored value, a shortcut that was cleared, as opposed to nullopt for
    // text that cannot be read.
    if (text.isEmpty())
        return KeyCombination{};
    const QKeySequence seq = QKeySequence::fromString(text, QKeySequence::PortableText);
    // Exactly one key press is accepted: "Ctrl+K, Ctrl+C" parses as two and is refused.
    if (seq.count() != 1 || seq[0].key() == Qt::Key_unknown || seq[0].key() == 0)
        return std::nullopt;
    return KeyCombination(seq[0].key(), seq[0].keyboardModifiers());
}

KeyboardShortcuts::KeyboardShortcuts(QObject* parent) : QObject(parent) {}

KeyboardShortcuts::~KeyboardShortcuts()
{
    // Keeps the shared override from pointing at a destroyed object.
    if (sharedOverride() == this)
        setShared(nullptr);
}

KeyboardShortcuts* KeyboardShortcuts::createShared()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return new X11KeyboardShortcuts();
    diag::warning(QStringLiteral("Global shortcuts need an X11 session; they are inactive on the \"") +
                  QGuiApplication::platformName() + QStringLiteral("\" platform"));
    return new KeyboardShortcuts();
}

QString KeyboardShortcuts::storageKey(const QString& name)
{
    return QStringLiteral("KeyboardShortcuts_") + name;
}

SettingsStore& KeyboardShortcuts::store() const
{
    return m_store ? *m_store : SettingsStore::shared();
}

void KeyboardShortcuts::declare(const QString& name, KeyCombination defaultCombination)
{
    // Taken first, so that the signal below goes out only when the combination in effect differs,
    // not when just the default behind a recorded choice changes.
    const KeyCombination before = combination(name);
    m_defaults.insert(name, defaultCombination);
    if (const auto stored = storedCombination(name))
        m_recorded.insert(name, *stored);
    else
        m_recorded.remove(name);
    sync(name);
    if (!(combination(name) == before))
        emit combinationChanged(name);
}

void KeyboardShortcuts::onKeyDown(const QString& name, std::function<void()> handler)
{
    m_handlers.insert(name, std::move(handler));
    enable({name});
}

void KeyboardShortcuts::enable(const QStringList& names)
{
    for (const QString& name : names) {
        if (m_enabled.contains(name))
            continue;
        m_enabled.insert(name);
        // The state is settled before the signal, so a listener that asks back sees the new one.
        sync(name);
        emit enabledChanged(name, true);
    }
}

void KeyboardShortcuts::disable(const QStringList& names)
{
    for (const QString& name : names) {
        if (!m_enabled.remove(name))
            continue;
        sync(name);
        emit enabledChanged(name, false);
    }
}

bool KeyboardShortcuts::isEnabled(const QString& name) const
{
    return m_enabled.contains(name);
}

KeyCombination KeyboardShortcuts::combination(const QString& name) const
{
    // An entry counts even when it is empty, so a cleared shortcut does not fall back to its
    // default.
    auto it = m_recorded.constFind(name);
    if (it != m_recorded.constEnd())
        return *it;
    return m_defaults.value(name);
}

void KeyboardShortcuts::setCombination(const QString& name, KeyCombination c)
{
    const KeyCombination before = combination(name);
    m_recorded.insert(name, c.isEmpty() ? KeyCombination{} : c);
    storeCombination(name, m_recorded.value(name));
    sync(name);
    if (!(combination(name) == before))
        emit combinationChanged(name);
}

void KeyboardShortcuts::resetCombination(const QString& name)
{
    const KeyCombination before = combination(name);
    m_recorded.remove(name);
    // Removes the stored key instead of writing the default into it, so a later declare() can
    // bring in a new default.
    storeCombination(name, std::nullopt);
    sync(name);
    if (!(combination(name) == before))
        emit combinationChanged(name);
}

void KeyboardShortcuts::setSuspended(bool suspended)
{
    if (m_suspended == suspended)
        return;
    m_suspended = suspended;
    // Enabled names may need activating on resume and active ones releasing on suspend; the set
    // visits a name found in both just once.
    QSet<QString> names = m_enabled;
    for (auto it = m_active.constBegin(); it != m_active.constEnd(); ++it)
        names.insert(it.key());
    for (const QString& name : names)
        sync(name);
}

void KeyboardShortcuts::sync(const QString& name)
{
    const KeyCombination wanted = combination(name);
    const bool wantActive = m_enabled.contains(name) && !m_suspended && !wanted.isEmpty();
    auto it = m_active.find(name);
    if (it != m_active.end()) {
        if (wantActive && *it == wanted)
            return;
        // Copied out because the erase invalidates the iterator. The old combination is released
        // before the new one is taken: going from Ctrl+K to Ctrl+J calls deactivate with Ctrl+K,
        // then activate with Ctrl+J.
        const KeyCombination old = *it;
        m_active.erase(it);
        deactivate(name, old);
    }
    if (wantActive) {
        m_active.insert(name, wanted);
        activate(name, wanted);
    }
}

void KeyboardShortcuts::deactivateAll()
{
    // The loop runs on a copy while the table is already empty, so a hook that looks there finds
    // nothing in force. The enabled names are left alone, so a later sync() can activate them
    // again.
    const auto active = m_active;
    m_active.clear();
    for (auto it = active.constBegin(); it != active.constEnd(); ++it)
        deactivate(it.key(), it.value());
}

void KeyboardShortcuts::trigger(const QString& name)
{
    auto it = m_handlers.constFind(name);
    if (it == m_handlers.constEnd() || !*it)
        return;
    // A copy: the handler may replace itself.
    const std::function<void()> handler = *it;
    handler();
}

// The base hooks do nothing: on a platform without global shortcuts, recording, storing and
// signals still work, but no key is taken.
void KeyboardShortcuts::activate(const QString&, const KeyCombination&) {}
void KeyboardShortcuts::deactivate(const QString&, const KeyCombination&) {}

std::optional<KeyCombination> KeyboardShortcuts::storedCombination(const QString& name) const
{
    const QVariant v = store().object(storageKey(name));
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return std::nullopt;
    // Unreadable text is logged but left in the store; declare() then falls back to the default.
    const auto parsed = KeyCombination::fromPortableText(v.toString());
    if (!parsed)
        diag::warning(QStringLiteral("Ignoring an unreadable shortcut for ") + name + QStringLiteral(": ") +
                      v.toString());
    return parsed;
}

void KeyboardShortcuts::storeCombination(const QString& name, const std::optional<KeyCombination>& c)
{
    if (c)
        store().setObject(storageKey(name), c->portableText());
    else
        store().removeObject(storageKey(name));
}

} // namespace tindral
