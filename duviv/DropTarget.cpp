#include "DropTarget.h"

#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/VessaViewModel.h"
#include "shell/ShellServices.h"

namespace tindral {

namespace {

// The same containment as the coordinator's routing uses: far edges excluded, an empty
// rectangle holds nothing.
bool frameContains(const QRectF& r, QPointF p)
{
    if (r.width() <= 0 || r.height() <= 0)
        return false;
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

DuvivDropTarget::DuvivDropTarget(VessaViewModel* vm, VessaViewCoordinator* coordinator, QObject* parent)
    : QObject(parent), m_vm(vm), m_coordinator(coordinator)
{
    m_dropZone.setTargeted = [this](bool on) {
        if (m_vm)
            m_vm->setGeneralDropTargeting(on);
    };
    m_dropZone.accepts = [this] {
        // While closed the coordinator is not asked.
        if (!m_vm || !m_vm->isOpen())
            return false;
        return m_coordinator && m_coordinator->acceptsShelfDrops();
    };
    m_dropZone.onMove = [this](std::optional<QPointF> point) {
        if (!m_vm)
            return;
        const bool inside = point && m_coordinator && frameContains(m_coordinator->shelfShareFrame(), *point);
        if (inside != m_vm->generalDropOverShare())
            m_vm->setGeneralDropOverShare(inside);
    };
    m_dropZone.onDrop = [this](const QList<ItemProvider>& providers, QPointF point) {
        const bool taken = m_coordinator && m_coordinator->routeShelfDrop(providers, point);
        if (taken && m_vm)
            m_vm->setDropEvent(true);
        return taken;
    };

    if (m_vm) {
        connect(m_vm, &VessaViewModel::anyDropZoneTargetingChanged, this,
                [this] { handleDropTargetingChange(m_vm->anyDropZoneTargeting()); });
        connect(m_vm, &VessaViewModel::duvivStateChanged, this, &DuvivDropTarget::refreshCatcher);
    }
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        if (name == keys::vessaShelf.name)
            refreshCatcher();
    });
    m_catcherActive = catcherActive();
}

bool DuvivDropTarget::catcherActive() const
{
    return m_vm && !m_vm->isOpen() && read(keys::vessaShelf);
}

void DuvivDropTarget::refreshCatcher()
{
    const bool active = catcherActive();
    if (active == m_catcherActive)
        return;
    m_catcherActive = active;
    // A catcher that goes away while a drag is over it no longer targets anything.
    if (!active && m_catcherTargeted)
        catcherExited();
    emit catcherActiveChanged();
}

void DuvivDropTarget::zoneEntered(QPointF position)
{
    m_dropZone.dropEntered(position);
}

bool DuvivDropTarget::zoneMoved(QPointF position)
{
    return m_dropZone.dropUpdated(position) == DropOperation::copy;
}

void DuvivDropTarget::zoneExited()
{
    m_enteredDrag.reset();
    m_dropZone.dropExited();
}

bool DuvivDropTarget::zoneDropped(const QList<QUrl>& urls, const QString& text, QPointF position)
{
    return zoneDropped(DropInfo::fromParts(urls, text, position));
}

void DuvivDropTarget::dragEntered(QObject* dragEvent)
{
    DropInfo info = DropInfo::urlsAndTextOfDragEvent(dragEvent);
    if (info.isEmpty())
        info = DropInfo::fromDragEvent(dragEvent, {});   // raw data alone (a picture)
    // A source that answers nothing now keeps what an earlier entry of the same drag read
    // (the catcher's, before the notch opened under it).
    if (!info.isEmpty() || !m_enteredDrag)
        m_enteredDrag = info;
}

DropInfo DuvivDropTarget::dropped(QObject* dragEvent, QPointF position)
{
    DropInfo info = DropInfo::fromDragEvent(dragEvent, position);
    if (info.isEmpty() && m_enteredDrag && !m_enteredDrag->isEmpty()) {
        info = *m_enteredDrag;
        info.location = position;
    }
    m_enteredDrag.reset();
    return info;
}

bool DuvivDropTarget::zoneDroppedEvent(QObject* dragEvent, QPointF position)
{
    return zoneDropped(dropped(dragEvent, position));
}

void DuvivDropTarget::catcherEntered()
{
    if (!m_catcherActive)
        return;
    m_catcherTargeted = true;
    if (m_vm)
        m_vm->setDragDetectorTargeting(true);
}

void DuvivDropTarget::catcherExited()
{
    // What the drag carried is kept here: the catcher goes away under a drag when the notch
    // opens for it, and the drop then lands on the open panel. A drag that leaves the open
    // panel, or a new drag's entry, replaces it.
    if (!m_catcherTargeted)
        return;
    m_catcherTargeted = false;
    if (m_vm)
        m_vm->setDragDetectorTargeting(false);
}

bool DuvivDropTarget::catcherDropped(const QList<QUrl>& urls, const QString& text)
{
    return catcherDropped(DropInfo::fromParts(urls, text, {}));
}

bool DuvivDropTarget::catcherDroppedEvent(QObject* dragEvent)
{
    return catcherDropped(dropped(dragEvent, {}));
}

bool DuvivDropTarget::catcherDropped(const DropInfo& info)
{
    catcherExited();
    const bool taken = ShellServices::shared().addShelfItems(info.allProviders());
    if (taken && m_vm)
        m_vm->setDropEvent(true);
    return taken;
}

void DuvivDropTarget::handleDropTargetingChange(bool targeting)
{
    m_anyDropDebounceTask.cancel();
    if (!m_vm)
        return;
    if (targeting) {
        if (m_vm->isOpen())
            return;
        // A drag arriving over the closed notch: the file press page when it was seen
        // within the last 90 seconds, the shelf otherwise.
        if (m_coordinator)
            if (const auto page = m_coordinator->dropTargetView(false))
                m_coordinator->setCurrentView(*page);
        m_vm->open();
        return;
    }
    QPointer<VessaViewModel> vm = m_vm;
    m_anyDropDebounceTask = Scheduler::shared().after(kDebounce, this, [vm] {
        if (!vm)
            return;
        if (vm->dropEvent()) {
            vm->setDropEvent(false);
            return;
        }
        vm->setDropEvent(false);
        if (!ShellServices::shared().sharingPreventsClose())
            vm->close();
    });
}

} // namespace tindral
