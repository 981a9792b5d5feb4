/*
 * Steps motions on the shared animation beat, each at its own rate. join() thins the beat's ticks
 * to one member's slots. WeatherBeatMotion starts and stops its membership in follow(), which both
 * setRunning() and a change of reduced motion go through.
 */
#include "WeatherBeat.h"

#include "platform/ReduceMotion.h"
#include "platform/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tindral {

namespace weatherbeat {

AnimationBeat::Membership join(double rate, const QObject* context, std::function<void()> step)
{
    // On the shared beat, which ticks at the fastest rate its members ask for: a member runs
    // its step only when its own step's slot has come.
    const double r = std::clamp(rate, 0.001, kRate);
    // The 0.01 forgives a tick that comes slightly early: at rate 10, 0.2999 s gives floor(3.009)
    // = 3, not 2.
    const auto slot = [r] { return qint64(std::floor(Scheduler::shared().continuousNow() * r + 0.01)); };
    auto last = std::make_shared<qint64>(slot());
    return AnimationBeat::shared().join(r, context, [slot, last, step = std::move(step)] {
        const qint64 now = slot();
        if (now == *last)
            return;
        *last = now;
        // Slots missed between two ticks are not made up; one step runs for them all.
        step();
    });
}

} // namespace weatherbeat

WeatherBeatMotion::WeatherBeatMotion(QObject* owner, double rate, std::function<void(double seconds)> step,
                                     std::function<void()> rest)
    : m_owner(owner), m_rate(rate), m_step(std::move(step)), m_rest(std::move(rest))
{
    QObject::connect(&ReduceMotion::shared(), &ReduceMotion::changed, owner, [this] { follow(); });
}

WeatherBeatMotion::~WeatherBeatMotion()
{
    m_tick.cancel();
}

bool WeatherBeatMotion::setRunning(bool running)
{
    if (running == m_running)
        return false;
    m_running = running;
    follow();
    return true;
}

void WeatherBeatMotion::follow()
{
    const bool wanted = m_running && !ReduceMotion::shared().enabled();
    if (wanted == m_tick.isActive())
        return;
    m_tick.cancel();
    m_tick = {};
    if (wanted) {
        // A new start counts from 0 again, while setRate() rejoins without touching m_start, so
        // the seconds run on.
        m_start = Scheduler::shared().continuousNow();
        join();
    } else {
        m_rest();
    }
}

void WeatherBeatMotion::setRate(double rate)
{
    m_rate = rate;
    if (m_tick.isActive()) {
        m_tick.cancel();
        join();
    }
}

void WeatherBeatMotion::join()
{
    m_tick = weatherbeat::join(m_rate, m_owner, [this] { m_step(Scheduler::shared().continuousNow() - m_start); });
}

} // namespace tindral
