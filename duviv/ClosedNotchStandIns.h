#pragma once

#include "platform/Scheduler.h"
#include "shell/LiveActivityState.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tindral {

struct TaskFocusState;

// Texts and timing of the closed notch's stand-in views: views of parts that are not built
// yet (the focus peek, the battery indicator, the greeting) are drawn by small views of the
// closed notch that show what those parts will show, so the closed notch's rules can be
// seen working. Each real view replaces its stand-in.

// Live texts of the stand-in activities, re-read every second while `active`.
class ClosedNotchStandInState : public LiveActivityState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString focusTitle READ focusTitle NOTIFY changed)
    Q_PROPERTY(QString focusRemaining READ focusRemaining NOTIFY changed)
    Q_PROPERTY(bool focusRunning READ focusRunning NOTIFY changed)
    Q_PROPERTY(int focusCount READ focusCount NOTIFY changed)
    Q_PROPERTY(QString batteryText READ batteryText NOTIFY changed)
    Q_PROPERTY(double batteryLevel READ batteryLevel NOTIFY changed)
    Q_PROPERTY(bool batteryCharging READ batteryCharging NOTIFY changed)
public:
    explicit ClosedNotchStandInState(QObject* parent = nullptr);

    QString focusTitle() const { return m_focusTitle; }
    QString focusRemaining() const { return m_focusRemaining; }
    bool focusRunning() const { return m_focusRunning; }
    int focusCount() const { return m_focusCount; }
    QString batteryText() const { return m_batteryText; }
    // 0…1.
    double batteryLevel() const { return m_batteryLevel; }
    bool batteryCharging() const { return m_batteryCharging; }

    void refresh() override;

private:
    QString m_focusTitle;
    QString m_focusRemaining;
    bool m_focusRunning = false;
    int m_focusCount = 0;
    QString m_batteryText;
    double m_batteryLevel = 0;
    bool m_batteryCharging = false;
};

// The greeting stand-in's timing: `start()` runs the greeting over `duration` seconds on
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
