// The shelf's store file and its pending deletions beside it, as the shelf reads them at start.

#include "FuzzSupport.h"
#include "shelf/PendingDeletions.h"
#include "shelf/ShelfPersistenceService.h"

using namespace tindral;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray bytes = fuzz::bytes(data, size);
    fuzz::clearScratch();
    const QString store = fuzz::scratchFolder() + QStringLiteral("/items.json");
    fuzz::writeFile(store, bytes);
    ShelfPersistenceService(store).load();
    PendingDeletions pending(store);
    fuzz::writeFile(pending.path(), bytes);
    pending.paths();
    return 0;
}
