#pragma once

#include <QString>

namespace tindral {

// The statistics page's figures as short texts. They are not localised: English units, AM and
// PM, and the C number format (a point, no grouping), whatever the user's locale. A figure
// that is not a finite number reads as nothing happened: "0%", "0 B/s", "0m", "now".
namespace statsformat {

// A fraction as a whole percent, halves away from zero, unclamped: 0.425 → "43%", 1.5 → "150%".
QString percentText(double fraction);
// Bytes per second in decimal units: "999 B/s", "12 KB/s", "1.2 MB/s", "1.00 GB/s".
QString rateText(double bytesPerSecond);
// Watts: below 0.1 W in milliwatts ("50 mW"), else "8.00 W".
QString wattsText(double watts);
// A clock range of `hours` from `start` on the 12-hour clock: "2–4 PM", "11 PM–1 AM".
QString hourRangeText(int start, int hours);
// An uptime: "2d 3h", "3h 5m", "42m".
QString durationText(double seconds);
// The age of a chart sample `samplesBack` from the newest at one per 2 s: "now", "12s ago",
// "1m 30s ago".
QString sampleAgeText(int samplesBack);
// A whole number, halves away from zero; 0 for a figure that is not finite or out of range.
qint64 roundedWhole(double value);

} // namespace statsformat

} // namespace tindral
