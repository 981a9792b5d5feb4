#pragma once

#include "platform/CalendarStore.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace tindral {

// The permissions page's two rows: calendar and reminders (the calendar store's access) and
// the helper's trust, which on this desktop means that the volume and brightness keys may be
// taken (an X11 key grab). States are read when the page appears and every 1.5 s while it
// shows; a trust query that is still out skips the next tick, and each query counts as
// "not trusted" after 2 s without an answer. Trust is never "denied": where the keys cannot
// be taken (Wayland) the row says so instead of offering a button.
class PermissionsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString calendar READ calendarName NOTIFY changed)
    Q_PROPERTY(QString accessibility READ accessibilityName NOTIFY changed)
    Q_PROPERTY(bool requestingCalendar READ requestingCalendar NOTIFY changed)
    Q_PROPERTY(bool keysCanBeTaken READ keysCanBeTaken CONSTANT)
    Q_PROPERTY(QString accessibilityDetail READ accessibilityDetail CONSTANT)
public:
    enum class Access { unknown, notDetermined, granted, denied };

    struct Backend {
        std::function<CalendarAccess()> eventsStatus;
        std::function<CalendarAccess()> remindersStatus;
        // Ask for access; the answer is the resulting status, or none when the request failed.
        std::function<void(std::function<void(std::optional<CalendarAccess>)>)> requestEvents;
        std::function<void(std::function<void(std::optional<CalendarAccess>)>)> requestReminders;
        std::function<void(std::function<void(bool)>)> isTrusted;
        std::function<void(std::function<void(bool)>)> ensureTrusted;   // may prompt
        std::function<bool()> keysCanBeTaken;
        std::function<void()> openCalendarSettings;
    };
    // The application's: the shared calendar store, the helper through the shell's hooks,
    // this session's kind, and our settings window's Calendar pane.
    static Backend defaultBackend();

    explicit PermissionsModel(QObject* parent = nullptr);
    PermissionsModel(Backend backend, QObject* parent = nullptr);
    ~PermissionsModel() override;

    static Access calendarAccess(CalendarAccess events, CalendarAccess reminders);
    static QString accessName(Access access);

    Access calendar() const { return m_calendar; }
    Access accessibility() const { return m_accessibility; }
    QString calendarName() const { return accessName(m_calendar); }
    QString accessibilityName() const { return accessName(m_accessibility); }
    bool requestingCalendar() const { return m_requestingCalendar; }
    bool keysCanBeTaken() const { return m_keysCanBeTaken; }
    bool trustQueryPending() const { return m_pendingTrust != 0; }
    QString accessibilityDetail() const;

    // The page is on screen: read at once and every 1.5 s until stop() or destruction.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void requestCalendarAccess();
    Q_INVOKABLE void requestAccessibility();
    Q_INVOKABLE void openCalendarSettings();

    static constexpr double kPollInterval = 1.5;
    static constexpr double kQueryTimeout = 2.0;

signals:
    void changed();

private:
    void readCalendar();
    void askTrust(bool prompt);
    void trustAnswered(quint64 query, bool trusted);

    Backend m_backend;
    Access m_calendar = Access::unknown;
    Access m_accessibility = Access::unknown;
    bool m_requestingCalendar = false;
    bool m_keysCanBeTaken = true;
    // A request that ended in an error counts as refused while the store still reads
    // "not determined" for it.
    bool m_eventsRequestFailed = false;
    bool m_remindersRequestFailed = false;
    quint64 m_pendingTrust = 0;
    quint64 m_nextQuery = 1;
    ScheduledWork m_poll;
    ScheduledWork m_timeout;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tindral
