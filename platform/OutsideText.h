#pragma once

#include <QString>

namespace tindral {

// Text from outside (a player's title, a copied text's preview, a file's or an event's name)
// made fit for one line of a view: control characters go, whole terminal escape sequences
// with them (ESC [ 31 m leaves nothing behind, not "[31m"), and so do the bidirectional
// embeddings, overrides and isolates that would turn the rest of the line around. Line
// breaks and tabs become one space. Text without any of these comes back unchanged.
QString singleLineText(const QString& text);
// The same for text shown on several lines (a copied text's preview): line breaks stay, as
// one line feed each, and so do tabs.
QString multiLineText(const QString& text);

} // namespace tindral
