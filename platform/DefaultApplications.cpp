/*
 * Walks the index's default ids for one MIME type, or for several in turn, until the caller's
 * check accepts one.
 */
#include "DefaultApplications.h"

#include "DesktopEntryIndex.h"

namespace tindral {

QString defaultApplicationFor(const QString& mimeType, const std::function<bool(const QString&)>& installed)
{
    // The lists are read once, into the desktop-entry index.
    for (const QString& id : DesktopEntryIndex::shared().defaults(mimeType)) {
        if (installed(id))
            return id;
    }
    return {};
}

QString defaultApplicationFor(const QStringList& mimeTypes, const std::function<bool(const QString&)>& installed)
{
    // A later type is asked only when none of the earlier type's ids was accepted.
    for (const QString& type : mimeTypes) {
        const QString id = defaultApplicationFor(type, installed);
        if (!id.isEmpty())
            return id;
    }
    return {};
}

} // namespace tindral
