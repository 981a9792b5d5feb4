#pragma once

#include <QDateTime>

namespace tindral {

struct TaskFocusState;

// Seconds left of a focus session at `now`: until its end while running, the paused
// remainder otherwise; never negative.
double focusRemaining(const TaskFocusState& state, const QDateTime& now);

class FeatureRegistry;
void registerTasksFeature(FeatureRegistry& registry);

} // namespace tindral
