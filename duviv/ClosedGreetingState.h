#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The closed notch's greeting's timing: `start()` runs the greeting over `duration` seconds on
// the shared scheduler (progress 0 → 1, the mascot shown after the first third) and then
// emits `finished()` exactly once.
class ClosedNotchGreetingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool mascotVisible READ mascotVisible NOTIFY progressChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY durationChanged)
public:
    static constexpr double kDefaultDuration = 2.4;
    static constexpr double kFrame = 1.0 / 30;

    explicit ClosedNotchGreetingState(QObject* parent = nullptr);
    ~ClosedNotchGreetingState() override;

    double progress() const { return m_progress; }
    bool mascotVisible() const { return m_progress >= 1.0 / 3; }
    double duration() const { return m_duration; }
    void setDuration(double seconds);

    // Starts once; later calls do nothing.
    Q_INVOKABLE void start();

signals:
    void progressChanged();
    void durationChanged();
    void finished();

private:
    double m_duration = kDefaultDuration;
    double m_progress = 0;
    double m_startedAt = 0;
    bool m_started = false;
    bool m_finished = false;
    ScheduledWork m_frames;
};

} // namespace tindral
