#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// Paging the calendar navigator by a sideways gesture: a horizontal scroll (touchpad or
// tilt wheel) or a drag. Content moved towards the left (a swipe to the left, a drag to the
// left) asks for the next page, towards the right for the previous one. A scroll pages once
// per gesture, as soon as it has travelled `scrollThreshold` mostly sideways; the gesture
// ends after `gestureGap` seconds without scrolling. A drag pages on release when it has
// travelled `dragThreshold`; while it moves, `offset` follows it for the view to draw.
class NavigatorSwipe : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY offsetChanged)

public:
    explicit NavigatorSwipe(QObject* parent = nullptr);

    static constexpr int scrollThreshold = 120;    // eighths of a degree: one notch, a short swipe
    static constexpr double gestureGap = 0.25;     // seconds
    static constexpr double dragThreshold = 40;    // points

    double offset() const { return m_offset; }
    bool dragging() const { return m_dragging; }

    // A scroll event's angle delta (eighths of a degree; positive x: content moves right).
    Q_INVOKABLE void scroll(int dx, int dy);
    Q_INVOKABLE void dragStarted();
    // The drag's sideways travel since it started (positive: to the right).
    Q_INVOKABLE void dragMoved(double dx);
    Q_INVOKABLE void dragEnded(double dx);
    Q_INVOKABLE void dragCancelled();

signals:
    // -1: the previous page, +1: the next.
    void page(int delta);
    void offsetChanged();

private:
    void setOffset(double offset, bool dragging);

    double m_lastScroll = -1e9;
    int m_travel = 0;
    bool m_pagedThisGesture = false;
    double m_offset = 0;
    bool m_dragging = false;
};

} // namespace tindral
