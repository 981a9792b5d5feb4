#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace tindral {

// One focus session on a task. Running while `endsAt` is set, paused otherwise.
struct TaskFocusState {
    QString taskID;
    QString title;
    double duration = 0;                 // seconds
    std::optional<QDateTime> endsAt;
    double remainingWhenPaused = 0;      // seconds
    bool enabledFocusMode = false;

    bool operator==(const TaskFocusState&) const = default;
    static constexpr const char* typeName = "TaskFocusState";
    QJsonValue toJson() const;
    static std::optional<TaskFocusState> fromJson(const QJsonValue& v);
};

} // namespace tindral
