#pragma once

#include "SharedInstance.h"

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

namespace tindral {

class SettingsStore;

// A key with its modifiers, as the global shortcut service keeps it.
struct KeyCombination {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;

    KeyCombination() = default;
    KeyCombination(Qt::Key k, Qt::KeyboardModifiers m) : key(k), modifiers(m & relevantModifiers()) {}

    bool isEmpty() const { return key == Qt::Key_unknown || key == 0; }
    bool operator==(const KeyCombination& other) const
    {
        return key == other.key && (modifiers & relevantModifiers()) == (other.modifiers & relevantModifiers());
    }
    // "Super+Shift+I" style text with the Linux key names; empty for an empty combination.
    QString text() const;

    // The stored form ("Meta+Shift+I", Qt's portable key-sequence text; "" for none) and back.
    QString portableText() const;
    static std::optional<KeyCombination> fromPortableText(const QString& text);

    // Shift, Control, Alt and Meta (Super): the modifiers a combination is made of.
    static Qt::KeyboardModifiers relevantModifiers()
    {
        return Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    }
};

// The global keyboard-shortcut service: named shortcuts with a default combination, a
// key-down handler per name, enabling and disabling by name (a disabled name keeps its
// combination), and combinations the user records, kept across runs in the settings
// store under "KeyboardShortcuts_<name>" ("" when the user cleared the shortcut).
//
// This base class keeps the bookkeeping in memory and never grabs keys; the X11 back end
// derives from it and registers enabled combinations as system-wide hot keys.
class KeyboardShortcuts : public QObject, public SharedInstance<KeyboardShortcuts> {
    Q_OBJECT
public:
    explicit KeyboardShortcuts(QObject* parent = nullptr);
    ~KeyboardShortcuts() override;

    // The application's service: the X11 back end on the xcb platform, else this in-memory
    // one. Tests install their own with setShared.
    static KeyboardShortcuts* createShared();

    // The settings key a name's recorded combination is kept under.
    static QString storageKey(const QString& name);

    // Declares a name with its default combination, picking up what the user recorded.
    void declare(const QString& name, KeyCombination defaultCombination);
    bool isDeclared(const QString& name) const { return m_defaults.contains(name); }
    KeyCombination defaultCombination(const QString& name) const { return m_defaults.value(name); }

    // Installs the key-down handler of a name (replacing an earlier one) and enables it.
    void onKeyDown(const QString& name, std::function<void()> handler);
    // Enabling registers a name's combination as a hot key, disabling unregisters it; both
    // keep the combination. Enabling an enabled name (or disabling a disabled one) does nothing.
    void enable(const QStringList& names);
    void disable(const QStringList& names);
    bool isEnabled(const QString& name) const;

    // The combination in force: the recorded one, else the default. Empty when the user
    // cleared the shortcut.
    KeyCombination combination(const QString& name) const;
    // Records the user's combination for a name; an empty one clears the shortcut (no hot
    // key until another is recorded or the default is restored).
    void setCombination(const QString& name, KeyCombination combination);
    // Forgets the recorded combination: the default is in force again.
    void resetCombination(const QString& name);

    // While suspended (the recorder is waiting for a key), no hot key is registered, so
    // every key reaches the recorder. Enabling and disabling still take effect on resume.
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }

    // Runs the handler of a name, as a key press of its combination does.
    void trigger(const QString& name);

    // Settings store the combinations are kept in; nullptr (the default) is the shared one.
    void setStore(SettingsStore* store) { m_store = store; }

signals:
    void combinationChanged(const QString& name);
    void enabledChanged(const QString& name, bool enabled);

protected:
    // Back ends register and unregister hot keys here. Calls are balanced: a combination
    // is deactivated exactly once for each activation.
    virtual void activate(const QString& name, const KeyCombination& combination);
    virtual void deactivate(const QString& name, const KeyCombination& combination);
    // nullopt: nothing recorded (the default is in force); an empty combination: cleared.
    virtual std::optional<KeyCombination> storedCombination(const QString& name) const;
    // nullopt removes the record.
    virtual void storeCombination(const QString& name, const std::optional<KeyCombination>& combination);

    // Names with their combination currently registered through activate().
    const QHash<QString, KeyCombination>& active() const { return m_active; }
    // Deactivates every active name (back ends call this from their destructor).
    void deactivateAll();

private:
    SettingsStore& store() const;
    // Brings the registered hot key of a name in line with its state.
    void sync(const QString& name);

    QHash<QString, KeyCombination> m_defaults;
    QHash<QString, KeyCombination> m_recorded;   // an empty entry: the user cleared it
    QHash<QString, std::function<void()>> m_handlers;
    QSet<QString> m_enabled;
    QHash<QString, KeyCombination> m_active;
    bool m_suspended = false;
    SettingsStore* m_store = nullptr;
};

} // namespace tindral
