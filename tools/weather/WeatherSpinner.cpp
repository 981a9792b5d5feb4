#include "WeatherSpinner.h"

#include <cmath>

namespace tindral {

WeatherSpinner::WeatherSpinner(QObject* parent)
    : QObject(parent),
      // Back at rest while it does not turn.
      m_motion(this, kRate, [this](double seconds) { show(angleAt(seconds)); }, [this] { show(0); })
{
}

void WeatherSpinner::setRunning(bool running)
{
    if (m_motion.setRunning(running))
        emit runningChanged();
}

double WeatherSpinner::angleAt(double seconds)
{
    const double turns = seconds / kPeriod;
    // Whole steps of a twelfth of a turn, as the beat lands.
    const double a = std::round(std::fmod(turns, 1.0) * 12) * 30;
    return a >= 360 ? 0 : a;
}

void WeatherSpinner::show(double angle)
{
    if (angle == m_angle)
        return;
    m_angle = angle;
    emit angleChanged();
}

} // namespace tindral
