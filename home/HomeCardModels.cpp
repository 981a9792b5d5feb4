/*
 * Turns the state of the shared stores, engines and calendar into plain values the home cards can
 * bind to, and passes the cards' clicks and keys back to those singletons. The quick access and
 * thought models hold a snapshot that refresh() rebuilds from scratch, once at construction and
 * again on the signals they connect to. The search model stores just the query and the highlighted
 * row, and works out its matches anew at each read. Pages open through the shared view
 * coordinator, with one hold time for direct opens, suggestions and search results.
 */
#include "HomeCardModels.h"

#include "calendar/CalendarManager.h"
#include "home/HomeCardText.h"
#include "home/HomeSuggestionEngine.h"
#include "home/QuickAccessStore.h"
#include "home/WellnessNudgeEngine.h"
#include "platform/KeyboardShortcuts.h"
#include "shelf/ShelfStateViewModel.h"
#include "shell/GlobalShortcutNames.h"
#include "shell/VessaViewCoordinator.h"
#include "tools/stats/SystemStatsMonitor.h"

#include <algorithm>

namespace tindral {

// ---- actions ----

void HomeCardActions::openView(const QString& raw)
{
    VessaViewCoordinator::shared().showView(raw, holdSeconds);
}

void HomeCardActions::holdOpen()
{
    // The hold is passed as an instant on the wall clock, 2.5 × 1000 = 2500 ms from now, so each
    // click hands over an end counted from itself.
    VessaViewCoordinator::shared().setSuppressAutoCloseUntil(
        Scheduler::shared().wallNow().addMSecs(qint64(holdSeconds * 1000)));
}

void HomeCardActions::takeSuggestionAction()
{
    holdOpen();
    HomeSuggestionEngine& engine = HomeSuggestionEngine::shared();
    // Copied out before clear(), because the target belongs to the suggestion being cleared. With
    // no current suggestion, or one that leads to no page, it is empty and nothing opens below.
    const auto target = engine.current() ? engine.current()->navigate : std::nullopt;
    engine.clear();
    if (target)
        VessaViewCoordinator::shared().showView(*target, holdSeconds);
}

void HomeCardActions::dismissSuggestion()
{
    holdOpen();
    HomeSuggestionEngine::shared().clear();
}

void HomeCardActions::nudgeDone()
{
    holdOpen();
    WellnessNudgeEngine::shared().markDone();
}

void HomeCardActions::nudgeDismiss()
{
    holdOpen();
    WellnessNudgeEngine::shared().dismiss();
}

int HomeCardActions::cpuPercent(double load)
{
    // The tindral:: prefix picks the free function; the bare name would find this method and call
    // itself without end.
    return tindral::cpuPercent(load);
}

// ---- quick access ----

HomeQuickAccessModel::HomeQuickAccessModel(QObject* parent) : QObject(parent)
{
    // Each source a tile draws on triggers the same full rebuild. With this as the receiver, Qt
    // drops the connections when the model is destroyed.
    connect(&QuickAccessStore::shared(), &QuickAccessStore::slotsChanged, this, &HomeQuickAccessModel::refresh);
    connect(&QuickAccessStore::shared(), &QuickAccessStore::pinnedChanged, this, &HomeQuickAccessModel::refresh);
    connect(&ShelfStateViewModel::shared(), &ShelfStateViewModel::itemsChanged, this, &HomeQuickAccessModel::refresh);
    connect(&SystemStatsMonitor::shared(), &SystemStatsMonitor::snapshotChanged, this, &HomeQuickAccessModel::refresh);
    connect(&CalendarManager::shared(), &CalendarManager::eventsChanged, this, &HomeQuickAccessModel::refresh);
    connect(&CalendarManager::shared(), &CalendarManager::upcomingEventsChanged, this, &HomeQuickAccessModel::refresh);
    // Fills the tiles at once, so the card need not wait for a first signal.
    refresh();
}

void HomeQuickAccessModel::refresh()
{
    const QuickAccessStore& store = QuickAccessStore::shared();
    const int shelf = ShelfStateViewModel::shared().count();
    const double cpu = SystemStatsMonitor::shared().snapshot().cpu;
    const QList<EventModel> events = CalendarManager::shared().combinedEvents();
    // Read once before the loop, like the values above, so the whole set of tiles describes the
    // same moment.
    const QDateTime now = Scheduler::shared().wallNow();
    QVariantList tiles;
    int slot = 0;
    for (DuvivViews v : store.slotList()) {
        // Kept as an optional for the tooltip, which tells "no live line" from a text; in the map
        // for QML, a missing line becomes an empty string.
        const auto live = quickAccessLiveLine(v, shelf, cpu, events, now);
        tiles.append(QVariantMap{{QStringLiteral("view"), v.rawValue()},
                                 {QStringLiteral("slot"), slot++},
                                 {QStringLiteral("title"), v.title()},
                                 {QStringLiteral("pinned"), store.isPinned(v)},
                                 {QStringLiteral("liveLine"), live.value_or(QString())},
                                 {QStringLiteral("tooltip"), quickAccessTooltip(v, live)}});
    }
    // A reading can change without changing a tile: loads of 0.121 and 0.124 both give "CPU 12%".
    // Comparing the finished rows keeps such a refresh from emitting.
    if (tiles == m_tiles)
        return;
    m_tiles = tiles;
    emit tilesChanged();
}

QVariantList HomeQuickAccessModel::replaceOptions() const
{
    QVariantList out;
    // The trailing underscore avoids Qt's slots macro, which would swallow the plain name.
    const QList<DuvivViews> slots_ = QuickAccessStore::shared().slotList();
    for (DuvivViews v : DuvivViews::featureCases())
        if (!slots_.contains(v))
            out.append(QVariantMap{{QStringLiteral("view"), v.rawValue()},
                                   {QStringLiteral("title"), v.title()},
                                   {QStringLiteral("icon"), v.icon()}});
    return out;
}

// ---- search ----

HomeSearchModel::HomeSearchModel(QObject* parent) : QObject(parent)
{
    // A changed token is only a hint: the signal goes on if the request is still pending, so a
    // request already taken elsewhere does not move the focus twice.
    connect(&VessaViewCoordinator::shared(), &VessaViewCoordinator::focusSearchTokenChanged, this, [this] {
        if (takeFocusRequest())
            emit focusRequested();
    });
}

QList<DuvivViews> HomeSearchModel::matchesFor(const QString& query)
{
    // A query of spaces alone counts as empty and matches nothing, rather than matching every
    // title.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return {};
    QList<std::pair<int, DuvivViews>> ranked;
    for (DuvivViews v : DuvivViews::selectableCases()) {
        const QString title = v.title().toLower();
        const QStringList keywords = v.searchKeywords();
        // Lower is better, and the first test that holds decides. For "st", a title "Stats" ranks
        // 0 and "Test" 1; failing the title, a keyword "statistics" ranks 2 and "fastest" 3.
        // Keywords are compared as they stand with the lower-cased query, so they need to be in
        // lower case.
        int rank = -1;
        if (title.startsWith(q))
            rank = 0;
        else if (title.contains(q))
            rank = 1;
        else if (std::any_of(keywords.begin(), keywords.end(), [&q](const QString& k) { return k.startsWith(q); }))
            rank = 2;
        else if (std::any_of(keywords.begin(), keywords.end(), [&q](const QString& k) { return k.contains(q); }))
            rank = 3;
        if (rank >= 0)
            ranked.append({rank, v});
    }
    // The sort must be stable: pages of equal rank keep the order of selectableCases().
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<DuvivViews> out;
    for (const auto& [rank, v] : ranked)
        out.append(v);
    return out;
}

void HomeSearchModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    // Stored before the signal, since matches and matchCount are computed from m_query when the
    // bindings read them again. The highlight then returns to the first row, as the old index may
    // lie beyond the new list.
    m_query = query;
    emit queryChanged();
    setHighlighted(0);
}

void HomeSearchModel::setHighlighted(int index)
{
    if (index == m_highlighted)
        return;
    // The index is stored as given; choose() is where it is checked against the list.
    m_highlighted = index;
    emit highlightedChanged();
}

QVariantList HomeSearchModel::matchRows() const
{
    QVariantList out;
    for (DuvivViews v : matches())
        out.append(QVariantMap{{QStringLiteral("view"), v.rawValue()}, {QStringLiteral("title"), v.title()}});
    return out;
}

QString HomeSearchModel::shortcutHint() const
{
    const KeyCombination c = KeyboardShortcuts::shared().combination(shortcuts::focusDuvivSearch);
    return c.isEmpty() ? QString() : c.text();
}

bool HomeSearchModel::moveHighlightDown()
{
    const int n = matchCount();
    if (n == 0)
        return false;
    // Stops at the last row without wrapping: with 3 matches and row 2 highlighted, min(3, 2)
    // stays 2. The key still counts as handled; it is left unhandled only when there are no
    // matches.
    setHighlighted(std::min(m_highlighted + 1, n - 1));
    return true;
}

bool HomeSearchModel::moveHighlightUp()
{
    if (matchCount() == 0)
        return false;
    setHighlighted(std::max(m_highlighted - 1, 0));
    return true;
}

bool HomeSearchModel::submit()
{
    if (matchCount() == 0)
        return false;
    return choose(m_highlighted);
}

bool HomeSearchModel::choose(int index)
{
    const QList<DuvivViews> list = matches();
    // A stale or negative index is refused with the query and focus left untouched.
    if (index < 0 || index >= list.size())
        return false;
    VessaViewCoordinator::shared().showView(list.at(index), HomeCardActions::holdSeconds);
    // Emptying the query also resets the highlight to 0. The local list is unaffected, and focus
    // is released last, once the search is back in its empty state.
    setQuery(QString());
    emit focusReleased();
    return true;
}

void HomeSearchModel::cancel()
{
    setQuery(QString());
    emit focusReleased();
    // What sets this apart from choose(): no page opens, and the extra signal reports that the
    // search was abandoned.
    emit dismissed();
}

bool HomeSearchModel::takeFocusRequest()
{
    VessaViewCoordinator& c = VessaViewCoordinator::shared();
    if (!c.pendingSearchFocus())
        return false;
    // Cleared as it is taken, so one request gives true to one caller only.
    c.setPendingSearchFocus(false);
    return true;
}

double HomeSearchModel::listHeight(int matches, double rowHeight, int maxVisibleRows)
{
    // Rows beyond the maximum add no height: 3 matches of 25 give 75 + 9 = 84, while 7 are capped
    // at 4 and give 109.
    return std::min(maxVisibleRows, matches) * rowHeight + 10 - 1;
}

// ---- thought card ----

HomeThoughtModel::HomeThoughtModel(QObject* parent) : QObject(parent)
{
    connect(&HomeSuggestionEngine::shared(), &HomeSuggestionEngine::currentChanged, this, &HomeThoughtModel::refresh);
    connect(&WellnessNudgeEngine::shared(), &WellnessNudgeEngine::currentChanged, this, &HomeThoughtModel::refresh);
    connect(&CalendarManager::shared(), &CalendarManager::eventsChanged, this, &HomeThoughtModel::refresh);
    connect(&CalendarManager::shared(), &CalendarManager::upcomingEventsChanged, this, &HomeThoughtModel::refresh);
    // The quotation and the day-part line depend on the clock, so they need a refresh even when no
    // source signals a change.
    m_tick = Scheduler::shared().every(60, 1, this, [this] { refresh(); });
    refresh();
}

void HomeThoughtModel::refresh()
{
    const QDateTime now = Scheduler::shared().wallNow();
    const Thought t = thoughtOfTheDay(now.toLocalTime().date());
    m_quote = t.text;
    m_attribution = t.attribution;
    // Reset first, because the branches below set these only in some cases; otherwise a button
    // title could outlive the suggestion it came from.
    m_actionTitle.clear();
    m_closeIsDone = false;
    if (const auto& s = HomeSuggestionEngine::shared().current()) {
        m_source = QStringLiteral("suggestion");
        m_icon = s->icon;
        m_text = s->text;
        // The button needs both a title and a page to open. Without a page, closing the suggestion
        // stands for having done it, which closeIsDone reports.
        if (s->actionTitle && s->navigate)
            m_actionTitle = *s->actionTitle;
        m_closeIsDone = !s->navigate;
    } else if (const auto& n = WellnessNudgeEngine::shared().current()) {
        m_source = QStringLiteral("wellness");
        m_icon = n->icon;
        m_text = n->text;
        m_actionTitle = QStringLiteral("Done");
    } else {
        const DayPartLine line = dayPartLine(now, CalendarManager::shared().combinedEvents());
        m_source = QStringLiteral("dayPart");
        m_icon = line.icon;
        m_text = line.text;
    }
    emit changed();
}

void HomeThoughtModel::action()
{
    // Goes by the source the last refresh() stored, so the strings must match those set there. The
    // day-part line has no action and falls through.
    if (m_source == QLatin1String("suggestion"))
        HomeCardActions::takeSuggestionAction();
    else if (m_source == QLatin1String("wellness"))
        HomeCardActions::nudgeDone();
}

void HomeThoughtModel::close()
{
    if (m_source == QLatin1String("suggestion"))
        HomeCardActions::dismissSuggestion();
    else if (m_source == QLatin1String("wellness"))
        HomeCardActions::nudgeDismiss();
}

} // namespace tindral
