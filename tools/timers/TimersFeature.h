#pragma once

#include "shell/LiveActivityState.h"
#include "tools/timers/TimerItem.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

namespace timersfeature {

// The time a timer shows at `now`: what is left of a running countdown (0 once finished),
// the elapsed time of a stopwatch.
double timerShownSeconds(const TimerItem& item, const QDateTime& now);

// The timers' signature: one "id|status|laps" entry per timer, in list order; the timers
// page is re-fitted only when it changes (not on every tick).
QStringList timersSignature(const QList<TimerItem>& items);

} // namespace timersfeature

// The closed notch's timers activity: the first live timer's title, its time and the
// number of live timers.
class TimersLiveActivityState : public LiveActivityState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString time READ time NOTIFY changed)
    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
public:
    explicit TimersLiveActivityState(QObject* parent = nullptr);

    QString title() const { return m_title; }
    QString time() const { return m_time; }
    bool finished() const { return m_finished; }
    int count() const { return m_count; }

    void refresh() override;

private:
    QString m_title;
    QString m_time;
    bool m_finished = false;
    int m_count = 0;
};

// Tells when the timers' liveness may have changed: on every change the store announces (it
// announces again when a finished countdown drops out of the live timers 60 s later).
class TimersLiveWatch : public QObject {
    Q_OBJECT
public:
    explicit TimersLiveWatch(QObject* parent = nullptr);
    ~TimersLiveWatch() override;

    static bool isLive();

signals:
    void liveMayHaveChanged();

private:
    bool m_live = false;
};

class FeatureRegistry;
void registerTimersFeature(FeatureRegistry& registry);

} // namespace tindral
