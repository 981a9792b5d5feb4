/*
 * Holds work in a map ordered by due time, then by a running number, and runs it on the caller's
 * thread when advance() moves the clock. A cancelled item stays queued until advance() reaches and
 * drops it; pendingCount() skips it.
 */
#include "VirtualScheduler.h"

#include <QTimeZone>
#include <cmath>

namespace tindral {

VirtualScheduler::VirtualScheduler(QDateTime wallOrigin) : m_wallOrigin(std::move(wallOrigin)) {}

QDateTime VirtualScheduler::wallNow() const
{
    const double secs = (m_now - m_start) + m_wallOffset;
    return m_wallOrigin.addMSecs(qint64(std::llround(secs * 1000.0)));
}

void VirtualScheduler::setWallNow(const QDateTime& now)
{
    // Origin 9:00, 60 s passed, set to 10:00: the offset is 3600 - 60 = 3540, and wallNow() adds
    // the 60 back.
    m_wallOffset = double(m_wallOrigin.msecsTo(now)) / 1000.0 - (m_now - m_start);
}

ScheduledWork VirtualScheduler::after(double delay, Work work)
{
    auto state = std::make_shared<ScheduledWork::State>();
    m_queue.emplace(std::make_pair(m_now + std::max(0.0, delay), m_seq++), Item{state, std::move(work), 0});
    return ScheduledWork(state);
}

void VirtualScheduler::background(Work work, Work done)
{
    if (work)
        work();
    if (done)
        after(0, std::move(done));
}

ScheduledWork VirtualScheduler::every(double interval, double /*tolerance*/, Work work)
{
    auto state = std::make_shared<ScheduledWork::State>();
    // A zero interval would keep advance() from ever passing its target.
    interval = std::max(0.001, interval);
    m_queue.emplace(std::make_pair(m_now + interval, m_seq++), Item{state, std::move(work), interval});
    return ScheduledWork(state);
}

void VirtualScheduler::advance(double seconds)
{
    const double target = m_now + std::max(0.0, seconds);
    while (!m_queue.empty()) {
        auto it = m_queue.begin();
        if (it->first.first > target + 1e-9)
            break;
        // Taken out before it runs, since the work may itself schedule and so change the queue.
        Item item = std::move(it->second);
        const double due = it->first.first;
        m_queue.erase(it);
        if (item.state->cancelled)
            continue;
        m_now = std::max(m_now, due);
        if (item.interval > 0) {
            item.work();
            if (!item.state->cancelled) {
                // Counted from the due time, so the interval does not drift.
                const double next = due + item.interval;
                m_queue.emplace(std::make_pair(next, m_seq++), std::move(item));
            }
        } else {
            item.state->finished = true;
            item.work();
        }
    }
    m_now = target;
}

int VirtualScheduler::pendingCount() const
{
    int n = 0;
    for (const auto& [k, item] : m_queue)
        if (!item.state->cancelled)
            ++n;
    return n;
}

} // namespace tindral
