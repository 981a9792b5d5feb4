#pragma once

namespace tindral {

// Marker for C++ items that handle the scroll wheel themselves: the notch's swipe monitor
// leaves scrolls over them alone. Any layer above the shell may adopt it.
//   class ScrollCatcher : public QQuickItem, public ConsumesScrollWheel { … };
class ConsumesScrollWheel {
public:
    virtual ~ConsumesScrollWheel() = default;
};

} // namespace tindral
