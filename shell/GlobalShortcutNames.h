#pragma once

#include "platform/KeyboardShortcuts.h"

#include <QString>
#include <QStringList>

namespace tindral {

// The application's five global shortcuts, their default combinations and the labels of
// their recorders in the settings window. Command becomes Super, Option becomes Alt.
//
// Pop-up menus need no holder that keeps their actions' target alive here: a QMenu owns
// its QActions, and their slots live as long as the menu does.
namespace shortcuts {

inline const QString clipboardHistoryPanel = QStringLiteral("clipboardHistoryPanel");
inline const QString toggleSneakPeek = QStringLiteral("toggleSneakPeek");
inline const QString openQuickLauncher = QStringLiteral("openQuickLauncher");
inline const QString focusDuvivSearch = QStringLiteral("focusDuvivSearch");
inline const QString toggleDuvivOpen = QStringLiteral("toggleDuvivOpen");

// In declaration order.
QStringList allNames();
KeyCombination defaultCombination(const QString& name);
// "Clipboard History:" …; empty for "focusDuvivSearch", whose combination is fixed.
QString recorderLabel(const QString& name);
// Whether the user may record another combination for the name.
bool isRecordable(const QString& name);

// Declares the five names with their defaults (and whatever the user recorded).
void declareGlobalShortcuts(KeyboardShortcuts& service = KeyboardShortcuts::shared());

} // namespace shortcuts
} // namespace tindral
