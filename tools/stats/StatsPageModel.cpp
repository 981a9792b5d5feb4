/*
 * Turns the system snapshot, the energy consumers, the power history and the battery reading into
 * the texts, colours, paths and maps that the view binds to. The getters compute from those
 * sources on each read, and a single changed() signal makes the view read them again. What the
 * model itself keeps is small: the selected metric, the chart size, the hovered sample, the slide
 * counter with the series it was judged against, and a cache of application ids. Sampling follows
 * two independent pairs of calls, appear() with disappear() and energyShown() with energyHidden(),
 * and the destructor closes whichever is still open.
 */
#include "StatsPageModel.h"

#include "EnergyUsageMonitor.h"
#include "PowerHistory.h"
#include "StatsFormat.h"
#include "platform/ApplicationRegistry.h"
#include "platform/DesktopTools.h"
#include "platform/FrontmostApplication.h"
#include "platform/FullscreenWindows.h"
#include "platform/OutsideText.h"
#include "platform/PowerMonitor.h"

#include <QLocale>
#include <QPointF>
#include <cmath>

#include <unistd.h>

namespace tindral {

using namespace statsrules;
using namespace statsformat;

// The four nulls make the main constructor pick the shared sources.
StatsPageModel::StatsPageModel(QObject* parent) : StatsPageModel(nullptr, nullptr, nullptr, nullptr, parent) {}

// The sources are held as plain pointers and not owned. The destructor may still call stop() and
// removeLiveViewer() on them, so they must outlive the model.
StatsPageModel::StatsPageModel(SystemStatsMonitor* stats, EnergyUsageMonitor* energy, PowerHistory* history,
                               PowerMonitor* power, QObject* parent)
    : QObject(parent), m_stats(stats ? stats : &SystemStatsMonitor::shared()),
      m_energy(energy ? energy : &EnergyUsageMonitor::shared()), m_history(history ? history : &PowerHistory::shared()),
      m_power(power ? power : &PowerMonitor::shared())
{
    // Gives snapshotChanged() a series to compare the first new snapshot with.
    m_lastHistory = statsrules::history(m_metric, snapshot());
    // The three tools are looked up once per model, because the cards are rebuilt on every change.
    // A tool installed later shows up with the next model.
    m_hasDiskTool = !desktoptools::command(desktoptools::Tool::diskUsage).isEmpty();
    m_hasPowerTool = !desktoptools::command(desktoptools::Tool::powerSettings).isEmpty();
    m_hasMonitorTool = !desktoptools::command(desktoptools::Tool::systemMonitor).isEmpty();
    // Snapshots pass through snapshotChanged(), which must update the slide counter before the
    // view reads it. The other sources have nothing to update and go straight to changed().
    connect(m_stats, &SystemStatsMonitor::snapshotChanged, this, &StatsPageModel::snapshotChanged);
    connect(m_energy, &EnergyUsageMonitor::consumersChanged, this, &StatsPageModel::changed);
    connect(m_energy, &EnergyUsageMonitor::stateChanged, this, &StatsPageModel::changed);
    connect(m_history, &PowerHistory::hoursChanged, this, &StatsPageModel::changed);
    connect(m_history, &PowerHistory::currentWattsChanged, this, &StatsPageModel::changed);
    connect(m_power, &PowerMonitor::changed, this, &StatsPageModel::changed);
}

// Gives back what a view that went away without its closing calls still holds. Both calls do
// nothing when their part is already hidden.
StatsPageModel::~StatsPageModel()
{
    energyHidden();
    disappear();
}

const SystemSnapshot& StatsPageModel::snapshot() const
{
    return m_stats->snapshot();
}

// The flag makes repeated calls harmless, so each start() of the sampler is matched by one stop()
// from disappear().
void StatsPageModel::appear()
{
    if (m_shown)
        return;
    m_shown = true;
    m_stats->start();
}

void StatsPageModel::disappear()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_stats->stop();
    clearHover();   // the next showing starts with nothing hovered, as a new page does
}

// Starts the energy monitor and registers a live viewer, which takes the history's period from 60
// s to 3 s. The history counts its viewers, so a second registration without a matching removal
// would keep it at 3 s; m_energyShown prevents that.
void StatsPageModel::energyShown()
{
    if (m_energyShown)
        return;
    m_energyShown = true;
    m_energy->start();
    m_history->addLiveViewer();
}

void StatsPageModel::energyHidden()
{
    if (!m_energyShown)
        return;
    m_energyShown = false;
    m_energy->stop();
    m_history->removeLiveViewer();
}

// Compares the new series with the previous one before replacing it, and raises the slide counter
// when slides() says the chart moved on. The counter has to change before changed() goes out,
// since the view reads slideCount in response.
void StatsPageModel::snapshotChanged()
{
    const QList<double> h = statsrules::history(m_metric, snapshot());
    if (slides(m_lastHistory, h))
        ++m_slides;
    m_lastHistory = h;
    emit changed();
}

// An unknown key or the metric already selected is ignored, without a signal.
void StatsPageModel::selectMetric(const QString& key)
{
    const auto m = metricFromKey(key);
    if (!m || *m == m_metric)
        return;
    m_metric = *m;
    // Re-seeded from the new metric; otherwise the next snapshot would be compared with the series
    // of another metric and could count a slide that did not happen.
    m_lastHistory = statsrules::history(m_metric, snapshot());
    emit changed();
}

// An unchanged width returns early, so a view that writes its size back on changed() does not
// loop. A negative width becomes 0, and a non-finite one leaves the old width in place.
void StatsPageModel::setChartWidth(double w)
{
    if (!std::isfinite(w) || w == m_geometry.width)
        return;
    m_geometry.width = std::max(w, 0.0);
    emit changed();
}

void StatsPageModel::setChartHeight(double h)
{
    if (!std::isfinite(h) || h == m_geometry.height)
        return;
    m_geometry.height = std::max(h, 0.0);
    emit changed();
}

// Returns a copy of the stored size with the ceiling worked out for the selected metric and the
// current snapshot. Code that turns a value into a y coordinate must start from this copy, as the
// ceiling in m_geometry is not kept up to date.
ChartGeometry StatsPageModel::geometry() const
{
    ChartGeometry g = m_geometry;
    g.ceiling = statsrules::ceiling(m_metric, snapshot());
    return g;
}

// Signals when the hovered sample changes, not on each pointer move: every changed() makes the
// view read all its properties again.
void StatsPageModel::hoverAt(double x)
{
    const auto i = geometry().hoverIndex(x, int(statsrules::history(m_metric, snapshot()).size()));
    if (i == m_hover)
        return;
    m_hover = i;
    emit changed();
}

void StatsPageModel::clearHover()
{
    if (!m_hover)
        return;
    m_hover.reset();
    emit changed();
}

// Builds one map per tile in the fixed order CPU, memory, network. Network has no ring, so its
// "fraction" is to be read together with "ring".
QVariantList StatsPageModel::tiles() const
{
    QVariantList out;
    for (Metric m : {Metric::cpu, Metric::memory, Metric::network}) {
        const MetricInfo info = metricInfo(m);
        const Tile t = tile(m, snapshot());
        out.append(QVariantMap{{QStringLiteral("key"), metricKey(m)},
                               {QStringLiteral("title"), info.title},
                               {QStringLiteral("symbol"), info.symbol},
                               {QStringLiteral("color"), info.color},
                               {QStringLiteral("value"), t.value},
                               {QStringLiteral("detail"), t.detail},
                               {QStringLiteral("pulses"), t.pulses},
                               {QStringLiteral("ring"), m != Metric::network},
                               {QStringLiteral("fraction"), t.ringFraction},
                               {QStringLiteral("inActive"), t.inActive},
                               {QStringLiteral("outActive"), t.outActive},
                               {QStringLiteral("selected"), m == m_metric},
                               {QStringLiteral("accessibleName"), info.title + QLatin1Char(' ') + t.value
                                                                     + QStringLiteral(", ") + t.detail}});
    }
    return out;
}

QString StatsPageModel::chartTitle() const
{
    return (metricInfo(m_metric).title + QStringLiteral(" history")).toUpper();
}

QString StatsPageModel::chartTint() const
{
    return metricInfo(m_metric).color;
}

QString StatsPageModel::readout() const
{
    return statsrules::readout(m_metric, snapshot(), m_hover);
}

// A line needs two points, so with fewer the curve and area paths stay empty.
bool StatsPageModel::collecting() const
{
    return statsrules::history(m_metric, snapshot()).size() < 2;
}

QString StatsPageModel::curvePath() const
{
    return collecting() ? QString() : geometry().curvePath(statsrules::history(m_metric, snapshot()));
}

QString StatsPageModel::areaPath() const
{
    return collecting() ? QString() : geometry().areaPath(statsrules::history(m_metric, snapshot()));
}

// The second curve exists for the network metric alone, and waits until both series have two
// points. It uses the same geometry() as the main curve, so the two share one ceiling and their
// heights can be compared.
QString StatsPageModel::secondaryPath() const
{
    if (m_metric != Metric::network || snapshot().netOutHistory.size() < 2 || collecting())
        return {};
    return geometry().curvePath(snapshot().netOutHistory);
}

// The newest sample is the last one, at index size - 1. An empty series gives the point (0, 0), so
// the view should not take that as a real position.
QPointF StatsPageModel::endPoint() const
{
    const QList<double> h = statsrules::history(m_metric, snapshot());
    if (h.isEmpty())
        return {};
    const ChartGeometry g = geometry();
    return {g.x(int(h.size()) - 1, int(h.size())), g.y(h.last())};
}

QPointF StatsPageModel::hoverPoint() const
{
    const QList<double> h = statsrules::history(m_metric, snapshot());
    // The hover index survives a change of metric or of series length, so it is checked against
    // the current series before use.
    if (!m_hover || *m_hover >= h.size())
        return {};
    const ChartGeometry g = geometry();
    return {g.x(*m_hover, int(h.size())), g.y(h.at(*m_hover))};
}

QVariantList StatsPageModel::cores() const
{
    QVariantList out;
    const QList<double>& cores = snapshot().cores;
    for (int i = 0; i < cores.size(); ++i) {
        // Non-finite loads count as 0 and the rest are held to 0..1, so a reading of 1.02 shows as
        // "100%". "hot" starts above 0.85, not at it.
        const double v = std::isfinite(cores.at(i)) ? std::clamp(cores.at(i), 0.0, 1.0) : 0;
        out.append(QVariantMap{{QStringLiteral("fraction"), v},
                               {QStringLiteral("hot"), v > 0.85},
                               {QStringLiteral("help"), QStringLiteral("Core %1: ").arg(i + 1) + percentText(v)},
                               {QStringLiteral("pill"), QStringLiteral("Core %1 · ").arg(i + 1) + percentText(v)}});
    }
    return out;
}

// Byte counts go out as doubles, the number type of QML; they stay exact up to 2^53.
QVariantList StatsPageModel::memorySegments() const
{
    QVariantList out;
    for (const MemorySegment& s : statsrules::memorySegments(snapshot()))
        out.append(QVariantMap{{QStringLiteral("label"), s.label},
                               {QStringLiteral("bytes"), double(s.bytes)},
                               {QStringLiteral("color"), s.color},
                               {QStringLiteral("text"), s.label + QLatin1Char(' ') + gigabytesText(s.bytes)}});
    return out;
}

// At least 1, so a view that divides segment bytes by it gets a number even while the total is 0.
double StatsPageModel::memoryTotal() const
{
    return std::max(double(snapshot().memoryTotal), 1.0);
}

QString StatsPageModel::downText() const
{
    return QStringLiteral("Down ") + rateText(snapshot().netIn);
}

QString StatsPageModel::upText() const
{
    return QStringLiteral("Up ") + rateText(snapshot().netOut);
}

QString StatsPageModel::peakText() const
{
    double peak = 0;
    // Non-finite samples are skipped: an infinite one would win the maximum, and rateText() would
    // then print the peak as "0 B/s".
    for (double v : snapshot().netInHistory)
        if (std::isfinite(v))
            peak = std::max(peak, v);
    return QStringLiteral("Peak ↓ ") + rateText(peak);
}

QVariantMap StatsPageModel::diskCard() const
{
    const Disk d = statsrules::disk(snapshot());
    return {{QStringLiteral("read"), d.read},
            {QStringLiteral("free"), d.freeText},
            {QStringLiteral("percent"), d.percent},
            {QStringLiteral("fraction"), d.fraction},
            {QStringLiteral("tint"), d.tint},
            {QStringLiteral("help"), QStringLiteral("Open disk usage")},
            {QStringLiteral("canOpen"), m_hasDiskTool}};
}

// Whether there is a battery comes from the snapshot, while its charge and charging state are read
// from the power monitor at the time of the call. Without a battery the map has no "level",
// "fraction" or "detail", so the view must test "present" first.
QVariantMap StatsPageModel::batteryCard() const
{
    const bool canOpen = m_hasPowerTool;
    const std::optional<BatteryHealth>& battery = snapshot().battery;
    if (!battery)
        return {{QStringLiteral("present"), false},
                {QStringLiteral("symbol"), QStringLiteral("powerplug")},
                {QStringLiteral("title"), QStringLiteral("Power")},
                {QStringLiteral("tint"), colors::green},
                {QStringLiteral("pulsing"), false},
                {QStringLiteral("help"), QStringLiteral("Open power settings")},
                {QStringLiteral("canOpen"), canOpen}};
    const PowerReading r = m_power->read();
    const BatteryInfo& info = r.info;
    // The capacity is in percent, hence the divisions by 100 below: 80 gives the text "80%" and
    // the fraction 0.8. The fraction is clamped, the text is not.
    const double level = std::isfinite(info.currentCapacity) ? info.currentCapacity : 0;
    return {{QStringLiteral("present"), true},
            {QStringLiteral("symbol"), levelSymbol(info.isCharging, level)},
            {QStringLiteral("title"), info.isCharging ? QStringLiteral("Charging")
                                      : info.isPluggedIn ? QStringLiteral("Plugged in")
                                                         : QStringLiteral("Battery")},
            {QStringLiteral("tint"), levelTint(info.isCharging, level, info.isInLowPowerMode)},
            {QStringLiteral("pulsing"), info.isCharging},
            {QStringLiteral("level"), percentText(level / 100)},
            {QStringLiteral("fraction"), std::clamp(level / 100, 0.0, 1.0)},
            {QStringLiteral("detail"), batteryDetail(*battery)},
            {QStringLiteral("help"), QStringLiteral("Open power settings")},
            {QStringLiteral("canOpen"), canOpen}};
}

QVariantMap StatsPageModel::systemCard() const
{
    const ThermalInfo t = thermalInfo(snapshot().thermal);
    return {{QStringLiteral("uptime"), durationText(snapshot().uptime)},
            {QStringLiteral("label"), t.label},
            {QStringLiteral("symbol"), t.symbol},
            {QStringLiteral("tint"), t.color},
            {QStringLiteral("pulsing"), t.pulsing},
            {QStringLiteral("help"), QStringLiteral("Open the system monitor")},
            {QStringLiteral("canOpen"), m_hasMonitorTool}};
}

// Returns the first desktop id of the process that the registry knows, or an empty string. Answers
// are cached by pid, empty ones included, because energyCard() asks for each row on every rebuild.
QString StatsPageModel::applicationId(qint64 pid) const
{
    // Process ids are positive 32-bit numbers on Linux; anything else is refused before the lookup
    // and is not cached.
    if (pid <= 0 || pid > std::numeric_limits<qint32>::max())
        return {};
    const auto cached = m_appIds.constFind(pid);
    if (cached != m_appIds.cend())
        return *cached;
    QString found;
    for (const QString& id : processApplicationIds(pid))
        if (ApplicationRegistry::shared().application(id)) {
            found = id;
            break;
        }
    // Keeps the cache small by emptying it whole once it holds more than 256 entries. The `cached`
    // iterator is invalid after this, but `found` is a string of its own.
    if (m_appIds.size() > 256)
        m_appIds.clear();
    m_appIds.insert(pid, found);
    return found;
}

// Combines the consumers, the current watts and the plugged-in state into the card, then adds to
// each row what the view needs to draw it and to switch to it.
QVariantMap StatsPageModel::energyCard() const
{
    const PowerReading r = m_power->read();
    // Without a good reading the machine counts as plugged in.
    const bool pluggedIn = r.status == PowerReading::Status::ok ? r.info.isPluggedIn : true;
    // Worked out at the first call and kept for the life of the process, so a later change of the
    // environment variable has no effect.
    static const QString refusal = statsrules::helperRefusal(::geteuid(), qgetenv("TINDRAL_TESTING") == "1");
    const Energy e = statsrules::energy(m_energy->consumers(), m_energy->loaded(), m_energy->available(),
                                        m_history->currentWatts(), pluggedIn, refusal);
    QVariantList rows;
    for (const EnergyRow& row : e.rows) {
        const QString id = applicationId(row.app.pid);
        // Names and paths come from other processes, so they are reduced to a single line before
        // they reach the view.
        const QString name = singleLineText(row.app.name);
        rows.append(QVariantMap{{QStringLiteral("name"), name},
                                {QStringLiteral("path"), singleLineText(row.app.path)},
                                {QStringLiteral("figure"), row.figure},
                                {QStringLiteral("share"), row.share},
                                {QStringLiteral("shareText"), row.shareText},
                                {QStringLiteral("color"), row.color},
                                {QStringLiteral("isApp"), !id.isEmpty()},
                                {QStringLiteral("icon"), id.isEmpty() ? QString() : QStringLiteral("image://appicon/") + id},
                                {QStringLiteral("help"), id.isEmpty() ? singleLineText(row.app.path)
                                                                      : QStringLiteral("Switch to ") + name},
                                {QStringLiteral("accessibleName"),
                                 name + QStringLiteral(", ")
                                     + (e.reportsWatts ? wattsText(row.app.watts)
                                                       : QString::number(roundedWhole(row.app.cpu)) + QStringLiteral(" percent CPU"))}});
    }
    QVariantMap card{{QStringLiteral("headline"), e.headline},
                     {QStringLiteral("caption"), e.caption},
                     {QStringLiteral("rows"), rows},
                     {QStringLiteral("message"), e.message}};
    // The "chip" key is left out when there is nothing to compare, for instance with under 30
    // minutes of samples on either day. The view must allow for its absence.
    if (const auto chip = comparisonChip(m_history->changeVersusYesterday(Scheduler::shared().wallNow())))
        card.insert(QStringLiteral("chip"), QVariantMap{{QStringLiteral("up"), chip->up},
                                                        {QStringLiteral("text"), chip->text},
                                                        {QStringLiteral("tint"), chip->tint}});
    return card;
}

// Looks the index up in the consumer list itself, not in the rows made by energyCard(), so those
// rows must keep the list's order. Returns false for a row that is not an installed application.
bool StatsPageModel::activateRow(int index)
{
    const QList<EnergyConsumer>& consumers = m_energy->consumers();
    // At most the first three consumers can be activated, and fewer if the list is shorter: with
    // two, index 2 is refused.
    if (index < 0 || index >= std::min<int>(int(consumers.size()), 3))
        return false;
    const qint64 pid = consumers.at(index).pid;
    if (applicationId(pid).isEmpty())
        return false;
    return FrontmostApplication::shared().activate(pid);
}

QVariantMap StatsPageModel::peakCard() const
{
    // Read once, so the grid, the headline and the weekly average refer to the same moment even
    // around midnight.
    const QDateTime now = Scheduler::shared().wallNow();
    const QDate today = now.toLocalTime().date();
    const QList<QDate> days = lastSevenDays(today);
    const auto grid = bucketAverages(*m_history, days);
    // The busiest cell sets the scale for the opacity of the others. It stays 0 when no cell has a
    // value, and cellOpacity() is then given that 0.
    double maximum = 0;
    for (const auto& row : grid)
        for (const auto& v : row)
            if (v && std::isfinite(*v))
                maximum = std::max(maximum, *v);
    QVariantList rows;
    // The grid is indexed by time bucket first and day second, so each row is one bucket across
    // the seven days.
    for (int b = 0; b < grid.size(); ++b) {
        QVariantList cells;
        for (int d = 0; d < days.size(); ++d)
            cells.append(QVariantMap{{QStringLiteral("hasValue"), grid[b][d].has_value()},
                                     {QStringLiteral("opacity"), cellOpacity(grid[b][d], maximum)},
                                     {QStringLiteral("help"), cellHelpText(days[d], b, grid[b][d])}});
        // Wrapped in a QVariant on purpose: appending the list directly would add its cells one by
        // one and flatten the grid.
        rows.append(QVariant(cells));
    }
    QVariantList labels;
    for (const QDate& d : days)
        labels.append(QVariantMap{{QStringLiteral("text"), QLocale().dayName(d.dayOfWeek(), QLocale::ShortFormat)},
                                  {QStringLiteral("today"), d == today}});
    const Headline h = peakHeadline(m_history->peakWindowStart(now));
    // The summary covers the last 604800 s, seven times 24 hours, rather than the calendar days of
    // the grid. The end of the range is exclusive, so one second is added to take in an hour that
    // starts exactly now; under 60 s of samples there is no average.
    return {{QStringLiteral("headline"), h.value},
            {QStringLiteral("caption"), h.caption},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("days"), labels},
            {QStringLiteral("summary"), weekSummaryText(m_history->averageWatts(now.addSecs(-604800), now.addSecs(1), 60))}};
}

// The result of opening is not reported back; the card's "canOpen" tells the view beforehand
// whether a tool was found. The two methods below work the same way.
void StatsPageModel::openDisk()
{
    desktoptools::open(desktoptools::Tool::diskUsage);
}

void StatsPageModel::openPower()
{
    desktoptools::open(desktoptools::Tool::powerSettings);
}

void StatsPageModel::openSystemMonitor()
{
    desktoptools::open(desktoptools::Tool::systemMonitor);
}

} // namespace tindral
