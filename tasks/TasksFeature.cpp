/*
 * Hooks the task tools into the shell at registration. It fills the shared service objects of the
 * shell and the settings window with closures, and gives the registry a page to load ahead, a
 * closed activity and a layout trigger. The hooks hold no manager: they look up the shared one
 * when they run. Change notices reach the shell through connections tied to the receiver that each
 * observer is given.
 */
#include "TasksFeature.h"

#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tasks/TasksSettings.h"
#include "shell/ShellServices.h"
#include "tasks/FocusModeManager.h"
#include "tasks/TaskFocusManager.h"
#include "tasks/TaskFocusState.h"
#include "tasks/TaskStore.h"
#include "tasks/AgentHandoff.h"
#include "shell/SettingsServices.h"

#include <algorithm>
#include <memory>

namespace tindral {

double focusRemaining(const TaskFocusState& state, const QDateTime& now)
{
    // A running session has an end time, so its remainder follows the clock; dividing by 1000.0
    // keeps the fraction, and an end 90500 ms away gives 90.5. Without an end time the stored
    // remainder counts and `now` plays no part.
    const double left = state.endsAt ? now.msecsTo(*state.endsAt) / 1000.0 : state.remainingWhenPaused;
    // An end that passed 2 s ago gives -2.0 and comes out as 0.0.
    return std::max(left, 0.0);
}

void registerTasksFeature(FeatureRegistry& registry)
{
    // The home page shows the card at every opening: it is loaded soon after start.
    registry.loadAhead(QStringLiteral("Tindral/Tasks"), QStringLiteral("TasksCard"));
    // The manager is looked up at each call, so one installed later through `setShared` is the one
    // asked.
    ShellServices::shared().focusModeEnabled = [] { return FocusModeManager::shared().isEnabled(); };
    // Other tools' banners (a timer's end) are the focus sessions' peek.
    ShellServices::shared().showTaskPeek = [](const QString& text, const QString& symbol, double seconds) {
        TaskFocusManager::shared().showPeek(text, symbol, seconds);
    };

    // The settings window's Home pane: the tasks list, its access, and the agents.
    SettingsServices& settings = SettingsServices::shared();
    settings.tasksAuthorization = [] { return TaskStore::shared().authorization(); };
    settings.taskLists = [] {
        QList<SettingsCalendar> lists;
        for (const CalendarModel& c : TaskStore::shared().reminderLists())
            lists.append({c.id, c.title, c.color});
        return lists;
    };
    settings.refreshTasks = [](SettingsServices::Then then) { TaskStore::shared().refresh(std::move(then)); };
    settings.requestTasksAccess = [](SettingsServices::Then then) { TaskStore::shared().requestAccess(std::move(then)); };
    settings.forgetTasksList = [] { TaskStore::shared().setListID(std::nullopt); };
    settings.observeTasks = [](QObject* receiver, std::function<void()> changed) {
        // Two signals feed the same callback. This first connection copies `changed` because the
        // next one moves it; in the opposite order this one would get an emptied function.
        QObject::connect(&TaskStore::shared(), &TaskStore::reminderListsChanged, receiver, changed);
        return QObject::connect(&TaskStore::shared(), &TaskStore::authorizationChanged, receiver, std::move(changed));
    };
    settings.agentInstalled = [](const QString& raw) {
        // A raw value that matches no target gives an empty optional, and the check before `&&`
        // turns that into false without reading it.
        const auto target = fromRawValue<AgentTarget>(raw);
        return target && agent::isInstalled(*target);
    };
    settings.agentWebHost = [] { return agent::claudeHost(); };

    ClosedActivityRegistration activity;
    activity.name = QStringLiteral("taskFocus");
    activity.order = 40;
    activity.module = QStringLiteral("Tindral/Tasks");
    activity.component = QStringLiteral("TaskFocusLiveActivity");
    activity.isLive = [] { return !TaskFocusManager::shared().sessions().isEmpty(); };
    activity.observe = [](QObject* receiver, std::function<void()> changed) {
        return QObject::connect(&TaskFocusManager::shared(), &TaskFocusManager::sessionsChanged, receiver,
                                std::move(changed));
    };
    // The registration is moved away here, so its fields must all be set before this call.
    registry.addClosedActivity(std::move(activity));

    // The panel changes height when the first focus session starts or the last one ends.
    registry.addLayoutTrigger({std::nullopt, [](QObject* receiver, std::function<void()> changed) {
                                   // The last known state outlives this subscribing call, so it is
                                   // held by the slot itself. It starts from the present state, so
                                   // the first signal counts as a change only if the list really
                                   // became empty or stopped being so.
                                   auto empty = std::make_shared<bool>(TaskFocusManager::shared().sessions().isEmpty());
                                   return QObject::connect(&TaskFocusManager::shared(), &TaskFocusManager::sessionsChanged,
                                                           receiver, [empty, changed] {
                                                               const bool now = TaskFocusManager::shared().sessions().isEmpty();
                                                               // Going from 0 to 1 sessions or from 1 to 0 passes;
                                                               // 1 to 2 or 2 to 1 stops here, as the panel's height
                                                               // stays the same.
                                                               if (now == *empty)
                                                                   return;
                                                               *empty = now;
                                                               // The flag is updated before the callback, so a
                                                               // session change made inside the callback is
                                                               // compared with the new state.
                                                               changed();
                                                           });
                               }});
}

} // namespace tindral
