/*
 * Turns usage numbers, times and limit windows into short display strings, and assembles the
 * statistics of one range into a plain-text digest of several lines. Counts, ratios and
 * percentages that arrive as doubles pass through roundedClamped before they are printed, so a
 * non-finite or huge value still gives a readable number. claudeSummaryText sits on top: it takes
 * the totals of the range from the snapshot and writes its lines with the cost, label and rounding
 * helpers. The functions keep no state, and the current time is an argument, so equal inputs give
 * equal texts.
 */
#include "tools/agentusage/ClaudeFormats.h"

#include "platform/DateTemplates.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace tindral {

namespace {

QString fixed(double value, int decimals)
{
    char buffer[400];
    // to_chars ignores the locale, so the decimal separator is a point everywhere. The buffer
    // holds even the largest double, whose fixed form has 309 digits before the point.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace

qint64 roundedClamped(double value, double limit)
{
    if (!std::isfinite(value))
        return 0;
    // Clamping has to come first, because llround has no defined result for a value outside the
    // integer's range.
    return std::llround(std::clamp(value, -limit, limit));
}

QString relativeAgo(const QDateTime& date, const QDateTime& now)
{
    // A date later than now gives a negative count and so reads as "just now". The divisions below
    // truncate: 7199 seconds is still "1h ago".
    const qint64 s = date.secsTo(now);
    if (s < 60)
        return QStringLiteral("just now");
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral("m ago");
    if (s < 86400)
        return QString::number(s / 3600) + QStringLiteral("h ago");
    return QString::number(s / 86400) + QStringLiteral("d ago");
}

QString shortDuration(const QDateTime& from, const QDateTime& to, const QString& suffix)
{
    // Whole seconds, the fraction dropped.
    qint64 t = from.msecsTo(to) / 1000;
    if (t < 1)
        t = 0;
    QString text;
    // Only the two largest units are shown, both truncated: 93600 seconds gives "1d 2h". A span
    // under a minute, or a negative one, ends in the last branch as "1m".
    if (t >= 86400)
        text = QStringLiteral("%1d %2h").arg(t / 86400).arg((t % 86400) / 3600);
    else if (t >= 3600)
        text = QStringLiteral("%1h %2m").arg(t / 3600).arg((t % 3600) / 60);
    else
        text = QStringLiteral("%1m").arg(std::max<qint64>(1, t / 60));
    return text + suffix;
}

QString formatDeltaRatio(double ratio)
{
    if (!std::isfinite(ratio))
        ratio = std::isnan(ratio) ? 0 : 1e15;
    // The unit is chosen before rounding, so 9.996 becomes "1000%" while 10 becomes "10×".
    if (ratio >= 10)
        return QString::number(roundedClamped(ratio)) + QChar(0x00D7);
    return QString::number(roundedClamped(ratio * 100)) + QLatin1Char('%');
}

std::optional<double> elapsedFraction(const ClaudeLimitWindow& window, const QDateTime& now)
{
    if (!window.resetsAt || *window.resetsAt <= now)
        return std::nullopt;
    const double remaining = double(now.msecsTo(*window.resetsAt)) / 1000.0;
    // A window with a quarter of its length left gives 0.75. A reset further away than the whole
    // length would give a negative value, which the clamp turns into 0.
    const double fraction = 1.0 - remaining / double(ClaudeLimitWindow::lengthSeconds(window.kind));
    return std::clamp(fraction, 0.0, 1.0);
}

QString formatCost(double dollars)
{
    if (!std::isfinite(dollars))
        dollars = 0;
    return QLatin1Char('$') + fixed(dollars, dollars >= 100 ? 0 : 2);
}

QString limitLabel(ClaudeLimitWindow::Kind kind)
{
    switch (kind) {
    case ClaudeLimitWindow::Kind::session: return QStringLiteral("Session");
    case ClaudeLimitWindow::Kind::weekly: return QStringLiteral("Weekly");
    case ClaudeLimitWindow::Kind::weeklyOpus: return QStringLiteral("Weekly · Opus");
    case ClaudeLimitWindow::Kind::weeklySonnet: return QStringLiteral("Weekly · Sonnet");
    }
    return {};
}

QString claudeSummaryText(const ClaudeSnapshot& snapshot, ClaudeRange range, const QDateTime& now, const QLocale& locale)
{
    const ClaudeRangeStats* stats = snapshot.stats(range);
    if (!stats)
        return QString();
    const ClaudeTotals& t = stats->current;
    QStringList lines;
    lines << QStringLiteral("Claude Code — ") + claudeRangePeriodPhrase(range);
    lines << QStringLiteral("• %1 tokens (%2 output)").arg(formatCompactCount(t.tokens), formatCompactCount(t.outputTokens));
    lines << QStringLiteral("• %1 prompts, %2 messages, %3 tool calls").arg(t.prompts).arg(t.messages).arg(t.toolCalls);
    lines << QStringLiteral("• %1 sessions · %2 · +%3 lines").arg(t.sessions).arg(formatCost(t.cost)).arg(t.linesAdded);
    if (!stats->projects.isEmpty()) {
        QStringList parts;
        // Takes the first three projects in the order the statistics hold them; nothing is sorted
        // here.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, stats->projects.size()); ++i) {
            const ClaudeProjectShare& p = stats->projects[i];
            parts << p.name + QLatin1Char(' ') + QString::number(roundedClamped(p.fraction * 100)) + QLatin1Char('%');
        }
        lines << QStringLiteral("• Top projects: ") + parts.join(QStringLiteral(", "));
    }
    if (snapshot.streak >= 2)
        lines << QStringLiteral("• %1-day streak").arg(snapshot.streak);
    if (snapshot.limits) {
        for (const ClaudeLimitWindow& w : snapshot.limits->windows) {
            // A window without a reset time is kept and listed without the "(resets …)" part.
            if (w.resetsAt && *w.resetsAt <= now)
                continue;   // already reset
            QString line = QStringLiteral("• ") + limitLabel(w.kind) + QStringLiteral(" limit: ")
                + QString::number(roundedClamped(w.percent)) + QStringLiteral("% used");
            if (w.resetsAt)
            {
                const QDateTime local = w.resetsAt->toLocalTime();
                line += QStringLiteral(" (resets ") + locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                    + datetemplates::shortTime(local.time(), locale) + QLatin1Char(')');
            }
            lines << line;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace tindral
