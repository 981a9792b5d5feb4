#pragma once

#include "platform/AnimationBeat.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tindral {

// The canvas of a drawn device (the file press, the units converter): a painted item whose
// whole rectangle takes clicks and hover, in its own coordinates. While the device says
// something moves it redraws on the shared animation beat at up to 30 frames a second; at
// rest, or while the desktop asks for reduced motion, it draws only when told to, so a
// still device costs no wake-ups.
class FigureItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool animating READ isAnimating NOTIFY animatingChanged)
public:
    explicit FigureItem(QQuickItem* parent = nullptr);
    ~FigureItem() override;

    // The highest redraw rate while moving.
    static constexpr double kFrameRate = 30;

    // Whether this canvas is on the beat now.
    bool isAnimating() const { return m_beat.isActive(); }
    // The canvas size the last layout gave; zero until the first, when hit tests find nothing.
    QSizeF canvasSize() const { return m_canvasSize; }

    void paint(QPainter* painter) final;

signals:
    void animatingChanged();

protected:
    // Draws the device at `size`, as it stands at `now` (the scheduler's continuous clock).
    virtual void drawFigure(QPainter* painter, const QSizeF& size, double now);
    // Whether anything of the device moves at `now`.
    virtual bool isMoving(double now) const;
    // A click at a canvas point; the hover point, or none when the pointer left.
    virtual void tapped(const QPointF& point);
    virtual void hovered(const std::optional<QPointF>& point);

    // Redraws once and joins or leaves the beat as the device now moves or rests. Call it
    // whenever what the device shows may have changed.
    void refresh();

    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    void step();

    AnimationBeat::Membership m_beat;
    QSizeF m_canvasSize;
};

} // namespace tindral
