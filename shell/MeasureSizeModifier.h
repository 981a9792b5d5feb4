#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The value a measured item reports: its laid-out size. Zero until a report; when
// several reports meet, the newest one wins.
struct SizePreferenceKey {
    static QSizeF defaultValue() { return QSizeF(0, 0); }
    static void reduce(QSizeF& value, const QSizeF& next) { value = next; }
};

// Reports an item's laid-out size to whoever listens:
//   MeasureSizeModifier { target: row; onSizeChanged: marquee.measure(size.width) }
// `size` follows the target's width and height (its implicit size while nothing else
// sizes it); it is zero while there is no target.
class MeasureSizeModifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QSizeF size READ size NOTIFY sizeChanged)
public:
    explicit MeasureSizeModifier(QObject* parent = nullptr);

    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* item);
    QSizeF size() const { return m_size; }

signals:
    void targetChanged();
    void sizeChanged(QSizeF size);

private:
    void report();

    QPointer<QQuickItem> m_target;
    QSizeF m_size = SizePreferenceKey::defaultValue();
    QMetaObject::Connection m_width, m_height, m_gone;
};

} // namespace tindral
