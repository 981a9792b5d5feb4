#include "TaskFocusViews.h"

#include "shell/VessaViewCoordinator.h"
#include "tasks/TaskFocusManager.h"

#include <algorithm>

namespace tindral {

namespace {
const QColor kGreen(0x30, 0xd1, 0x58);
const QColor kRed(0xff, 0x45, 0x3a);
const QColor kOrange(0xff, 0x9f, 0x0a);
const QColor kGray(0x8e, 0x8e, 0x93);

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}
} // namespace

TaskFocusActivityModel::TaskFocusActivityModel(QObject* parent) : LiveActivityState(parent)
{
    connect(&TaskFocusManager::shared(), &TaskFocusManager::sessionsChanged, this, &TaskFocusActivityModel::refresh);
    connect(&VessaViewCoordinator::shared(), &VessaViewCoordinator::protoDarkModeChanged, this,
            &TaskFocusActivityModel::refresh);
    refresh();
}

void TaskFocusActivityModel::refresh()
{
    const TaskFocusManager& focus = TaskFocusManager::shared();
    const QDateTime at = Scheduler::shared().wallNow();
    const auto primary = focus.primarySession();
    m_title = primary ? primary->title : QStringLiteral("Focus");
    m_help = primary ? primary->title : QString();
    m_accessible = QStringLiteral("Focusing on ") + (primary ? primary->title : QStringLiteral("task"));
    m_timerText = focus.timerText(std::nullopt, at);
    m_progress = focus.progress(std::nullopt, at);
    m_expired = focus.isExpired(std::nullopt, at);
    m_urgent = focus.isUrgent(std::nullopt, at);
    m_paused = focus.isPaused();
    m_dark = VessaViewCoordinator::shared().protoDarkMode();
    emit changed();
}

double TaskFocusActivityModel::ringSide(double height)
{
    return std::max(0.0, height - 16);
}

TaskPeekModel::TaskPeekModel(QObject* parent) : QObject(parent)
{
    connect(&TaskFocusManager::shared(), &TaskFocusManager::peekTextChanged, this, &TaskPeekModel::textChanged);
}

QString TaskPeekModel::text() const
{
    return TaskFocusManager::shared().peekText();
}

QString TaskPeekModel::symbolFor(const QString& icon)
{
    return icon.isEmpty() ? QStringLiteral("checklist") : icon;
}

QColor TaskFocusStyle::ringColor(bool expired, bool paused, bool urgent)
{
    return expired ? kGreen : paused ? kGray : urgent ? kRed : kOrange;
}

QColor TaskFocusStyle::countdownColor(bool paused, bool urgent, const QColor& primary)
{
    return paused ? kGray : urgent ? kRed : primary;
}

QColor TaskFocusStyle::rowBackground(bool expired, bool urgent)
{
    return expired ? withAlpha(kGreen, 0.12) : urgent ? withAlpha(kRed, 0.16) : withAlpha(kOrange, 0.1);
}

} // namespace tindral

namespace tindral {

void AgentHandoffButtonState::setSent(bool sent)
{
    if (sent == m_sent)
        return;
    m_sent = sent;
    emit sentChanged();
}

void AgentHandoffButtonState::confirm()
{
    setSent(true);
    Scheduler::shared().after(kConfirmation, this, [this] { setSent(false); });
}

} // namespace tindral
