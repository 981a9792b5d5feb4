#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The composer's character ring: a faint circular track and an arc from the top, clockwise,
// over `progress` (0 to 1) of the circle, both 2 points wide.
class MessageCounterRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY changed)
public:
    explicit MessageCounterRing(QQuickItem* parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor trackColor() const { return m_track; }
    void setTrackColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    double m_progress = 0;
    QColor m_color = QColor(10, 132, 255);
    QColor m_track = QColor(255, 255, 255, 26);
};

} // namespace tindral
