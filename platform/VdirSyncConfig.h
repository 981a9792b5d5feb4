#pragma once

#include <QString>
#include <QStringList>

namespace tindral::vdirsync {

// What the calendar sync tool's configuration says about our calendar folders. The file is
// INI: "[pair <name>]" sections name two storages by "a" and "b"; "[storage <name>]" sections
// give each a "type" and, for folders, a "path"; values are JSON. Read as text, never run.

// The configuration file: $VDIRSYNCER_CONFIG when set, else $XDG_CONFIG_HOME/vdirsyncer/config
// when it exists, else ~/.vdirsyncer/config.
QString configPath();

// The folders (absolute, "~" and $VARS expanded, cleaned) that a pair fills read-only from a
// web address: one storage of the pair is of type "http", the other a "filesystem" path.
QStringList subscribedFolders(const QString& configText);

// The folders that a pair fills from a source that takes no changes: the other storage of
// the pair is of type "http" or is marked `read_only = true`.
QStringList readOnlyFolders(const QString& configText);

// Whether `folder` is one of `subscribed` or lies inside one of them.
bool isCovered(const QString& folder, const QStringList& subscribed);

} // namespace tindral::vdirsync
