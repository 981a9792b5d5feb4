#include "PanGestureArea.h"

#include "ScrollConsumer.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace tindral {

PanGestureArea::PanGestureArea(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setFiltersChildMouseEvents(true);
    rebuild();
    // Made with a parent already in a window: the scene change happened before this
    // class's itemChange() could see it.
    watchWindow(window());
}

PanGestureArea::~PanGestureArea()
{
    watchWindow(nullptr);
}

PanDirection PanGestureArea::panDirection(Direction d)
{
    switch (d) {
    case Left: return PanDirection::left;
    case Right: return PanDirection::right;
    case Up: return PanDirection::up;
    case Down: break;
    }
    return PanDirection::down;
}

void PanGestureArea::setDirection(Direction d)
{
    if (m_direction == d)
        return;
    m_direction = d;
    rebuild();
    emit directionChanged();
}

void PanGestureArea::setThreshold(double t)
{
    if (m_threshold == t)
        return;
    m_threshold = t;
    rebuild();
    emit thresholdChanged();
}

void PanGestureArea::setActive(bool on)
{
    if (m_active == on)
        return;
    m_active = on;
    if (!on) {
        m_monitor->stop();
        m_dragging = false;
    }
    emit activeChanged();
}

void PanGestureArea::rebuild()
{
    const PanDirection d = panDirection(m_direction);
    auto action = [this](double distance, PanPhase phase) { report(distance, phase); };
    m_monitor = std::make_unique<ScrollMonitor>(d, m_threshold, action);
    m_drag = std::make_unique<DragPanTracker>(d, m_threshold, action);
    m_dragging = false;
}

void PanGestureArea::report(double distance, PanPhase phase)
{
    const Phase p = phase == PanPhase::began ? Began : phase == PanPhase::changed ? Changed : Ended;
    emit panned(distance, p);
}

void PanGestureArea::watchWindow(QQuickWindow* window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_monitor->stop();
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

void PanGestureArea::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemSceneChange)
        watchWindow(value.window);
    QQuickItem::itemChange(change, value);
}

bool PanGestureArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched == m_window && m_active) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const PanDirection d = panDirection(m_direction);
        if (!scrollConsumedAt(m_window->contentItem(), wheel->scenePosition(), d))
            m_monitor->handle(ScrollEvent::fromWheelEvent(*wheel));
    }
    return false;   // the event goes on untouched
}

void PanGestureArea::dragBegan(const QPointF& scenePos)
{
    if (!m_active || m_dragging)
        return;
    m_dragging = true;
    m_dragStart = scenePos;
}

void PanGestureArea::dragMoved(const QPointF& scenePos)
{
    // Measured in window coordinates, so that the notch growing under the pointer
    // during the swipe does not feed back into the distance.
    if (m_dragging)
        m_drag->changed(scenePos - m_dragStart);
}

void PanGestureArea::dragEnded()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_drag->ended();
}

bool PanGestureArea::takesDragsItself(const QQuickItem* item) const
{
    for (const QQuickItem* i = item; i && i != this; i = i->parentItem()) {
        if (dynamic_cast<const ConsumesPointerDrags*>(i) || i->inherits("QQuickScrollBar"))
            return true;
    }
    return false;
}

bool PanGestureArea::childMouseEventFilter(QQuickItem* item, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A drag that a child takes itself (a selection, a scroll bar's handle) is no swipe.
        if (e->button() == Qt::LeftButton && !takesDragsItself(item))
            dragBegan(e->scenePosition());
        break;
    }
    case QEvent::MouseMove:
        dragMoved(static_cast<QMouseEvent*>(event)->scenePosition());
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            dragEnded();
        break;
    default:
        break;
    }
    return QQuickItem::childMouseEventFilter(item, event);
}

void PanGestureArea::mousePressEvent(QMouseEvent* event)
{
    if (!m_active) {
        event->ignore();
        return;
    }
    dragBegan(event->scenePosition());
    event->accept();
}

void PanGestureArea::mouseMoveEvent(QMouseEvent* event)
{
    dragMoved(event->scenePosition());
}

void PanGestureArea::mouseReleaseEvent(QMouseEvent* event)
{
    dragEnded();
    event->accept();
}

void PanGestureArea::mouseUngrabEvent()
{
    dragEnded();
}

} // namespace tindral
