/*
 * Turns the calendar manager's events and access into the texts, colour and actions of one card.
 * The getters go through state() or next(), and next() keeps its event until the generation moves
 * on or the clock reaches another second, so properties read together share one search. The
 * manager's signals, the tick and activation all emit changed(), whose first receiver raises the
 * generation.
 */
#include "home/NextUpCard.h"

#include "calendar/CalendarDisplay.h"
#include "calendar/CalendarManager.h"
#include "home/NextUp.h"
#include "shell/ShellServices.h"
#include "shell/VessaViewCoordinator.h"
#include "platform/OutsideText.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_set>

namespace tindral {

namespace nextup {

// Access is judged before the event: with access notDetermined the result is connect even when
// hasEvent is true.
CardState cardState(CalendarAccess access, bool hasEvent)
{
    if (access == CalendarAccess::denied || access == CalendarAccess::restricted)
        return CardState::accessOff;
    if (access == CalendarAccess::notDetermined)
        return CardState::connect;
    return hasEvent ? CardState::event : CardState::nothing;
}

// Collects the events that touch today and have not ended, sorts them, drops repeats and counts
// those after the given one. With A, A again, B and C in order, unique ends at 3; A has position
// 0, so 3 - 0 - 1 = 2 are left. An event not in the list gives 3.
int remainingTodayCount(const QList<EventModel>& events, const EventModel& event, const QDateTime& now,
                        const QTimeZone& zone)
{
    const QDate day = now.toTimeZone(zone).date();
    // The end is the start of the next date, not 24 hours later, because a day on which the clocks
    // change is shorter or longer. startOfDay() also copes with zones where midnight is skipped on
    // such a day.
    const QDateTime dayStart = day.startOfDay(zone);
    const QDateTime dayEnd = day.addDays(1).startOfDay(zone);
    if (!dayStart.isValid() || !dayEnd.isValid())
        return 0;
    // The bounds as local times, like the events' own: two local times of the same
    // daylight-saving state compare as they are, where any other pair is converted to
    // milliseconds since 1970 (through the C library's time zone rules) at every comparison.
    // Only the day's events are converted, once each.
    const QDateTime from = dayStart.toLocalTime();
    const QDateTime to = dayEnd.toLocalTime();
    const QDateTime at = now.toLocalTime();
    const OccurrenceKey given = OccurrenceKey::of(event);
    const QList<EventModel> shown = filterEventsForDisplay(events);
    // The pointers lead into `shown`, which must stay unchanged for as long as `today` is used.
    struct Today {
        const EventModel* event;
        qint64 start, end;
    };
    QList<Today> today;
    // The day is half open: an event that ended exactly at its first moment or starts exactly at
    // the next day's is left out. One that began yesterday and still runs is counted.
    for (const EventModel& e : shown)
        if (e.end > from && e.end > at && e.start < to)
            today.append({&e, e.start.toMSecsSinceEpoch(), e.end.toMSecsSinceEpoch()});
    // Title and end settle equal starts; where those match too, the stable sort keeps the display
    // order.
    std::stable_sort(today.begin(), today.end(), [](const Today& a, const Today& b) {
        return std::tie(a.start, a.event->title, a.end) < std::tie(b.start, b.event->title, b.end);
    });
    // Each occurrence once, where it first comes in that order.
    std::unordered_set<OccurrenceKey, OccurrenceKeyHash> seen;
    qsizetype unique = 0;
    std::optional<qsizetype> position;
    for (const Today& t : today) {
        // The start and end are part of the key, so two occurrences that share an id and title but
        // not their times are counted separately.
        OccurrenceKey key{t.event->id, t.start, t.end, t.event->title};
        // Compared before the insert below moves the key's contents away.
        const bool isGiven = key == given;
        if (!seen.insert(std::move(key)).second)
            continue;
        // `unique` is at this point the number of different occurrences sorted before the given
        // one, which is its position from 0.
        if (!position && isGiven)
            position = unique;
        ++unique;
    }
    if (position)
        return int(std::max<qsizetype>(0, unique - *position - 1));
    return int(unique);
}

// Only the start's date decides: an event that began yesterday and is still running gets its
// calendar's name, not a count.
QString detailText(const EventModel& event, const QList<EventModel>& events, const QDateTime& now, const QTimeZone& zone)
{
    if (event.start.toTimeZone(zone).date() == now.toTimeZone(zone).date()) {
        const int n = remainingTodayCount(events, event, now, zone);
        return n > 0 ? QStringLiteral("%1 more today").arg(n) : QStringLiteral("No other events today");
    }
    return QStringLiteral("From ") + event.calendar.title;
}

QString noteText(CardState state)
{
    // The desktop's calendars (the calendar program's, online accounts') are what is read.
    return state == CardState::nothing ? QStringLiteral("Add events in your calendar app — online accounts sync here too")
                                       : QString();
}

} // namespace nextup

NextUpCardModel::NextUpCardModel(QObject* parent)
    : NextUpCardModel(nullptr, parent)
{
}

// A null manager means the shared one. m_manager is a QPointer and becomes null if the manager is
// destroyed first, which is why next(), state() and pressButton() test it.
NextUpCardModel::NextUpCardModel(CalendarManager* manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager ? manager : &CalendarManager::shared())
{
    // First of all the receivers of a change, so that none reads the event worked out before it.
    connect(this, &NextUpCardModel::changed, this, [this] { ++m_generation; });
    // Access also decides whether the tick is wanted, so a change of it settles the tick again.
    connect(m_manager, &CalendarManager::accessChanged, this, [this] {
        emit changed();
        updateTicking();
    });
    connect(m_manager, &CalendarManager::eventsChanged, this, &NextUpCardModel::changed);
    connect(m_manager, &CalendarManager::upcomingEventsChanged, this, &NextUpCardModel::changed);
}

NextUpCardModel::~NextUpCardModel()
{
    // The tick's callback uses this object, so it is stopped before the members go.
    m_tick.cancel();
}

void NextUpCardModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    updateTicking();
    if (m_active)
        emit changed();   // shown again: its times are read anew
}

// Acts only when the wanted and the actual state differ, so calling it again while the tick runs
// does not begin the 30 s anew.
void NextUpCardModel::updateTicking()
{
    const bool want = m_active && state() != nextup::CardState::accessOff;
    if (want == m_tick.isActive())
        return;
    if (want)
        m_tick = Scheduler::shared().every(kTickSeconds, 1, this, [this] {
            ++m_ticks;
            emit changed();
        });
    else
        m_tick.cancel();
}

QDateTime NextUpCardModel::now() const
{
    return Scheduler::shared().wallNow();
}

std::optional<EventModel> NextUpCardModel::next() const
{
    if (!m_manager)
        return std::nullopt;
    const QDateTime at = now();
    const qint64 second = at.toSecsSinceEpoch();
    if (m_nextGeneration != m_generation || m_nextSecond != second) {
        m_next = nextUpEvent(m_manager->combinedEvents(), at);
        // The detail text belongs to the event being replaced, so both have to go together.
        m_detail.reset();
        m_nextGeneration = m_generation;
        m_nextSecond = second;
    }
    return m_next;
}

nextup::CardState NextUpCardModel::state() const
{
    if (!m_manager)
        return nextup::CardState::nothing;
    const CalendarAccess access = m_manager->calendarAuthorizationStatus();
    const bool readable = access == CalendarAccess::fullAccess;
    // Without full access next() is not called at all, and the manager's events are not read.
    return nextup::cardState(access, readable && next().has_value());
}

QString NextUpCardModel::stateName() const
{
    switch (state()) {
    case nextup::CardState::accessOff: return QStringLiteral("accessOff");
    case nextup::CardState::connect: return QStringLiteral("connect");
    case nextup::CardState::event: return QStringLiteral("event");
    case nextup::CardState::nothing: return QStringLiteral("nothing");
    }
    // Reached only by a value outside the enum. With no default above, compilers can warn when a
    // new state is not handled.
    return {};
}

QString NextUpCardModel::headline() const
{
    switch (state()) {
    case nextup::CardState::accessOff: return QStringLiteral("Calendar access off");
    case nextup::CardState::connect: return QStringLiteral("Connect calendar");
    case nextup::CardState::nothing: return QStringLiteral("Nothing scheduled");
    case nextup::CardState::event: return {};
    }
    return {};
}

QString NextUpCardModel::note() const
{
    return nextup::noteText(state());
}

QString NextUpCardModel::buttonTitle() const
{
    switch (state()) {
    case nextup::CardState::accessOff: return QStringLiteral("Open Settings");
    case nextup::CardState::connect: return QStringLiteral("Allow Access");
    default: return {};
    }
}

QString NextUpCardModel::eventTitle() const
{
    // state() and next() each read the clock, so the second call can find no event where the first
    // did; the result is tested again for that reason.
    const auto e = state() == nextup::CardState::event ? next() : std::nullopt;
    return e ? singleLineText(e->title) : QString();
}

QString NextUpCardModel::timeText() const
{
    const auto e = state() == nextup::CardState::event ? next() : std::nullopt;
    return e ? eventTimeText(*e, now(), QTimeZone::systemTimeZone(), QLocale()) : QString();
}

// next() must run before m_detail is looked at, since it is what clears a text that has gone
// stale.
QString NextUpCardModel::detailText() const
{
    const auto e = state() == nextup::CardState::event ? next() : std::nullopt;
    if (!e)
        return {};
    // Counting the rest of the day goes through all of today's events: once per next event.
    if (!m_detail)
        m_detail = nextup::detailText(*e, m_manager->combinedEvents(), now());
    return *m_detail;
}

QColor NextUpCardModel::eventColor() const
{
    const auto e = state() == nextup::CardState::event ? next() : std::nullopt;
    return e ? e->calendar.color : QColor();
}

QString NextUpCardModel::accessibleName() const
{
    const auto e = next();
    if (!e)
        return QStringLiteral("Next up: nothing scheduled");
    return QStringLiteral("Next up: ") + singleLineText(e->title) + QStringLiteral(", ") + eventTimeText(*e, now(), QTimeZone::systemTimeZone(), QLocale());
}

void NextUpCardModel::openCalendar()
{
    VessaViewCoordinator::shared().showView(DuvivViews::calendarHub, 2.5);
}

// Goes by the state at the moment of the press, which may have moved on since the button was
// drawn. The states without a button title do nothing.
void NextUpCardModel::pressButton()
{
    switch (state()) {
    case nextup::CardState::accessOff:
        // Our settings window's calendar pane; no desktop address is built or opened.
        ShellServices::shared().showSettings(SettingsPane::calendar);
        break;
    case nextup::CardState::connect:
        if (m_manager)
            m_manager->requestCalendarAccess();
        break;
    default:
        break;
    }
}

} // namespace tindral
