#pragma once

#include "WeatherBeat.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The refresh arrow's turn while the forecast loads: a whole turn in kPeriod (2.4 s), stepped
// on the page's beat at kRate a second (a twelfth of a turn a step, on the sky's steps, so
// the page draws no frames of its own for it) while `running` and motion is not reduced,
// back to 0 otherwise.
//   WeatherSpinner { id: spin; running: pm.isLoading }   rotation: spin.angle
class WeatherSpinner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double angle READ angle NOTIFY angleChanged)
public:
    static constexpr double kRate = 5;
    static constexpr double kPeriod = 2.4;
    explicit WeatherSpinner(QObject* parent = nullptr);

    bool running() const { return m_motion.running(); }
    void setRunning(bool running);
    double angle() const { return m_angle; }
    bool ticking() const { return m_motion.ticking(); }

signals:
    void runningChanged();
    void angleChanged();

private:
    // The angle `seconds` after the turn started.
    static double angleAt(double seconds);
    void show(double angle);

    double m_angle = 0;
    WeatherBeatMotion m_motion;
};

} // namespace tindral
