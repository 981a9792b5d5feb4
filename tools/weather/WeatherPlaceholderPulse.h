#pragma once

#include "WeatherBeat.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The loading placeholder's breathing: from full opacity to `low` (0.55) and back,
// `halfPeriod` (0.9 s) each way, eased in and out, stepped on the page's beat at `rate` (at
// most kRate) a second while `running` and motion is not reduced (held full otherwise). A
// bright symbol needs kRate; faint blocks, whose whole swing is a few levels of grey, need
// less, and each of their steps repaints most of the card.
//   WeatherPlaceholderPulse { id: pulse; running: root.visible }   opacity: pulse.value
class WeatherPlaceholderPulse : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(double low MEMBER m_low NOTIFY valueChanged)
    Q_PROPERTY(double halfPeriod MEMBER m_half NOTIFY valueChanged)
    Q_PROPERTY(double rate READ rate WRITE setRate NOTIFY valueChanged)
public:
    static constexpr double kRate = 10;
    explicit WeatherPlaceholderPulse(QObject* parent = nullptr);

    // The opacity `seconds` after the breathing started.
    static double valueAt(double seconds, double low = 0.55, double halfPeriod = 0.9);

    bool running() const { return m_motion.running(); }
    void setRunning(bool running);
    double value() const { return m_value; }
    double rate() const { return m_motion.rate(); }
    void setRate(double rate);
    bool ticking() const { return m_motion.ticking(); }

signals:
    void runningChanged();
    void valueChanged();

private:
    void show(double value);

    double m_value = 1;
    double m_low = 0.55;
    double m_half = 0.9;
    WeatherBeatMotion m_motion;
};

} // namespace tindral
