/*
 * Turns the tracker's days into the texts, numbers and lists that a chart page shows. rebuild()
 * takes one context, makes the period from range and offset, and fills m_model and m_appUsage from
 * the days; computeHeadline() then derives the headline, and changed() tells the view to read
 * again. Range, offset and selection feed the model, so changing them goes through rebuild().
 * Hover, pinned category and chart size only affect how the finished model is presented, so their
 * handlers skip it. The list getters build their result on the call from m_model, m_geometry and
 * the current focus, and so must not run between a model change and the matching geometry update.
 */
#include "ScreenTimePageModel.h"

#include "ScreenTimeTracker.h"

#include "platform/ApplicationRegistry.h"
#include "platform/DateTemplates.h"
#include "platform/FrontmostApplication.h"
#include "platform/OutsideText.h"
#include "platform/Scheduler.h"
#include "shell/LabelText.h"

#include <QColor>
#include <QHash>
#include <QUrl>
#include <cmath>

namespace tindral {

namespace {

std::optional<ScreenTimeCategory> categoryNamed(const QString& name)
{
    return categoryFromName(name);
}

// The icon address of an application, looked up once per id for the run; empty when the
// registry knows no such application (the view shows a placeholder).
QString iconSource(const QString& id)
{
    // Misses are kept as well, as empty strings, so an id unknown at its first lookup stays
    // without an icon for the run. The static table has no lock: calls must stay on one thread.
    static QHash<QString, QString> cache;
    if (auto it = cache.constFind(id); it != cache.constEnd())
        return it.value();
    QString source;
    const ApplicationRegistry& registry = ApplicationRegistry::shared();
    if (registry.application(id)) {
        // Encoding keeps an id with a space, slash or "?" in one piece of the address: "a b"
        // becomes "a%20b". The encoded bytes are plain ASCII, so fromLatin1 loses nothing.
        source = QStringLiteral("image://appicon/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
    } else if (const std::optional<DesktopApplication> entry = registry.applicationForWindowClass(id)) {
        // A window recorded by its class name ("XTerm"): the icon of the entry it belongs to.
        source = QStringLiteral("image://appicon/") + QString::fromLatin1(QUrl::toPercentEncoding(entry->id));
    }
    cache.insert(id, source);
    return source;
}

// Halves round away from zero, so 12.5 gives "13". The value must be finite and fit a qint64,
// because the cast is undefined otherwise; the callers here divide by numbers that are at least 1.
QString roundedText(double v)
{
    return QString::number(qint64(std::round(v)));
}

} // namespace

// Counts the days with some use, but gives 1 when there are none, so that callers can divide by
// it. Totals of 0, 1200 and 0 give 1, and so does an empty list.
qint64 activeDayCount(const QList<ScreenTimeDay>& days)
{
    qint64 n = 0;
    for (const ScreenTimeDay& d : days)
        if (d.total() > 0)
            ++n;
    return n == 0 ? 1 : n;
}

// Makes the unlock, switch and focus tiles, in that order, from one pass over the days. A single
// day shows its plain counts; several days, or none, show averages per active day.
QList<STStatTile> statTiles(const QList<ScreenTimeDay>& days, const STContext& c)
{
    qint64 u = 0, s = 0;
    double t = 0;
    std::optional<qsizetype> best;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const ScreenTimeDay& d = days.at(i);
        u += d.unlocks;
        s += d.switches;
        t += d.total();
        // The first day is taken even with a run of 0, so best stays empty only for an empty list.
        // The strict comparison lets the earliest of equal runs win.
        if (!best || d.longestRun > days.at(*best).longestRun)
            best = i;
    }
    // At least one hour is assumed, so that a short stretch does not blow up the rate: 12 switches
    // in 600 seconds read as 12 per hour, not 72.
    const double h = std::max(t / 3600, 1.0);
    const double a = double(activeDayCount(days));
    const bool single = days.size() == 1;
    QList<STStatTile> tiles;
    STStatTile unlocks{QStringLiteral("lock.open.fill"), QStringLiteral("Unlocks"), {}, 0, {}};
    if (single) {
        unlocks.value = QString::number(u);
        unlocks.numeric = double(u);
        const ScreenTimeDay& d = days.first();
        unlocks.sub = d.firstUse ? QStringLiteral("First at ") + datetemplates::shortTime(d.firstUse->toTimeZone(c.zone).time(), c.locale)
                                 : QStringLiteral("No activity yet");
    } else {
        // The divisor is active days, not calendar days: 50 unlocks in a week with 4 active days
        // give 12.5, shown as "13/day", while numeric keeps the unrounded 12.5.
        unlocks.value = roundedText(double(u) / a) + QStringLiteral("/day");
        unlocks.numeric = double(u) / a;
        unlocks.sub = QString::number(u) + QStringLiteral(" total");
    }
    tiles.append(unlocks);
    STStatTile switches{QStringLiteral("arrow.left.arrow.right"), QStringLiteral("App switches"), {}, double(s), {}};
    switches.value = single ? QString::number(s) : roundedText(double(s) / a) + QStringLiteral("/day");
    switches.sub = QStringLiteral("≈ ") + roundedText(double(s) / h) + QStringLiteral(" per hour");
    tiles.append(switches);
    const double run = best ? days.at(*best).longestRun : 0;
    // numeric falls back to 0 for a NaN or infinite run, so the view gets a finite number to work
    // with.
    STStatTile focus{QStringLiteral("scope"), QStringLiteral("Longest focus"), st::formatDuration(run), std::isfinite(run) ? run : 0, {}};
    if (!best || !days.at(*best).longestRunApp) {
        focus.sub = QStringLiteral("—");
    } else {
        const QString name = singleLineLabel(*days.at(*best).longestRunApp);
        // One day needs no date beside the name. Up to 7 consecutive days a weekday is
        // unambiguous; from 8 on it would repeat, so month and day are shown instead.
        if (single)
            focus.sub = name;
        else
            focus.sub = name + QStringLiteral(" · ")
                        + datetemplates::format(days.at(*best).start, days.size() < 8 ? QStringLiteral("EEE") : QStringLiteral("MMMd"),
                                                c.zone, c.locale);
    }
    tiles.append(focus);
    return tiles;
}

ScreenTimePageModel::ScreenTimePageModel(QObject* parent) : ScreenTimePageModel(nullptr, {}, parent) {}

// Connects before the first rebuild(), so no change of days is missed in between, and leaves the
// getters with a built model before appear() is called. A null tracker means the shared one, an
// empty context function the default of context().
ScreenTimePageModel::ScreenTimePageModel(ScreenTimeTracker* tracker, std::function<STContext()> context, QObject* parent)
    : QObject(parent), m_tracker(tracker), m_context(std::move(context))
{
    m_geometry.width = 340;
    m_geometry.height = 112;
    // The parameter hides the method of the same name, and it may be null; this-> reaches the
    // method, which falls back to the shared tracker.
    connect(&this->tracker(), &ScreenTimeTracker::daysChanged, this, &ScreenTimePageModel::rebuild);
    rebuild();
}

// A page destroyed while shown still owes the tracker the pageHidden() that answers its
// pageShown().
ScreenTimePageModel::~ScreenTimePageModel()
{
    if (m_shown && m_tracker)
        m_tracker->pageHidden();
}

ScreenTimeTracker& ScreenTimePageModel::tracker() const
{
    return m_tracker ? *m_tracker : ScreenTimeTracker::shared();
}

// A supplied function replaces the whole context. The default sets only the time and the tracker's
// zone, so the page cuts days where the tracker does; the other fields keep their initial values.
STContext ScreenTimePageModel::context() const
{
    if (m_context)
        return m_context();
    STContext c;
    c.now = Scheduler::shared().wallNow();
    c.zone = tracker().zone();
    return c;
}

// The m_shown guard pairs pageShown() with one pageHidden(), even when the view reports the same
// state twice.
void ScreenTimePageModel::appear()
{
    if (m_shown)
        return;
    m_shown = true;
    // Remembers the shared tracker, since disappear() and the destructor call pageHidden() only
    // through m_tracker; left null, the pageShown() below would go unanswered.
    if (!m_tracker)
        m_tracker = &ScreenTimeTracker::shared();
    m_tracker->pageShown();
    // Time may have moved on since the last build, and with it the period that offset 0 stands
    // for.
    rebuild();
}

void ScreenTimePageModel::disappear()
{
    if (!m_shown)
        return;
    m_shown = false;
    if (m_tracker)
        m_tracker->pageHidden();
}

// The offset counts periods of the current range, so 3 days back must not turn into 3 months back:
// a new range starts again at 0.
void ScreenTimePageModel::setRange(STRange range)
{
    if (range == m_range)
        return;
    m_range = range;
    m_offset = 0;
    clearBarState();
    rebuild();
}

// Numbers outside 0 to 2 are ignored before the cast, so m_range gets no value without a range
// behind it.
void ScreenTimePageModel::setRangeIndex(int index)
{
    if (index >= 0 && index <= 2)
        setRange(STRange(index));
}

// Negative offsets become 0, the current period. Asking for -1 while at 0 therefore changes
// nothing and emits nothing.
void ScreenTimePageModel::setOffset(qint64 offset)
{
    offset = std::max<qint64>(0, offset);
    if (offset == m_offset)
        return;
    m_offset = offset;
    clearBarState();
    rebuild();
}

// Bar and week ids belong to the period on show and must not carry over to another. The category
// pin is left alone, so it survives paging. Nothing is emitted here; the callers follow with
// rebuild().
void ScreenTimePageModel::clearBarState()
{
    m_selected.reset();
    m_hovered.reset();
    m_selectedWeek.reset();
    m_hoveredWeek.reset();
}

// Changes with range and offset, but not with selection, hover or new data for the same period.
QString ScreenTimePageModel::chartKey() const
{
    return rangeName(m_range) + QLatin1Char('-') + QString::number(m_offset);
}

QString ScreenTimePageModel::periodTitle() const
{
    return m_model.period.title(context());
}

QString ScreenTimePageModel::titleTooltip() const
{
    return m_offset != 0 ? QStringLiteral("Double-click to jump back to now") : periodTitle();
}

bool ScreenTimePageModel::loading() const
{
    return tracker().isLoading();
}

// The comparison is strict: a period that starts on or before the first stored day is the last one
// back. With a first day on Wednesday, the week that began on Monday ends the paging. No stored
// day, or a load under way, gives false.
bool ScreenTimePageModel::canGoBack() const
{
    if (loading())
        return false;
    const auto first = tracker().firstDayStart();
    return first && m_model.period.start > *first;
}

void ScreenTimePageModel::previous()
{
    if (canGoBack())
        setOffset(m_offset + 1);
}

void ScreenTimePageModel::next()
{
    if (canGoForward())
        setOffset(m_offset - 1);
}

void ScreenTimePageModel::jumpToNow()
{
    setOffset(0);
}

// The one place that replaces m_model. The period and the model share a single context, so a clock
// passing midnight halfway cannot split them.
void ScreenTimePageModel::rebuild()
{
    const STContext c = context();
    const STPeriod period = STPeriod::make(m_range, m_offset, c);
    ScreenTimeTracker* t = &tracker();
    const bool loading = t->isLoading();
    // While the tracker loads, a history without path or days answers instead. Its daysIn() still
    // gives an empty day per calendar day, so the model is built from a full set of days without
    // use.
    const screentime::History none({}, t->zone());
    // The function refers to locals of this method, so it may be called during make() but must not
    // be kept.
    m_model = STModel::make(
        period, [&](const QDateTime& a, const QDateTime& b) { return loading ? none.daysIn(a, b) : t->daysIn(a, b); },
        m_selected, m_selectedWeek, c);
    m_appUsage = m_model.appUsage();
    // The geometry turns pointer positions into bar indexes, so its count has to match the new
    // bars before changed() lets the view or the pointer use it.
    m_geometry.barCount = int(m_model.bars.size());
    computeHeadline();
    emit changed();
}

// Picks the headline by precedence: a focused bar, then the daily average of a week or month page,
// then the day's sum. It reads the finished model only, which lets hover and category changes call
// it without a rebuild().
void ScreenTimePageModel::computeHeadline()
{
    const auto focus = categoryFocus();
    // Hover goes before selection, so pointing at another bar previews it and leaving brings the
    // selected one back. The same holds for weeks.
    const std::optional<qint64> barFocus = m_hovered ? m_hovered : m_selected;
    const std::optional<qint64> weekFocus = m_hoveredWeek ? m_hoveredWeek : m_selectedWeek;
    auto value = [&](const STBar& bar) { return focus ? bar.segments.value(*focus, 0) : bar.total(); };
    // An id that matches no bar leaves this null, and the headline falls through to the average or
    // the sum. The pointer goes into m_model.bars, which must not change in this method.
    const STBar* focusedBar = nullptr;
    if (barFocus)
        for (const STBar& b : m_model.bars)
            if (b.id == *barFocus)
                focusedBar = &b;
    m_headlineTotal.reset();
    if (focusedBar) {
        m_headlineLabel = focusedBar->detail;
        m_headlineSeconds = value(*focusedBar);
    } else if (m_range != STRange::day) {
        const STWeekSpan* span = nullptr;
        if (weekFocus)
            for (const STWeekSpan& w : m_model.weeks)
                if (w.id == *weekFocus)
                    span = &w;
        double sum = 0;
        int active = 0;
        for (int i = 0; i < m_model.bars.size(); ++i) {
            if (span && !span->contains(i))
                continue;
            sum += value(m_model.bars.at(i));
            // A day counts as active by its whole use, even with a category in focus. Bars of
            // 7200, 0 and 3600 seconds average 10800 / 2 = 5400; if 1800 of them are social,
            // focusing that gives 1800 / 2 = 900.
            if (m_model.bars.at(i).total() > 0)
                ++active;
        }
        m_headlineSeconds = sum / (active == 0 ? 1 : active);
        m_headlineLabel = span ? span->detail + QStringLiteral(" · daily avg") : QStringLiteral("Daily average");
        if (sum > 0)
            m_headlineTotal = sum;
    } else {
        m_headlineLabel = periodTitle();
        m_headlineSeconds = focus ? m_model.categoryTotals().value(*focus, 0) : 0;
        if (!focus)
            for (const STBar& b : m_model.bars)
                m_headlineSeconds += b.total();
    }
    if (focus)
        m_headlineLabel += QStringLiteral(" · ") + categoryTitle(*focus);
    // Holds only for the current day's page with data and no focused bar, since a focused bar's
    // figure covers just part of the day.
    m_live = !focusedBar && m_range == STRange::day && m_offset == 0 && m_model.hasData();
}

QString ScreenTimePageModel::headlineTotal() const
{
    return m_headlineTotal ? st::formatDuration(*m_headlineTotal) + QStringLiteral(" total") : QString();
}

// A selection goes before the comparison, and hovering does not count as one. The comparison is
// held back while a category is in focus; with neither to show the text is empty.
QString ScreenTimePageModel::badge() const
{
    if (m_selected || m_selectedWeek)
        return QStringLiteral("clear");
    if (m_model.change && !categoryFocus())
        return QStringLiteral("change");
    return {};
}

// The sign is dropped: -0.25 and 0.25 both read "25%", so the direction cannot be told from this
// text. The finite check must come first, because casting NaN or infinity to an integer is
// undefined.
QString ScreenTimePageModel::badgeText() const
{
    if (!m_model.change || !std::isfinite(*m_model.change))
        return {};
    const qint64 percent = qint64(std::round(std::fabs(*m_model.change) * 100));
    return QString::asprintf("%lld", static_cast<long long>(percent)) + QStringLiteral("% vs ")
           + (m_range == STRange::month ? QStringLiteral("prev month") : QStringLiteral("prev week"));
}

QString ScreenTimePageModel::badgeTooltip() const
{
    return QStringLiteral("Daily average compared with the ")
           + (m_range == STRange::month ? QStringLiteral("month") : QStringLiteral("week")) + QStringLiteral(" before");
}

// NaN differs even from itself and would pass the equality test on each call, so it is refused by
// name. An unchanged width emits nothing, which keeps a view that reports its size after changed()
// from going round in circles.
void ScreenTimePageModel::setChartWidth(double width)
{
    if (!std::isfinite(width) || width == m_geometry.width)
        return;
    m_geometry.width = width;
    emit changed();
}

void ScreenTimePageModel::setChartHeight(double height)
{
    if (!std::isfinite(height) || height == m_geometry.height)
        return;
    m_geometry.height = height;
    emit changed();
}

// Gives one entry per bar, sized against the model's ceiling and the plot height. Hover and
// selection set only flags here; heights stay the same, and a focused category fades the other
// segments rather than removing them.
QVariantList ScreenTimePageModel::bars() const
{
    QVariantList out;
    std::optional<STWeekSpan> focusedWeek;
    const std::optional<qint64> weekFocus = m_hoveredWeek ? m_hoveredWeek : m_selectedWeek;
    for (const STWeekSpan& w : m_model.weeks)
        if (weekFocus && w.id == *weekFocus)
            focusedWeek = w;
    const auto focus = categoryFocus();
    const std::optional<qint64> barFocus = m_hovered ? m_hovered : m_selected;
    for (int i = 0; i < m_model.bars.size(); ++i) {
        const STBar& bar = m_model.bars.at(i);
        QVariantList segments;
        // Drawn top to bottom: other on top, productivity at the bottom.
        const auto parts = STChartGeometry::segments(bar, m_model.ceiling, m_geometry.plotHeight());
        for (auto it = parts.crbegin(); it != parts.crend(); ++it)
            segments.append(QVariantMap{{QStringLiteral("color"), categoryColor(it->first)},
                                        {QStringLiteral("height"), it->second},
                                        {QStringLiteral("faded"), focus && *focus != it->first}});
        const double h = STChartGeometry::columnHeight(bar.total(), m_model.ceiling, m_geometry.plotHeight());
        // The radius is capped at half the height and half the width so that opposite corners
        // cannot overlap: a column 4 high and 20 wide gets 2, one 60 high gets 3.5.
        out.append(QVariantMap{
            {QStringLiteral("id"), bar.id},
            {QStringLiteral("axisLabel"), bar.axisLabel},
            {QStringLiteral("detail"), bar.detail},
            {QStringLiteral("emphasized"), bar.emphasized},
            {QStringLiteral("labelStrong"), bar.emphasized || (barFocus && *barFocus == bar.id)},
            {QStringLiteral("height"), h},
            {QStringLiteral("gap"), STChartGeometry::segmentGap(int(parts.size()), h)},
            {QStringLiteral("radius"), std::min({h / 2, 3.5, m_geometry.barWidth() / 2})},
            {QStringLiteral("segments"), segments},
            {QStringLiteral("dimmed"), STChartGeometry::dimmed(bar.id, i, m_hovered, m_selected, focusedWeek)},
            {QStringLiteral("lifted"), m_hovered && *m_hovered == bar.id},
            {QStringLiteral("accessibleName"), bar.detail + QStringLiteral(", ") + st::formatDuration(bar.total())},
        });
    }
    return out;
}

QVariantList ScreenTimePageModel::weeks() const
{
    QVariantList out;
    const std::optional<qint64> weekFocus = m_hoveredWeek ? m_hoveredWeek : m_selectedWeek;
    const double slot = m_geometry.slot();
    for (const STWeekSpan& w : m_model.weeks) {
        bool emphasized = false;
        // The last index is inclusive; the second test keeps a span that reaches past the bars
        // from reading beyond them. One emphasized bar is enough to mark the week.
        for (int i = w.first; i <= w.last && i < m_model.bars.size(); ++i)
            emphasized = emphasized || m_model.bars.at(i).emphasized;
        const bool focused = weekFocus && *weekFocus == w.id;
        const bool selected = m_selectedWeek && *m_selectedWeek == w.id;
        // Positions follow from bar indexes: with slots 10 wide, bars 7 to 13 give x 70 and width
        // 70. The selected fill goes before the focused one.
        out.append(QVariantMap{
            {QStringLiteral("id"), w.id},
            {QStringLiteral("x"), w.first * slot},
            {QStringLiteral("width"), (w.last - w.first + 1) * slot},
            {QStringLiteral("label"), w.label},
            {QStringLiteral("tooltip"), QStringLiteral("Week of ") + w.detail},
            {QStringLiteral("strong"), focused || emphasized},
            {QStringLiteral("fill"), selected ? 0.14 : (focused ? 0.07 : 0.0)},
        });
    }
    return out;
}

// y grows downwards, so the fraction is turned round: on a plot 90 high, 1 lies at 0, 0.5 at 45
// and the base line at 90.
QVariantList ScreenTimePageModel::grid() const
{
    QVariantList out;
    for (const STGridLine& g : m_model.grid)
        out.append(QVariantMap{{QStringLiteral("y"), (1 - g.fraction) * m_geometry.plotHeight()},
                               {QStringLiteral("label"), g.label},
                               {QStringLiteral("base"), g.fraction == 0}});
    return out;
}

// Lists the background bands in the order weeks, then bars, with the selected before the hovered
// in each pair.
QVariantList ScreenTimePageModel::bands() const
{
    QVariantList out;
    const double slot = m_geometry.slot();
    auto addWeek = [&](std::optional<qint64> id, double opacity) {
        if (!id)
            return;
        // One unit is left free at either side, so neighbouring weeks do not touch: slots 10 wide
        // and bars 7 to 13 give x 71 and width 68.
        for (const STWeekSpan& w : m_model.weeks)
            if (w.id == *id)
                out.append(QVariantMap{{QStringLiteral("x"), w.first * slot + 1},
                                       {QStringLiteral("width"), std::max(0.0, (w.last - w.first + 1) * slot - 2)},
                                       {QStringLiteral("opacity"), opacity}});
    };
    addWeek(m_selectedWeek, 0.08);
    // When the hovered week is the selected one, a second band would add its opacity to the first.
    // The bars below follow the same rule.
    if (m_hoveredWeek != m_selectedWeek)
        addWeek(m_hoveredWeek, 0.04);
    auto addBar = [&](std::optional<qint64> id, double opacity) {
        if (!id)
            return;
        for (int i = 0; i < m_model.bars.size(); ++i)
            if (m_model.bars.at(i).id == *id) {
                // The band reaches 4 past the bar on both sides but stays 2 narrower than the
                // slot. A bar of 12 in a slot of 18 gives min(20, 16) = 16, and for index 2 an x
                // of 1 + 36 = 37.
                const double width = std::max(0.0, std::min(m_geometry.barWidth() + 8, slot - 2));
                out.append(QVariantMap{{QStringLiteral("x"), (slot - width) / 2 + i * slot},
                                       {QStringLiteral("width"), width},
                                       {QStringLiteral("opacity"), opacity}});
            }
    };
    addBar(m_selected, 0.10);
    if (m_hovered != m_selected)
        addBar(m_hovered, 0.05);
    return out;
}

// -1 means there is no line to draw, and the same test keeps a ceiling of 0 out of the division.
// An average above the ceiling is held at the top edge. With a ceiling of 4 hours, an average of 1
// hour and a plot 80 high, y is 60.
double ScreenTimePageModel::averageY() const
{
    if (!m_model.average || m_model.ceiling <= 0)
        return -1;
    return (1 - std::min(*m_model.average / m_model.ceiling, 1.0)) * m_geometry.plotHeight();
}

QVariantList ScreenTimePageModel::legend() const
{
    QVariantList out;
    const auto totals = m_model.categoryTotals();
    const auto focus = categoryFocus();
    for (ScreenTimeCategory c : allScreenTimeCategories) {
        const double s = totals.value(c, 0);
        // Written as a negation so that NaN is skipped along with 0. Categories keep their fixed
        // order here, unlike the sorted rows of categoryRows().
        if (!(s > 0))
            continue;
        out.append(QVariantMap{
            {QStringLiteral("name"), categoryName(c)},
            {QStringLiteral("title"), categoryTitle(c)},
            {QStringLiteral("shortTitle"), categoryShortTitle(c)},
            {QStringLiteral("color"), categoryColor(c)},
            {QStringLiteral("focused"), focus && *focus == c},
            {QStringLiteral("pinned"), m_pinned && *m_pinned == c},
            {QStringLiteral("tooltip"), categoryTitle(c) + QStringLiteral(": ") + st::formatDuration(s)},
        });
    }
    return out;
}

void ScreenTimePageModel::setShowCategories(bool show)
{
    if (show == m_showCategories)
        return;
    m_showCategories = show;
    emit changed();
}

// Filters on the call and keeps the order of m_appUsage, so a change of category needs no new
// model.
QList<STAppUsage> ScreenTimePageModel::filteredApps() const
{
    const auto focus = categoryFocus();
    if (!focus)
        return m_appUsage;
    QList<STAppUsage> out;
    for (const STAppUsage& a : m_appUsage)
        if (a.category == *focus)
            out.append(a);
    return out;
}

int ScreenTimePageModel::topAppCount() const
{
    return int(std::min<qsizetype>(filteredApps().size(), 6));
}

QVariantList ScreenTimePageModel::apps() const
{
    QVariantList out;
    const QList<STAppUsage> list = filteredApps();
    // The first entry serves as the full-length bar, so appUsage() has to put the largest first.
    // After filtering, the measure is the largest of that category: 3600 and 900 seconds give 1
    // and 0.25.
    const double most = list.isEmpty() ? 1.0 : list.first().seconds;
    for (int i = 0; i < list.size(); ++i) {
        const STAppUsage& a = list.at(i);
        const QString name = singleLineLabel(a.name);
        out.append(QVariantMap{
            {QStringLiteral("id"), a.id},
            {QStringLiteral("name"), name},
            {QStringLiteral("time"), st::formatDuration(a.seconds)},
            {QStringLiteral("seconds"), a.seconds},
            {QStringLiteral("fraction"), most > 0 ? a.seconds / most : 0.0},
            {QStringLiteral("color"), categoryColor(a.category)},
            {QStringLiteral("rank"), i},
            {QStringLiteral("icon"), iconSource(a.id)},
            {QStringLiteral("tooltip"), QStringLiteral("Open ") + name + QStringLiteral(" · ") + categoryTitle(a.category)},
            {QStringLiteral("accessibleName"), name + QStringLiteral(", ") + st::formatDuration(a.seconds)},
        });
    }
    return out;
}

// Adds up the unfiltered m_appUsage, so focusing a category marks its row and leaves the others in
// place. The first sorted row must be the largest, as it sets the scale of the fractions.
QVariantList ScreenTimePageModel::categoryRows() const
{
    QMap<ScreenTimeCategory, double> totals;
    for (const STAppUsage& a : m_appUsage)
        totals[a.category] += a.seconds;
    const auto sorted = sortedCategoryTotals(totals);
    const double most = sorted.isEmpty() ? 1.0 : sorted.first().second;
    const auto focus = categoryFocus();
    QVariantList out;
    for (int i = 0; i < sorted.size(); ++i) {
        const auto& [c, s] = sorted.at(i);
        out.append(QVariantMap{
            {QStringLiteral("name"), categoryName(c)},
            {QStringLiteral("title"), categoryTitle(c)},
            {QStringLiteral("symbol"), categorySymbol(c)},
            {QStringLiteral("color"), categoryColor(c)},
            {QStringLiteral("time"), st::formatDuration(s)},
            {QStringLiteral("fraction"), most > 0 ? s / most : 0.0},
            {QStringLiteral("rank"), i},
            {QStringLiteral("focused"), focus && *focus == c},
        });
    }
    return out;
}

QList<STStatTile> ScreenTimePageModel::statTiles() const
{
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    return tindral::statTiles(m_model.scopeDays, context());
}

QVariantList ScreenTimePageModel::tiles() const
{
    QVariantList out;
    for (const STStatTile& t : statTiles())
        out.append(QVariantMap{{QStringLiteral("icon"), t.icon},
                               {QStringLiteral("title"), t.title},
                               {QStringLiteral("value"), t.value},
                               {QStringLiteral("numeric"), t.numeric},
                               {QStringLiteral("sub"), t.sub}});
    return out;
}

// The geometry answers with a bar index, while the state holds ids, so the index is translated
// through m_model.bars. Pointer moves within the same target return early and cost neither a new
// headline nor a signal.
void ScreenTimePageModel::hoverChart(double x, double y)
{
    const auto target = m_geometry.hover(x, y, m_model.weeks);
    std::optional<qint64> bar;
    if (target.bar)
        bar = m_model.bars.at(*target.bar).id;
    if (bar == m_hovered && target.week == m_hoveredWeek)
        return;
    m_hovered = bar;
    m_hoveredWeek = target.week;
    computeHeadline();
    emit changed();
}

void ScreenTimePageModel::leaveChart()
{
    if (!m_hovered && !m_hoveredWeek)
        return;
    m_hovered.reset();
    m_hoveredWeek.reset();
    computeHeadline();
    emit changed();
}

// Where the geometry reports a week, it goes before a bar. Both taps work as toggles.
void ScreenTimePageModel::clickChart(double x, double y)
{
    const auto target = m_geometry.click(x, y, m_model.weeks);
    if (target.week)
        tapWeek(*target.week);
    else if (target.bar)
        tapBar(m_model.bars.at(*target.bar).id);
}

// A second tap on the same bar clears it. A selected week stays, so a bar and a week can be
// selected together. The model takes the selection as input, hence the full rebuild().
void ScreenTimePageModel::tapBar(qint64 id)
{
    if (m_selected == id)
        m_selected.reset();
    else
        m_selected = id;
    rebuild();
}

void ScreenTimePageModel::tapWeek(qint64 id)
{
    if (m_selectedWeek == id)
        m_selectedWeek.reset();
    else
        m_selectedWeek = id;
    // The bar selection is dropped whether the week was just chosen or released, so a week tap
    // does not leave an earlier bar in charge of the headline.
    m_selected.reset();
    rebuild();
}

void ScreenTimePageModel::clearSelection()
{
    m_selected.reset();
    m_selectedWeek.reset();
    rebuild();
}

// Pins the category, or releases it when it is already pinned. Names that are no category are
// ignored. The model holds the figures of all categories, so a new headline is enough.
void ScreenTimePageModel::clickCategory(const QString& name)
{
    const auto c = categoryNamed(name);
    if (!c)
        return;
    if (m_pinned == c)
        m_pinned.reset();
    else
        m_pinned = c;
    computeHeadline();
    emit changed();
}

void ScreenTimePageModel::enterCategory(const QString& name)
{
    const auto c = categoryNamed(name);
    if (!c || m_hoveredCategory == c)
        return;
    m_hoveredCategory = c;
    computeHeadline();
    emit changed();
}

void ScreenTimePageModel::exitCategory(const QString& name)
{
    const auto c = categoryNamed(name);
    // Only the chip that is still hovered lets go: a late exit of the previous chip leaves
    // the new one alone.
    if (!c || m_hoveredCategory != c)
        return;
    m_hoveredCategory.reset();
    computeHeadline();
    emit changed();
}

// Tries to bring the application forward first, and goes on to launching only when that fails, so
// a running one is not started again. False means that neither worked.
bool ScreenTimePageModel::openApp(const QString& id)
{
    if (id.isEmpty())
        return false;
    if (FrontmostApplication::shared().activate(id))
        return true;
    // Only an application the registry finds in the application folders is started, from its
    // entry's Exec as an argument list; nothing the history names is ever run as it stands.
    if (!ApplicationRegistry::shared().application(id))
        return false;
    return ApplicationRegistry::shared().launch(id);
}

} // namespace tindral
