#include "ScrollConsumer.h"

#include <QQuickItem>
#include <QtQml/qqml.h>

namespace tindral {

void ScrollConsumerAttached::setConsumesScrollWheel(bool on)
{
    if (m_consumes == on)
        return;
    m_consumes = on;
    emit consumesScrollWheelChanged();
}

ScrollConsumerAttached* ScrollConsumer::qmlAttachedProperties(QObject* object)
{
    return new ScrollConsumerAttached(object);
}

namespace {

double contentExtent(const QQuickItem* flickable, bool vertical)
{
    const double declared = flickable->property(vertical ? "contentHeight" : "contentWidth").toDouble();
    if (declared >= 0)
        return declared;
    // An unset content size follows the content item.
    if (auto* content = flickable->property("contentItem").value<QQuickItem*>())
        return vertical ? content->height() : content->width();
    return 0;
}

} // namespace

bool consumesScrollWheel(const QQuickItem* item, PanDirection direction)
{
    if (!item)
        return false;
    if (dynamic_cast<const ConsumesScrollWheel*>(item))
        return true;
    if (auto* marker = qobject_cast<ScrollConsumerAttached*>(
            qmlAttachedPropertiesObject<ScrollConsumer>(const_cast<QQuickItem*>(item), false))) {
        if (marker->consumesScrollWheel())
            return true;
    }
    if (item->inherits("QQuickFlickable")) {
        // A list the user cannot scroll takes no wheel.
        if (!item->isEnabled() || !item->property("interactive").toBool())
            return false;
        const bool vertical = isVertical(direction);
        const double view = vertical ? item->height() : item->width();
        return view + 1 < contentExtent(item, vertical);
    }
    return false;
}

namespace {

// Whether `item` or an item inside it that contains `scenePos` takes the wheel, or stands
// inside one that does (`withinConsumer`).
bool consumerUnder(const QQuickItem* item, const QPointF& scenePos, PanDirection direction, bool withinConsumer)
{
    if (!item || !item->isVisible())
        return false;
    const bool inside = item->contains(item->mapFromScene(scenePos));
    if (item->clip() && !inside)
        return false;
    const bool consumes = withinConsumer || consumesScrollWheel(item, direction);
    if (inside && consumes)
        return true;
    const QList<QQuickItem*> children = item->childItems();
    for (const QQuickItem* child : children) {
        if (consumerUnder(child, scenePos, direction, consumes))
            return true;
    }
    return false;
}

} // namespace

bool scrollConsumedAt(QQuickItem* root, const QPointF& scenePos, PanDirection direction)
{
    // Every item under the pointer counts, not only the topmost: the wheel goes on past what
    // takes none (a fade drawn over a list's end, the outline's overlays over the whole
    // notch) to the list beneath, so a list under the pointer has it wherever it is covered.
    return consumerUnder(root, scenePos, direction, false);
}

} // namespace tindral
