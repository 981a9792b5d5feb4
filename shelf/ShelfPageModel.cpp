/*
 * Connects the shelf page's QML to the shared shelf, selection and sharing services.
 * `ShelfTilesModel` mirrors the shelf as rows, `ShelfPageModel` and `FileShareModel` hold the
 * state of the page and of the share tile, and `ShelfDropArea` turns drag events into calls on one
 * of these two. A drop on the page adds items to the shelf; a drop on the share tile goes to the
 * current provider. The share tile also reports its rectangle to the coordinator, because inside
 * the notch a larger drop target routes drops by it.
 */
#include "ShelfPageModel.h"

#include "platform/SettingsStore.h"
#include "shell/SecurityScopedBookmark.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/VessaViewModel.h"
#include "shelf/QuickLookService.h"
#include "shelf/ShelfItemViewModel.h"
#include "shelf/ShelfSelectionModel.h"
#include "shelf/ShelfSettings.h"
#include "shelf/ShelfStateViewModel.h"

#include <QMimeData>
#include <QQuickWindow>

namespace tindral {

// ---- tiles ---------------------------------------------------------------------------

ShelfTilesModel::ShelfTilesModel(QObject* parent) : QAbstractListModel(parent)
{
    connect(&ShelfStateViewModel::shared(), &ShelfStateViewModel::itemsChanged, this, &ShelfTilesModel::sync);
    // The signal reports later changes only, so the items already on the shelf are read once here.
    sync();
}

int ShelfTilesModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_ids.size());
}

QHash<int, QByteArray> ShelfTilesModel::roleNames() const
{
    // QML delegates use these names; the numbers must stay in step with the tests in `data`.
    return {{Qt::UserRole, "itemId"}, {Qt::UserRole + 1, "viewModel"}};
}

QVariant ShelfTilesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const QUuid id = m_ids[index.row()];
    if (role == Qt::UserRole)
        return id.toString(QUuid::WithoutBraces);
    // Stored as a plain QObject pointer, which QML can read without the concrete type being
    // registered with the variant.
    if (role == Qt::UserRole + 1)
        return QVariant::fromValue(static_cast<QObject*>(modelFor(index.row())));
    return {};
}

ShelfItemViewModel* ShelfTilesModel::modelFor(int row) const
{
    if (row < 0 || row >= m_ids.size())
        return nullptr;
    const QUuid id = m_ids[row];
    // A reference into the hash: an unknown id inserts a null pointer, which the lines below
    // replace in place. A tile's model is therefore made on first request, and later requests get
    // the same one with its thumbnail and state.
    ShelfItemViewModel*& model = m_models[id];
    if (!model)
        model = new ShelfItemViewModel(m_items.value(id), const_cast<ShelfTilesModel*>(this));
    return model;
}

ShelfItemViewModel* ShelfTilesModel::viewModel(int row) const
{
    return modelFor(row);
}

void ShelfTilesModel::sync()
{
    const QList<ShelfItem>& items = ShelfStateViewModel::shared().items();
    QList<QUuid> ids;
    ids.reserve(items.size());
    for (const ShelfItem& item : items)
        ids << item.id;
    // Refreshed before the early return, so that a tile model made later starts from current data
    // even when ids and order are unchanged. Models that exist already keep the copy they were
    // made with.
    m_items.clear();
    for (const ShelfItem& item : items)
        m_items.insert(item.id, item);
    if (ids == m_ids)
        return;
    // Removals, then insertions, so that the tiles that stay keep their delegates.
    for (int row = int(m_ids.size()) - 1; row >= 0; --row) {
        // Rows are walked from the last to the first, so a removal does not shift those still to
        // be checked.
        if (ids.contains(m_ids[row]))
            continue;
        beginRemoveRows({}, row, row);
        const QUuid gone = m_ids.takeAt(row);
        delete m_models.take(gone);   // none when never shown
        endRemoveRows();
    }
    for (int row = 0; row < ids.size(); ++row) {
        // After each pass the rows up to `row` equal the wanted ones. From A, B, C to C, A, B, D:
        // row 0 moves C up from 2, rows 1 and 2 then match, and row 3 inserts D.
        if (row < m_ids.size() && m_ids[row] == ids[row])
            continue;
        const qsizetype at = m_ids.indexOf(ids[row]);
        if (at >= 0) {
            // Earlier rows already match, so with distinct ids `at` is greater than `row`. The
            // move thus goes upwards, where the destination row is simply the new index; a
            // downward move would need the index after it.
            beginMoveRows({}, int(at), int(at), {}, row);
            m_ids.move(at, row);
            endMoveRows();
            continue;
        }
        beginInsertRows({}, row, row);
        m_ids.insert(row, ids[row]);
        endInsertRows();
    }
}

// ---- page ----------------------------------------------------------------------------

ShelfPageModel::ShelfPageModel(QObject* parent) : QObject(parent), m_quickLook(new QuickLookService(this))
{
    // The starting value for the comparison below: the signal is sent when the shelf turns empty
    // or stops being so, not when it goes from three items to two.
    m_wasEmpty = isEmpty();
    connect(&ShelfStateViewModel::shared(), &ShelfStateViewModel::itemsChanged, this, [this] {
        if (isEmpty() != m_wasEmpty) {
            m_wasEmpty = isEmpty();
            emit isEmptyChanged();
        }
    });
    connect(&ShelfSelectionModel::shared(), &ShelfSelectionModel::selectedIDsChanged, this,
            &ShelfPageModel::selectionChanged);
}

ShelfPageModel::~ShelfPageModel() = default;

QObject* ShelfPageModel::vm() const
{
    return m_vm;
}

void ShelfPageModel::setVm(QObject* vm)
{
    // Gives null for null or for an object of another type; either one detaches the page from its
    // view model.
    auto* model = qobject_cast<VessaViewModel*>(vm);
    if (model == m_vm)
        return;
    // Cuts just the connections made here for the old view model, so its changes no longer reach
    // this page.
    for (const auto& c : std::exchange(m_vmConnections, {}))
        disconnect(c);
    m_vm = model;
    if (m_vm) {
        m_vmConnections << connect(m_vm, &VessaViewModel::dragDetectorTargetingChanged, this, &ShelfPageModel::refreshHighlight)
                        << connect(m_vm, &VessaViewModel::generalDropTargetingChanged, this, &ShelfPageModel::refreshHighlight)
                        << connect(m_vm, &VessaViewModel::generalDropOverShareChanged, this, &ShelfPageModel::refreshHighlight);
    }
    // The new view model may already be in the middle of a drag, so its flags are read now rather
    // than at its next change.
    refreshHighlight();
    emit vmChanged();
}

bool ShelfPageModel::isEmpty() const
{
    return ShelfStateViewModel::shared().isEmpty();
}

bool ShelfPageModel::highlightFor(bool dragDetectorTargeting, bool generalDropTargeting, bool generalDropOverShare)
{
    // A drag over the share tile must not light the page too: with general targeting and
    // over-share both true the result is false, unless the page's own detector is set.
    return dragDetectorTargeting || (generalDropTargeting && !generalDropOverShare);
}

bool ShelfPageModel::highlighted() const
{
    return m_highlighted;
}

void ShelfPageModel::refreshHighlight()
{
    const bool now = m_vm && highlightFor(m_vm->dragDetectorTargeting(), m_vm->generalDropTargeting(),
                                          m_vm->generalDropOverShare());
    // Three signals lead here and one drag step may fire several of them; QML hears only of a real
    // change.
    if (now == m_highlighted)
        return;
    m_highlighted = now;
    emit highlightedChanged();
}

void ShelfPageModel::appear()
{
    ShelfStateViewModel::shared().pruneMissingFiles();
}

void ShelfPageModel::backgroundClicked()
{
    ShelfSelectionModel::shared().clear();
}

bool ShelfPageModel::isOwnDrag()
{
    return ShelfSelectionModel::shared().isDragging();
}

bool ShelfPageModel::drop(const QList<ItemProvider>& providers)
{
    // Items dragged from the shelf back onto it are refused, or they would be added a second time.
    if (isOwnDrag())
        return false;
    if (!ShelfStateViewModel::shared().addItems(providers))
        return false;
    // Reported only once the shelf has taken something, so a refused drop leaves the view model
    // untouched.
    if (m_vm)
        m_vm->setDropEvent(true);
    return true;
}

void ShelfPageModel::selectionChanged()
{
    // An open preview follows the selection; a closed one is never opened from here. Clearing the
    // selection, or choosing only texts, leaves the current preview as it is.
    if (!m_quickLook->isQuickLookOpen())
        return;
    ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
    const QList<ShelfItem> selected = ShelfSelectionModel::shared().selectedItems(shelf.items());
    if (selected.isEmpty())
        return;
    QList<QUrl> urls;
    for (const ShelfItem& item : selected) {
        if (item.kind == ShelfItemKind::file) {
            if (const auto url = shelf.resolveURL(item))
                urls << *url;
        } else if (item.kind == ShelfItemKind::link) {
            urls << item.url;
        }
    }
    if (!urls.isEmpty() && m_quickLook->isQuickLookOpen())
        m_quickLook->present(urls, true);
}

// ---- share tile ----------------------------------------------------------------------

FileShareModel::FileShareModel(QObject* parent) : QObject(parent)
{
    QuickShareService& service = QuickShareService::shared();
    connect(&service, &QuickShareService::availableProvidersChanged, this, &FileShareModel::providerChanged);
    connect(&service, &QuickShareService::isPickerOpenChanged, this, &FileShareModel::busyChanged);
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        // The store announces every setting through this one signal, hence the test of the name.
        if (name == keys::quickShareProvider.name)
            emit providerChanged();
    });
}

FileShareModel::~FileShareModel()
{
    // Withdraws the rectangle, so that no drops are routed to a share tile that no longer exists.
    VessaViewCoordinator::shared().setShelfShareFrame(QRectF());
}

QObject* FileShareModel::vm() const
{
    return m_vm;
}

void FileShareModel::setVm(QObject* vm)
{
    auto* model = qobject_cast<VessaViewModel*>(vm);
    if (model == m_vm)
        return;
    for (const auto& c : std::exchange(m_vmConnections, {}))
        disconnect(c);
    m_vm = model;
    if (m_vm) {
        m_vmConnections << connect(m_vm, &VessaViewModel::generalDropTargetingChanged, this, &FileShareModel::highlightedChanged)
                        << connect(m_vm, &VessaViewModel::generalDropOverShareChanged, this, &FileShareModel::highlightedChanged);
        // Drops taken by the notch-wide target arrive here and go straight to `share`. The
        // connection is kept with the others, so changing the view model also stops drops from the
        // old coordinator.
        if (VessaViewCoordinator* c = m_vm->coordinator())
            m_vmConnections << connect(c, &VessaViewCoordinator::shelfShareDropped, this,
                                       [this](const QList<ItemProvider>& providers) { share(providers); });
    }
    emit vmChanged();
    // The highlight depends on the view model's flags, so it may differ now even though none of
    // them changed.
    emit highlightedChanged();
}

QuickShareProvider FileShareModel::currentProvider() const
{
    // The stored choice may name a provider that is not available at the moment. The system share
    // menu then steps in, and the setting stays as it is for when the provider returns.
    const QString chosen = read(keys::quickShareProvider);
    for (const QuickShareProvider& p : QuickShareService::shared().availableProviders())
        if (p.id == chosen)
            return p;
    return QuickShareProvider::systemShareMenu();
}

QImage FileShareModel::providerImage() const
{
    const QuickShareProvider p = currentProvider();
    if (!p.imageData)
        return {};
    return QImage::fromData(*p.imageData);
}

void FileShareModel::setDropHover(bool hover)
{
    // Passed on before the early return, so the view model is told on every call, even if the
    // hover state here is unchanged.
    if (m_vm)
        m_vm->setDropZoneTargeting(hover);
    if (m_dropHover == hover)
        return;
    m_dropHover = hover;
    emit highlightedChanged();
}

bool FileShareModel::highlighted() const
{
    // Two ways a drag can be over the tile: seen by its own drop area, or seen by the notch-wide
    // target, which reports it through the view model.
    return m_dropHover || (m_vm && m_vm->generalDropTargeting() && m_vm->generalDropOverShare());
}

bool FileShareModel::busy() const
{
    return m_processing || QuickShareService::shared().isPickerOpen();
}

std::optional<ShareAnchor> FileShareModel::anchor() const
{
    // An item that is not in a scene has no window to attach a menu to, so sharing goes on without
    // an anchor.
    if (!m_tile || !m_tile->window())
        return std::nullopt;
    return ShareAnchor{m_tile->window(), m_tile->mapToGlobal(QPointF(0, 0)).toPoint()};
}

void FileShareModel::drop(const QList<ItemProvider>& providers)
{
    if (m_vm)
        m_vm->setDropEvent(true);
    // The share is handed to the scheduler so that the drop handler can return first. The QPointer
    // covers a model deleted before its turn comes.
    QPointer<FileShareModel> self(this);
    Scheduler::shared().soon([self, providers] {
        if (self)
            self->share(providers);
    });
}

void FileShareModel::share(const QList<ItemProvider>& providers)
{
    // Set only while the call below runs. If a picker is still open afterwards, `busy` stays true
    // through the service, whose own signal is forwarded in the constructor.
    m_processing = true;
    emit busyChanged();
    QuickShareService::shared().shareDroppedItems(providers, currentProvider(), anchor());
    m_processing = false;
    emit busyChanged();
}

void FileShareModel::click()
{
    const QuickShareProvider provider = currentProvider();
    // Provider and anchor are taken at the moment of the click and held by value; the queued call
    // does not use this model and needs no guard.
    const std::optional<ShareAnchor> where = anchor();
    Scheduler::shared().soon([provider, where] { QuickShareService::shared().pickFilesAndShare(provider, where); });
}

void FileShareModel::setTile(QQuickItem* tile)
{
    if (tile == m_tile)
        return;
    m_tile = tile;
    // The connections are renewed first, then the rectangle is reported once, since those signals
    // cover later changes only. A null tile drops the connections and reports an empty rectangle.
    watchAncestors();
    reportFrame();
    emit tileChanged();
}

QRectF FileShareModel::frameInDropSpace() const
{
    if (!m_tile || !m_tile->isVisible())
        return {};
    // Looks upwards for the item whose coordinates the rectangle is given in. A tile of 100 by 80
    // at (10, 20), in a page at (5, 0) of that item, gives (15, 20, 100, 80). Without such an
    // ancestor, or with a hidden tile, the result is empty.
    for (QQuickItem* p = m_tile->parentItem(); p; p = p->parentItem())
        if (p->objectName() == QLatin1String("duvivDrop"))
            return m_tile->mapRectToItem(p, QRectF(0, 0, m_tile->width(), m_tile->height()));
    return {};
}

void FileShareModel::watchAncestors()
{
    // The whole chain is rebuilt each time; without this cut every rebuild would add another set
    // of connections and repeat the reports.
    for (const auto& c : std::exchange(m_geometryConnections, {}))
        disconnect(c);
    if (!m_tile)
        return;
    // The tile's place in the drop space changes when any item between the two moves, though the
    // tile's own x and y stay the same. So each one on the way up is watched.
    for (QQuickItem* p = m_tile; p; p = p->parentItem()) {
        m_geometryConnections << connect(p, &QQuickItem::xChanged, this, &FileShareModel::reportFrame)
                              << connect(p, &QQuickItem::yChanged, this, &FileShareModel::reportFrame)
                              << connect(p, &QQuickItem::visibleChanged, this, &FileShareModel::reportFrame);
        if (p->objectName() == QLatin1String("duvivDrop"))
            break;
        // A new parent makes the rest of the chain out of date, so it is walked again before the
        // rectangle is reported.
        m_geometryConnections << connect(p, &QQuickItem::parentChanged, this, [this] {
            watchAncestors();
            reportFrame();
        });
    }
    // Of all the sizes only the tile's own enters the rectangle, so the ancestors' sizes are not
    // watched.
    m_geometryConnections << connect(m_tile, &QQuickItem::widthChanged, this, &FileShareModel::reportFrame)
                          << connect(m_tile, &QQuickItem::heightChanged, this, &FileShareModel::reportFrame)
                          << connect(m_tile, &QObject::destroyed, this, [] {
                                 // At this signal the tile is already partly destroyed and must
                                 // not be measured, so the rectangle is cleared directly.
                                 VessaViewCoordinator::shared().setShelfShareFrame(QRectF());
                             });
}

void FileShareModel::reportFrame()
{
    VessaViewCoordinator::shared().setShelfShareFrame(frameInDropSpace());
}

// ---- drop areas ----------------------------------------------------------------------

ShelfDropArea::ShelfDropArea(QQuickItem* parent) : QQuickItem(parent)
{
    // Qt Quick sends drag and drop events only to items with this flag.
    setFlag(ItemAcceptsDrops, true);
}

void ShelfDropArea::setPage(QObject* page)
{
    m_page = qobject_cast<ShelfPageModel*>(page);
    emit targetChanged();
}

void ShelfDropArea::setShare(QObject* share)
{
    m_share = qobject_cast<FileShareModel*>(share);
    emit targetChanged();
}

void ShelfDropArea::setContains(bool contains)
{
    if (m_contains != contains) {
        m_contains = contains;
        emit containsDragChanged();
    }
    // An area with a share model lights the share tile and never the page, even if a page is set
    // as well.
    if (m_share)
        m_share->setDropHover(contains);
    else if (m_page)
        if (auto* vm = qobject_cast<VessaViewModel*>(m_page->vm()))
            vm->setDragDetectorTargeting(contains);
}

bool ShelfDropArea::insideNotchDropZone() const
{
    for (QQuickItem* p = parentItem(); p; p = p->parentItem())
        if (p->objectName() == QLatin1String("duvivDrop"))
            return true;
    return false;
}

void ShelfDropArea::dragEnterEvent(QDragEnterEvent* event)
{
    // Four cases follow. The shelf's own drag is ignored over the share tile, but accepted without
    // a highlight over the page, where `dropEvent` refuses it. A drag from elsewhere is ignored
    // inside the notch, and accepted with a highlight outside it.
    const bool own = ShelfPageModel::isOwnDrag();
    const QMimeData* data = event->mimeData();
    const bool usable = data && !data->formats().isEmpty();
    // Inside the notch, the notch-wide drop target takes drops and routes them here (the
    // shelf, or the share tile by its frame); the page only holds on to the shelf's own drag
    // to refuse it. Elsewhere the areas take drops themselves.
    if (!usable || (own ? bool(m_share) : insideNotchDropZone())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setContains(!own);
}

void ShelfDropArea::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void ShelfDropArea::dragLeaveEvent(QDragLeaveEvent*)
{
    setContains(false);
}

void ShelfDropArea::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the hover state is ended here, before any of the
    // returns below.
    setContains(false);
    if (ShelfPageModel::isOwnDrag() && !m_share) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    const QList<ItemProvider> providers = ItemProvider::fromMimeData(event->mimeData());
    // A share tile given nothing usable falls through to the refusal below, where the test of
    // `m_share` also keeps the page from taking the drop.
    if (m_share && !providers.isEmpty()) {
        m_share->drop(providers);
        event->acceptProposedAction();
        return;
    }
    // The order matters: `drop` really adds the items, and it runs only for an area with a page
    // and no share model.
    if (m_share || !m_page || !m_page->drop(providers)) {
        // Nothing taken: the source hears so.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    // Tells the source that its data was copied, so that a proposed move does not make it delete
    // the originals.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace tindral
