#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/agentusage/AgentUsageSettings.h"

namespace tindral {

void registerAgentUsageFeature(FeatureRegistry& registry)
{
    // Its `rangeRaw` is the page's own binding to the setting "claudeRange".
    registry.addPage({DuvivViews::claude, QStringLiteral("Tindral/AgentUsage"), QStringLiteral("ClaudeView"), false,
                      [] {
                          return QVariantMap{
                              {QStringLiteral("appeared"), false},
                              {QStringLiteral("copied"), false},
                              {QStringLiteral("bodyHeight"), 252.0},
                          };
                      }});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::claude);
}

} // namespace tindral
