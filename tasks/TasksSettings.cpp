/*
 * Builds the default target list from the enum, so new cases join it.
 */
#include "TasksSettings.h"

#include "tasks/AgentTarget.h"

namespace tindral::keys {

QStringList defaultAgentTargets()
{
    QStringList raw;
    for (AgentTarget t : allCases<AgentTarget>())
        raw.append(rawValue(t));
    return raw;
}

} // namespace tindral::keys
