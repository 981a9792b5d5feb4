/*
 * Turns a system snapshot, a list of energy consumers and a power history into the texts, colours,
 * fractions and SVG paths of a statistics page. No function keeps results between calls, so their
 * order doesn't matter. For a chart, history() picks the samples, ceiling() gives a scale to put
 * into a ChartGeometry, and the geometry maps samples to points for curvePath() and areaPath().
 * hoverIndex() goes the other way, from a pointer position to the index that readout() words.
 * Missing values travel as empty optionals and end as placeholder text or a faint cell.
 */
#include "StatsRules.h"

#include "PowerHistory.h"
#include "StatsFormat.h"
#include "platform/ByteCountText.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tindral::statsrules {

using namespace statsformat;

// Inverse of metricKey(), so both must use the same strings. The match is case-sensitive: "CPU"
// gives nullopt.
std::optional<Metric> metricFromKey(const QString& key)
{
    if (key == QLatin1String("cpu"))
        return Metric::cpu;
    if (key == QLatin1String("memory"))
        return Metric::memory;
    if (key == QLatin1String("network"))
        return Metric::network;
    return std::nullopt;
}

QString metricKey(Metric m)
{
    switch (m) {
    case Metric::cpu: return QStringLiteral("cpu");
    case Metric::memory: return QStringLiteral("memory");
    case Metric::network: return QStringLiteral("network");
    }
    return {};
}

MetricInfo metricInfo(Metric m)
{
    switch (m) {
    case Metric::cpu: return {QStringLiteral("CPU"), QStringLiteral("cpu"), colors::blue};
    case Metric::memory: return {QStringLiteral("Memory"), QStringLiteral("memorychip"), colors::green};
    case Metric::network: return {QStringLiteral("Network"), QStringLiteral("arrow.up.arrow.down"), colors::orange};
    }
    return {};
}

QString gigabytesText(quint64 bytes)
{
    return QString::asprintf("%.1f GB", double(bytes) / double(1ull << 30));
}

Tile tile(Metric m, const SystemSnapshot& s)
{
    Tile t;
    switch (m) {
    case Metric::cpu:
        t.value = percentText(s.cpu);
        t.detail = s.cores.isEmpty() ? QStringLiteral("All cores") : QString::number(s.cores.size()) + QStringLiteral(" cores");
        // Tested on the raw load: NaN gives false, and exactly 0.85 doesn't pulse yet.
        t.pulses = s.cpu > 0.85;
        // A non-finite load becomes 0, so neither the ring nor the roll key carries NaN.
        t.ringFraction = std::isfinite(s.cpu) ? s.cpu : 0;
        t.rollKey = t.ringFraction;
        break;
    case Metric::memory:
        t.value = gigabytesText(s.memoryUsed);
        t.detail = QStringLiteral("of ") + gigabytesText(s.memoryTotal);
        t.pulses = s.memoryFraction() > 0.9;
        t.ringFraction = s.memoryFraction();
        t.rollKey = t.ringFraction;
        break;
    case Metric::network:
        t.value = QStringLiteral("↓ ") + rateText(s.netIn);
        t.detail = QStringLiteral("↑ ") + rateText(s.netOut);
        // Bytes per second with a strict limit: 50,000 is still inactive.
        t.inActive = s.netIn > 50000;
        t.outActive = s.netOut > 50000;
        t.rollKey = std::isfinite(s.netIn) ? s.netIn : 0;
        break;
    }
    return t;
}

QList<double> history(Metric m, const SystemSnapshot& s)
{
    switch (m) {
    case Metric::cpu: return s.cpuHistory;
    case Metric::memory: return s.memoryHistory;
    case Metric::network: return s.netInHistory;
    }
    return {};
}

double ceiling(Metric m, const SystemSnapshot& s)
{
    if (m != Metric::network)
        return 1.0;
    // Both directions share one scale, so their curves can be compared. A peak of 100,000 gives
    // 115,000; 50,000 gives 57,500 and is lifted to 64,000, which also keeps an idle or empty
    // series from a ceiling of 0.
    double peak = 0;
    for (const QList<double>* h : {&s.netInHistory, &s.netOutHistory})
        for (double v : *h)
            if (std::isfinite(v))
                peak = std::max(peak, v);
    return std::max(peak * 1.15, 64000.0);
}

QString readout(Metric m, const SystemSnapshot& s, std::optional<int> hoverIndex)
{
    const QList<double> h = history(m, s);
    // The index may come from an earlier, longer series, so it is checked against the present one.
    if (!hoverIndex || *hoverIndex < 0 || *hoverIndex >= h.size())
        return QStringLiteral("Last 2 min");
    const int i = *hoverIndex;
    // Age counts in samples back from the newest: of 60 samples, index 59 has age 0 and index 49
    // has age 10.
    const QString age = sampleAgeText(int(h.size()) - 1 - i);
    const QString dot = QStringLiteral("  ·  ");
    if (m != Metric::network)
        return percentText(h.at(i)) + dot + age;
    // The index was checked against the incoming series only, so the outgoing one needs its own
    // bound.
    if (i < s.netOutHistory.size())
        return QStringLiteral("↓ ") + rateText(h.at(i)) + QStringLiteral("  ↑ ") + rateText(s.netOutHistory.at(i)) + dot + age;
    return rateText(h.at(i)) + dot + age;
}

// N slots have N - 1 gaps: a width of 590 with 60 slots gives 10. Taking at least 2 slots keeps
// the divisor above 0.
double ChartGeometry::step() const
{
    return width / double(std::max(capacity, 2) - 1);
}

// Counts back from the right edge, so a part-filled series leaves the left side empty: at width
// 590 and step 10, three samples sit at 570, 580 and 590.
double ChartGeometry::x(int index, int count) const
{
    return width - step() * double(count - 1 - index);
}

double ChartGeometry::y(double value) const
{
    double frac = 0;
    if (ceiling > 0 && std::isfinite(value))
        frac = std::clamp(value / ceiling, 0.0, 1.0);
    // SVG's y grows downwards: at height 100, a value of 0 lands at 98 and the ceiling at 2. A
    // non-finite value is drawn as 0.
    return (1 - frac) * (height - 4) + 2;
}

std::optional<int> ChartGeometry::hoverIndex(double px, int count) const
{
    // The negated comparison also rejects a NaN step, which "step() <= 0" would let through.
    if (count < 2 || !std::isfinite(px) || !(step() > 0))
        return std::nullopt;
    // Inverts x(): with the first of three samples at 570 and a step of 10, px 583 gives 1.3 and
    // so sample 1. Positions beyond either end are clamped to the end sample.
    const double raw = (px - (width - double(count - 1) * step())) / step();
    const double i = std::clamp(std::round(raw), 0.0, double(count - 1));
    return int(i);
}

namespace {

// "nan" and "inf" aren't numbers in SVG path data and would break the path, so they are written as
// 0.00.
QString num(double v)
{
    return QString::asprintf("%.2f", std::isfinite(v) ? v : 0.0);
}

} // namespace

QString ChartGeometry::curvePath(const QList<double>& values) const
{
    const int n = int(values.size());
    if (n == 0)
        return {};
    const auto px = [&](int i) { return x(i, n); };
    const auto py = [&](int i) { return y(values.at(i)); };
    QString d = QStringLiteral("M ") + num(px(0)) + QLatin1Char(' ') + num(py(0));
    // Each sample is the control point of a curve ending halfway to the next one, so neighbouring
    // curves meet at the midpoint with the same direction. The first curve starts on its own
    // control point and is a straight line.
    for (int i = 0; i + 1 < n; ++i) {
        const double mx = (px(i) + px(i + 1)) / 2, my = (py(i) + py(i + 1)) / 2;
        d += QStringLiteral(" Q ") + num(px(i)) + QLatin1Char(' ') + num(py(i)) + QLatin1Char(' ') + num(mx) + QLatin1Char(' ')
             + num(my);
    }
    // The loop ends at the last midpoint; this reaches the newest sample itself. A single sample
    // leaves only the M command.
    if (n > 1)
        d += QStringLiteral(" L ") + num(px(n - 1)) + QLatin1Char(' ') + num(py(n - 1));
    return d;
}

QString ChartGeometry::areaPath(const QList<double>& values) const
{
    if (values.isEmpty())
        return {};
    // Drops to the bottom at the right edge, where the newest sample sits, and returns to below
    // the oldest sample, not to the chart's left edge.
    return curvePath(values) + QStringLiteral(" L ") + num(width) + QLatin1Char(' ') + num(height) + QStringLiteral(" L ")
           + num(x(0, int(values.size()))) + QLatin1Char(' ') + num(height) + QStringLiteral(" Z");
}

bool slides(const QList<double>& before, const QList<double>& after)
{
    if (after.size() < 2 || before.isEmpty())
        return false;
    return before.last() != after.last();
}

// The three parts needn't add up to memoryUsed, which is taken from the available memory when the
// kernel reports it.
QList<MemorySegment> memorySegments(const SystemSnapshot& s)
{
    return {{QStringLiteral("App"), s.memoryApp, colors::green},
            {QStringLiteral("Wired"), s.memoryWired, colors::yellow},
            {QStringLiteral("Compressed"), s.memoryCompressed, colors::purple}};
}

ThermalInfo thermalInfo(ThermalState state)
{
    switch (state) {
    case ThermalState::nominal: return {QStringLiteral("Cool"), QStringLiteral("thermometer.low"), colors::teal, false};
    case ThermalState::fair: return {QStringLiteral("Warm"), QStringLiteral("thermometer.medium"), colors::yellow, false};
    case ThermalState::serious: return {QStringLiteral("Hot"), QStringLiteral("thermometer.high"), colors::orange, true};
    case ThermalState::critical: return {QStringLiteral("Critical"), QStringLiteral("thermometer.high"), colors::red, true};
    default: break;
    }
    return {QStringLiteral("Unknown"), QStringLiteral("thermometer.medium"), colors::gray, false};
}

QString levelSymbol(bool charging, double levelPercent)
{
    if (charging)
        return QStringLiteral("battery.100percent.bolt");
    // The limits lie about halfway between two symbols: 37 percent picks the 25 symbol, 38 the 50
    // one. An unreadable level counts as empty.
    const double x = std::isfinite(levelPercent) ? levelPercent / 100 : 0;
    if (x < 0.13)
        return QStringLiteral("battery.0percent");
    if (x < 0.38)
        return QStringLiteral("battery.25percent");
    if (x < 0.63)
        return QStringLiteral("battery.50percent");
    if (x < 0.88)
        return QStringLiteral("battery.75percent");
    return QStringLiteral("battery.100percent");
}

// The order of the tests is the precedence: charging hides a low level, and a low level, 20
// percent included, hides low power mode.
QString levelTint(bool charging, double levelPercent, bool lowPower)
{
    if (charging)
        return colors::green;
    const double x = std::isfinite(levelPercent) ? levelPercent / 100 : 0;
    if (x <= 0.2)
        return colors::red;
    if (lowPower)
        return colors::yellow;
    return colors::green;
}

Disk disk(const SystemSnapshot& s)
{
    Disk d;
    d.tint = colors::indigo;
    // Without a total there is nothing to divide by; read stays false and the texts stay empty.
    if (s.diskTotal < 1)
        return d;
    d.read = true;
    const double f = double(s.diskUsed) / double(s.diskTotal);
    d.fraction = std::clamp(f, 0.0, 1.0);
    d.percent = percentText(d.fraction);
    d.tint = f > 0.9 ? colors::red : colors::indigo;
    d.freeText = bytecounttext::fileText(std::max<qint64>(s.diskTotal - s.diskUsed, 0),
                                         bytecounttext::Unit::gigabytes | bytecounttext::Unit::terabytes);
    return d;
}

QString batteryDetail(const BatteryHealth& b)
{
    QString text = QStringLiteral("Health ") + percentText(b.health);
    // A negative count means none is known; 0 is a real count and is shown.
    if (b.cycleCount >= 0)
        text += QStringLiteral(" · ") + QString::number(b.cycleCount) + QStringLiteral(" cycles");
    return text;
}

QString helperRefusal(unsigned effectiveUid, bool testing)
{
    return effectiveUid == 0 && !testing ? QStringLiteral("the helper won't run as root.") : QString();
}

Energy energy(const QList<EnergyConsumer>& consumers, bool loaded, bool available, std::optional<double> currentWatts,
              bool pluggedIn, const QString& refusal)
{
    // The palette's length also limits the number of rows.
    static const QStringList palette{colors::orange, colors::blue, colors::yellow};
    Energy e;
    // Dropped here, a non-finite reading counts as missing in every later test.
    if (currentWatts && !std::isfinite(*currentWatts))
        currentWatts.reset();
    // One consumer with watts switches the whole list to watts, so the sum never mixes units.
    for (const EnergyConsumer& c : consumers)
        e.reportsWatts = e.reportsWatts || c.watts > 0;
    for (const EnergyConsumer& c : consumers) {
        const double v = e.reportsWatts ? c.watts : c.cpu;
        if (std::isfinite(v))
            e.totalUse += v;
    }
    if (currentWatts) {
        e.headline = wattsText(*currentWatts);
        e.caption = pluggedIn ? QStringLiteral("Whole computer, now") : QStringLiteral("On battery, now");
    } else if (e.reportsWatts) {
        e.headline = wattsText(e.totalUse);
        e.caption = QStringLiteral("Top apps, now");
    } else {
        e.headline = QString::number(roundedWhole(e.totalUse)) + QLatin1Char('%');
        e.caption = QStringLiteral("CPU, top apps");
    }
    // Apps drawing 3 and 2 W in a computer drawing 10 W get 30% and 20%. If the computer reads
    // only 4 W, the base is their sum, 5, and they get 60% and 40%. Processor percentages can't be
    // set against watts, so they use their own total.
    e.base = e.reportsWatts && currentWatts ? std::max(e.totalUse, *currentWatts) : e.totalUse;
    for (int i = 0; i < consumers.size() && i < palette.size(); ++i) {
        const EnergyConsumer& c = consumers.at(i);
        EnergyRow row;
        row.app = c;
        row.color = palette.at(i);
        const double v = e.reportsWatts ? c.watts : c.cpu;
        row.share = e.base > 0 && std::isfinite(v / e.base) ? std::clamp(v / e.base, 0.0, 1.0) : 0;
        row.figure = e.reportsWatts ? wattsText(c.watts) : QString::number(roundedWhole(c.cpu)) + QLatin1Char('%');
        row.shareText = percentText(row.share);
        e.rows.append(row);
    }
    // Set even when there are rows. Loading is tested first, so a helper isn't reported missing
    // before the first answer.
    if (!loaded)
        e.message = QStringLiteral("Measuring energy use…");
    else if (!available)
        e.message = QStringLiteral("Per-app data unavailable: ") +
                    (refusal.isEmpty() ? QStringLiteral("the helper isn't running.") : refusal);
    else
        e.message = QStringLiteral("Nothing is using noticeable energy.");
    return e;
}

std::optional<Chip> comparisonChip(std::optional<double> change)
{
    if (!change || !std::isfinite(*change))
        return std::nullopt;
    const double d = *change;
    Chip c;
    c.up = d > 0;
    c.tint = d > 0 ? colors::orange : colors::green;
    // Only the size is rounded: -0.126 gives "13%", with the direction left to up and tint. No
    // change reads "0%" in green.
    c.text = QString::number(qint64(std::floor(std::abs(d) * 100 + 0.5))) + QLatin1Char('%');
    return c;
}

// Oldest day first, today last; an invalid date gives an empty list.
QList<QDate> lastSevenDays(const QDate& today)
{
    QList<QDate> days;
    for (int k = 6; k >= 0; --k) {
        const QDate d = today.addDays(-k);
        if (d.isValid())
            days.append(d);
    }
    return days;
}

QList<QList<std::optional<double>>> bucketAverages(const PowerHistory& history, const QList<QDate>& days)
{
    QList<QList<std::optional<double>>> grid;
    for (int b = 0; b < 6; ++b) {
        QList<std::optional<double>> row;
        for (const QDate& day : days) {
            const QDateTime start = day.startOfDay().addSecs(qint64(b) * 4 * 3600);
            const QDateTime end = start.addSecs(4 * 3600);
            // An invalid time still adds an empty entry, so columns stay in step with days.
            row.append(start.isValid() && end.isValid() ? history.averageWatts(start, end, 60) : std::nullopt);
        }
        grid.append(row);
    }
    return grid;
}

// No data is fainter than a measured 0, which gets 0.15. Half the maximum gives 0.575, the maximum
// itself 1.
double cellOpacity(std::optional<double> value, double maximum)
{
    if (!value)
        return 0.06;
    if (maximum > 0 && std::isfinite(*value / maximum))
        return 0.15 + 0.85 * (*value / maximum);
    return 0.15;
}

// The factor 4 must match the block length in bucketAverages(): bucket 2 starts at hour 8.
QString cellHelpText(const QDate& day, int bucket, std::optional<double> value)
{
    QString text = QLocale().dayName(day.dayOfWeek(), QLocale::LongFormat) + QLatin1Char(' ') + hourRangeText(4 * bucket, 4);
    if (!value)
        return text + QStringLiteral(" · no data");
    return text + QStringLiteral(" · ") + wattsText(*value) + QStringLiteral(" avg");
}

Headline peakHeadline(std::optional<int> peakStart)
{
    if (!peakStart)
        return {QStringLiteral("—"), QStringLiteral("Not enough data yet")};
    return {hourRangeText(*peakStart, 2), QStringLiteral("Highest draw")};
}

QString weekSummaryText(std::optional<double> average)
{
    if (!average)
        return QStringLiteral("Fills in as your computer runs.");
    return QStringLiteral("Averaging ") + wattsText(*average) + QStringLiteral(" this week.");
}

} // namespace tindral::statsrules
