#pragma once

#include "shell/LiveActivityState.h"

#include <QDateTime>
#include <QtQml/qqmlregistration.h>

namespace tindral {

struct TaskFocusState;

// Seconds left of a focus session at `now`: until its end while running, the paused
// remainder otherwise; never negative.
double focusRemaining(const TaskFocusState& state, const QDateTime& now);

// The closed notch's focus activity: the first session's task, the time left and whether
// it runs.
class TaskFocusLiveActivityState : public LiveActivityState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString remaining READ remaining NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
public:
    explicit TaskFocusLiveActivityState(QObject* parent = nullptr);

    QString title() const { return m_title; }
    QString remaining() const { return m_remaining; }
    bool running() const { return m_running; }
    int count() const { return m_count; }
    void refresh() override;

private:
    QString m_title;
    QString m_remaining;
    bool m_running = false;
    int m_count = 0;
};

class FeatureRegistry;
void registerTasksFeature(FeatureRegistry& registry);

} // namespace tindral
