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

// A scripted source for tests: send() delivers an event to the monitors of its kind.
class FakeDragEventSource : public DragEventSource {
public:
    Token addMonitor(Event event, Handler handler) override
    {
        const Token t = ++m_next;
        m_monitors.insert(t, {event, std::move(handler)});
        return t;
    }
    void removeMonitor(Token token) override { m_monitors.remove(token); }
    qint64 dragChangeCount() const override { return changeCount; }
    QStringList dragTypes() const override { return types; }

    void send(Event event, QPointF position)
    {
        const auto monitors = m_monitors;
        for (auto it = monitors.constBegin(); it != monitors.constEnd(); ++it)
            if (it->first == event && m_monitors.contains(it.key()))
                it->second(position);
    }
    int monitorCount() const { return int(m_monitors.size()); }
    int monitorCount(Event event) const
    {
        int n = 0;
        for (const auto& m : m_monitors)
            n += m.first == event ? 1 : 0;
        return n;
    }

    // A new drag starts offering `offered`.
    void beginDrag(const QStringList& offered)
    {
        ++changeCount;
        types = offered;
    }

    qint64 changeCount = 0;
    QStringList types;

private:
    Token m_next = 0;
    QHash<Token, std::pair<Event, Handler>> m_monitors;
};

} // namespace tindral
