#pragma once

#include "WeatherModel.h"

#include <QColor>
#include <QLocale>
#include <QTimeZone>
#include <optional>

namespace tindral {

// What the focus column shows.
struct WXFocus {
    QString label;
    double temperature = 0;
    int code = 0;
    bool isDay = true;
    double high = 0;
    double low = 0;
    bool operator==(const WXFocus&) const = default;
};

// One metric tile's content.
struct WXMetric {
    QString id;
    QString icon;
    QString value;
    std::optional<QString> caption;
    std::optional<double> arrow;
    bool operator==(const WXMetric&) const = default;
};

// One cell of the hourly strip: a forecast hour, or a sunrise or sunset among them.
struct WXHourItem {
    enum Kind { hour, sun };
    Kind kind = hour;
    WeatherHour forecast;   // hour: its values (the current conditions for the "Now" cell)
    bool isNow = false;
    QDateTime moment;       // sun
    bool rise = false;
    QDateTime date() const { return kind == hour ? forecast.date : moment; }
    QString id() const;     // "h", "r" or "s" + Unix seconds as a decimal ("h1717200000.0")
    bool operator==(const WXHourItem&) const = default;
};

// Where the range bar draws, in points of a bar `width` wide.
struct WXRangeBarGeometry {
    double x0 = 0;
    double barWidth = 0;
    std::optional<double> dotCentre;
};

// The weather page's rules, as pure functions of the snapshot and the page's state. `now`, the
// system zone and the locale are passed in; times of day are written in the place's zone.
namespace weatherpage {

struct State {
    QDateTime now;
    QTimeZone systemZone = QTimeZone::systemTimeZone();
    QLocale locale;
    int selectedDay = 0;
    std::optional<QDateTime> hoveredHour;
    bool fahrenheit = false;
};

// Whole degrees shown (°F when asked), halves away from zero.
int displayTemperature(double celsius, bool fahrenheit);
// Whether a locale measures in the US system (the default of "weatherFahrenheit").
bool prefersFahrenheit(const QLocale& locale);
QString updatedText(const QDateTime& fetchedAt, const QDateTime& now, bool isLoading, const QLocale& locale,
                    const QTimeZone& systemZone);
QString uvLevel(double index);
QString formatted(const QDateTime& date, const QString& templ, const WeatherSnapshot& snapshot, const State& state);

WXFocus focus(const WeatherSnapshot& snapshot, const State& state);
QVector<WXMetric> metrics(const WeatherSnapshot& snapshot, const State& state);
QVector<WXHourItem> hourItems(const WeatherSnapshot& snapshot, const State& state);
QString hourlySummary(const WeatherSnapshot& snapshot, const State& state);
QString conditionPhrase(WeatherCondition condition);

// The selected day after a click on row `clicked`: back to today when it already was.
int selectDay(int selectedDay, int clicked);
// The hovered hour after the pointer enters or leaves the cell of hour `date`: a leave that
// arrives after the next cell's enter changes nothing.
std::optional<QDateTime> hover(const std::optional<QDateTime>& hovered, const QDateTime& date, bool entered);

QColor temperatureColor(double celsius);
WXRangeBarGeometry rangeBar(double low, double high, double weekLow, double weekHigh, std::optional<double> current,
                            double width);

QString placeTooltip(const WeatherPlace& place);
QString placeAccessibleName(const WeatherPlace& place);
QString dayRowTooltip(const QString& title, bool selected);
QString dayRowAccessibleName(const QString& title, double low, double high, bool fahrenheit);
QString statusTooltip(const std::optional<WeatherError>& error);

struct ErrorContent {
    QString symbol;
    QString title;
    QString message;
};
ErrorContent errorContent(const WeatherError& error);

} // namespace weatherpage

} // namespace tindral
