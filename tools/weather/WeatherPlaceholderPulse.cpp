/*
 * Maps the beat's elapsed seconds to an eased opacity, and signals a new value only when it
 * differs from the last one shown.
 */
#include "WeatherPlaceholderPulse.h"

#include <algorithm>
#include <cmath>

namespace tindral {

WeatherPlaceholderPulse::WeatherPlaceholderPulse(QObject* parent)
    : QObject(parent),
      // Held full while it does not breathe.
      m_motion(this, kRate, [this](double seconds) { show(valueAt(seconds, m_low, m_half)); }, [this] { show(1); })
{
}

double WeatherPlaceholderPulse::valueAt(double seconds, double low, double half)
{
    auto inOutQuad = [](double p) { return p < 0.5 ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p); };
    // Negative times count as zero. With the defaults, 2.25 s wraps to 0.45, halfway down, and
    // gives 0.775.
    const double phase = std::fmod(std::max(0.0, seconds), 2 * half);
    if (phase < half)
        return 1 - (1 - low) * inOutQuad(phase / half);
    return low + (1 - low) * inOutQuad((phase - half) / half);
}

void WeatherPlaceholderPulse::setRunning(bool running)
{
    if (m_motion.setRunning(running))
        emit runningChanged();
}

void WeatherPlaceholderPulse::setRate(double rate)
{
    // Clamping comes before the comparison, so asking for 30 when already at kRate changes and
    // signals nothing.
    rate = std::clamp(rate, 1.0, kRate);
    if (rate == m_motion.rate())
        return;
    m_motion.setRate(rate);
    // The rate property also notifies through valueChanged.
    emit valueChanged();
}

void WeatherPlaceholderPulse::show(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

} // namespace tindral
