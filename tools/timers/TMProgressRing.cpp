/*
 * Works out what a ring draws for a timer at one instant and keeps that current. A new id, a
 * change of active, the store's itemsChanged and the repeating tick all lead to refresh(), which
 * recomputes the frame, lets reschedule() adjust the tick and emits changed() only when a drawn
 * value differs.
 */
#include "TMProgressRing.h"

#include "tools/timers/TimersStore.h"

#include <cmath>

namespace tindral {

TMRingFrame tmRingFrame(const TimerItem& item, const QDateTime& now)
{
    TMRingFrame f;
    const bool finished = item.status == TimerStatus::finished;
    f.fraction = finished ? 1.0 : item.progress(now);
    f.progressOpacity = item.status == TimerStatus::paused ? 0.45 : 1.0;
    f.interval = (finished || item.kind == TimerKind::stopwatch) ? 1.0 / 30 : 1.0;
    f.ticking = item.status == TimerStatus::running || finished;
    // Comparing doubles exactly is sound here, as interval was assigned from the literal 1.0 or
    // 1.0 / 30 just above.
    f.glides = f.interval == 1.0;
    if (finished) {
        // Swells and fades about every 1.26 s, the same phase in every window.
        const double sinceReference = (now.toMSecsSinceEpoch() - 978307200000LL) / 1000.0;
        f.glow = 0.35 + 0.35 * std::sin(5 * sinceReference);
    }
    return f;
}

TMProgressRing::TMProgressRing(QObject* parent) : QObject(parent)
{
    connect(&TimersStore::shared(), &TimersStore::itemsChanged, this, &TMProgressRing::refresh);
}

TMProgressRing::~TMProgressRing()
{
    m_tick.cancel();
}

void TMProgressRing::setTimerId(const QString& id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit timerIdChanged();
    refresh();
}

void TMProgressRing::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    refresh();
}

void TMProgressRing::refresh()
{
    const auto item = TimersStore::shared().item(m_id);
    const TMRingFrame before = m_frame;
    m_frame = item ? tmRingFrame(*item, Scheduler::shared().wallNow()) : TMRingFrame{};
    // A default frame has ticking set, so without this line a missing timer would keep an active
    // ring ticking each second.
    if (!item)
        m_frame.ticking = false;
    reschedule();
    if (m_frame.fraction != before.fraction || m_frame.glow != before.glow ||
        m_frame.progressOpacity != before.progressOpacity || m_frame.glides != before.glides)
        emit changed();
}

void TMProgressRing::reschedule()
{
    const double wanted = (m_active && m_frame.ticking) ? m_frame.interval : 0;
    // A tick already running at this pace is left alone, so a refresh made by the tick itself does
    // not restart its period.
    if (wanted == m_tickInterval)
        return;
    m_tick.cancel();
    m_tickInterval = wanted;
    if (wanted > 0)
        m_tick = Scheduler::shared().every(wanted, wanted >= 1 ? 0.05 : 0.0, this, [this] { refresh(); });
}

} // namespace tindral
