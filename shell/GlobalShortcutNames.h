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

// The combination in force for a name: the service's when it declared the name, else the
// default. Empty when the user cleared it. Every text that names a shortcut's keys (the
// Shortcuts pane, the search tab's badge, onboarding) starts from this.
KeyCombination combinationInForce(const QString& name, const KeyboardShortcuts& service = KeyboardShortcuts::shared());
// Its text, "Super+K"; empty when there is none.
QString combinationText(const QString& name, const KeyboardShortcuts& service = KeyboardShortcuts::shared());
// Whether pressing the name's combination reaches its handler now: it has a combination, is
// enabled and not suspended and, on X11, the key is held by us (not by another client).
bool isRegistered(const QString& name, KeyboardShortcuts& service = KeyboardShortcuts::shared());

// Declares the five names with their defaults (and whatever the user recorded).
void declareGlobalShortcuts(KeyboardShortcuts& service = KeyboardShortcuts::shared());

} // namespace shortcuts
} // namespace tindral
