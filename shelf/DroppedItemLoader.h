#pragma once

#include "shell/ItemProvider.h"
#include "shelf/ShelfItem.h"

#include <QList>
#include <optional>

namespace tindral {

// Turns the providers of one drop into shelf items. Blocking file work: run it on a worker.
// Per provider, the first representation that loads decides (a value that then fails to
// become an item ends that provider): a file URL, a URL (a `file:` one is a file), a text,
// raw data (written into the temporary storage; a promised file received into our own
// folder "$XDG_CACHE_HOME/Tindral/receive" is moved there instead, never read).
class DroppedItemLoader {
public:
    QList<ShelfItem> shelfItems(QList<ItemProvider> providers) const;
    std::optional<ShelfItem> shelfItem(ItemProvider& provider) const;

    // Whether the provider can become an item, decided at once without reading or writing
    // files: the answer a drop gives its source before the items load. The same order as
    // `shelfItem`; only a file that vanishes in between still yields nothing later.
    static bool promisesItem(const ItemProvider& provider);

    // The folder in which promised files arrive; only files canonically below it are
    // treated as promises (moved into temporary storage, and their emptied folder deleted).
    static QString receiveFolder();
    static bool isReceivedPromise(const QString& path);

private:
    std::optional<QUrl> loadFileURL(const ItemProvider& p) const;
    std::optional<QUrl> loadURL(const ItemProvider& p) const;
    std::optional<QString> loadPlainText(const ItemProvider& p) const;
    std::optional<ShelfItem> loadData(ItemProvider& p) const;
};

} // namespace tindral
