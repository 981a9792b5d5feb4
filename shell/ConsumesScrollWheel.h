#pragma once

namespace tindral {

// Marker for C++ items that handle the scroll wheel themselves: the notch's swipe monitor
// leaves scrolls over them alone. Any layer above the shell may adopt it.
//   class ScrollCatcher : public QQuickItem, public ConsumesScrollWheel { … };
class ConsumesScrollWheel {
public:
    virtual ~ConsumesScrollWheel() = default;
};

// Marker for C++ items that take a click-drag themselves (a text selection, dragged text):
// the notch's swipes leave drags that start on them alone, as they do drags of a scroll bar.
class ConsumesPointerDrags {
public:
    virtual ~ConsumesPointerDrags() = default;
};

} // namespace tindral
