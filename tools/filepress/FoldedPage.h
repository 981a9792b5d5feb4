#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The shape of a job's badge: a page with its top-right corner folded, filled with its colour
// at 0.12 and outlined at 0.55.
class FoldedPage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit FoldedPage(QQuickItem* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    void paint(QPainter* painter) override;
signals:
    void colorChanged();
private:
    QColor m_color;
};

} // namespace tindral
