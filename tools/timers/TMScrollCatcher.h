#pragma once

#include "shell/ConsumesScrollWheel.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tindral {

// Raw scroll and pointer input for the wheel pickers, laid over them:
//   TMScrollCatcher { anchors.fill: parent
//                     onScrolled: (deltaY, precise) => …; onDragged: (dy) => …
//                     onReleased: …; onClicked: (y, height) => … }
// A scroll is precise when it carries a pixel delta or comes from a touchpad; its deltaY is
// then in pixels, else in wheel notches (only the sign counts). A press that moves more
// than half a point in one step is a drag (released ends it); one that never does is a
// click at release. y grows downward. The scroll wheel stays here: the notch's swipes leave
// it alone.
class TMScrollCatcher : public QQuickItem, public ConsumesScrollWheel {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr double dragThreshold = 0.5;

    explicit TMScrollCatcher(QQuickItem* parent = nullptr);

    // The gesture, for the event handlers and tests.
    void press(double y);
    void move(double y);
    void releaseAt(double y);
    bool isDragging() const { return m_dragged; }

signals:
    void scrolled(double deltaY, bool precise);
    void dragged(double dy);
    void released();
    void clicked(double y, double height);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    std::optional<double> m_lastY;
    bool m_dragged = false;
};

} // namespace tindral
