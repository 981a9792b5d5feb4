#pragma once

#include "platform/DragEventSource.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <functional>

namespace tindral {

// Watches the desktop's left-button stream for drags of files, links or text made in any
// application, and reports when such a drag enters or leaves one rectangle (the notch
// region of one display), once per crossing. A drop ends the drag without an exit call.
// Regions and positions are global Qt coordinates (y downward).
class DragDetector : public QObject {
    Q_OBJECT
public:
    explicit DragDetector(QRectF duvivRegion, DragEventSource& source = DragEventSource::shared(),
                          QObject* parent = nullptr);
    ~DragDetector() override;

    // The notch region of a display: 640 wide, 460 high, centred on the display's middle
    // and hanging from its top edge.
    static QRectF regionFor(const QRectF& displayGeometry);
    // Whether the offered types include a file URL, a URL or plain text.
    static bool isDraggableContent(const QStringList& types);
    // The region test: left and top edges inside, right and bottom edges outside.
    static bool regionContains(const QRectF& region, QPointF point);

    std::function<void()> onDragEntersDuvivRegion;
    std::function<void()> onDragExitsDuvivRegion;
    std::function<void(QPointF)> onDragMove;

    // Installs the three monitors (stopping first, so there is only ever one set).
    void start();
    // Removes them and forgets the current drag.
    void stop();

    QRectF duvivRegion() const { return m_duvivRegion; }
    bool isWatching() const { return m_mouseDownMonitor || m_mouseDraggedMonitor || m_mouseUpMonitor; }
    bool isDragging() const { return m_isDragging; }
    bool isContentDragging() const { return m_isContentDragging; }
    bool hasEnteredDuvivRegion() const { return m_hasEnteredDuvivRegion; }
    qint64 pasteboardChangeCount() const { return m_pasteboardChangeCount; }

private:
    void leftMouseDown();
    void leftMouseDragged(QPointF position);
    void leftMouseUp();

    DragEventSource& m_source;
    DragEventSource::Token m_mouseDownMonitor = 0;
    DragEventSource::Token m_mouseDraggedMonitor = 0;
    DragEventSource::Token m_mouseUpMonitor = 0;
    qint64 m_pasteboardChangeCount = -1;
    bool m_isDragging = false;
    bool m_isContentDragging = false;
    bool m_hasEnteredDuvivRegion = false;
    QRectF m_duvivRegion;
};

} // namespace tindral
