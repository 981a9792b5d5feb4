/*
 * Picks one hint for the home page and keeps it current. `refresh` tries the sources in order of
 * urgency, stores the first hint found and then proposes no other for the rest of the run. After
 * that only a shelf hint still changes, as `followShelfCount` rewrites or removes it when the
 * shelf's count changes. The water hint depends on the recorded launch time and on a stored time
 * that outlives the run.
 */
#include "HomeSuggestionEngine.h"

#include "calendar/CalendarDisplay.h"
#include "home/HomeSettings.h"
#include "platform/Scheduler.h"
#include "shelf/ShelfStateViewModel.h"
#include "shell/ShellSettings.h"

#include <QJSEngine>

namespace tindral {

namespace {
std::optional<QDateTime>& launchDate()
{
    static std::optional<QDateTime> when;
    return when;
}
} // namespace

HomeSuggestionEngine* HomeSuggestionEngineForeign::create(QQmlEngine*, QJSEngine*)
{
    HomeSuggestionEngine* e = &HomeSuggestionEngine::shared();
    // The shared instance belongs to C++; without this the QML engine could delete it.
    QJSEngine::setObjectOwnership(e, QJSEngine::CppOwnership);
    return e;
}

HomeSuggestionEngine::HomeSuggestionEngine(QObject* parent) : QObject(parent) {}

HomeSuggestionEngine* HomeSuggestionEngine::createShared()
{
    auto* engine = new HomeSuggestionEngine;
    ShelfStateViewModel* shelf = &ShelfStateViewModel::shared();
    connect(shelf, &ShelfStateViewModel::itemsChanged, engine,
            [engine, shelf] { engine->followShelfCount(shelf->count()); });
    return engine;
}

void HomeSuggestionEngine::followShelfCount(int count)
{
    if (!m_current || m_current->kind != HomeSuggestion::Kind::shelf)
        return;
    std::optional<HomeSuggestion> now = shelfSuggestion(count);
    // `shelfSuggestion` makes a new id each time. Keeping the old one lets an unchanged count
    // compare equal in `setCurrent`, so no signal is sent.
    if (now)
        now->id = m_current->id;   // the same hint, with the shelf's count
    setCurrent(now);
}

void HomeSuggestionEngine::recordAppLaunch(const QDateTime& when)
{
    launchDate() = when;
}

QDateTime HomeSuggestionEngine::appLaunchDate()
{
    // With no launch recorded, no time seems to have passed since it, which holds the water hint
    // back.
    return launchDate().value_or(Scheduler::shared().wallNow());
}

void HomeSuggestionEngine::setCurrent(const std::optional<HomeSuggestion>& suggestion)
{
    if (suggestion == m_current)
        return;
    m_current = suggestion;
    emit currentChanged();
}

void HomeSuggestionEngine::refresh(const QList<EventModel>& events, int shelfCount, const QDateTime& now)
{
    if (!read(keys::homeSmartSuggestions))
        return;
    if (m_shownThisSession) {
        followShelfCount(shelfCount);
        return;
    }
    std::optional<HomeSuggestion> s = meetingSuggestion(events, now);
    if (!s && !read(keys::wellnessNudges))
        s = hydrationSuggestion(now);
    if (!s)
        s = shelfSuggestion(shelfCount);
    if (!s && revenueProvider)
        s = revenueProvider->revenueSuggestion();
    // Finding nothing leaves the session open, so a later refresh may still propose a hint.
    if (!s)
        return;
    m_shownThisSession = true;
    // Stored only when the water hint is really chosen, so a meeting that wins does not restart
    // the wait.
    if (s->kind == HomeSuggestion::Kind::hydration)
        write(keys::lastHydrationNudge, std::optional<QDateTime>(now));
    setCurrent(s);
}

std::optional<HomeSuggestion> HomeSuggestionEngine::meetingSuggestion(const QList<EventModel>& events,
                                                                      const QDateTime& now) const
{
    for (const EventModel& e : filterEventsForDisplay(events)) {
        if (e.isAllDay || e.type.isReminder())
            continue;
        const qint64 ahead = now.msecsTo(e.start);
        // Meetings already begun are skipped; one exactly ten minutes ahead still counts.
        if (ahead <= 0 || ahead > 600 * 1000)
            continue;
        // Whole minutes, rounded down but at least 1: 150 s gives 2, and 30 s gives 1 instead of
        // 0.
        const qint64 m = std::max<qint64>(1, ahead / 60000);
        return HomeSuggestion{QUuid::createUuid(), HomeSuggestion::Kind::meeting, QStringLiteral("calendar.badge.clock"),
                              QStringLiteral("%1 in %2 min").arg(e.title, QString::number(m)), QStringLiteral("Open"),
                              DuvivViews(DuvivViews::calendarHub)};
    }
    return std::nullopt;
}

std::optional<HomeSuggestion> HomeSuggestionEngine::hydrationSuggestion(const QDateTime& now) const
{
    const int hour = now.toLocalTime().time().hour();
    // Allows 9:00 to 20:59 local time, as the hour 20 is included.
    if (hour < 9 || hour > 20)
        return std::nullopt;
    const std::optional<QDateTime> last = read(keys::lastHydrationNudge);
    const QDateTime launch = appLaunchDate();
    // The later of the two counts. With a launch at 10:00 and a last hint at 9:30, the standard
    // 5400 s run from 10:00, so the hint is due at 11:30.
    const QDateTime reference = last && *last > launch ? *last : launch;
    if (double(reference.msecsTo(now)) / 1000.0 < hydrationInterval)
        return std::nullopt;
    return HomeSuggestion{QUuid::createUuid(), HomeSuggestion::Kind::hydration, QStringLiteral("drop.fill"),
                          QStringLiteral("Time for some water"), std::nullopt, std::nullopt};
}

std::optional<HomeSuggestion> HomeSuggestionEngine::shelfSuggestion(int count) const
{
    if (!read(keys::vessaShelf) || count < 3)
        return std::nullopt;
    return HomeSuggestion{QUuid::createUuid(), HomeSuggestion::Kind::shelf, QStringLiteral("tray.full.fill"),
                          QStringLiteral("Shelf has %1 items").arg(count), QStringLiteral("Review"),
                          DuvivViews(DuvivViews::shelf)};
}

} // namespace tindral
