#pragma once

#include "calendar/CalendarModels.h"
#include "tasks/AgentTarget.h"

#include <QList>
#include <QString>
#include <optional>

namespace tindral {

// Handing a task to a coding agent: a prompt made from "agentPromptTemplate" and the task's
// title goes to the agent's application in a link where it takes one, else onto the
// clipboard with the application opened and a peek telling the user to paste. Without the
// Claude application the prompt goes to Claude's web page for a new chat. Every query value
// is percent-encoded whole, so "&", "=" or "#" in a title cannot add parameters.
namespace agent {

QString displayName(AgentTarget target);
// The image in resources/ ("AgentClaude" …).
QString iconAsset(AgentTarget target);
// The symbol the views draw for it (sparkle, terminal, cursor arrow).
QString symbol(AgentTarget target);
// The link scheme its application handles.
QString scheme(AgentTarget target);

// The agents to offer, in case order: none while "agentHandoffEnabled" is off; of those in
// "agentTargetsEnabled", Claude always (its web page stands in) and the others when
// installed.
QList<AgentTarget> enabledTargets();
bool isInstalled(AgentTarget target);

// The prompt from a template (blank: the default) and a title: every "{task}" replaced, or
// the template, two line feeds and the title.
QString prompt(const QString& templateText, const QString& title);
QString prompt(const QString& title);

// The application's link for a prompt (Claude and Codex send "+" as %2B; Cursor keeps it).
QString appLink(AgentTarget target, const QString& prompt);
// Claude's web page for a new chat ("+" as %2B too, so that "C++" arrives whole).
QString webLink(const QString& prompt);

// The hosts of Claude's web application and of the Cursor editor's links: plain preferences
// "agentClaudeHost" and "agentCursorHost".
QString claudeHost();
QString cursorHost();

void handOff(AgentTarget target, const TaskItem& task);
void copyPromptAndOpenApp(AgentTarget target, const QString& prompt);

} // namespace agent
} // namespace tindral
