#include "TimersFeature.h"

#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/timers/TimersSettings.h"
#include "tools/timers/TimersStore.h"

#include <QPointer>
#include <algorithm>

namespace tindral {

namespace timersfeature {

double timerShownSeconds(const TimerItem& item, const QDateTime& now)
{
    if (item.status == TimerStatus::finished)
        return 0;
    if (item.endsAt)
        return std::max(now.msecsTo(*item.endsAt) / 1000.0, 0.0);
    if (item.startedAt)
        return item.banked + std::max(item.startedAt->msecsTo(now) / 1000.0, 0.0);
    return item.banked;
}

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

TimersLiveActivityState::TimersLiveActivityState(QObject* parent) : LiveActivityState(parent)
{
    connect(&TimersStore::shared(), &TimersStore::itemsChanged, this, &TimersLiveActivityState::refresh);
    refresh();
}

void TimersLiveActivityState::refresh()
{
    const QDateTime now = Scheduler::shared().wallNow();
    const QList<TimerItem> live = TimersStore::shared().liveItems(now);
    m_count = int(live.size());
    if (live.isEmpty()) {
        m_title.clear();
        m_time.clear();
        m_finished = false;
    } else {
        const TimerItem& first = live.first();
        m_title = first.title;
        m_time = formatDuration(timersfeature::timerShownSeconds(first, now));
        m_finished = first.status == TimerStatus::finished;
    }
    emit changed();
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

    ClosedActivityRegistration activity;
    activity.name = QStringLiteral("timers");
    activity.order = 50;
    activity.module = QStringLiteral("Tindral/Timers");
    activity.component = QStringLiteral("TimersLiveActivityStandIn");
    activity.isLive = [] { return TimersLiveWatch::isLive(); };
    activity.observe = [](QObject* receiver, std::function<void()> changed) {
        auto* watch = new TimersLiveWatch(receiver);
        return QObject::connect(watch, &TimersLiveWatch::liveMayHaveChanged, receiver, std::move(changed));
    };
    registry.addClosedActivity(std::move(activity));

    // The timers page changes height when a timer is added, removed, changes state or gets
    // its first lap; not on every tick.
    registry.addLayoutTrigger({DuvivViews::timers, [](QObject* receiver, std::function<void()> changed) {
                                   auto signature = std::make_shared<QStringList>(
                                       timersfeature::timersSignature(TimersStore::shared().items()));
                                   return QObject::connect(&TimersStore::shared(), &TimersStore::itemsChanged, receiver,
                                                           [signature, changed] {
                                                               QStringList now = timersfeature::timersSignature(
                                                                   TimersStore::shared().items());
                                                               if (now == *signature)
                                                                   return;
                                                               *signature = std::move(now);
                                                               changed();
                                                           });
                               }});
}

} // namespace tindral
