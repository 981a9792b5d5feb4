/*
 * Follows the left button through press, move and release to tell when dragged content crosses
 * into or out of a rectangle. A press notes the source's drag change count; a later move with a
 * different count and a fitting type marks a content drag, and from then on each move is reported
 * and tested against the region. Release and stop() clear that state. Nothing is watched until
 * start() is called.
 */
#include "DragDetector.h"

#include <QPointer>

namespace tindral {

DragDetector::DragDetector(QRectF duvivRegion, DragEventSource& source, QObject* parent)
    : QObject(parent), m_source(source), m_duvivRegion(duvivRegion)
{
}

DragDetector::~DragDetector()
{
    stop();
}

QRectF DragDetector::regionFor(const QRectF& display)
{
    // For a 1920 × 1080 display at the origin the centre is 960, so the region runs from 640 to
    // 1280 across and from 0 to 460 down.
    return QRectF(display.center().x() - 320, display.top(), 640, 460);
}

bool DragDetector::isDraggableContent(const QStringList& types)
{
    // File URLs and URLs travel as URI lists (and Mozilla's URL type); text as plain text
    // in its MIME and X forms.
    static const QStringList draggable = {
        QStringLiteral("text/uri-list"), QStringLiteral("text/x-moz-url"),
        QStringLiteral("text/plain"),    QStringLiteral("text/plain;charset=utf-8"),
        QStringLiteral("UTF8_STRING"),   QStringLiteral("STRING"),
    };
    for (const QString& type : types) {
        // MIME text types are compared without regard to case or spaces, so "text/plain;
        // charset=UTF-8" matches. Other names, such as "STRING", must match exactly.
        QString t = type.trimmed();
        if (t.startsWith(QLatin1String("text/"), Qt::CaseInsensitive))
            t = t.toLower().remove(QLatin1Char(' '));
        if (draggable.contains(t))
            return true;
    }
    return false;
}

bool DragDetector::regionContains(const QRectF& r, QPointF p)
{
    // With the right edge outside, a point at x = 1280 belongs to only one of two regions that
    // meet there. An empty region contains nothing.
    return !r.isEmpty() && p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

void DragDetector::start()
{
    stop();
    // The monitors hold a guarded pointer, so a late event does nothing once the detector is gone.
    QPointer<DragDetector> self(this);
    m_mouseDownMonitor = m_source.addMonitor(DragEventSource::Event::LeftMouseDown, [self](QPointF) {
        if (self)
            self->leftMouseDown();
    });
    m_mouseDraggedMonitor = m_source.addMonitor(DragEventSource::Event::LeftMouseDragged, [self](QPointF p) {
        if (self)
            self->leftMouseDragged(p);
    });
    m_mouseUpMonitor = m_source.addMonitor(DragEventSource::Event::LeftMouseUp, [self](QPointF) {
        if (self)
            self->leftMouseUp();
    });
}

void DragDetector::stop()
{
    // A zero token means no monitor, so calling stop() twice removes nothing twice.
    for (DragEventSource::Token* token : {&m_mouseDownMonitor, &m_mouseDraggedMonitor, &m_mouseUpMonitor}) {
        if (*token)
            m_source.removeMonitor(*token);
        *token = 0;
    }
    m_isDragging = false;
    m_isContentDragging = false;
    m_hasEnteredDuvivRegion = false;
}

void DragDetector::leftMouseDown()
{
    // The baseline for this press: with 7 noted here, moves are ignored while the count is still
    // 7, even if an older drag's types are on offer; at 8 the types are looked at.
    m_pasteboardChangeCount = m_source.dragChangeCount();
    m_isDragging = true;
    m_isContentDragging = false;
    m_hasEnteredDuvivRegion = false;
}

void DragDetector::leftMouseDragged(QPointF position)
{
    // Without a press seen since start() there is no baseline to compare with, so the move is
    // ignored.
    if (!m_isDragging)
        return;
    // Only a drag that put content on offer counts (not a window move or a selection);
    // the offer is looked at only until the drag is recognised.
    if (!m_isContentDragging && m_source.dragChangeCount() != m_pasteboardChangeCount &&
        isDraggableContent(m_source.dragTypes()))
        m_isContentDragging = true;
    if (!m_isContentDragging)
        return;
    if (onDragMove) {
        // The callback may delete the detector, so the guard is tested before any member is read;
        // a stop() inside it shows as a cleared content flag.
        QPointer<DragDetector> self(this);
        onDragMove(position);
        if (!self || !m_isContentDragging)
            return;   // the callback stopped or released the detector
    }
    const bool inside = regionContains(m_duvivRegion, position);
    // The flag changes before the callback, so the callback sees the new state and a stop() inside
    // it is not overwritten. Further moves on the same side make no call.
    if (inside && !m_hasEnteredDuvivRegion) {
        m_hasEnteredDuvivRegion = true;
        if (onDragEntersDuvivRegion)
            onDragEntersDuvivRegion();
    } else if (!inside && m_hasEnteredDuvivRegion) {
        m_hasEnteredDuvivRegion = false;
        if (onDragExitsDuvivRegion)
            onDragExitsDuvivRegion();
    }
}

void DragDetector::leftMouseUp()
{
    if (!m_isDragging)
        return;
    m_isDragging = false;
    m_isContentDragging = false;
    m_hasEnteredDuvivRegion = false;
    // No press is pending; the next one records a fresh count.
    m_pasteboardChangeCount = -1;
}

} // namespace tindral
