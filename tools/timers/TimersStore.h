#pragma once

#include "tools/timers/TimerItem.h"
#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QList>
#include <QObject>

namespace tindral {

// The timers list. This first form loads the saved list and says which timers the
// closed notch shows; the timer operations and their end tasks join it later.
class TimersStore : public QObject, public SharedInstance<TimersStore> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
public:
    explicit TimersStore(QObject* parent = nullptr);   // loads "timerItems"


    const QList<TimerItem>& items() const { return m_items; }
    int count() const { return int(m_items.size()); }

    // Timers for the closed notch at `now`: finished less than 60 s before now (list
    // order), then running timers other than hydration by end time, a running timer
    // without an end (a stopwatch) last; equal ends keep list order.
    QList<TimerItem> liveItems(const QDateTime& now) const;
    QList<TimerItem> liveItems() const;

signals:
    void itemsChanged();

private:
    QList<TimerItem> m_items;
};

} // namespace tindral
