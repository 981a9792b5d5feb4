#pragma once

// What the usage page's cards show, computed without a window: the stat strip, the bar
// chart's geometry, the timeline, the projects, the limit meters and the chips. The views
// draw these values and nothing else.

#include "tools/agentusage/ClaudeModel.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace tindral::claudecards {

// ---- Stat strip -------------------------------------------------------------------------

// Whole cents of a cost: non-finite reads as 0, the value is clamped before rounding.
qint64 spendCents(double dollars);
// "$%.0f" from 100 dollars on, else "$%.2f".
QString formatSpend(qint64 cents);

struct StatCell {
    QString label;        // "Tokens", "Prompts", "Tool calls", "Spend"
    QString value;        // the current number, or the formatted zero before the entrance
    QString note;         // the secondary line
    QString hoverNote;    // the previous period's number and "yesterday", "last week" …
    QString tooltip;
    bool hasDelta = false;
    bool deltaUp = true;
    bool neutralDelta = false;
    QString delta;        // "35%", "11×"
};
QList<StatCell> statCells(const ClaudeRangeStats& stats, ClaudeRange range, bool appeared);

// ---- Activity chart ----------------------------------------------------------------------

struct ChartBar {
    double messagesHeight = 3;
    double toolCallsHeight = 3;
    bool messagesEmpty = true;   // drawn pale: zero (or future)
    bool toolCallsEmpty = true;
    bool isFuture = false;
    QString label;               // the axis text shown under the slot, or empty
    bool focusLabel = false;
};

struct ChartGeometry {
    double slotWidth = 0;
    double plotHeight = 0;
    double peak = 1;
    double gap = 1;
    double barWidth = 2;
    QList<ChartBar> bars;
    std::optional<int> focus;
    double tooltipX = 0;          // for the hovered slot
};

constexpr double kTooltipWidth = 128;

ChartGeometry chartGeometry(const QList<ClaudeBucket>& buckets, double width, double height, double axisHeight,
                            std::optional<int> hovered);
// The slot under x, or none when the pointer should leave `hovered` as it is (a future slot,
// no buckets).
std::optional<int> chartSlotAt(const QList<ClaudeBucket>& buckets, double x, double width);

// ---- Timeline ----------------------------------------------------------------------------

struct TimelineSegmentView {
    double x = 0;
    double width = 3;
    double opacity = 1;     // fill opacity, 0.35 + 0.65 × intensity
};
struct TimelineLayout {
    QDateTime from;
    double span = 3600;
    QList<double> ticks;    // x of each hour tick
    QList<TimelineSegmentView> segments;
    QString startLabel;     // "—" without segments
    QString endLabel;       // the time of now, or "Now" while live
};
TimelineLayout timelineLayout(const QList<ClaudeSegment>& segments, const std::optional<QDateTime>& start,
                              const QDateTime& now, double width, bool isLive);
// "Nothing yet today", "42m active · 1 run", or the hovered segment's text.
QString timelineSummary(const QList<ClaudeSegment>& segments, std::optional<int> hovered, bool compact);

// ---- Projects ----------------------------------------------------------------------------

// The first four and, from five projects on, one "Other" holding the rest.
QList<ClaudeProjectShare> projectRows(const QList<ClaudeProjectShare>& projects);
// Positions of the legend rows shown (all, or in the compact card the hovered one or the first two).
QList<int> legendRows(int rowCount, bool compact, std::optional<int> hovered);
// The colour of a project row: "Other" the primary colour at 0.2, else the accent at 1, 0.72, 0.5, 0.34.
QColor projectColor(int index, const QString& name, const QColor& primary);
QString percentText(double fraction);
QList<double> projectPieceWidths(const QList<ClaudeProjectShare>& rows, double width, bool revealed);

// ---- Limits ------------------------------------------------------------------------------

enum class Level { neutral, accent, red };
struct LimitMeter {
    QString title;          // upper-cased
    QString percent;        // "75%", "—" once reset
    Level level = Level::neutral;
    bool hasReset = false;
    QString resetText;      // "resets 2d 4h", "new window", ""
    double fill = 0;        // 0…1
    std::optional<double> elapsed;
    bool glow = false;
};
LimitMeter limitMeter(const ClaudeLimitWindow& window, const QDateTime& now, bool appeared);
// The bar's fill width: at least 5 pt when anything is used.
double limitFillWidth(double fill, double width);

// ---- Chips -------------------------------------------------------------------------------

// "Working · proj", "Idle", "Active 5m ago".
QString liveChipText(const std::optional<QString>& activeProject, const std::optional<QDateTime>& lastActivity,
                     const QDateTime& now);

// The live dot's halo `seconds` into its pulse: every `period` seconds it grows from the dot's
// size to 2.6 times it while fading from 0.8 to nothing, easing out (fast, then slowing).
struct PulseHalo {
    double scale = 1;
    double opacity = 0;
};
PulseHalo pulseHalo(double seconds, double period);

// The page's accent colour.
QColor accentColor();

} // namespace tindral::claudecards
