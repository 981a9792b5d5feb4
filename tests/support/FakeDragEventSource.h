/*
 * Keeps handlers by token and calls them when a test sends an event of their kind. Starting a drag
 * only changes the count and types that code under test reads; the test sends the events itself.
 */
#pragma once

#include "platform/DragEventSource.h"

namespace tindral {

// A scripted source for tests: send() delivers an event to the monitors of its kind.
class FakeDragEventSource : public DragEventSource {
public:
    Token addMonitor(Event event, Handler handler) override
    {
        // Tokens start at 1 and are not reused, so 0 never names a monitor.
        const Token t = ++m_next;
        m_monitors.insert(t, {event, std::move(handler)});
        return t;
    }
    void removeMonitor(Token token) override { m_monitors.remove(token); }
    qint64 dragChangeCount() const override { return changeCount; }
    QStringList dragTypes() const override { return types; }

    void send(Event event, QPointF position)
    {
        // Handlers may add or remove monitors while running, so the loop walks a copy. If handler
        // 1 removes monitor 2 before its turn, the contains check skips 2; one added now waits for
        // the next send.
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
