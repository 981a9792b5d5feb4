#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace tindral {

// Plays sounds shipped with the application, each call on a player of its own (quick
// calls overlap), at the system volume. A sound that is not shipped is a logged no-op.
class AudioPlayer {
public:
    static void play(const QString& name, const QString& extension);

    // Where a shipped sound is looked up, in order: the resource folder ":/sounds", then
    // "sounds" beside the executable and "../share/tindral/sounds" above it. Empty when
    // none holds it.
    static QUrl resourceUrl(const QString& name, const QString& extension);
    static QStringList searchFolders();
};

} // namespace tindral
