/*
 * Turns usage figures into the finished texts, sizes, positions and colours of the usage cards:
 * stat cells, bar chart, timeline, project shares, limit meters and the live chip. The functions
 * share no changing state; the time, the hovered index and the reveal flag come in as arguments.
 * An index from `chartSlotAt` can go to `chartGeometry` as the hovered slot, and the rows folded
 * by `projectRows` suit `projectPieceWidths` and `legendRows`. Hovered indices are checked against
 * the list before use, and non-finite ratios count as zero.
 */
#include "tools/agentusage/ClaudeCards.h"

#include "platform/CompactCount.h"
#include "platform/DateTemplates.h"
#include "tools/agentusage/ClaudeFormats.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <cmath>

namespace tindral::claudecards {

namespace {

// Drops the leading "vs. " so that the phrase can follow a figure directly; a phrase without that
// prefix passes unchanged.
QString withoutVs(ClaudeRange range)
{
    QString s = claudeRangeComparisonPhrase(range);
    if (s.startsWith(QLatin1String("vs. ")))
        s = s.mid(4);
    return s;
}

QString timeText(const QDateTime& d)
{
    return datetemplates::shortTime(d.toLocalTime().time());
}

} // namespace

// Whole cents let money share the integer columns of `statCells` with the counts: 12.34 dollars
// become 1234. The bound of 1e15 lies below 2^53, so `formatSpend` can turn the cents back into a
// double exactly.
qint64 spendCents(double dollars)
{
    return roundedClamped(std::isfinite(dollars) ? dollars * 100.0 : 0.0, 1e15);
}

QString formatSpend(qint64 cents)
{
    return formatCost(double(cents) / 100.0);
}

// Each row of the table below carries its own formatter, so one loop builds all the cells. Before
// `appeared` a cell shows a formatted zero and no delta, while its tooltip already has the real
// value.
QList<StatCell> statCells(const ClaudeRangeStats& stats, ClaudeRange range, bool appeared)
{
    const ClaudeTotals& c = stats.current;
    const ClaudeTotals& p = stats.previous;
    struct Def {
        QString label;
        qint64 value, previous;
        std::function<QString(qint64)> format;
        QString note;
        bool neutral;
    };
    const auto compact = [](qint64 n) { return formatCompactCount(n); };
    const auto plain = [](qint64 n) { return QString::number(n); };
    const Def defs[] = {
        {QStringLiteral("Tokens"), c.tokens, p.tokens, compact,
         formatCompactCount(c.outputTokens) + QStringLiteral(" output"), false},
        {QStringLiteral("Prompts"), c.prompts, p.prompts, plain,
         QString::number(c.sessions) + QStringLiteral(" session") + (c.sessions == 1 ? QString() : QStringLiteral("s")), false},
        {QStringLiteral("Tool calls"), c.toolCalls, p.toolCalls, compact,
         formatCompactCount(c.messages) + QStringLiteral(" messages"), false},
        {QStringLiteral("Spend"), spendCents(c.cost), spendCents(p.cost), [](qint64 n) { return formatSpend(n); },
         c.linesAdded < 1 ? QStringLiteral("API-equivalent")
                          : QStringLiteral("+") + formatCompactCount(c.linesAdded) + QStringLiteral(" lines"),
         true},
    };
    QList<StatCell> cells;
    for (const Def& d : defs) {
        StatCell cell;
        cell.label = d.label;
        cell.value = d.format(appeared ? d.value : 0);
        cell.note = d.note;
        const QString previousText = d.format(d.previous) + QLatin1Char(' ') + withoutVs(range);
        cell.hoverNote = previousText;
        cell.tooltip = d.label + QStringLiteral(": ") + d.format(d.value) + QStringLiteral(" · ") + previousText;
        cell.neutralDelta = d.neutral;
        // A previous value below 1 gives no delta, which also rules out division by zero. For
        // Spend the unit is cents, so one cent is enough.
        if (appeared && d.previous >= 1) {
            // 150 against 120 gives 0.25 and up; 90 against 120 gives -0.25 and down, with the
            // text made from 0.25. An unchanged value counts as up.
            const double fraction = (double(d.value) - double(d.previous)) / double(d.previous);
            cell.hasDelta = true;
            cell.deltaUp = fraction >= 0;
            cell.delta = formatDeltaRatio(std::fabs(fraction));
        }
        cells.append(cell);
    }
    return cells;
}

ChartGeometry chartGeometry(const QList<ClaudeBucket>& buckets, double width, double height, double axisHeight,
                            std::optional<int> hovered)
{
    ChartGeometry g;
    const int count = int(buckets.size());
    // An empty list counts as one slot here, so the width is not divided by zero.
    g.slotWidth = width / std::max(count, 1);
    g.plotHeight = std::max(0.0, height - axisHeight - 3);
    qint64 largest = 0;
    for (const ClaudeBucket& b : buckets)
        largest = std::max({largest, b.messages, b.toolCalls});
    // Both series share one peak, so their bars can be compared with each other. It is at least 1,
    // as `barHeight` divides by it.
    g.peak = largest < 2 ? 1.0 : double(largest);
    const double w = g.slotWidth;
    // With 24 buckets over 480 the slot is 20 wide, the gap 1.6 and each bar 8.
    g.gap = std::clamp(w * 0.08, 1.0, 2.0);
    g.barWidth = std::clamp((w - 4) * 0.5, 2.0, 9.0);
    // A stale index, for instance after the list got shorter, counts as no hover; the focus and
    // the tooltip below then need no check of their own.
    if (hovered && (*hovered < 0 || *hovered >= count))
        hovered.reset();
    // The focus label: the hovered slot, else the last one not in the future.
    if (hovered) {
        g.focus = hovered;
    } else {
        // If every bucket lies in the future, the focus stays unset and the labels follow the
        // stride alone.
        for (int i = count - 1; i >= 0; --i)
            if (!buckets[i].isFuture) {
                g.focus = i;
                break;
            }
    }
    // Labels need about 42 of room, and the stride aims at roughly eight of them. With 24 slots of
    // 20, both values are 3; a focus on slot 10 then gives labels at 0, 3, 6, 10, 15, 18 and 21,
    // since 9 and 12 are too close to it.
    const int minGap = std::max(int(std::ceil(42.0 / std::max(w, 1.0))), 1);
    const int stride = std::max(int(std::ceil(count * 0.125)), minGap);
    auto barHeight = [&](qint64 v, bool future) {
        if (v <= 0 || future)
            return 3.0;
        // The minimum of 4 keeps the smallest real value taller than the 3 of an empty bar.
        return std::max(double(v) * g.plotHeight / g.peak, 4.0);
    };
    for (int i = 0; i < count; ++i) {
        const ClaudeBucket& b = buckets[i];
        ChartBar bar;
        bar.isFuture = b.isFuture;
        bar.messagesHeight = barHeight(b.messages, b.isFuture);
        bar.toolCallsHeight = barHeight(b.toolCalls, b.isFuture);
        bar.messagesEmpty = b.isFuture || b.messages <= 0;
        bar.toolCallsEmpty = b.isFuture || b.toolCalls <= 0;
        if (g.focus && i == *g.focus) {
            bar.label = b.label;
            bar.focusLabel = true;
        } else if (i % stride == 0 && (!g.focus || std::abs(i - *g.focus) >= minGap)) {
            bar.label = b.label;
        }
        g.bars.append(bar);
    }
    if (hovered) {
        const int i = *hovered;
        const double right = (i + 1) * w + 6;
        // The tooltip goes 6 to the right of the slot, or to its left where it would pass the
        // chart's right edge, but not left of 0.
        g.tooltipX = width < right + kTooltipWidth ? std::max(i * w - kTooltipWidth - 6, 0.0) : right;
    }
    return g;
}

std::optional<int> chartSlotAt(const QList<ClaudeBucket>& buckets, double x, double width)
{
    const int count = int(buckets.size());
    if (count == 0 || !std::isfinite(x))
        return std::nullopt;
    const double w = width / count;
    // A position outside the chart goes to the nearest end slot. With 24 buckets over 480, x = 50
    // gives slot 2.
    const int index = std::clamp(w > 0 ? int(x / w) : 0, 0, count - 1);
    if (buckets[index].isFuture)
        return std::nullopt;
    return index;
}

TimelineLayout timelineLayout(const QList<ClaudeSegment>& segments, const std::optional<QDateTime>& start,
                              const QDateTime& now, double width, bool isLive)
{
    TimelineLayout t;
    t.from = start.value_or(now.addSecs(-3600));
    // The span is at least an hour, so the divisions below hold even for a start at or after
    // `now`. A start ten minutes ago puts `now` at a sixth of the width.
    t.span = std::max(3600.0, double(t.from.msecsTo(now)) / 1000.0);
    // Hour ticks: the end of the calendar hour holding `from`, then every hour within the span.
    const QDateTime local = t.from.toLocalTime();
    // From 9:20 to 12:20 over a width of 540, the ticks for 10:00, 11:00 and 12:00 fall at 120,
    // 300 and 480. A tick exactly at the end is left out.
    QDateTime tick = QDateTime(local.date(), QTime(local.time().hour(), 0), local.timeZone()).addSecs(3600);
    while (tick.isValid() && double(t.from.msecsTo(tick)) / 1000.0 < t.span) {
        t.ticks.append(double(t.from.msecsTo(tick)) / 1000.0 / t.span * width);
        tick = tick.addSecs(3600);
    }
    // One view per segment in the same order, so an index into these views also fits
    // `timelineSummary`.
    for (const ClaudeSegment& s : segments) {
        TimelineSegmentView v;
        v.x = double(t.from.msecsTo(s.start)) / 1000.0 / t.span * width;
        v.width = std::max(double(s.start.msecsTo(s.end)) / 1000.0 / t.span * width, 3.0);
        // The opacity runs from 0.35 to 1, so a segment of zero intensity still shows; 0.5 gives
        // 0.675.
        v.opacity = 0.35 + 0.65 * std::clamp(std::isfinite(s.intensity) ? s.intensity : 0.0, 0.0, 1.0);
        t.segments.append(v);
    }
    t.startLabel = segments.isEmpty() ? QStringLiteral("—") : timeText(t.from);
    t.endLabel = isLive ? QStringLiteral("Now") : timeText(now);
    return t;
}

QString timelineSummary(const QList<ClaudeSegment>& segments, std::optional<int> hovered, bool compact)
{
    if (hovered && *hovered >= 0 && *hovered < segments.size()) {
        const ClaudeSegment& s = segments[*hovered];
        const QString range = timeText(s.start) + QChar(0x2013) + timeText(s.end);
        // Whole minutes, rounded down but at least 1: a run of 30 seconds reads "1m".
        const qint64 minutes = std::max<qint64>(1, s.start.msecsTo(s.end) / 60000);
        QString text = s.project + QStringLiteral(" · ") + range + QStringLiteral(" · ") + QString::number(s.messages)
            + QStringLiteral(" msgs");
        if (!compact)
            text += QStringLiteral(" · ") + QString::number(minutes) + QLatin1Char('m');
        return text;
    }
    if (segments.isEmpty())
        return QStringLiteral("Nothing yet today");
    // Sums the runs' own lengths, so pauses between them don't count. 4500 seconds in two runs
    // read "1h 15m active · 2 runs".
    qint64 total = 0;
    for (const ClaudeSegment& s : segments)
        total += s.start.msecsTo(s.end) / 1000;
    QString text;
    if (total >= 3600)
        text = QString::number(total / 3600) + QStringLiteral("h ");
    text += QString::number((total % 3600) / 60) + QStringLiteral("m active · ") + QString::number(segments.size())
        + QStringLiteral(" run") + (segments.size() == 1 ? QString() : QStringLiteral("s"));
    return text;
}

// Up to four projects pass unchanged. From five on, the first four stay in the given order and the
// rest are summed into "Other", so the totals are kept; nothing is sorted here.
QList<ClaudeProjectShare> projectRows(const QList<ClaudeProjectShare>& projects)
{
    if (projects.size() < 5)
        return projects;
    QList<ClaudeProjectShare> rows = projects.mid(0, 4);
    ClaudeProjectShare other{QStringLiteral("Other"), 0, 0};
    for (qsizetype i = 4; i < projects.size(); ++i) {
        other.tokens += projects[i].tokens;
        other.fraction += projects[i].fraction;
    }
    rows.append(other);
    return rows;
}

// The compact legend shows the hovered row alone, or else the first two rows; the full legend
// ignores the hover.
QList<int> legendRows(int rowCount, bool compact, std::optional<int> hovered)
{
    QList<int> out;
    if (compact && hovered && *hovered >= 0 && *hovered < rowCount)
        return {*hovered};
    const int shown = compact ? std::min(rowCount, 2) : rowCount;
    for (int i = 0; i < shown; ++i)
        out.append(i);
    return out;
}

QColor accentColor()
{
    return QColor::fromRgbF(0.851f, 0.467f, 0.341f, 1.0f);
}

QColor projectColor(int index, const QString& name, const QColor& primary)
{
    // Matched by name, so this text must stay the same as the label set in `projectRows`.
    if (name == QLatin1String("Other")) {
        QColor c = primary;
        c.setAlphaF(0.2f);
        return c;
    }
    static const float opacities[] = {1.0f, 0.72f, 0.5f, 0.34f};
    QColor c = accentColor();
    c.setAlphaF(opacities[std::clamp(index, 0, 3)]);
    return c;
}

QString percentText(double fraction)
{
    return QString::number(roundedClamped(std::isfinite(fraction) ? fraction * 100 : 0.0, 1e6)) + QLatin1Char('%');
}

QList<double> projectPieceWidths(const QList<ClaudeProjectShare>& rows, double width, bool revealed)
{
    // The gaps of 2 come off before the shares are applied: three rows over 304 leave 300, and a
    // share of 0.5 gets 150.
    const double gaps = rows.isEmpty() ? 0 : 2.0 * double(rows.size() - 1);
    QList<double> out;
    for (const ClaudeProjectShare& r : rows) {
        const double f = std::isfinite(r.fraction) ? std::clamp(r.fraction, 0.0, 1.0) : 0.0;
        out.append(revealed ? std::max((width - gaps) * f, 3.0) : 3.0);
    }
    return out;
}

LimitMeter limitMeter(const ClaudeLimitWindow& window, const QDateTime& now, bool appeared)
{
    LimitMeter m;
    switch (window.kind) {
    case ClaudeLimitWindow::Kind::session: m.title = QStringLiteral("SESSION · 5H"); break;
    default: m.title = limitLabel(window.kind).toUpper(); break;
    }
    const double percent = std::isfinite(window.percent) ? std::clamp(window.percent, -1e6, 1e6) : 0.0;
    // Once the reset time is reached, the stored percentage belongs to a window that is over: the
    // meter shows a dash, an empty fill and no glow. The level still follows the old percentage.
    m.hasReset = window.resetsAt && *window.resetsAt <= now;
    m.level = percent >= 90 ? Level::red : percent >= 75 ? Level::accent : Level::neutral;
    m.glow = percent >= 90 && !m.hasReset;
    m.percent = m.hasReset ? QStringLiteral("—") : QString::number(roundedClamped(percent, 1e6)) + QLatin1Char('%');
    if (m.hasReset)
        m.resetText = QStringLiteral("new window");
    else if (window.resetsAt)
        m.resetText = QStringLiteral("resets ") + shortDuration(now, *window.resetsAt);
    m.fill = m.hasReset || !appeared ? 0.0 : std::clamp(percent / 100.0, 0.0, 1.0);
    m.elapsed = elapsedFraction(window, now);
    return m;
}

double limitFillWidth(double fill, double width)
{
    // A tiny share stays visible at 5 wide, while zero draws nothing: 0.01 of 200 gives 5, not 2.
    return std::max(fill * width, fill > 0 ? 5.0 : 0.0);
}

QString liveChipText(const std::optional<QString>& activeProject, const std::optional<QDateTime>& lastActivity,
                     const QDateTime& now)
{
    // A project at work comes before the last activity, whose age is then not shown.
    if (activeProject)
        return QStringLiteral("Working · ") + *activeProject;
    if (!lastActivity)
        return QStringLiteral("Idle");
    return QStringLiteral("Active ") + relativeAgo(*lastActivity, now);
}

PulseHalo pulseHalo(double seconds, double period)
{
    // Written as a negated comparison so that a NaN period is caught too.
    if (!(period > 0) || !std::isfinite(seconds))
        return {};
    double t = std::fmod(seconds, period) / period;
    // `fmod` keeps the sign of its first argument: -0.5 seconds in a period of 2 gives -0.25,
    // which becomes 0.75.
    if (t < 0)
        t += 1;
    // A cubic ease-out, fast at first and then slowing. Halfway through the period `eased` is
    // 0.875, which gives 2.4 and 0.1; the first number runs from 1 towards 2.6, the second from
    // 0.8 towards 0.
    const double eased = 1 - std::pow(1 - t, 3);
    return {1 + 1.6 * eased, 0.8 * (1 - eased)};
}

} // namespace tindral::claudecards
