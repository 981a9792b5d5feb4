#include "AgentHandoff.h"

#include "platform/Diagnostics.h"
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"
#include "tasks/AgentApplications.h"
#include "tasks/TaskFocusManager.h"
#include "tasks/TasksSettings.h"

#include <QSet>
#include <QUrl>

namespace tindral::agent {

namespace {

const QString kDefaultTemplate = QStringLiteral("Help me get this done: {task}");

// One query value, encoded whole; `keepPlus` leaves "+" as it is.
QString encoded(const QString& value, bool keepPlus)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keepPlus ? QByteArray("+") : QByteArray()));
}

} // namespace

QString displayName(AgentTarget target)
{
    switch (target) {
    case AgentTarget::claude: return QStringLiteral("Claude");
    case AgentTarget::codex: return QStringLiteral("Codex");
    case AgentTarget::cursor: return QStringLiteral("Cursor");
    }
    return {};
}

QString iconAsset(AgentTarget target)
{
    return QStringLiteral("Agent") + displayName(target);
}

QString symbol(AgentTarget target)
{
    switch (target) {
    case AgentTarget::claude: return QStringLiteral("sparkle");
    case AgentTarget::codex: return QStringLiteral("terminal");
    case AgentTarget::cursor: return QStringLiteral("cursorarrow");
    }
    return {};
}

QString scheme(AgentTarget target)
{
    return rawValue(target);
}

bool isInstalled(AgentTarget target)
{
    return AgentApplications::shared().handler(scheme(target)).has_value();
}

QList<AgentTarget> enabledTargets()
{
    if (!read(keys::agentHandoffEnabled))
        return {};
    const QStringList raw = read(keys::agentTargetsEnabled);
    const QSet<QString> allowed(raw.cbegin(), raw.cend());
    QList<AgentTarget> out;
    for (AgentTarget t : allCases<AgentTarget>()) {
        if (!allowed.contains(rawValue(t)))
            continue;
        if (t == AgentTarget::claude || isInstalled(t))
            out.append(t);
    }
    return out;
}

QString prompt(const QString& templateText, const QString& title)
{
    QString t = templateText.trimmed();
    if (t.isEmpty())
        t = kDefaultTemplate;
    const QString placeholder = QStringLiteral("{task}");
    if (t.contains(placeholder))
        return t.replace(placeholder, title);
    return t + QStringLiteral("\n\n") + title;
}

QString prompt(const QString& title)
{
    return prompt(read(keys::agentPromptTemplate), title);
}

QString claudeHost()
{
    return SettingsStore::shared().stringPreference(QStringLiteral("agentClaudeHost"), QStringLiteral("claude.ai"));
}

QString cursorHost()
{
    return SettingsStore::shared().stringPreference(QStringLiteral("agentCursorHost"),
                                                    QStringLiteral("anysphere.cursor-deeplink"));
}

QString appLink(AgentTarget target, const QString& p)
{
    switch (target) {
    case AgentTarget::claude:
        return QStringLiteral("claude://%1/new?q=%2").arg(claudeHost(), encoded(p, false));
    case AgentTarget::codex:
        return QStringLiteral("codex://threads/new?prompt=") + encoded(p, false);
    case AgentTarget::cursor:
        return QStringLiteral("cursor://%1/prompt?text=%2").arg(cursorHost(), encoded(p, true));
    }
    return {};
}

QString webLink(const QString& p)
{
    return QStringLiteral("https://%1/new?q=%2").arg(claudeHost(), encoded(p, false));
}

void copyPromptAndOpenApp(AgentTarget target, const QString& p)
{
    AgentApplications& apps = AgentApplications::shared();
    apps.copy(p);
    if (const auto app = apps.handler(scheme(target)))
        apps.launch(*app);
    TaskFocusManager::shared().showPeek(QStringLiteral("Prompt copied · Ctrl+V in ") + displayName(target),
                                        QStringLiteral("doc.on.clipboard"), 4);
}

void handOff(AgentTarget target, const TaskItem& task)
{
    const QString p = prompt(task.title);
    AgentApplications& apps = AgentApplications::shared();
    const auto app = apps.handler(scheme(target));
    const QString link = appLink(target, p);
    const bool linkValid = QUrl(link, QUrl::StrictMode).isValid();
    switch (target) {
    case AgentTarget::codex:
    case AgentTarget::cursor:
        if (!linkValid) {
            copyPromptAndOpenApp(target, p);
            return;
        }
        // A link the application does not take goes unnoticed.
        if (!app || !apps.openLink(*app, link))
            diag::component(QStringLiteral("Agent"), displayName(target) + QStringLiteral(" did not start"));
        return;
    case AgentTarget::claude:
        if (app) {
            // A slash command would be taken as one by the link: it is pasted instead.
            if (p.startsWith(QLatin1Char('/')) || !linkValid || !apps.openLink(*app, link))
                copyPromptAndOpenApp(target, p);
            return;
        }
        {
            const QUrl web(webLink(p), QUrl::StrictMode);
            if (web.isValid())
                apps.openUrl(web);
        }
        return;
    }
}

} // namespace tindral::agent
