/*
 * Works out the warning for one named shortcut afresh on each read. Changes of combination or
 * enabled state in the service, for whatever name, are passed on as changed(), since another
 * shortcut's edit can create or end a clash here.
 */
#include "ShortcutStatus.h"

#include "platform/X11KeyboardShortcuts.h"
#include "shell/GlobalShortcutNames.h"

namespace tindral {

ShortcutStatus::ShortcutStatus(QObject* parent) : QObject(parent)
{
    attach();
}

ShortcutStatus::ShortcutStatus(KeyboardShortcuts& service, QObject* parent) : QObject(parent), m_service(&service)
{
    attach();
}

KeyboardShortcuts& ShortcutStatus::service() const
{
    return m_service ? *m_service : KeyboardShortcuts::shared();
}

void ShortcutStatus::attach()
{
    KeyboardShortcuts* s = &service();
    m_combination = connect(s, &KeyboardShortcuts::combinationChanged, this, &ShortcutStatus::changed);
    m_enabled = connect(s, &KeyboardShortcuts::enabledChanged, this, &ShortcutStatus::changed);
}

void ShortcutStatus::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

QString ShortcutStatus::notice() const
{
    if (m_name.isEmpty())
        return {};
    KeyboardShortcuts& s = service();
    const KeyCombination mine = s.combination(m_name);
    if (mine.text().isEmpty())
        return {};
    // Clashes inside the application are looked for first, and the first match in allNames() order
    // is the one named.
    for (const QString& other : shortcuts::allNames()) {
        if (other == m_name || !s.isDeclared(other))
            continue;
        if (s.combination(other) == mine) {
            const QString label = shortcuts::recorderLabel(other);
            QString title = label.isEmpty() ? other : label;
            // Labels may end in a colon for the recorder row: "Open:" is quoted as “Open”.
            if (title.endsWith(u':'))
                title.chop(1);
            return QStringLiteral("Also used by “%1”").arg(title);
        }
    }
    if (auto* x11 = qobject_cast<X11KeyboardShortcuts*>(&s)) {
        // A missing grab means a conflict only when one is expected: connected, enabled and not
        // suspended. Otherwise a switched-off shortcut would be reported as taken.
        if (x11->isConnected() && s.isEnabled(m_name) && !s.isSuspended() && !x11->isGrabbed(m_name))
            return QStringLiteral("Already taken by another application");
    }
    return {};
}

} // namespace tindral
