/*
 * Turns the stored timers into what the closed notch draws and hooks the timers page into the
 * shell. On a refresh, TimersLiveActivityState asks TimersStore for the live timers, and
 * timersActivityFrame picks one of them and works out its texts and bar, which QML reads through
 * the getters. A refresh follows from the half-second tick, from the store's itemsChanged or from
 * a new turn. Nothing here alters a timer; their state stays with the store. The callbacks given
 * to the registry listen to that same signal.
 */
#include "TimersFeature.h"

#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/timers/TimersSettings.h"
#include "tools/timers/TimersStore.h"
#include "tools/timers/TimerFormats.h"
#include "platform/SettingsStore.h"
#include "shell/LabelText.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace timersfeature {

// Laps count only as none or some: the first lap turns "false" into "true", a fifth changes
// nothing. Title, accent and times are left out.
QStringList timersSignature(const QList<TimerItem>& items)
{
    QStringList out;
    out.reserve(items.size());
    for (const TimerItem& t : items)
        out << t.id + QLatin1Char('|') + rawValue(t.status) + QLatin1Char('|') +
                   (t.laps.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"));
    return out;
}

} // namespace timersfeature

QString timersTileSymbol(const TimerItem& item)
{
    switch (item.kind) {
    case TimerKind::countdown:
        return item.status == TimerStatus::finished ? QStringLiteral("bell.fill") : QStringLiteral("timer");
    case TimerKind::pomodoro:
        return item.phase == PomodoroPhase::focus ? QStringLiteral("brain.head.profile")
                                                  : QStringLiteral("cup.and.saucer.fill");
    case TimerKind::stopwatch:
        return QStringLiteral("stopwatch.fill");
    case TimerKind::hydration:
        return QStringLiteral("drop.fill");
    }
    return QStringLiteral("timer");
}

// NaN and infinity are sorted out first because clamp cannot order a NaN. 0.503 is 40.24 steps,
// rounds to 40 and comes back as 0.5; 1.7 is held to 1.
double timersBarFraction(double fraction)
{
    if (!std::isfinite(fraction))
        return 0;
    return std::round(std::clamp(fraction, 0.0, 1.0) * 80) / 80;
}

QColor timerAccentColor(TimerAccent accent, bool lightScheme)
{
    struct Row {
        float light[3];
        float other[3];
    };
    // Indexed by the enum's integer value, so the rows must keep the order of TimerAccent, indigo
    // first and amber last, and a new accent needs its own row.
    static const Row rows[] = {
        {{0.27f, 0.29f, 0.8f}, {0.52f, 0.55f, 1.0f}},  {{0.86f, 0.33f, 0.13f}, {1.0f, 0.45f, 0.27f}},
        {{0.04f, 0.55f, 0.4f}, {0.33f, 0.86f, 0.68f}}, {{0.08f, 0.46f, 0.82f}, {0.38f, 0.76f, 1.0f}},
        {{0.84f, 0.2f, 0.46f}, {1.0f, 0.47f, 0.67f}},  {{0.7f, 0.43f, 0.02f}, {1.0f, 0.74f, 0.3f}},
    };
    const float* c = lightScheme ? rows[int(accent)].light : rows[int(accent)].other;
    return QColor::fromRgbF(c[0], c[1], c[2]);
}

TimersActivityFrame timersActivityFrame(const QList<TimerItem>& live, const QDateTime& now, double turn)
{
    TimersActivityFrame f;
    f.count = int(live.size());
    // Leaving here keeps the modulo below from a zero count and the division from a zero turn; the
    // negated test also catches NaN. count is already set, the other fields keep their defaults.
    if (live.isEmpty() || !(turn > 0))
        return f;
    const double sinceReference = (now.toMSecsSinceEpoch() - 978307200000LL) / 1000.0;
    const qint64 slot = qint64(std::floor(sinceReference / turn));
    // With a turn of 4 s and 3 live items, second 21 falls in slot 5 and picks index 2. Before the
    // reference date the slot is negative: -1 % 3 is -1 in C++, and adding the count makes it 2.
    const qint64 index = ((slot % f.count) + f.count) % f.count;
    const TimerItem& item = live[int(index)];
    f.id = item.id;
    f.title = labelText(item.title);
    f.symbol = timersTileSymbol(item);
    f.accent = item.accent;
    f.finished = item.status == TimerStatus::finished;
    const bool stopwatch = item.kind == TimerKind::stopwatch;
    if (f.finished)
        f.readout = QStringLiteral("Done");
    else if (stopwatch)
        f.readout = stopwatchText(item.elapsed(now)).first;
    else
        f.readout = clockText(item.remaining(now));
    f.readoutInAccent = f.finished || (!stopwatch && item.remaining(now) <= 60);
    f.countsDown = !stopwatch;
    f.progress = f.finished ? 1.0 : item.progress(now);
    f.accessibleName = f.title + QStringLiteral(", ") +
                       (stopwatch ? clockText(item.elapsed(now)) + QStringLiteral(" elapsed")
                                  : clockText(item.remaining(now)) + QStringLiteral(" left"));
    f.bounce = f.finished ? qint64(std::floor(sinceReference)) / 2 : 0;
    return f;
}

TimersLiveActivityState::TimersLiveActivityState(QObject* parent) : LiveActivityState(parent)
{
    setTickInterval(0.5);
    connect(&TimersStore::shared(), &TimersStore::itemsChanged, this, &TimersLiveActivityState::refresh);
    refresh();
}

void TimersLiveActivityState::setTurn(double turn)
{
    if (turn == m_turn || !(turn > 0))
        return;
    m_turn = turn;
    refresh();
}

void TimersLiveActivityState::refresh()
{
    // One instant serves both the choice of live timers and their readouts, so the two cannot
    // disagree about a timer at the edge of its time.
    const QDateTime now = Scheduler::shared().wallNow();
    m_dark = SettingsStore::shared().boolPreference(QStringLiteral("protoDarkMode"), true);
    // Kept to tell a change of item from a mere tick. The frame is replaced before either signal
    // goes out, so slots read the new values.
    const QString before = m_frame.id;
    m_frame = timersActivityFrame(TimersStore::shared().liveItems(now), now, m_turn);
    emit changed();
    if (m_frame.id != before)
        emit itemIdChanged();
}

TimersLiveWatch::TimersLiveWatch(QObject* parent) : QObject(parent)
{
    m_live = isLive();
    // The store tells of every change, and again when a finished countdown leaves the live
    // timers 60 s after its end: nothing to poll.
    connect(&TimersStore::shared(), &TimersStore::itemsChanged, this, [this] {
        m_live = isLive();
        emit liveMayHaveChanged();
    });
}

TimersLiveWatch::~TimersLiveWatch() = default;

bool TimersLiveWatch::isLive()
{
    return !TimersStore::shared().liveItems().isEmpty();
}

void registerTimersFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::timers, QStringLiteral("Tindral/Timers"), QStringLiteral("TimersView"), false, [] {
                          return QVariantMap{{QStringLiteral("appeared"), false},
                                             {QStringLiteral("bodyHeight"), 288.0}};
                      }});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::timers);

    ClosedActivityRegistration activity;
    activity.name = QStringLiteral("timers");
    activity.order = 50;
    activity.module = QStringLiteral("Tindral/Timers");
    activity.component = QStringLiteral("TimersLiveActivity");
    activity.isLive = [] { return TimersLiveWatch::isLive(); };
    activity.observe = [](QObject* receiver, std::function<void()> changed) {
        // The receiver is the watch's parent and destroys it. Breaking the returned connection
        // stops the callback but leaves the watch alive until then.
        auto* watch = new TimersLiveWatch(receiver);
        return QObject::connect(watch, &TimersLiveWatch::liveMayHaveChanged, receiver, std::move(changed));
    };
    registry.addClosedActivity(std::move(activity));

    // The timers page changes height when a timer is added, removed, changes state or gets
    // its first lap; not on every tick.
    registry.addLayoutTrigger({DuvivViews::timers, [](QObject* receiver, std::function<void()> changed) {
                                   // Shared because the lambda's own captures are const, yet it
                                   // must replace the remembered list. The first value is taken at
                                   // registration, so only later differences count.
                                   auto signature = std::make_shared<QStringList>(
                                       timersfeature::timersSignature(TimersStore::shared().items()));
                                   return QObject::connect(&TimersStore::shared(), &TimersStore::itemsChanged, receiver,
                                                           [signature, changed] {
                                                               QStringList now = timersfeature::timersSignature(
                                                                   TimersStore::shared().items());
                                                               if (now == *signature)
                                                                   return;
                                                               *signature = std::move(now);
                                                               // Called after the new signature is stored, so a
                                                               // timer change made inside the callback is compared
                                                               // with the current state.
                                                               changed();
                                                           });
                               }});
}

} // namespace tindral
