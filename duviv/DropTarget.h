#pragma once

#include "duviv/GeneralDropTargetDelegate.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tindral {

class VessaViewModel;
class VessaViewCoordinator;

// The drop handling of one notch window:
//  - the notch-wide drop zone (the notch body's inner layout): takes drops while the panel
//    is open and the current page takes shelf items, and hands them to the coordinator's
//    routing; it reports drags over it (while closed too) through `generalDropTargeting`
//    and whether the drag is over the shelf page's share zone;
//  - the closed drop catcher (the whole window area behind the closed notch, while
//    "vessaShelf" is on): drops go straight into the shelf; drags over it are reported
//    through `dragDetectorTargeting`;
//  - the drag reaction: a drag arriving over any zone opens the closed notch on the file
//    press page (seen within the last 90 s) or the shelf page; when every zone has lost
//    the drag, the notch closes half a second later unless something was dropped or a
//    share session holds it open.
// The QML drop areas forward their events here; the dragged URLs, text and raw data are
// copied while the drop happens. Coordinates of the zone are in its own space ("duvivDrop"), the space
// in which the shelf page reports its share frame. Main thread only.
class DuvivDropTarget : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view's controller")
    Q_PROPERTY(bool catcherActive READ catcherActive NOTIFY catcherActiveChanged)
    Q_PROPERTY(QStringList dropTypes READ dropTypes CONSTANT)
public:
    // Seconds after the last zone lost the drag before the notch closes again.
    static constexpr double kDebounce = 0.5;
    // The file press page opens for a drag when it was seen less than this long ago.
    static constexpr double kFilesRecentSeconds = 90;

    DuvivDropTarget(VessaViewModel* vm, VessaViewCoordinator* coordinator, QObject* parent = nullptr);

    // The catcher takes drops while "vessaShelf" is on and the notch is closed.
    bool catcherActive() const;
    QStringList dropTypes() const { return duvivDropTypes(); }

    GeneralDropTargetDelegate& dropZone() { return m_dropZone; }

    // Whether a drag offering `formats` carries anything the notch takes.
    Q_INVOKABLE bool carriesDropTypes(const QStringList& formats) const { return carriesDuvivDropTypes(formats); }

    // Drop zone events (positions in the zone's coordinates). zoneMoved answers whether a
    // drop would be taken there (a copy) or refused (cancel).
    Q_INVOKABLE void zoneEntered(QPointF position);
    // A drag entering the zone or the catcher: its files, links and text (else its raw
    // data) are read now and kept until it leaves or is dropped.
    // Some sources (Qt's own, on X11) answer the data request of the drop itself with
    // nothing, because they look the drop up by a time stamp the target cannot match; what
    // was read while the drag moved over the notch then stands in for it.
    Q_INVOKABLE void dragEntered(QObject* dragEvent);
    Q_INVOKABLE bool zoneMoved(QPointF position);
    Q_INVOKABLE void zoneExited();
    Q_INVOKABLE bool zoneDropped(const QList<QUrl>& urls, const QString& text, QPointF position);
    // With the QML drag event itself, so that raw data (an image alone) comes along.
    Q_INVOKABLE bool zoneDroppedEvent(QObject* dragEvent, QPointF position);
    bool zoneDropped(const DropInfo& info) { return m_dropZone.performDrop(info); }

    // Closed drop catcher events.
    Q_INVOKABLE void catcherEntered();
    Q_INVOKABLE void catcherExited();
    Q_INVOKABLE bool catcherDropped(const QList<QUrl>& urls, const QString& text);
    Q_INVOKABLE bool catcherDroppedEvent(QObject* dragEvent);
    bool catcherDropped(const DropInfo& info);

    // The reaction to a change of the view model's `anyDropZoneTargeting`.
    void handleDropTargetingChange(bool targeting);

signals:
    void catcherActiveChanged();

private:
    // The drop's own reading, else what the same drag carried when it entered.
    DropInfo dropped(QObject* dragEvent, QPointF position);
    std::optional<DropInfo> m_enteredDrag;
    void refreshCatcher();

    QPointer<VessaViewModel> m_vm;
    QPointer<VessaViewCoordinator> m_coordinator;
    GeneralDropTargetDelegate m_dropZone;
    ScheduledWork m_anyDropDebounceTask;
    bool m_catcherActive = false;
    bool m_catcherTargeted = false;
};

} // namespace tindral
