#pragma once

// One picture of the coding agent's local usage: plain values built on the log scanner's
// thread and handed to the main thread as copies. Every type compares over all its fields.

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <map>
#include <optional>

namespace tindral {

// The time range a statistic covers, in display and build order.
enum class ClaudeRange { day, week, month, year };

// "1D", "7D", "1M", "1Y".
QString claudeRangeCode(ClaudeRange range);
// The range of an exact code; none for anything else ("1d", "").
std::optional<ClaudeRange> claudeRangeFromCode(const QString& code);
// Every range, in order.
QList<ClaudeRange> allClaudeRanges();
// "today", "the last 7 days" …; "vs. yesterday", "vs. last week" …
QString claudeRangePeriodPhrase(ClaudeRange range);
QString claudeRangeComparisonPhrase(ClaudeRange range);

struct ClaudeTotals {
    qint64 tokens = 0;
    qint64 outputTokens = 0;
    qint64 messages = 0;
    qint64 prompts = 0;
    qint64 toolCalls = 0;
    qint64 sessions = 0;
    double cost = 0;
    qint64 linesAdded = 0;
    bool operator==(const ClaudeTotals&) const = default;
};

struct ClaudeBucket {
    int id = 0;
    QDateTime start;
    QString label;
    QString detail;
    qint64 messages = 0;
    qint64 toolCalls = 0;
    qint64 tokens = 0;
    bool isFuture = false;
    bool operator==(const ClaudeBucket&) const = default;
};

struct ClaudeSegment {
    int id = 0;
    QDateTime start;
    QDateTime end;
    QString project;
    qint64 messages = 0;
    double intensity = 0;
    bool operator==(const ClaudeSegment&) const = default;
};

struct ClaudeProjectShare {
    QString name;
    qint64 tokens = 0;
    double fraction = 0;
    bool operator==(const ClaudeProjectShare&) const = default;
};

struct ClaudeRangeStats {
    QList<ClaudeBucket> buckets;
    ClaudeTotals current;
    ClaudeTotals previous;
    QList<ClaudeProjectShare> projects;
    bool operator==(const ClaudeRangeStats&) const = default;
};

struct ClaudeLimitWindow {
    // Declaration order is display order.
    enum class Kind { session, weekly, weeklyOpus, weeklySonnet };
    Kind kind = Kind::session;
    double percent = 0;
    std::optional<QDateTime> resetsAt;
    bool operator==(const ClaudeLimitWindow&) const = default;

    // "session", "weekly", "weeklyOpus", "weeklySonnet".
    static QString rawValue(Kind kind);
    static std::optional<Kind> fromRawValue(const QString& raw);
    // 18,000 s for the session window, 604,800 s for the weekly ones.
    static qint64 lengthSeconds(Kind kind);
};

struct ClaudeLimits {
    bool isLive = false;   // from the limits file in the agent's folder, else the settings file
    QList<ClaudeLimitWindow> windows;
    std::optional<QDateTime> fetchedAt;
    bool operator==(const ClaudeLimits&) const = default;
};

struct ClaudeSnapshot {
    std::map<ClaudeRange, ClaudeRangeStats> ranges;
    std::optional<ClaudeLimits> limits;
    QList<ClaudeSegment> segments;
    std::optional<QDateTime> timelineStart;
    qint64 streak = 0;
    std::optional<QDateTime> lastActivity;
    std::optional<QString> activeProject;
    std::optional<QString> topModel;
    bool isEmpty = true;
    bool operator==(const ClaudeSnapshot&) const = default;

    const ClaudeRangeStats* stats(ClaudeRange range) const
    {
        const auto it = ranges.find(range);
        return it == ranges.end() ? nullptr : &it->second;
    }
};

} // namespace tindral

Q_DECLARE_METATYPE(tindral::ClaudeSnapshot)
