/*
 * Merges two calendar access readings into one state, turns asynchronous trust queries into
 * another, and emits changed() when either differs. start() calls refresh() at once and then on a
 * timer; refresh() reads the calendar directly and asks for trust through askTrust(), whose answer
 * or timeout ends in trustAnswered(). Outside access goes through the Backend functions, each of
 * which may be empty. Request and trust callbacks hold a weak reference to m_alive, because they
 * can arrive after the model is gone.
 */
#include "PermissionsModel.h"

#include "shell/ShellServices.h"

#include <QProcessEnvironment>

namespace tindral {

namespace {
bool refused(CalendarAccess a)
{
    return a == CalendarAccess::restricted || a == CalendarAccess::denied || a == CalendarAccess::writeOnly;
}

// The calendar store answers requests at once; an answer that is still "denied" with a
// reason is the store's failure to set itself up.
void requestFromStore(std::function<void(std::optional<CalendarAccess>)> done)
{
    CalendarStore& store = CalendarStore::shared();
    const CalendarAccess result = store.requestAccess();
    // An empty answer makes requestCalendarAccess() record a failed request; a plain refusal is
    // passed on as a status.
    if (result == CalendarAccess::denied && !store.diagnostic().isEmpty())
        done(std::nullopt);
    else
        done(result);
}
} // namespace

PermissionsModel::Backend PermissionsModel::defaultBackend()
{
    Backend b;
    // Events and reminders both read the store's single access value, so with this backend the two
    // statuses come from one source.
    b.eventsStatus = [] { return CalendarStore::shared().access(); };
    b.remindersStatus = [] { return CalendarStore::shared().access(); };
    b.requestEvents = requestFromStore;
    b.requestReminders = requestFromStore;
    b.isTrusted = [](std::function<void(bool)> answer) {
        ShellServices::shared().isAccessibilityAuthorized(std::move(answer));
    };
    b.ensureTrusted = [](std::function<void(bool)> answer) {
        ShellServices::shared().ensureAccessibilityAuthorization(true, std::move(answer));
    };
    b.keysCanBeTaken = [] {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Either variable is enough to rule the keys out: WAYLAND_DISPLAY set to "wayland-0" gives
        // false even if XDG_SESSION_TYPE is missing. With both unset the result is true.
        return env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() &&
               env.value(QStringLiteral("XDG_SESSION_TYPE")) != QLatin1String("wayland");
    };
    b.openCalendarSettings = [] { ShellServices::shared().showSettings(SettingsPane::calendar); };
    return b;
}

PermissionsModel::PermissionsModel(QObject* parent) : PermissionsModel(defaultBackend(), parent) {}

PermissionsModel::PermissionsModel(Backend backend, QObject* parent) : QObject(parent), m_backend(std::move(backend))
{
    // Read once, since the property is declared CONSTANT; without a backend function the keys
    // count as available.
    m_keysCanBeTaken = m_backend.keysCanBeTaken ? m_backend.keysCanBeTaken() : true;
}

PermissionsModel::~PermissionsModel()
{
    *m_alive = false;
    stop();
}

PermissionsModel::Access PermissionsModel::calendarAccess(CalendarAccess events, CalendarAccess reminders)
{
    // Checked first, so an open question outweighs a refusal: events denied with reminders not
    // determined gives notDetermined, because one of the two can still be asked for.
    if (events == CalendarAccess::notDetermined || reminders == CalendarAccess::notDetermined)
        return Access::notDetermined;
    if (events == CalendarAccess::fullAccess && reminders == CalendarAccess::fullAccess)
        return Access::granted;
    return Access::denied;   // restricted, denied and write-only all count as refused
}

QString PermissionsModel::accessName(Access access)
{
    switch (access) {
    case Access::unknown: return QStringLiteral("unknown");
    case Access::notDetermined: return QStringLiteral("notDetermined");
    case Access::granted: return QStringLiteral("granted");
    case Access::denied: return QStringLiteral("denied");
    }
    return {};
}

QString PermissionsModel::accessibilityDetail() const
{
    if (m_keysCanBeTaken)
        return QStringLiteral("Show Tindral's volume and brightness indicators instead of the desktop's ones.");
    return QStringLiteral("This desktop keeps the volume and brightness keys to itself, so Tindral's indicators "
                          "follow level changes instead.");
}

void PermissionsModel::start()
{
    // Cancels an earlier timer, so calling start() twice does not leave two of them polling.
    stop();
    refresh();
    m_poll = Scheduler::shared().every(kPollInterval, 0, this, [this] { refresh(); });
}

void PermissionsModel::stop()
{
    // Only the polling ends. A trust query already out keeps its timeout and can still change the
    // state.
    m_poll.cancel();
}

void PermissionsModel::refresh()
{
    readCalendar();
    if (!m_keysCanBeTaken) {
        // The state starts as unknown, so the first refresh moves it to notDetermined and emits;
        // later ticks stay silent.
        if (m_accessibility != Access::notDetermined) {
            m_accessibility = Access::notDetermined;
            emit changed();
        }
        return;
    }
    // A query still out: this tick asks nothing.
    if (m_pendingTrust == 0)
        askTrust(false);
}

void PermissionsModel::readCalendar()
{
    CalendarAccess events = m_backend.eventsStatus ? m_backend.eventsStatus() : CalendarAccess::notDetermined;
    CalendarAccess reminders = m_backend.remindersStatus ? m_backend.remindersStatus() : CalendarAccess::notDetermined;
    // A real status clears the failure mark. Until then a failed request reads as denied: events
    // not determined but failed, with reminders at full access, gives denied instead of
    // notDetermined.
    if (events != CalendarAccess::notDetermined)
        m_eventsRequestFailed = false;
    else if (m_eventsRequestFailed)
        events = CalendarAccess::denied;
    if (reminders != CalendarAccess::notDetermined)
        m_remindersRequestFailed = false;
    else if (m_remindersRequestFailed)
        reminders = CalendarAccess::denied;
    const Access a = calendarAccess(events, reminders);
    if (a != m_calendar) {
        m_calendar = a;
        emit changed();
    }
}

void PermissionsModel::requestCalendarAccess()
{
    // One request at a time; the flag stays set until finish() runs, across both questions.
    if (m_requestingCalendar)
        return;
    m_requestingCalendar = true;
    emit changed();
    std::weak_ptr<bool> alive = m_alive;
    // Last step of the chain. The flag is cleared before refresh(), which then picks up the new
    // statuses and any failure marks.
    auto finish = [this, alive] {
        if (alive.expired())
            return;
        m_requestingCalendar = false;
        emit changed();
        refresh();
    };
    auto askReminders = [this, alive, finish] {
        if (alive.expired())
            return;
        // The status is read only now, after the events question is done. If that request settled
        // reminders as well, no second one is made.
        if (m_backend.remindersStatus && m_backend.remindersStatus() == CalendarAccess::notDetermined &&
            m_backend.requestReminders) {
            m_backend.requestReminders([this, alive, finish](std::optional<CalendarAccess> answer) {
                if (alive.expired())
                    return;
                if (!answer)
                    m_remindersRequestFailed = true;
                finish();
            });
        } else {
            finish();
        }
    };
    if (m_backend.eventsStatus && m_backend.eventsStatus() == CalendarAccess::notDetermined && m_backend.requestEvents) {
        m_backend.requestEvents([this, alive, askReminders](std::optional<CalendarAccess> answer) {
            if (alive.expired())
                return;
            if (!answer)
                m_eventsRequestFailed = true;
            askReminders();
        });
    } else {
        // Events already decided, or no way to ask: go straight to reminders, so the chain still
        // reaches finish().
        askReminders();
    }
}

void PermissionsModel::requestAccessibility()
{
    if (!m_keysCanBeTaken)
        return;
    // Unlike the poll, this does not wait for a query that is out; it replaces it.
    askTrust(true);
}

void PermissionsModel::openCalendarSettings()
{
    if (m_backend.openCalendarSettings)
        m_backend.openCalendarSettings();
}

void PermissionsModel::askTrust(bool prompt)
{
    const auto& call = prompt ? m_backend.ensureTrusted : m_backend.isTrusted;
    if (!call)
        return;
    // Numbers start at 1 because 0 in m_pendingTrust means that no query is out. If poll query 5
    // is out when the user's request becomes 6, the answer to 5 is ignored and 6 decides.
    const quint64 query = m_nextQuery++;
    m_pendingTrust = query;
    m_timeout.cancel();
    // The pending number and the timer are both in place before the call below, since the backend
    // may answer before it returns; trustAnswered() then finds its query and cancels the timer.
    // Prompting queries get the same limit, and trust given later shows up at a later poll.
    m_timeout = Scheduler::shared().after(kQueryTimeout, this, [this, query] { trustAnswered(query, false); });
    std::weak_ptr<bool> alive = m_alive;
    call([this, alive, query](bool trusted) {
        if (!alive.expired())
            trustAnswered(query, trusted);
    });
}

void PermissionsModel::trustAnswered(quint64 query, bool trusted)
{
    // A late answer of a query that timed out, or of one replaced by a newer query.
    if (query != m_pendingTrust)
        return;
    m_pendingTrust = 0;
    m_timeout.cancel();
    // A "no" and a timeout both become notDetermined, so the user can still ask.
    const Access a = trusted ? Access::granted : Access::notDetermined;
    if (a != m_accessibility) {
        m_accessibility = a;
        emit changed();
    }
}

} // namespace tindral
