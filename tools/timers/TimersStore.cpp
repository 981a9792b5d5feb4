#include "TimersStore.h"

#include "tools/timers/TimersSettings.h"
#include "platform/Scheduler.h"

#include <algorithm>

namespace tindral {

TimersStore::TimersStore(QObject* parent) : QObject(parent), m_items(read(keys::timerItems)) {}

QList<TimerItem> TimersStore::liveItems(const QDateTime& now) const
{
    QList<TimerItem> recent;
    QList<TimerItem> running;
    for (const TimerItem& t : m_items) {
        if (t.status == TimerStatus::finished && t.finishedAt && t.finishedAt->msecsTo(now) < 60'000)
            recent.append(t);
        else if (t.status == TimerStatus::running && t.kind != TimerKind::hydration)
            running.append(t);
    }
    std::stable_sort(running.begin(), running.end(), [](const TimerItem& a, const TimerItem& b) {
        if (!a.endsAt)
            return false;
        if (!b.endsAt)
            return true;
        return *a.endsAt < *b.endsAt;
    });
    return recent + running;
}

QList<TimerItem> TimersStore::liveItems() const
{
    return liveItems(Scheduler::shared().wallNow());
}

} // namespace tindral
