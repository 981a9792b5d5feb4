#pragma once

#include <QString>
#include <utility>

namespace tindral {

// The timers' time texts. Each rounds in its own way: a countdown shows a second until it
// is complete (ceiling), a stopwatch never shows one before (truncation), a phrase rounds.
// Inputs are finite, non-negative seconds; anything else reads as 0.
QString clockText(double seconds);                            // "4:05", "1:02:05"
std::pair<QString, QString> stopwatchText(double seconds);    // {"1:01", ".50"}
QString durationPhrase(double seconds);                       // "1 min 30 sec", "1 hr 30 min"

} // namespace tindral
