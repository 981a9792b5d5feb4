#pragma once

#include "platform/AnimationBeat.h"

#include <QObject>
#include <functional>

namespace tindral {

// Everything on the weather page that steps (the sky, the placeholder's and the error
// symbol's breathing, the refresh arrow) steps on the shared animation beat, counted from the
// scheduler's continuous clock, so steps that fall together are drawn in one frame instead of
// one each; none faster than kRate a second.
namespace weatherbeat {
constexpr double kRate = 30;
// Runs `step` `rate` times a second until the membership is cancelled or `context` goes.
AnimationBeat::Membership join(double rate, const QObject* context, std::function<void()> step);
} // namespace weatherbeat

// A motion of the page that runs on the beat while it is wanted: while `running` and motion
// is not reduced, it steps `rate` times a second with the seconds since it started; otherwise
// it rests (`rest` puts what it shows back at rest). It follows reduced motion as it changes.
// Held by the QObject that shows it (`owner`), which it steps and rests.
class WeatherBeatMotion {
public:
    WeatherBeatMotion(QObject* owner, double rate, std::function<void(double seconds)> step,
                      std::function<void()> rest);
    ~WeatherBeatMotion();
    WeatherBeatMotion(const WeatherBeatMotion&) = delete;
    WeatherBeatMotion& operator=(const WeatherBeatMotion&) = delete;

    bool running() const { return m_running; }
    // False when it was so already.
    bool setRunning(bool running);
    double rate() const { return m_rate; }
    // Steps at `rate` from the next step on, counted from the same start.
    void setRate(double rate);
    bool ticking() const { return m_tick.isActive(); }

private:
    void follow();   // ticks or rests as running and reduced motion want
    void join();

    QObject* m_owner;
    double m_rate;
    std::function<void(double)> m_step;
    std::function<void()> m_rest;
    bool m_running = false;
    double m_start = 0;
    AnimationBeat::Membership m_tick;
};

} // namespace tindral
