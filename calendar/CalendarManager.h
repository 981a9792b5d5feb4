#pragma once

#include "calendar/CalendarModels.h"
#include "calendar/CalendarService.h"
#include "platform/SharedInstance.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tindral {

// The one shared source of calendar state for every view: the calendars, the chosen ones,
// access, the displayed day's items, the coming week's items and the day markers. Reads run
// on a worker and publish on the main thread; a load overtaken by a newer one of the same
// kind is dropped. Reloads when the store announces a change.
class CalendarManager : public QObject, public SharedInstance<CalendarManager> {
    Q_OBJECT
public:
    // Runs `work` away from the main thread, then `done` on the manager's thread.
    using Runner = std::function<void(std::function<void()> work, std::function<void()> done)>;
    using Then = std::function<void()>;

    // `service` nullptr: a service over the application's store. `runner` empty: the global
    // thread pool. `start`: request access and load at once (the application's instance).
    explicit CalendarManager(std::shared_ptr<CalendarService> service = nullptr, Runner runner = {}, bool start = true,
                             QObject* parent = nullptr);
    ~CalendarManager() override;

    CalendarService& calendarService() const { return *m_service; }

    QDateTime currentWeekStartDate() const { return m_weekStart; }
    const QList<EventModel>& events() const { return m_events; }
    // No answer yet for the displayed day: access is not known yet, or the day's first read
    // is under way. Never while access is refused.
    bool eventsLoading() const
    {
        return !m_eventsAnswered &&
               (m_calendarAccess == CalendarAccess::notDetermined || m_calendarAccess == CalendarAccess::fullAccess);
    }
    const QList<EventModel>& upcomingEvents() const { return m_upcoming; }
    const QList<CalendarModel>& allCalendars() const { return m_all; }
    const QList<CalendarModel>& eventCalendars() const { return m_eventCalendars; }
    const QList<CalendarModel>& reminderLists() const { return m_reminderLists; }
    const QSet<QString>& selectedCalendarIDs() const { return m_selectedIDs; }
    const QList<CalendarModel>& selectedCalendars() const { return m_selected; }
    CalendarAccess calendarAuthorizationStatus() const { return m_calendarAccess; }
    CalendarAccess reminderAuthorizationStatus() const { return m_reminderAccess; }
    QString accessDiagnostic() const { return m_diagnostic; }
    const QList<CalendarModel>& writableEventCalendars() const { return m_writable; }
    // Per day, the colours of up to three calendars with items on it, in first-seen order.
    const QMap<QDate, QList<QColor>>& eventMarkers() const { return m_markers; }
    std::optional<std::pair<QDateTime, QDateTime>> markerRange() const { return m_markerRange; }
    int upcomingHorizonDays() const { return 7; }

    void reloadCalendars(Then then = {});
    // A page that shows the calendar appears on `day`: access is asked once for events and
    // reminders alike (the store answers both), the calendars are read, then `day` and the
    // coming days, each only when what was read of it is older than the store's last change.
    // The markers are read again only when access came back or the display filter changed:
    // otherwise the store's changes have kept them.
    void appear(const QDateTime& day, Then then = {});
    void requestCalendarAccess(Then then = {});
    void requestReminderAccess(Then then = {});
    void applySelection();
    void setCalendarSelected(const CalendarModel& calendar, bool selected, Then then = {});
    void setWeekStart(const QDateTime& date, Then then = {});
    void setMarkerRange(const QDateTime& from, const QDateTime& to, Then then = {});
    void loadEventMarkers(Then then = {});
    void loadWeekEvents(Then then = {});
    void loadUpcomingEvents(Then then = {});
    // `events` and `upcomingEvents` together, by start, each occurrence once. Worked out once
    // per change of either, from instants read on the worker: the cards that ask for it on
    // every binding cost a copy, not a sort.
    QList<EventModel> combinedEvents() const;
    // Whether the joined list is kept (it goes when the heap is trimmed, once the panels have closed).
    bool combinedKept() const { return m_combined.has_value(); }
    // Runs a change of the calendar database (a save, a delete, a tick) away from the main
    // thread, since the desktop's database answers a write only after a round trip, then
    // `done` on the manager's thread. Nothing waits for it: the caller shows its progress.
    void runChange(std::function<void(CalendarService&)> work, Then done = {});

    // The current moment; tests set it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

signals:
    void calendarsChanged();
    void accessChanged();
    void eventsChanged();
    void upcomingEventsChanged();
    void markersChanged();

private:
    template<typename T>
    void run(std::function<T()> work, std::function<void(T)> done);
    bool fullEventAccess() const { return m_calendarAccess == CalendarAccess::fullAccess; }
    QStringList selectedIdList() const;
    void reloadAll(Then then);
    struct CalendarLists {
        QList<CalendarModel> all;
        QList<CalendarModel> writable;
    };
    void takeCalendars(CalendarLists lists);
    void moveToDay(const QDateTime& start);
    // Takes the store's answer on access; true when the caller should go on to read.
    void takeCalendarAccess(const std::pair<CalendarAccess, QString>& result);
    bool takeReminderAccess(CalendarAccess a);

    // A published list's instants (ms since 1970) and its order by start, worked out on the
    // worker: a local time's instant costs a call into the C library's zone code.
    struct EventKeys {
        QList<qint64> starts;
        QList<qint64> ends;
        QList<int> byStart;   // indices, stable by start
    };
    struct KeyedEvents {
        QList<EventModel> items;
        EventKeys keys;
    };
    static KeyedEvents keyed(QList<EventModel> items);
    // Makes the published lists again on this thread, the same; see the trim.
    void remakeLists();
    void setEvents(KeyedEvents events);
    void setUpcoming(KeyedEvents events);

    std::shared_ptr<CalendarService> m_service;
    Runner m_runner;
    QDateTime m_weekStart;
    QList<EventModel> m_events;
    bool m_eventsAnswered = false;
    QList<EventModel> m_upcoming;
    bool m_upcomingAnswered = false;   // a load has published the coming days
    EventKeys m_eventKeys;
    EventKeys m_upcomingKeys;
    mutable std::optional<QList<EventModel>> m_combined;
    QList<CalendarModel> m_all;
    bool m_calendarsAnswered = false;
    QList<CalendarModel> m_eventCalendars;
    QList<CalendarModel> m_reminderLists;
    QSet<QString> m_selectedIDs;
    QList<CalendarModel> m_selected;
    CalendarAccess m_calendarAccess = CalendarAccess::notDetermined;
    CalendarAccess m_reminderAccess = CalendarAccess::notDetermined;
    QString m_diagnostic;
    // The access states last written to the log: each state is logged once, when it changes.
    std::optional<std::pair<CalendarAccess, QString>> m_loggedCalendarAccess;
    std::optional<CalendarAccess> m_loggedReminderAccess;
    QList<CalendarModel> m_writable;
    QMap<QDate, QList<QColor>> m_markers;
    std::optional<std::pair<QDateTime, QDateTime>> m_markerRange;
    // The display filter the markers were last worked out with.
    std::optional<std::pair<bool, bool>> m_markerFilter;
    // How many changes the store has announced; a read taken after the last of them is current.
    quint64 m_storeChanges = 0;
    // What the published lists were read for, and after how many store changes.
    struct ReadOf {
        QDateTime start;
        quint64 storeChanges = 0;
    };
    std::optional<ReadOf> m_eventsRead;
    std::optional<ReadOf> m_upcomingRead;
    quint64 m_weekGeneration = 0;
    quint64 m_upcomingGeneration = 0;
    quint64 m_markerGeneration = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tindral
