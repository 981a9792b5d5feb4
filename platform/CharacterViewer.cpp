/*
 * Picks the first known desktop id the application registry can resolve and launches it; the
 * choice is not kept, so each query or launch asks the registry again.
 */
#include "CharacterViewer.h"

#include "ApplicationRegistry.h"

namespace tindral::characterviewer {

const QStringList& candidateIds()
{
    static const QStringList ids = {QStringLiteral("org.gnome.Characters"), QStringLiteral("org.kde.kcharselect")};
    return ids;
}

QString installedId()
{
    for (const QString& id : candidateIds())
        if (ApplicationRegistry::shared().application(id))
            return id;
    return {};
}

bool isAvailable()
{
    return !installedId().isEmpty();
}

bool open()
{
    const QString id = installedId();
    return !id.isEmpty() && ApplicationRegistry::shared().launch(id);
}

} // namespace tindral::characterviewer
