/*
 * Runs the redraw loop and pointer input of a painted canvas whose subclasses override the hooks
 * for drawing, movement, taps and hover. refresh() asks for a repaint and joins the animation beat
 * if something moves; each beat then calls step(), which repaints and leaves once movement ends or
 * reduced motion is on. Painting and the movement test read the same continuous clock.
 */
#include "FigureItem.h"

#include "platform/ReduceMotion.h"
#include "platform/Scheduler.h"

#include <QMouseEvent>
#include <QPainter>

namespace tindral {

FigureItem::FigureItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setAntialiasing(true);
    setOpaquePainting(false);
    connect(&ReduceMotion::shared(), &ReduceMotion::changed, this, &FigureItem::refresh);
}

FigureItem::~FigureItem() { m_beat.cancel(); }

void FigureItem::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    drawFigure(painter, size(), Scheduler::shared().continuousNow());
}

void FigureItem::drawFigure(QPainter*, const QSizeF&, double) {}
bool FigureItem::isMoving(double) const { return false; }
void FigureItem::tapped(const QPointF&) {}
void FigureItem::hovered(const std::optional<QPointF>&) {}

void FigureItem::refresh()
{
    update();
    const bool wanted = !ReduceMotion::shared().enabled() && isMoving(Scheduler::shared().continuousNow());
    // When membership already matches, repeated calls neither join a second time nor emit
    // animatingChanged.
    if (wanted == m_beat.isActive())
        return;
    if (wanted)
        m_beat = AnimationBeat::shared().join(kFrameRate, this, [this] { step(); });
    else
        m_beat.cancel();
    emit animatingChanged();
}

void FigureItem::step()
{
    // Asked for before the check below, so that the resting state is still drawn after the last
    // moving frame.
    update();
    if (ReduceMotion::shared().enabled() || !isMoving(Scheduler::shared().continuousNow())) {
        m_beat.cancel();
        emit animatingChanged();
    }
}

void FigureItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    m_canvasSize = newGeometry.size();
}

// Accepting the press makes this item the mouse grabber; otherwise the release that leads to
// tapped() would not arrive here.
void FigureItem::mousePressEvent(QMouseEvent* event) { event->accept(); }

void FigureItem::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A press dragged off the item before the release counts as no tap.
    if (contains(event->position()))
        tapped(event->position());
}

// Hover is seen, not taken: the items below (the panel's own hover, which keeps it open) go on
// receiving it.
void FigureItem::hoverEnterEvent(QHoverEvent* event)
{
    hovered(event->position());
    event->ignore();
}

void FigureItem::hoverMoveEvent(QHoverEvent* event)
{
    hovered(event->position());
    event->ignore();
}

void FigureItem::hoverLeaveEvent(QHoverEvent* event)
{
    hovered(std::nullopt);
    event->ignore();
}

} // namespace tindral
