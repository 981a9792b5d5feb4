#pragma once

#include "EnergyUsageMonitor.h"
#include "SystemStatsMonitor.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace tindral {

class PowerHistory;

// The rules of the statistics page and its cards: what each tile, chart, card and row shows.
// Pure functions of the snapshot, the energy list and the power history, tested without a
// window; the page's QML only draws what they give.
namespace statsrules {

// The platform's named colours as the page draws them.
namespace colors {
inline const QString blue = QStringLiteral("#0a84ff");
inline const QString green = QStringLiteral("#30d158");
inline const QString orange = QStringLiteral("#ff9f0a");
inline const QString yellow = QStringLiteral("#ffd60a");
inline const QString red = QStringLiteral("#ff453a");
inline const QString purple = QStringLiteral("#bf5af2");
inline const QString teal = QStringLiteral("#40c8e0");
inline const QString indigo = QStringLiteral("#5e5ce6");
inline const QString gray = QStringLiteral("#8e8e93");
} // namespace colors

enum class Metric { cpu, memory, network };
std::optional<Metric> metricFromKey(const QString& key);
QString metricKey(Metric m);

struct MetricInfo {
    QString title, symbol, color;
};
MetricInfo metricInfo(Metric m);

// A tile's figures.
struct Tile {
    QString value, detail;
    bool pulses = false;
    double ringFraction = 0;          // cpu and memory
    bool inActive = false, outActive = false;   // network
    double rollKey = 0;               // the figure behind the value
};
Tile tile(Metric m, const SystemSnapshot& s);
// "%.1f GB" of bytes / 2^30.
QString gigabytesText(quint64 bytes);

// ---- chart ---------------------------------------------------------------------------
QList<double> history(Metric m, const SystemSnapshot& s);
// cpu and memory: 1; network: the peak of both histories × 1.15, at least 64,000.
double ceiling(Metric m, const SystemSnapshot& s);
// The header's right-hand text: "Last 2 min", or the hovered sample and its age.
QString readout(Metric m, const SystemSnapshot& s, std::optional<int> hoverIndex);

// Where samples sit in a chart of `width` × `height` with `capacity` slots, newest at the
// right edge; values scaled to `ceiling`, 2 points clear of the top and bottom.
struct ChartGeometry {
    double width = 0, height = 0;
    int capacity = 60;
    double ceiling = 1;

    double step() const;
    double x(int index, int count) const;
    double y(double value) const;
    // The sample under the pointer at `px`: rounded to the nearest, within the series; none
    // with fewer than two samples.
    std::optional<int> hoverIndex(double px, int count) const;
    // SVG path data of the smoothed line (quadratic curves through the midpoints) and of the
    // area under it.
    QString curvePath(const QList<double>& values) const;
    QString areaPath(const QList<double>& values) const;
};
// Whether a new history slides in: it holds two samples or more and its last value changed.
bool slides(const QList<double>& before, const QList<double>& after);

struct MemorySegment {
    QString label;
    quint64 bytes = 0;
    QString color;
};
QList<MemorySegment> memorySegments(const SystemSnapshot& s);

// ---- detail cards --------------------------------------------------------------------
struct ThermalInfo {
    QString label, symbol, color;
    bool pulsing = false;
};
ThermalInfo thermalInfo(ThermalState state);
// The battery symbol for a charge in percent (0…100).
QString levelSymbol(bool charging, double levelPercent);
QString levelTint(bool charging, double levelPercent, bool lowPower);
// The disk card: free space, used fraction and tint.
struct Disk {
    bool read = false;     // a total was read
    QString freeText;      // in GB or TB
    double fraction = 0;   // used, at most 1
    QString percent;
    QString tint;
};
Disk disk(const SystemSnapshot& s);
// "Health 91% · 312 cycles"; without a cycle count the cycles are left out.
QString batteryDetail(const BatteryHealth& b);

// ---- energy --------------------------------------------------------------------------
struct EnergyRow {
    EnergyConsumer app;
    QString color;
    QString figure;       // watts, or processor percent
    QString shareText;
    double share = 0;     // 0…1
};
struct Energy {
    QList<EnergyRow> rows;   // the first three
    bool reportsWatts = false;
    double totalUse = 0;
    double base = 0;
    QString headline, caption;
    QString message;         // shown instead of rows when there are none
};
// `refusal`: why the helper refuses to run, when it does (helperRefusal); it then words the
// message in place of "the helper isn't running".
Energy energy(const QList<EnergyConsumer>& consumers, bool loaded, bool available, std::optional<double> currentWatts,
              bool pluggedIn, const QString& refusal = QString());
// Why the helper, started by the bus as this user, refuses to run: it never runs as root
// (but under the test harness). Empty when it doesn't refuse.
QString helperRefusal(unsigned effectiveUid, bool testing);
struct Chip {
    bool up = false;
    QString text;    // "13%"
    QString tint;
};
std::optional<Chip> comparisonChip(std::optional<double> change);

// ---- peak hours ----------------------------------------------------------------------
QList<QDate> lastSevenDays(const QDate& today);
// Six four-hour blocks (rows) by the days (columns): average watts or none.
QList<QList<std::optional<double>>> bucketAverages(const PowerHistory& history, const QList<QDate>& days);
double cellOpacity(std::optional<double> value, double maximum);
QString cellHelpText(const QDate& day, int bucket, std::optional<double> value);
struct Headline {
    QString value, caption;
};
Headline peakHeadline(std::optional<int> peakStart);
QString weekSummaryText(std::optional<double> average);

} // namespace statsrules

} // namespace tindral
