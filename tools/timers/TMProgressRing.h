#pragma once

#include "platform/Scheduler.h"
#include "tools/timers/TimerItem.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// What a timer card's progress ring draws at one instant.
struct TMRingFrame {
    double fraction = 0;          // of the outline, clockwise from the top centre
    double progressOpacity = 1;   // the progress stroke: 0.45 while paused
    double glow = 0;              // the finished ring's pulsing glow, 0 … 0.7
    double interval = 1;          // seconds to the next redraw: 1/30 where the picture moves on its own
    bool ticking = true;          // a paused (or idle) timer's ring stands still
    bool glides = true;           // on the 1-second schedule the stroke glides over each second
};
TMRingFrame tmRingFrame(const TimerItem& item, const QDateTime& now);

// The state behind a card's progress ring: reads the timer `timerId` of the shared store
// and redraws on the timer's schedule while `active` (the ring is shown):
//   TMProgressRing { id: ring; timerId: card.timerId; active: visible }
//   TMPerimeterStroke { fraction: ring.fraction; opacity: ring.progressOpacity … }
class TMProgressRing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString timerId READ timerId WRITE setTimerId NOTIFY timerIdChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(double progressOpacity READ progressOpacity NOTIFY changed)
    Q_PROPERTY(double glow READ glow NOTIFY changed)
    Q_PROPERTY(bool glides READ glides NOTIFY changed)
public:
    explicit TMProgressRing(QObject* parent = nullptr);
    ~TMProgressRing() override;

    QString timerId() const { return m_id; }
    void setTimerId(const QString& id);
    bool active() const { return m_active; }
    void setActive(bool active);

    double fraction() const { return m_frame.fraction; }
    double progressOpacity() const { return m_frame.progressOpacity; }
    double glow() const { return m_frame.glow; }
    bool glides() const { return m_frame.glides; }
    // The redraw schedule now running (0 when none).
    double tickInterval() const { return m_tickInterval; }

    void refresh();

signals:
    void timerIdChanged();
    void activeChanged();
    void changed();

private:
    void reschedule();

    QString m_id;
    bool m_active = false;
    TMRingFrame m_frame;
    double m_tickInterval = 0;
    ScheduledWork m_tick;
};

} // namespace tindral
