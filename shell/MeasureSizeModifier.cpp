/*
 * Follows the size of one item: setTarget() moves the connections to the new item, and report()
 * publishes a size only when it differs from the last.
 */
#include "MeasureSizeModifier.h"

namespace tindral {

MeasureSizeModifier::MeasureSizeModifier(QObject* parent) : QObject(parent) {}

void MeasureSizeModifier::setTarget(QQuickItem* item)
{
    if (item == m_target)
        return;
    // Otherwise the previous item would go on triggering reports.
    for (auto* c : {&m_width, &m_height, &m_gone})
        QObject::disconnect(*c);
    m_target = item;
    if (item) {
        m_width = connect(item, &QQuickItem::widthChanged, this, &MeasureSizeModifier::report);
        m_height = connect(item, &QQuickItem::heightChanged, this, &MeasureSizeModifier::report);
        m_gone = connect(item, &QObject::destroyed, this, &MeasureSizeModifier::report);
    }
    emit targetChanged();
    report();
}

void MeasureSizeModifier::report()
{
    QSizeF next = SizePreferenceKey::defaultValue();
    if (m_target)
        next = m_target->size();
    // Width and height signal separately, so a report may find nothing new.
    if (next == m_size)
        return;
    SizePreferenceKey::reduce(m_size, next);
    emit sizeChanged(m_size);
}

} // namespace tindral
