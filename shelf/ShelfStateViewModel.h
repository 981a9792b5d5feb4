#pragma once

#include "platform/SharedInstance.h"
#include "shell/ItemProvider.h"
#include "shelf/ShelfItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

namespace tindral {

class ShelfPersistenceService;

// The shelf's items, in shelf order: the one live list. Every assignment saves the whole
// list through the store (when it has one). File items are resolved here, and bookmarks
// that turn stale are refreshed in place. Main thread only; file work of drops and of the
// pruning runs on workers (Scheduler::background) and comes back here.
class ShelfStateViewModel : public QObject, public SharedInstance<ShelfStateViewModel> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY itemsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    // Without a store the list lives in memory only. With one, it is loaded from the store
    // and written back once at once.
    explicit ShelfStateViewModel(ShelfPersistenceService* store = nullptr, QObject* parent = nullptr);
    // The application's instance, on the shared store.
    static ShelfStateViewModel* createShared();

    const QList<ShelfItem>& items() const { return m_items; }
    void setItems(const QList<ShelfItem>& items);
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool isLoading() const { return m_loading; }

    // The drop entry: false, with one log line, when no provider can become an item (an
    // empty list, files that do not exist, nothing but unreadable formats): the drop is then
    // refused to its source. Otherwise marks the shelf as loading, loads
    // the providers on a worker, adds the items back here, reports how many of them were
    // new to the shelf (providersLoaded), and returns true.
    bool addItems(const QList<ItemProvider>& providers);
    // Appends the items whose identity key is not on the shelf yet (the first of equal
    // keys wins) and saves once; an empty list does nothing.
    void addItems(const QList<ShelfItem>& items);
    // Appends as they are (no duplicates test), and saves.
    void append(const QList<ShelfItem>& items);

    void updateBookmark(const QUuid& id, const QByteArray& bookmark);
    // Stored on the next turn of the main loop, coalesced (the last data per item wins).
    void scheduleBookmarkUpdate(const QUuid& id, const QByteArray& bookmark);

    using RefreshAction = std::function<void(const QUuid&, const QByteArray&)>;
    std::optional<QUrl> resolveURL(const ShelfItem& item, const RefreshAction& onRefresh);
    std::optional<QUrl> resolveURL(const ShelfItem& item);      // refresh queued
    std::optional<QUrl> resolveURLNow(const ShelfItem& item);   // refresh stored at once

    // Checks every file item on a worker; the ones whose file is gone leave the list (a
    // temporary one deleting its file). Items added meanwhile stay. `done` runs after.
    void pruneMissingFiles(std::function<void()> done = {});

signals:
    void itemsChanged();
    void isLoadingChanged();
    // A load of dropped providers finished; `added` items joined the shelf (failed,
    // skipped and already shelved ones do not count).
    void providersLoaded(int added);

private:
    void setLoading(bool loading);
    QList<ShelfItem> m_items;
    ShelfPersistenceService* m_store = nullptr;
    bool m_loading = false;
    QHash<QUuid, QByteArray> m_pendingBookmarkUpdates;
};

} // namespace tindral
