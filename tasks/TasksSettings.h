/*
 * Declares the typed keys through which task settings are read and written, each tying a stored
 * name to its value type and default. The names identify saved values, so a renamed key no longer
 * finds what was saved under the old name. Being inline, each key is one object shared by every
 * source that includes it.
 */
#pragma once

// Settings of tasks, focus sessions and the hand-off to coding agents.

#include "tasks/TaskFocusState.h"
#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<bool> homeFocusEnabled{"homeFocusEnabled", false};
inline const Key<QString> focusShortcutName{"focusShortcutName", QString()};
inline const Key<QList<TaskFocusState>> taskFocusSessions{"taskFocusSessions", QList<TaskFocusState>({})};
inline const Key<std::optional<TaskFocusState>> taskFocusState{"taskFocusState", std::optional<TaskFocusState>(std::nullopt)};
inline const Key<qint64> taskDefaultFocusMinutes{"taskDefaultFocusMinutes", 25};
inline const Key<QMap<QString, qint64>> taskTimeLimits{"taskTimeLimits", QMap<QString, qint64>({})};
inline const Key<QString> tasksReminderListID{"tasksReminderListID", QString()};
inline const Key<QString> agentPromptTemplate{"agentPromptTemplate", QStringLiteral("Help me get this done: {task}")};
inline const Key<bool> agentHandoffEnabled{"agentHandoffEnabled", true};
// Every hand-off target's raw value, in declaration order.
QStringList defaultAgentTargets();
// Takes the function, not a fixed list, because the default follows the enum's cases.
inline const Key<QStringList> agentTargetsEnabled = Key<QStringList>::computed("agentTargetsEnabled", defaultAgentTargets);

} // namespace tindral::keys
