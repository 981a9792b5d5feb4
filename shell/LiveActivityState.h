#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

namespace tindral {

// A closed-notch live activity's texts, re-read from its feature every second (or its own
// interval) while
// `active` (a countdown's time moves on by itself) and whenever the feature publishes.
class LiveActivityState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    explicit LiveActivityState(QObject* parent = nullptr) : QObject(parent) {}
    ~LiveActivityState() override { m_tick.cancel(); }

    bool active() const { return m_active; }
    void setActive(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        m_tick.cancel();
        if (m_active) {
            refresh();
            m_tick = Scheduler::shared().every(m_interval, 0.05, this, [this] { refresh(); });
        }
        emit activeChanged();
    }

    // Reads the feature again and emits changed().
    virtual void refresh() = 0;

signals:
    void activeChanged();
    void changed();

protected:
    // How often the texts are re-read while active (seconds; before activation).
    void setTickInterval(double seconds) { m_interval = seconds; }

private:
    double m_interval = 1.0;
    bool m_active = false;
    ScheduledWork m_tick;
};

// A countdown or elapsed time: "m:ss", or "h:mm:ss" from one hour on. Negative and
// non-numbers show as "0:00".
QString formatDuration(double seconds);

} // namespace tindral
