/*
 * Turns timer items into the texts, menus, buttons and clock faces of their cards, and carries the
 * chosen actions back to the store. The timercards functions work from the item and instant they
 * are given, and runAction() is the one among them that changes the store. The state objects keep
 * what they last read and renew it on itemsChanged, so a press shows its effect once the store
 * reports it. TimerLiveState also redraws on a repeating tick while active, and TimersListModel
 * turns changes of the id list into row operations.
 */
#include "TimerCards.h"

#include "platform/DateTemplates.h"
#include "tools/timers/TimerFormats.h"
#include "tools/timers/TimersFeature.h"
#include "tools/timers/TimersStore.h"
#include "shell/LabelText.h"

#include <algorithm>
#include <cmath>

namespace tindral {

namespace timercards {

namespace {

QDateTime now()
{
    return Scheduler::shared().wallNow();
}

// Seconds since 1 January 2001, the instant the blinking and the rotations count from.
double sinceReference(const QDateTime& at)
{
    // Dividing by 1000.0 keeps the milliseconds as a fraction, which the half-second blinking in
    // clockFace() needs.
    return (at.toMSecsSinceEpoch() - 978307200000LL) / 1000.0;
}

QString phaseName(PomodoroPhase phase)
{
    switch (phase) {
    case PomodoroPhase::focus:
        return QStringLiteral("Focus");
    case PomodoroPhase::shortBreak:
        return QStringLiteral("Short break");
    case PomodoroPhase::longBreak:
        return QStringLiteral("Long break");
    }
    return {};
}

qint64 cycleIndex(qint64 completedFocus)
{
    // A completed cycle wraps to 0, and the second modulo keeps even a negative count within 0 to
    // roundsPerCycle - 1.
    return ((completedFocus % roundsPerCycle) + roundsPerCycle) % roundsPerCycle;
}

QString glassesPart(const TimerItem& item, const QString& today)
{
    return QString::number(item.glassesOn(today)) + QStringLiteral(" of ") + QString::number(glassGoal) +
           QStringLiteral(" glasses");
}

const QString dot = QStringLiteral(" \u00B7 ");

MenuEntry action(const QString& title, const QString& name, double seconds = 0)
{
    MenuEntry e;
    e.title = title;
    e.action = name;
    e.seconds = seconds;
    return e;
}

// Builds a submenu of preset lengths in minutes. Each entry carries its length in seconds for
// setDuration, while phrase chooses between a worded duration and the short "min" form.
MenuEntry minutesMenu(const QString& title, const TimerItem& item, std::initializer_list<int> values, bool phrase)
{
    MenuEntry menu;
    menu.type = MenuEntry::Type::submenu;
    menu.title = title;
    // Part minutes are dropped, so 1530 seconds still checks the 25 minute entry. A duration that
    // is not finite cannot be converted to an integer, so it becomes -1, which matches no preset.
    const qint64 wholeMinutes = std::isfinite(item.duration) ? qint64(item.duration / 60.0) : -1;
    for (int minutes : values) {
        MenuEntry e = action(phrase ? durationPhrase(minutes * 60.0) : QString::number(minutes) + QStringLiteral(" min"),
                             QStringLiteral("setDuration"), minutes * 60.0);
        e.checked = wholeMinutes == minutes;
        menu.children.append(e);
    }
    return menu;
}

} // namespace

QColor green(bool lightScheme)
{
    return lightScheme ? QColor::fromRgbF(0.09f, 0.55f, 0.22f) : QColor::fromRgbF(0.3f, 0.92f, 0.42f);
}

QString badgeText(int runningCount)
{
    if (runningCount == 0)
        return QStringLiteral("Nothing running");
    return QString::number(runningCount) + QStringLiteral(" running");
}

QString cardSymbol(const TimerItem& item)
{
    // The card rings its bell with waves; the closed notch's smaller tile keeps the plain bell.
    if (item.kind == TimerKind::countdown && item.status == TimerStatus::finished)
        return QStringLiteral("bell.and.waves.left.and.right.fill");
    return timersTileSymbol(item);
}

QString endTimeText(const TimerItem& item, const QLocale& locale)
{
    // Without an end there is no time to show, and the result is a null string; statusLine() uses
    // the text only in lines for a timer under way.
    if (!item.endsAt)
        return {};
    return datetemplates::shortTime(item.endsAt->toLocalTime().time(), locale);
}

// Builds the card's second line from kind first, then status. The day key and the end time come in
// as ready text, so the caller decides which day and locale apply.
QString statusLine(const TimerItem& item, const QString& today, const QString& endTime)
{
    const TimerStatus s = item.status;
    switch (item.kind) {
    case TimerKind::countdown:
        switch (s) {
        case TimerStatus::idle:
            return QStringLiteral("Goal") + dot + durationPhrase(item.duration);
        case TimerStatus::running:
            return QStringLiteral("Ends ") + endTime;
        case TimerStatus::paused:
            return QStringLiteral("Paused") + dot + durationPhrase(item.duration);
        case TimerStatus::finished:
            return QStringLiteral("Time's up");
        }
        // Reached only for a status outside the four cases, which then gets the empty string at
        // the end.
        break;
    case TimerKind::pomodoro:
        if (s == TimerStatus::idle)
            return durationPhrase(item.duration) + QStringLiteral(" focus") + dot +
                   durationPhrase(TimerItem::shortBreakLength) + QStringLiteral(" break");
        if (s == TimerStatus::paused)
            return QStringLiteral("Paused") + dot + phaseName(item.phase);
        // Idle and paused have returned by now, so what follows describes a phase under way. Were
        // a cycle 4 rounds long, 5 completed ones would give index 1, shown as round 2.
        if (item.phase == PomodoroPhase::focus)
            return QStringLiteral("Focus") + dot + QStringLiteral("round ") +
                   QString::number(cycleIndex(item.completedFocus) + 1) + QStringLiteral(" of ") +
                   QString::number(roundsPerCycle);
        return phaseName(item.phase) + dot + QStringLiteral("until ") + endTime;
    case TimerKind::stopwatch:
        if (s == TimerStatus::idle)
            return QStringLiteral("Ready when you are");
        if (s == TimerStatus::paused)
            return QStringLiteral("Paused");
        if (item.laps.isEmpty())
            return QStringLiteral("Running");
        return QString::number(item.laps.size()) + (item.laps.size() == 1 ? QStringLiteral(" lap") : QStringLiteral(" laps"));
    case TimerKind::hydration:
        if (s == TimerStatus::running)
            return QStringLiteral("Next sip ") + endTime + dot + glassesPart(item, today);
        // Every status other than running shows the reminder interval, since there is no next sip
        // to announce.
        return QStringLiteral("Every ") + durationPhrase(item.duration) + dot + glassesPart(item, today);
    }
    return {};
}

QVariantMap MenuEntry::toVariant() const
{
    QVariantList kids;
    // Submenus are converted recursively, so a nested entry has the same keys as a top-level one.
    for (const MenuEntry& c : children)
        kids.append(c.toVariant());
    // Indexed by the enum's number, so the order of these names must follow MenuEntry::Type; a new
    // type needs its name added at the same position.
    static const char* const types[] = {"action", "divider", "submenu"};
    return {{QStringLiteral("type"), QString::fromLatin1(types[int(type)])},
            {QStringLiteral("title"), title},
            {QStringLiteral("action"), action},
            {QStringLiteral("seconds"), seconds},
            {QStringLiteral("enabled"), enabled},
            {QStringLiteral("checked"), checked},
            {QStringLiteral("destructive"), destructive},
            {QStringLiteral("children"), kids}};
}

// Offers actions by kind. The entries hold only names and seconds, and runAction() must know each
// name, otherwise choosing the entry does nothing.
QList<MenuEntry> contextMenu(const TimerItem& item)
{
    switch (item.kind) {
    case TimerKind::countdown: {
        MenuEntry divider;
        divider.type = MenuEntry::Type::divider;
        MenuEntry remove = action(QStringLiteral("Remove"), QStringLiteral("remove"));
        remove.destructive = true;
        return {action(QStringLiteral("Restart"), QStringLiteral("restart")),
                action(QStringLiteral("Add 5 Minutes"), QStringLiteral("addTime"), 300), divider, remove};
    }
    case TimerKind::pomodoro:
        return {minutesMenu(QStringLiteral("Focus Length"), item, {15, 25, 30, 45, 50}, false),
                action(item.phase == PomodoroPhase::focus ? QStringLiteral("Skip to Break")
                                                          : QStringLiteral("Skip to Focus"),
                       QStringLiteral("skipPhase")),
                action(QStringLiteral("Reset Rounds"), QStringLiteral("reset"))};
    case TimerKind::stopwatch: {
        MenuEntry clear = action(QStringLiteral("Clear Laps"), QStringLiteral("clearLaps"));
        // The entry stays in the menu without laps but is disabled, so the menu keeps its shape.
        clear.enabled = !item.laps.isEmpty();
        return {clear, action(QStringLiteral("Reset"), QStringLiteral("reset"))};
    }
    case TimerKind::hydration:
        return {minutesMenu(QStringLiteral("Remind Every"), item, {30, 45, 60, 90, 120}, true),
                action(QStringLiteral("Log a Glass"), QStringLiteral("logGlass"))};
    }
    return {};
}

// Only an idle timer gets the start button. Running, paused and finished ones all get stop, which
// runs the reset action.
RoundButton roundButton(const TimerItem& item)
{
    const bool idle = item.status == TimerStatus::idle;
    const QString verb = idle ? QStringLiteral("Start") : QStringLiteral("Stop");
    return {idle ? QStringLiteral("play.fill") : QStringLiteral("stop.fill"), verb, verb + u' ' + labelText(item.title),
            idle ? QStringLiteral("start") : QStringLiteral("reset")};
}

// The primary pill follows the status alone. The secondary one follows the kind, and fields not
// set here keep the defaults of Pills.
Pills pills(const TimerItem& item)
{
    Pills p;
    switch (item.status) {
    case TimerStatus::running:
        p.primaryTitle = QStringLiteral("Pause");
        p.primaryAction = QStringLiteral("toggle");
        break;
    case TimerStatus::finished:
        p.primaryTitle = QStringLiteral("Restart");
        p.primaryAction = QStringLiteral("restart");
        break;
    case TimerStatus::paused:
        p.primaryTitle = QStringLiteral("Resume");
        p.primaryAction = QStringLiteral("toggle");
        break;
    case TimerStatus::idle:   // the panel is not shown for an idle timer
        p.primaryTitle = QStringLiteral("Start");
        p.primaryAction = QStringLiteral("start");
        break;
    }
    switch (item.kind) {
    case TimerKind::pomodoro:
        p.secondaryTitle = QStringLiteral("Skip");
        p.secondaryAction = QStringLiteral("skipPhase");
        break;
    case TimerKind::stopwatch:
        p.secondaryTitle = QStringLiteral("Lap");
        p.secondaryAction = QStringLiteral("lap");
        // A lap can be taken only while the stopwatch runs; pressSecondary() checks this flag
        // again before acting.
        p.secondaryEnabled = item.status == TimerStatus::running;
        break;
    case TimerKind::hydration:
        p.secondaryTitle = QStringLiteral("Drank");
        p.secondaryAction = QStringLiteral("logGlass");
        break;
    case TimerKind::countdown:
        // A countdown that has run out offers to be dismissed in place of an extra minute.
        if (item.status == TimerStatus::finished) {
            p.secondaryTitle = QStringLiteral("Dismiss");
            p.secondaryAction = QStringLiteral("reset");
        } else {
            p.secondaryTitle = QStringLiteral("+1 min");
            p.secondaryAction = QStringLiteral("addTime");
            p.secondarySeconds = 60;
        }
        break;
    }
    return p;
}

// Maps an action name to store calls and returns false for an unknown name, leaving the store
// untouched. True means only that the name was known, not that the timer changed. The seconds
// count for addTime and setDuration alone.
bool runAction(TimersStore& store, const QString& id, const QString& action, double seconds)
{
    if (action == QLatin1String("start"))
        store.start(id);
    else if (action == QLatin1String("toggle"))
        store.toggle(id);
    else if (action == QLatin1String("reset"))
        store.reset(id);
    else if (action == QLatin1String("restart")) {
        // The reset has to come first, as in the other order it would stop the timer just started.
        store.reset(id);
        store.start(id);
    } else if (action == QLatin1String("remove"))
        store.remove(id);
    else if (action == QLatin1String("addTime"))
        store.addTime(id, seconds);
    else if (action == QLatin1String("setDuration"))
        store.setDuration(id, seconds);
    else if (action == QLatin1String("skipPhase"))
        store.skipPhase(id);
    else if (action == QLatin1String("lap"))
        store.lap(id);
    else if (action == QLatin1String("clearLaps"))
        store.clearLaps(id);
    else if (action == QLatin1String("logGlass"))
        store.logGlass(id);
    else
        return false;
    return true;
}

// Works out the digits and their look at one instant. The result depends on the given time, so it
// has to be recomputed on each tick to keep moving.
ClockFace clockFace(const TimerItem& item, const QDateTime& at)
{
    ClockFace f;
    const bool paused = item.status == TimerStatus::paused;
    if (item.kind == TimerKind::stopwatch) {
        f.stopwatch = true;
        // The hundredths are kept apart from the main text so that the two can be drawn
        // differently. Returning from this branch keeps a stopwatch out of the accent and blinking
        // logic below.
        std::tie(f.text, f.hundredths) = stopwatchText(item.elapsed(at));
        f.opacity = paused ? 0.55 : 1.0;
        return f;
    }
    f.text = clockText(item.remaining(at));
    f.inAccent = item.status == TimerStatus::finished;
    if (paused) {
        f.opacity = 0.55;
    } else if (f.inAccent) {
        // The face changes every half second: 10.0 s gives 20, even and dim, while 10.5 s gives 21
        // and is bright. Counting from a fixed instant rather than from when the timer ended makes
        // all finished timers blink together.
        f.dim = qint64(std::floor(2 * sinceReference(at))) % 2 == 0;
        f.opacity = f.dim ? 0.35 : 1.0;
    }
    return f;
}

int roundsDone(const TimerItem& item)
{
    return int(cycleIndex(item.completedFocus));
}

// Fills the rounds before the current one completely, the current one by its progress and later
// ones not at all. During a break the current round stays empty, because its focus has not begun.
std::array<double, roundsPerCycle> roundFills(const TimerItem& item, const QDateTime& at)
{
    const int done = roundsDone(item);
    // The item's progress is turned round here: a value of 0.25 fills the current round to 0.75.
    // The clamp holds the fill within 0 to 1 whatever the item reports.
    const double progress = item.phase == PomodoroPhase::focus ? std::clamp(1.0 - item.progress(at), 0.0, 1.0) : 0.0;
    std::array<double, roundsPerCycle> fills{};
    for (int i = 0; i < roundsPerCycle; ++i)
        fills[i] = i < done ? 1.0 : i == done ? progress : 0.0;
    return fills;
}

QList<LapChip> lapChips(const QList<double>& laps)
{
    QList<double> splits;
    // Lap times are running totals, so each split is the difference from the one before: 10, 25
    // and 37 become 10, 15 and 12. The chips then read L3 plain, L2 slowest and L1 fastest.
    for (int i = 0; i < laps.size(); ++i)
        splits.append(i == 0 ? laps[0] : laps[i] - laps[i - 1]);
    // A single lap would be fastest and slowest at once, so ranking starts at two.
    const bool ranked = splits.size() >= 2;
    const double fastest = ranked ? *std::min_element(splits.begin(), splits.end()) : 0;
    const double slowest = ranked ? *std::max_element(splits.begin(), splits.end()) : 0;
    QList<LapChip> chips;
    // Walking backwards puts the newest lap first while each label keeps the number of its own
    // lap.
    for (int i = int(splits.size()) - 1; i >= 0; --i) {
        const auto [main, hundredths] = stopwatchText(splits[i]);
        LapChip c{QStringLiteral("L") + QString::number(i + 1), main + hundredths, LapChip::Tone::plain};
        // The exact comparison works because fastest was copied from this same list. Tied laps
        // share a tone, and when all are equal the first test wins and all count as fastest.
        if (ranked && splits[i] == fastest)
            c.tone = LapChip::Tone::fastest;
        else if (ranked && splits[i] == slowest)
            c.tone = LapChip::Tone::slowest;
        chips.append(c);
    }
    return chips;
}

QColor lapColour(LapChip::Tone tone, bool lightScheme, const QColor& primary)
{
    switch (tone) {
    case LapChip::Tone::fastest:
        return green(lightScheme);
    case LapChip::Tone::slowest:
        return timerAccentColor(TimerAccent::pink, lightScheme);
    case LapChip::Tone::plain:
        break;
    }
    return primary;
}

} // namespace timercards

// ---- TimersPageState --------------------------------------------------------------------------

TimersPageState::TimersPageState(QObject* parent) : QObject(parent)
{
    connect(&TimersStore::shared(), &TimersStore::itemsChanged, this, &TimersPageState::reload);
    // The store signals only later changes, so the first count has to be read here.
    reload();
}

void TimersPageState::reload()
{
    const int running = TimersStore::shared().runningCount();
    // itemsChanged also arrives for changes that leave the running count alone, and those are not
    // passed on.
    if (running == m_running)
        return;
    m_running = running;
    emit changed();
}

void TimersPageState::startCountdown(double seconds, const QString& title)
{
    TimersStore::shared().add(title, seconds);
}

QColor TimersColors::accent(const QString& accent, bool lightScheme)
{
    // An accent name that matches no known value falls back to indigo, so a colour is still
    // returned.
    return timerAccentColor(fromRawValue<TimerAccent>(accent).value_or(TimerAccent::indigo), lightScheme);
}

// ---- TimersListModel --------------------------------------------------------------------------

namespace {

QStringList storeIds()
{
    QStringList ids;
    for (const TimerItem& t : TimersStore::shared().items())
        ids << t.id;
    return ids;
}

} // namespace

TimersListModel::TimersListModel(QObject* parent) : QAbstractListModel(parent), m_ids(storeIds())
{
    connect(&TimersStore::shared(), &TimersStore::itemsChanged, this, [this] { sync(storeIds()); });
}

int TimersListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is one of its rows, and rows have no children.
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant TimersListModel::data(const QModelIndex& index, int role) const
{
    if (role != TimerIdRole || !index.isValid() || index.row() >= m_ids.size())
        return {};
    return m_ids[index.row()];
}

QHash<int, QByteArray> TimersListModel::roleNames() const
{
    return {{TimerIdRole, "timerId"}};
}

// Turns m_ids into ids by removing, moving and inserting single rows instead of resetting the
// model, so views can keep the cards of timers that stay. Each change to m_ids must sit between
// its begin and end calls. The ids are expected to be unique.
void TimersListModel::sync(const QStringList& ids)
{
    if (ids == m_ids)
        return;
    const int before = int(m_ids.size());
    // Going from the end means that a removal does not shift the rows still to be checked.
    for (int i = int(m_ids.size()) - 1; i >= 0; --i) {
        if (ids.contains(m_ids[i]))
            continue;
        beginRemoveRows({}, i, i);
        m_ids.removeAt(i);
        endRemoveRows();
    }
    // After each pass, rows 0 to i match ids. From A, B, C to C, A, D: B has already gone, C moves
    // from 1 to 0, A is in place, and D is inserted at 2.
    for (int i = 0; i < ids.size(); ++i) {
        if (i < m_ids.size() && m_ids[i] == ids[i])
            continue;
        // Earlier rows are settled, so the search starts at i. A result of -1 means the id is new
        // and leads to the insertion.
        const int from = int(m_ids.indexOf(ids[i], i));
        if (from > i) {
            // Rows only ever move up here, so Qt's destination row is simply i; a move down within
            // the same parent would need one more.
            beginMoveRows({}, from, from, {}, i);
            m_ids.move(from, i);
            endMoveRows();
        } else {
            beginInsertRows({}, i, i);
            m_ids.insert(i, ids[i]);
            endInsertRows();
        }
    }
    // Only a net change in size counts: replacing one timer by another changes rows but leaves the
    // count alone.
    if (m_ids.size() != before)
        emit countChanged();
}

// ---- TimerCardState ---------------------------------------------------------------------------

TimerCardState::TimerCardState(QObject* parent) : QObject(parent)
{
    connect(&TimersStore::shared(), &TimersStore::itemsChanged, this, &TimerCardState::reload);
}

void TimerCardState::setTimerId(const QString& id)
{
    if (id == m_id)
        return;
    m_id = id;
    m_exists = false;   // a new timer: no shake for the state it is first shown in
    // The new item is loaded before timerIdChanged, so handlers of that signal already read the
    // new timer's values.
    reload();
    emit timerIdChanged();
}

void TimerCardState::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed();
}

// Copies the timer from the store and derives its texts. A timer that no longer exists leaves a
// default item, so the getters stay usable while m_exists blocks the actions.
void TimerCardState::reload()
{
    const std::optional<TimerItem> item = TimersStore::shared().item(m_id);
    // This must be read before m_exists and m_item are overwritten, since ranOut depends on the
    // step from running to finished.
    const bool wasRunning = m_exists && m_item.status == TimerStatus::running;
    m_exists = item.has_value();
    m_item = item.value_or(TimerItem{});
    m_glassesToday = m_item.glassesOn(TimerItem::todayKey());
    m_statusLine = timercards::statusLine(m_item, TimerItem::todayKey(), timercards::endTimeText(m_item));
    emit changed();
    // Emitted after changed(), so a handler sees the finished state. A timer first seen as
    // finished emits nothing, as it was not running before.
    if (wasRunning && m_exists && m_item.status == TimerStatus::finished)
        emit ranOut();
}

QString TimerCardState::kind() const
{
    return rawValue(m_item.kind);
}

QString TimerCardState::status() const
{
    return rawValue(m_item.status);
}

QString TimerCardState::phase() const
{
    return rawValue(m_item.phase);
}

QColor TimerCardState::accent() const
{
    return timerAccentColor(m_item.accent, !m_dark);
}

QVariantList TimerCardState::menu() const
{
    QVariantList out;
    if (!m_exists)
        return out;
    for (const timercards::MenuEntry& e : timercards::contextMenu(m_item))
        out.append(e.toVariant());
    return out;
}

void TimerCardState::pressRound()
{
    // The button is worked out afresh from the last loaded item, so the action fits the status the
    // card shows.
    if (m_exists)
        timercards::runAction(TimersStore::shared(), m_id, timercards::roundButton(m_item).action);
}

void TimerCardState::removeTimer()
{
    if (m_exists)
        TimersStore::shared().remove(m_id);
}

void TimerCardState::trigger(const QString& action, double seconds)
{
    // The result is dropped, so an unknown action name is ignored without notice.
    if (m_exists)
        timercards::runAction(TimersStore::shared(), m_id, action, seconds);
}

// ---- TimerLiveState ---------------------------------------------------------------------------

TimerLiveState::TimerLiveState(QObject* parent) : QObject(parent)
{
    connect(&TimersStore::shared(), &TimersStore::itemsChanged, this, &TimerLiveState::reload);
}

TimerLiveState::~TimerLiveState()
{
    m_tick.cancel();
}

void TimerLiveState::setTimerId(const QString& id)
{
    if (id == m_id)
        return;
    m_id = id;
    reload();
    emit timerIdChanged();
}

void TimerLiveState::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // No ticks come while inactive, so the face may be old; drawing at once avoids waiting for the
    // first tick.
    redraw();
    rearm();
    emit activeChanged();
}

void TimerLiveState::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed();
}

// The item and what derives from it are replaced before any signal goes out. rearm() has to follow
// the new item too, because tickInterval() reads its kind and status.
void TimerLiveState::reload()
{
    m_item = TimersStore::shared().item(m_id).value_or(TimerItem{});
    m_glasses = m_item.glassesOn(TimerItem::todayKey());
    m_pills = timercards::pills(m_item);
    emit changed();
    redraw();
    rearm();
}

double TimerLiveState::tickInterval() const
{
    // An empty id marks the default item that reload() stores when the timer is missing, and
    // nothing needs redrawing then.
    if (m_item.id.isEmpty())
        return 0;
    if (m_item.kind == TimerKind::stopwatch)
        return m_item.status == TimerStatus::running ? 1.0 / 30.0 : 0;
    // Half a second matches the blinking of a finished clock, so each tick meets the next phase.
    // Idle and paused faces stand still and need no tick.
    return m_item.status == TimerStatus::running || m_item.status == TimerStatus::finished ? 0.5 : 0;
}

void TimerLiveState::rearm()
{
    const double interval = m_active ? tickInterval() : 0;
    // An unchanged interval keeps the running tick, so frequent store changes do not restart it
    // over and over. If the tick has ended by itself, the second test lets it be armed again.
    if (interval == m_armedInterval && (interval == 0 || m_tick.isActive()))
        return;
    m_tick.cancel();
    m_armedInterval = interval;
    if (interval > 0)
        m_tick = Scheduler::shared().every(interval, interval / 10, this, [this] { redraw(); });
    // Reached only after the tick was changed or armed again, so listeners are not woken by every
    // reload.
    emit tickChanged();
}

void TimerLiveState::redraw()
{
    // Both results use one instant, so the digits and the round fills cannot disagree within a
    // frame.
    const QDateTime at = Scheduler::shared().wallNow();
    m_face = timercards::clockFace(m_item, at);
    m_fills = timercards::roundFills(m_item, at);
    emit frame();
}

QString TimerLiveState::kind() const
{
    return rawValue(m_item.kind);
}

QColor TimerLiveState::accent() const
{
    return timerAccentColor(m_item.accent, !m_dark);
}

QVariantList TimerLiveState::roundFills() const
{
    QVariantList out;
    for (double f : m_fills)
        out.append(f);
    return out;
}

QString TimerLiveState::roundsLabel() const
{
    return QStringLiteral("%1 of %2 rounds done").arg(timercards::roundsDone(m_item)).arg(timercards::roundsPerCycle);
}

QVariantList TimerLiveState::laps() const
{
    QVariantList out;
    // The chips are built anew on each read. The tone goes out as the enum's number, and plain
    // laps take white in the dark scheme and black in the light one.
    for (const timercards::LapChip& c : timercards::lapChips(m_item.laps))
        out.append(QVariantMap{{QStringLiteral("label"), c.label},
                               {QStringLiteral("text"), c.text},
                               {QStringLiteral("tone"), int(c.tone)},
                               {QStringLiteral("colour"),
                                timercards::lapColour(c.tone, !m_dark, m_dark ? QColor(Qt::white) : QColor(Qt::black))}});
    return out;
}

QString TimerLiveState::glassesLabel() const
{
    return QStringLiteral("%1 of %2 glasses today").arg(m_glasses).arg(timercards::glassGoal);
}

void TimerLiveState::pressPrimary()
{
    // Uses the pills from the last reload, so a press does what the shown title says. The id check
    // stops presses for a missing timer.
    if (!m_item.id.isEmpty())
        timercards::runAction(TimersStore::shared(), m_id, m_pills.primaryAction);
}

void TimerLiveState::pressSecondary()
{
    // The enabled flag is checked here as well as in the view, so a call made while the pill is
    // disabled does nothing.
    if (!m_item.id.isEmpty() && m_pills.secondaryEnabled)
        timercards::runAction(TimersStore::shared(), m_id, m_pills.secondaryAction, m_pills.secondarySeconds);
}

} // namespace tindral
