/*
 * Holds the table of global shortcuts with their default combinations and labels, and answers
 * questions by joining it with the state of a KeyboardShortcuts service. declareGlobalShortcuts()
 * hands the table to the service. For a name the service has declared its own combination counts,
 * for others the default.
 */
#include "GlobalShortcutNames.h"

#include "platform/X11KeyboardShortcuts.h"

namespace tindral::shortcuts {

namespace {

struct Entry {
    QString name;
    KeyCombination combination;
    QString label;
};

const QList<Entry>& entries()
{
    static const QList<Entry> list = {
        {clipboardHistoryPanel, KeyCombination(Qt::Key_C, Qt::MetaModifier | Qt::ShiftModifier),
         QStringLiteral("Clipboard History:")},
        {toggleSneakPeek, KeyCombination(Qt::Key_H, Qt::MetaModifier | Qt::ShiftModifier),
         QStringLiteral("Toggle Sneak Peek:")},
        {openQuickLauncher, KeyCombination(Qt::Key_Space, Qt::AltModifier), QStringLiteral("Quick Launcher:")},
        {focusDuvivSearch, KeyCombination(Qt::Key_K, Qt::MetaModifier), QString()},
        {toggleDuvivOpen, KeyCombination(Qt::Key_I, Qt::MetaModifier | Qt::ShiftModifier),
         QStringLiteral("Toggle Duviv Open:")},
    };
    return list;
}

} // namespace

QStringList allNames()
{
    QStringList out;
    for (const Entry& e : entries())
        out << e.name;
    return out;
}

KeyCombination defaultCombination(const QString& name)
{
    for (const Entry& e : entries())
        if (e.name == name)
            return e.combination;
    return {};
}

QString recorderLabel(const QString& name)
{
    for (const Entry& e : entries())
        if (e.name == name)
            return e.label;
    return {};
}

bool isRecordable(const QString& name)
{
    // An entry with an empty label, such as focusDuvivSearch, is not recordable, and neither is an
    // unknown name.
    return !recorderLabel(name).isEmpty();
}

KeyCombination combinationInForce(const QString& name, const KeyboardShortcuts& service)
{
    // Before openQuickLauncher is declared, for example, this gives Alt+Space from the table.
    return service.isDeclared(name) ? service.combination(name) : defaultCombination(name);
}

QString combinationText(const QString& name, const KeyboardShortcuts& service)
{
    return combinationInForce(name, service).text();
}

bool isRegistered(const QString& name, KeyboardShortcuts& service)
{
    if (!service.isDeclared(name) || service.combination(name).isEmpty() || !service.isEnabled(name) ||
        service.isSuspended())
        return false;
    // An X11 key grab can be refused when another client holds the same keys, so here the grab
    // itself decides. Other services count as registered once the checks above pass.
    if (auto* x11 = qobject_cast<X11KeyboardShortcuts*>(&service))
        return x11->isGrabbed(name);
    return true;
}

void declareGlobalShortcuts(KeyboardShortcuts& service)
{
    for (const Entry& e : entries())
        service.declare(e.name, e.combination);
}

} // namespace tindral::shortcuts
