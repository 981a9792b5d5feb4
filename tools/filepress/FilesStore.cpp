#include "FilesStore.h"

namespace tindral {

FilesStore::FilesStore(QObject* parent) : QObject(parent) {}

void FilesStore::addProviders(const QList<ItemProvider>& providers)
{
    bool added = false;
    for (const ItemProvider& p : providers) {
        if (!p.isFile())
            continue;
        m_jobs.append(PressJob{QUuid::createUuid(), p.url.toLocalFile()});
        added = true;
    }
    if (added)
        emit jobsChanged();
}

} // namespace tindral
