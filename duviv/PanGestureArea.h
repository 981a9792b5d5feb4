#pragma once

#include "ScrollMonitor.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tindral {

// Swipes in one direction, from two sources, reported as `panned(distance, phase)`:
//  - scroll-wheel and touchpad scrolls anywhere in the item's window (the window's wheel
//    events are watched, never consumed or changed), except over items that take the
//    wheel themselves (see ScrollConsumer.h);
//  - click-drags that start on the item or on any item inside it. The drag is watched
//    beside the children's own handling, so buttons inside keep working.
// Two directions nest:
//   PanGestureArea { direction: PanGestureArea.Down
//       PanGestureArea { anchors.fill: parent; direction: PanGestureArea.Up; … } }
// `active: false` switches both sources off (children stay enabled, unlike `enabled`).
// Direction and threshold are meant to be set once; changing them starts afresh.
class PanGestureArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Direction direction READ direction WRITE setDirection NOTIFY directionChanged)
    Q_PROPERTY(double threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
public:
    enum Direction { Left, Right, Up, Down };
    Q_ENUM(Direction)
    enum Phase { Began, Changed, Ended };
    Q_ENUM(Phase)

    explicit PanGestureArea(QQuickItem* parent = nullptr);
    ~PanGestureArea() override;

    Direction direction() const { return m_direction; }
    void setDirection(Direction d);
    double threshold() const { return m_threshold; }
    void setThreshold(double t);
    bool isActive() const { return m_active; }
    void setActive(bool on);

    static PanDirection panDirection(Direction d);

signals:
    void directionChanged();
    void thresholdChanged();
    void activeChanged();
    void panned(double distance, tindral::PanGestureArea::Phase phase);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // `item` or an item it is in (below this one) takes a drag itself.
    bool takesDragsItself(const QQuickItem* item) const;
    void rebuild();
    void watchWindow(QQuickWindow* window);
    void report(double distance, PanPhase phase);
    void dragBegan(const QPointF& scenePos);
    void dragMoved(const QPointF& scenePos);
    void dragEnded();

    Direction m_direction = Down;
    double m_threshold = 4;
    bool m_active = true;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<ScrollMonitor> m_monitor;
    std::unique_ptr<DragPanTracker> m_drag;
    bool m_dragging = false;
    QPointF m_dragStart;
};

} // namespace tindral
