#pragma once

// The usage page's short texts and the copied summary. Numbers are written the same in every
// locale; only the reset times of the summary follow the user's locale.

#include "platform/CompactCount.h"
#include "tools/agentusage/ClaudeModel.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace tindral {

// The whole number nearest to `value`, halves away from zero; non-finite reads as 0 and the
// value is clamped to ±`limit` before converting.
qint64 roundedClamped(double value, double limit = 1e15);

// "just now", "5m ago", "3h ago", "2d ago".
QString relativeAgo(const QDateTime& date, const QDateTime& now);
// "2h 15m", "1d 1h", "1m" (below a minute too), followed by `suffix`.
QString shortDuration(const QDateTime& from, const QDateTime& to, const QString& suffix = QString());
// "35%" below 10, "12×" from 10 on.
QString formatDeltaRatio(double ratio);
// How far a window has run at `now`, from 0 to 1; none without a reset time or once reset.
std::optional<double> elapsedFraction(const ClaudeLimitWindow& window, const QDateTime& now);
// "$%.0f" from 100 on, else "$%.2f" (correctly rounded, ties to even).
QString formatCost(double dollars);
// "Session", "Weekly", "Weekly · Opus", "Weekly · Sonnet".
QString limitLabel(ClaudeLimitWindow::Kind kind);

// The plain-text digest of a range; empty when the snapshot has no statistics for it.
QString claudeSummaryText(const ClaudeSnapshot& snapshot, ClaudeRange range, const QDateTime& now,
                          const QLocale& locale = QLocale());

} // namespace tindral
