/*
 * Connects the settings window's calendar pane to the shared CalendarManager by filling in the
 * function slots of SettingsServices. Each slot looks the manager up when it is called, so
 * registering does not itself ask for it. Reads return what the manager holds at that moment, and
 * changes go through it so that its own signals report them.
 */
#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "calendar/CalendarSettings.h"
#include "calendar/CalendarManager.h"
#include "shell/SettingsServices.h"

namespace tindral {

void registerCalendarFeature(FeatureRegistry& registry)
{
    // The calendar hub page is the home folder's.
    (void)registry;

    // The settings window's Calendar pane: the calendars, their selection and access.
    SettingsServices& settings = SettingsServices::shared();
    auto lists = [](const QList<CalendarModel>& models) {
        QList<SettingsCalendar> out;
        for (const CalendarModel& c : models)
            out.append({c.id, c.title, c.color});
        return out;
    };
    settings.eventCalendars = [lists] { return lists(CalendarManager::shared().eventCalendars()); };
    settings.reminderLists = [lists] { return lists(CalendarManager::shared().reminderLists()); };
    settings.selectedCalendarIDs = [] { return CalendarManager::shared().selectedCalendarIDs(); };
    settings.calendarAccess = [] { return CalendarManager::shared().calendarAuthorizationStatus(); };
    settings.reminderAccess = [] { return CalendarManager::shared().reminderAuthorizationStatus(); };
    settings.calendarAccessDiagnostic = [] { return CalendarManager::shared().accessDiagnostic(); };
    settings.requestCalendarAccess = [](SettingsServices::Then then) {
        CalendarManager::shared().requestCalendarAccess(std::move(then));
    };
    settings.requestReminderAccess = [](SettingsServices::Then then) {
        CalendarManager::shared().requestReminderAccess(std::move(then));
    };
    // The pane knows a calendar only by its id, while the manager wants the model, so the id is
    // looked up among the present calendars. An id that is no longer there changes nothing.
    settings.setCalendarSelected = [](const QString& id, bool selected) {
        CalendarManager& manager = CalendarManager::shared();
        for (const CalendarModel& c : manager.allCalendars())
            if (c.id == id) {
                manager.setCalendarSelected(c, selected);
                return;
            }
    };
    settings.observeCalendars = [](QObject* receiver, std::function<void()> changed) {
        // The callback is copied into this connection and moved into the next, so this one has to
        // come first. Both end when the receiver is destroyed.
        QObject::connect(&CalendarManager::shared(), &CalendarManager::accessChanged, receiver, changed);
        return QObject::connect(&CalendarManager::shared(), &CalendarManager::calendarsChanged, receiver,
                                std::move(changed));
    };
}

} // namespace tindral
