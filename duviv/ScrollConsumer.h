#pragma once

#include "ScrollMonitor.h"
#include "shell/ConsumesScrollWheel.h"

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace tindral {

// The marker of shell/ConsumesScrollWheel.h for QML items:  Item { ScrollConsumer.consumesScrollWheel: true }
class ScrollConsumerAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool consumesScrollWheel READ consumesScrollWheel WRITE setConsumesScrollWheel NOTIFY consumesScrollWheelChanged)
public:
    explicit ScrollConsumerAttached(QObject* parent = nullptr) : QObject(parent) {}
    bool consumesScrollWheel() const { return m_consumes; }
    void setConsumesScrollWheel(bool on);
signals:
    void consumesScrollWheelChanged();

private:
    bool m_consumes = false;
};

class ScrollConsumer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ScrollConsumer is an attached property only")
    QML_ATTACHED(ScrollConsumerAttached)
public:
    static ScrollConsumerAttached* qmlAttachedProperties(QObject* object);
};

// Whether `item` takes the wheel itself for swipes in `direction`: it carries one of the
// markers above, or it is a Flickable (a list, a scroll view's flickable) whose content
// is more than 1 point larger than its view along the direction's axis.
bool consumesScrollWheel(const QQuickItem* item, PanDirection direction);

// The topmost visible item under `scenePos`, searching `root` and its descendants in
// paint order (children above their parent, higher z first); null when none contains it.
QQuickItem* topmostItemAt(QQuickItem* root, const QPointF& scenePos);

// Whether a scroll at `scenePos` falls on an item (or one of its ancestors) that takes
// the wheel itself for `direction`.
bool scrollConsumedAt(QQuickItem* root, const QPointF& scenePos, PanDirection direction);

} // namespace tindral
