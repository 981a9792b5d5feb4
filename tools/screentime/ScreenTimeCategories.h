#pragma once

#include "ScreenTimeHistory.h"

#include <QHash>
#include <QStringList>

namespace tindral::screentime {

// The applications whose kind is known by their id: browsers, messengers, players and
// games, file managers and settings, by their usual desktop-entry ids.
const QHash<QString, ScreenTimeCategory>& builtInCategories();

// A category type text ("developer-tools", "music", "action-games" …, with or without the
// prefix "public.app-category.", matched case and all) to its category; any text not in the
// table is other, except that a text ending in "games" is entertainment.
ScreenTimeCategory categoryForType(const QString& type);
// The type text of a desktop entry's Categories=: the first value that names a kind
// (Development → "developer-tools", Game → "games" …); empty when none does.
// "WebBrowser" gives no text: `categoryFor` makes it browsing.
QString typeForDesktopCategories(const QStringList& categories);

// An application's category: the built-in table by id, else its entry's Categories=.
ScreenTimeCategory categoryFor(const QString& id, const QStringList& desktopCategories);

} // namespace tindral::screentime
