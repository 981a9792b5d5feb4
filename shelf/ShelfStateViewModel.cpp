/*
 * Holds the shelf's item list in memory and mirrors its changes to the store. After construction
 * the list is replaced only in `setItems`, which signals and saves, so the other mutators build a
 * new list and hand it over. Reading dropped data and checking files run as background work on
 * copies; a follow-up callback then applies the result, if the object still exists. Without a
 * store the list lives in memory only.
 */
#include "ShelfStateViewModel.h"

#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "shelf/DroppedItemLoader.h"
#include "shelf/PendingDeletions.h"
#include "shelf/ShelfPersistenceService.h"
#include "shell/SecurityScopedBookmark.h"

#include <QPointer>
#include <QSet>
#include <algorithm>
#include <memory>

namespace tindral {

ShelfStateViewModel::ShelfStateViewModel(ShelfPersistenceService* store, QObject* parent)
    : QObject(parent), m_store(store)
{
    if (!m_store)
        return;
    m_items = m_store->load();
    // Saving at once lets the store set a damaged file aside and rewrite it now, not at the first
    // change.
    m_store->save(m_items);
}

ShelfStateViewModel* ShelfStateViewModel::createShared()
{
    // Temporary files of items that left while another program could still read them (a
    // drag-out with auto-remove) go now, at the next start.
    PendingDeletions(ShelfPersistenceService::shared().fileURL()).deleteAll();
    return new ShelfStateViewModel(&ShelfPersistenceService::shared());
}

void ShelfStateViewModel::setItems(const QList<ShelfItem>& items)
{
    m_items = items;
    emit itemsChanged();
    // Saves the member, not the argument: if a slot changed the list again during the signal, the
    // newer list is the one written.
    if (m_store)
        m_store->save(m_items);
}

bool ShelfStateViewModel::addItems(const QList<ItemProvider>& providers)
{
    // An empty provider list is refused here too, since `none_of` holds for it.
    if (std::none_of(providers.begin(), providers.end(), &DroppedItemLoader::promisesItem)) {
        diag::warning(QStringLiteral("Drop refused: nothing usable among ") + QString::number(providers.size()) +
                      QStringLiteral(" dragged item(s)"));
        return false;
    }
    setLoading(true);
    QPointer<ShelfStateViewModel> self(this);
    // Carries the result from the background work to the follow-up, which are separate closures.
    auto loaded = std::make_shared<QList<ShelfItem>>();
    Scheduler::shared().background([providers, loaded] { *loaded = DroppedItemLoader().shelfItems(providers); },
                                   [self, loaded] {
                                       if (!self)
                                           return;
                                       // Counts by the growth of the list, because duplicates are
                                       // skipped: three loaded items with one already on the shelf
                                       // report two.
                                       const qsizetype before = self->m_items.size();
                                       self->addItems(*loaded);
                                       const int added = int(self->m_items.size() - before);
                                       self->setLoading(false);
                                       emit self->providersLoaded(std::max(0, added));
                                   });
    // True means that loading has begun; how many items came is told later by `providersLoaded`.
    return true;
}

void ShelfStateViewModel::addItems(const QList<ShelfItem>& items)
{
    if (items.isEmpty())
        return;
    QSet<QString> keys;
    for (const ShelfItem& item : m_items)
        keys.insert(item.identityKey());
    QList<ShelfItem> next = m_items;
    for (const ShelfItem& item : items) {
        const QString key = item.identityKey();
        if (keys.contains(key))
            continue;
        // Also catches repeats within the batch: with A on the shelf, adding A, B, B appends one
        // B.
        keys.insert(key);
        next.append(item);
    }
    setItems(next);
}

// Unlike `addItems`, appends without looking for duplicates.
void ShelfStateViewModel::append(const QList<ShelfItem>& items)
{
    if (items.isEmpty())
        return;
    setItems(m_items + items);
}

// An unknown id or an item that is not a file changes nothing, and neither signals nor saves.
void ShelfStateViewModel::updateBookmark(const QUuid& id, const QByteArray& bookmark)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id != id)
            continue;
        if (m_items[i].kind != ShelfItemKind::file)
            return;
        QList<ShelfItem> next = m_items;
        next[i].bookmark = bookmark;
        setItems(next);
        return;
    }
}

void ShelfStateViewModel::scheduleBookmarkUpdate(const QUuid& id, const QByteArray& bookmark)
{
    // A non-empty table doubles as the sign that a pass is queued. A second update for the same id
    // replaces the first.
    const bool first = m_pendingBookmarkUpdates.isEmpty();
    m_pendingBookmarkUpdates.insert(id, bookmark);
    if (!first)
        return;   // the pass already queued takes this one too
    QPointer<ShelfStateViewModel> self(this);
    Scheduler::shared().soon([self] {
        if (!self)
            return;
        // Emptied before the updates are applied, so one scheduled during the pass queues a pass
        // of its own.
        const QHash<QUuid, QByteArray> pending = std::exchange(self->m_pendingBookmarkUpdates, {});
        for (auto it = pending.cbegin(); it != pending.cend(); ++it)
            self->updateBookmark(it.key(), it.value());
    });
}

std::optional<QUrl> ShelfStateViewModel::resolveURL(const ShelfItem& item, const RefreshAction& onRefresh)
{
    if (item.kind != ShelfItemKind::file)
        return std::nullopt;
    const ResolvedBookmark resolved = resolveBookmark(item.bookmark);
    // A replacement equal to the stored bookmark is ignored, which spares a needless change and
    // save.
    if (resolved.replacement && *resolved.replacement != item.bookmark) {
        diag::plain(QStringLiteral("Bookmark for ShelfItem(id: ") + item.id.toString(QUuid::WithoutBraces).toUpper() +
                    QStringLiteral(", kind: file, isTemporary: ") +
                    (item.isTemporary ? QStringLiteral("true") : QStringLiteral("false")) +
                    QStringLiteral(") stale; refreshing"));
        if (onRefresh)
            onRefresh(item.id, *resolved.replacement);
    }
    return resolved.url;
}

// Leaves the refreshed bookmark to the queued pass, so the list does not change during this call.
std::optional<QUrl> ShelfStateViewModel::resolveURL(const ShelfItem& item)
{
    return resolveURL(item, [this](const QUuid& id, const QByteArray& data) { scheduleBookmarkUpdate(id, data); });
}

// Stores a refreshed bookmark before returning, so `itemsChanged` and the save happen inside this
// call.
std::optional<QUrl> ShelfStateViewModel::resolveURLNow(const ShelfItem& item)
{
    return resolveURL(item, [this](const QUuid& id, const QByteArray& data) { updateBookmark(id, data); });
}

void ShelfStateViewModel::pruneMissingFiles(std::function<void()> done)
{
    // A copy for the background work, which must not touch `m_items`.
    QList<ShelfItem> files;
    for (const ShelfItem& item : m_items)
        if (item.kind == ShelfItemKind::file)
            files.append(item);
    auto missing = std::make_shared<QSet<QUuid>>();
    QPointer<ShelfStateViewModel> self(this);
    Scheduler::shared().background(
        [files, missing] {
            for (const ShelfItem& item : files) {
                // A bookmark resolves only to a file it finds (where it names, or where that file
                // was renamed to): the file is not looked for a second time.
                const bool exists = resolveBookmark(item.bookmark).url.has_value();
                if (!exists) {
                    item.cleanupTemporaryFile();
                    missing->insert(item.id);
                }
            }
        },
        [self, missing, done = std::move(done)] {
            if (self && !missing->isEmpty()) {
                // Filters the list as it is now, not the copy taken at the start, so items added
                // during the check are kept.
                QList<ShelfItem> next;
                for (const ShelfItem& item : self->m_items)
                    if (!missing->contains(item.id))
                        next.append(item);
                self->setItems(next);
            }
            // Runs even when nothing was missing or the object is gone, so a waiting caller still
            // hears of the end.
            if (done)
                done();
        });
}

void ShelfStateViewModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit isLoadingChanged();
}

} // namespace tindral
