#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tindral {

// The desktop's chosen application for a file type, from the mimeapps.list files (user
// configuration first, then system configuration, then the application folders; the
// older defaults.list last). The first listed application that `installed` accepts wins;
// its desktop-entry id without ".desktop", else empty.
QString defaultApplicationFor(const QString& mimeType, const std::function<bool(const QString& id)>& installed);

// The same for the first of several types that has one.
QString defaultApplicationFor(const QStringList& mimeTypes, const std::function<bool(const QString& id)>& installed);

} // namespace tindral
