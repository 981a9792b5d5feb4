/*
 * Drives many small animations from one scheduled job: join() adds a member, retune() fits the job
 * to the fastest one, and tick() steps them. Leaving only marks an entry, and retune() erases it;
 * with nobody left the job is cancelled.
 */
#include "AnimationBeat.h"

#include <algorithm>
#include <cmath>

namespace tindral {

AnimationBeat* AnimationBeat::createShared()
{
    static AnimationBeat beat;
    return &beat;
}

void AnimationBeat::Membership::cancel()
{
    if (!m_entry || m_entry->left)
        return;
    m_entry->left = true;
    if (m_entry->beat)
        m_entry->beat->retune();
}

bool AnimationBeat::Membership::isActive() const
{
    return m_entry && m_entry->alive();
}

AnimationBeat::Membership AnimationBeat::join(double frameRate, const QObject* context, std::function<void()> step)
{
    if (!context || !step || !std::isfinite(frameRate) || frameRate <= 0)
        return {};
    auto entry = std::make_shared<Membership::Entry>();
    entry->beat = this;
    entry->rate = frameRate;
    entry->context = context;
    entry->step = std::move(step);
    // The first member (again) starts the beat afresh, on the scheduler in use now.
    if (memberCount() == 0) {
        m_ticks.cancel();
        m_ticks = {};
        m_rate = 0;
    }
    m_members.push_back(entry);
    retune();
    return Membership(entry);
}

int AnimationBeat::memberCount() const
{
    return int(std::count_if(m_members.begin(), m_members.end(), [](const auto& e) { return e->alive(); }));
}

// Members at 10, 24 and 30 give 30, so an interval of 1/30 s; once the 30 leaves, the job restarts
// at 24. An unchanged rate keeps the running job undisturbed.
void AnimationBeat::retune()
{
    std::erase_if(m_members, [](const auto& e) { return !e->alive(); });
    double rate = 0;
    for (const auto& e : m_members)
        rate = std::max(rate, e->rate);
    if (rate == m_rate && m_ticks.isActive())
        return;
    m_ticks.cancel();
    m_ticks = {};
    m_rate = rate;
    if (rate > 0)
        m_ticks = Scheduler::shared().every(1.0 / rate, 0, [this] { tick(); });
}

void AnimationBeat::tick()
{
    // Members may join or leave while they are stepped: step the ones of this tick.
    const auto members = m_members;
    for (const auto& e : members)
        if (e->alive())
            e->step();
    // A destroyed context calls no cancel(), so its member is dropped here.
    retune();
}

} // namespace tindral
