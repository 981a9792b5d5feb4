#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QStringList>
#include <functional>

namespace tindral {

// Global left-button events of the whole desktop (whichever application receives them)
// and the state of the drag-and-drop selection: a change count that moves each time a
// drag starts offering content, and the types the current drag offers (MIME types and X
// target names such as "text/uri-list" or "UTF8_STRING"). Drags that start in this
// application's own windows are not reported. Watching never takes the drag.
// Positions are global Qt coordinates (y downward). Main thread only.
class DragEventSource {
public:
    // DragBegan: another application started a drag offering content (its position is the
    // pointer's); DragEnded: that drag's button went up.
    enum class Event { LeftMouseDown, LeftMouseDragged, LeftMouseUp, DragBegan, DragEnded };
    using Handler = std::function<void(QPointF globalPosition)>;
    using Token = quint64;   // 0: no monitor

    virtual ~DragEventSource() = default;

    // Installs a monitor; returns 0 when events cannot be watched.
    virtual Token addMonitor(Event event, Handler handler) = 0;
    virtual void removeMonitor(Token token) = 0;

    virtual qint64 dragChangeCount() const = 0;
    virtual QStringList dragTypes() const = 0;

    // The X11 back end (a source that never reports anything when there is no X display).
    static DragEventSource& shared();
};

} // namespace tindral
