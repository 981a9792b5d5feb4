#pragma once

#include <QDateTime>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The mouse side of the thin progress slider (CustomSlider.qml): press, move and release
// over it give the position as a value of [from, to], clamped to the ends. It takes the
// first click at once (the panel never becomes the active window). A slider whose
// `trackingEnabled` is false accepts no mouse button, so a click reaches what lies beneath.
//
// Every press, move and release first reports the value through `valueEdited` (the owner
// stores it); a press or move then raises `dragging` and reports `dragChange`; a release
// reports `valueChange`, lowers `dragging` and sets `lastDragged` to now.
class SliderTracker : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double from READ from WRITE setFrom NOTIFY rangeChanged)
    Q_PROPERTY(double to READ to WRITE setTo NOTIFY rangeChanged)
    Q_PROPERTY(bool trackingEnabled READ trackingEnabled WRITE setTrackingEnabled NOTIFY trackingEnabledChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(QDateTime lastDragged READ lastDragged NOTIFY lastDraggedChanged)

public:
    enum class Phase { began, changed, ended };

    explicit SliderTracker(QQuickItem* parent = nullptr);

    double from() const { return m_from; }
    void setFrom(double from);
    double to() const { return m_to; }
    void setTo(double to);
    bool trackingEnabled() const { return m_trackingEnabled; }
    void setTrackingEnabled(bool enabled);
    bool dragging() const { return m_dragging; }
    QDateTime lastDragged() const { return m_lastDragged; }

    // x as a fraction of width, held to 0…1; 0 when the width is 0 or less (or x is not a number).
    static double trackFraction(double x, double width);
    // How much of the bar `value` fills: 0 for an empty range, else held to 0…1.
    Q_INVOKABLE static double fillFraction(double value, double lower, double upper);
    // The value at `fraction` of [lower, upper], kept inside the range.
    static double valueAt(double fraction, double lower, double upper);

    // One mouse event at `x` in this item's coordinates (the mouse handlers call it).
    void track(double x, Phase phase);

signals:
    void rangeChanged();
    void trackingEnabledChanged();
    void draggingChanged();
    void lastDraggedChanged();
    void valueEdited(double value);
    void dragChange(double value);
    void valueChange(double value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    double m_from = 0;
    double m_to = 1;
    bool m_trackingEnabled = true;
    bool m_dragging = false;
    double m_lastValue = 0;
    QDateTime m_lastDragged;
};

} // namespace tindral
