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
// markers above, or it is an enabled, interactive Flickable (a list, a scroll view's
// flickable) whose content is more than 1 point larger than its view along the direction's
// axis, at its ends too.
bool consumesScrollWheel(const QQuickItem* item, PanDirection direction);

// Whether a scroll at `scenePos` falls on an item that takes the wheel itself for
// `direction`, or inside one: any item under the point counts, whatever is drawn over it
// (decorations that take no wheel let it through to the list beneath, as Qt Quick does).
bool scrollConsumedAt(QQuickItem* root, const QPointF& scenePos, PanDirection direction);

} // namespace tindral
