/*
 * Composes the footer from the current key combination on each read, and signals a change only
 * when that one shortcut is edited.
 */
#include "ShortcutsPaneModel.h"

#include "shell/GlobalShortcutNames.h"

namespace tindral {

ShortcutsPaneModel::ShortcutsPaneModel(QObject* parent) : ShortcutsPaneModel(KeyboardShortcuts::shared(), parent) {}

ShortcutsPaneModel::ShortcutsPaneModel(KeyboardShortcuts& service, QObject* parent)
    : QObject(parent), m_service(&service)
{
    connect(m_service, &KeyboardShortcuts::combinationChanged, this, [this](const QString& name) {
        if (name == shortcuts::focusDuvivSearch)
            emit changed();
    });
}

QString ShortcutsPaneModel::launcherFooter() const
{
    const QString opens = QStringLiteral("Quick Launcher opens the notch with search focused.");
    // With the service gone or no combination set, the text is empty and the footer keeps just its
    // first sentence, without a gap for a missing key.
    const QString keys = m_service ? shortcuts::combinationText(shortcuts::focusDuvivSearch, *m_service) : QString();
    if (keys.isEmpty())
        return opens;
    return opens + QLatin1Char(' ') + keys + QStringLiteral(" also works while the notch is open.");
}

} // namespace tindral
