/*
 * Maps ranges and limit-window kinds to their fixed texts, and finds the enum value again from a
 * code. Both reverse lookups run the forward function over a list of enumerators and keep no
 * second table, so the two directions cannot disagree. The return after each switch gives an empty
 * string for a value outside the enum.
 */
#include "tools/agentusage/ClaudeModel.h"

namespace tindral {

QString claudeRangeCode(ClaudeRange range)
{
    switch (range) {
    case ClaudeRange::day: return QStringLiteral("1D");
    case ClaudeRange::week: return QStringLiteral("7D");
    case ClaudeRange::month: return QStringLiteral("1M");
    case ClaudeRange::year: return QStringLiteral("1Y");
    }
    return {};
}

std::optional<ClaudeRange> claudeRangeFromCode(const QString& code)
{
    for (ClaudeRange r : allClaudeRanges())
        if (claudeRangeCode(r) == code)
            return r;
    return std::nullopt;
}

// claudeRangeFromCode searches this list, so a range left out here would have a code that cannot
// be read back.
QList<ClaudeRange> allClaudeRanges()
{
    return {ClaudeRange::day, ClaudeRange::week, ClaudeRange::month, ClaudeRange::year};
}

QString claudeRangePeriodPhrase(ClaudeRange range)
{
    switch (range) {
    case ClaudeRange::day: return QStringLiteral("today");
    case ClaudeRange::week: return QStringLiteral("the last 7 days");
    case ClaudeRange::month: return QStringLiteral("the last 30 days");
    case ClaudeRange::year: return QStringLiteral("the last 12 months");
    }
    return {};
}

QString claudeRangeComparisonPhrase(ClaudeRange range)
{
    switch (range) {
    case ClaudeRange::day: return QStringLiteral("vs. yesterday");
    case ClaudeRange::week: return QStringLiteral("vs. last week");
    case ClaudeRange::month: return QStringLiteral("vs. last month");
    case ClaudeRange::year: return QStringLiteral("vs. last year");
    }
    return {};
}

QString ClaudeLimitWindow::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::session: return QStringLiteral("session");
    case Kind::weekly: return QStringLiteral("weekly");
    case Kind::weeklyOpus: return QStringLiteral("weeklyOpus");
    case Kind::weeklySonnet: return QStringLiteral("weeklySonnet");
    }
    return {};
}

std::optional<ClaudeLimitWindow::Kind> ClaudeLimitWindow::fromRawValue(const QString& raw)
{
    for (Kind k : {Kind::session, Kind::weekly, Kind::weeklyOpus, Kind::weeklySonnet})
        if (rawValue(k) == raw)
            return k;
    return std::nullopt;
}

qint64 ClaudeLimitWindow::lengthSeconds(Kind kind)
{
    // 5 × 3,600 = 18,000 and 7 × 86,400 = 604,800. Any kind other than session, a newly added one
    // included, gets the weekly length.
    return kind == Kind::session ? 18'000 : 604'800;
}

} // namespace tindral
