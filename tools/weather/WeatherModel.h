#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>
#include <QVector>
#include <optional>

namespace tindral {

// The weather tool's values. Temperatures are °C, wind km/h and degrees (where the wind comes
// from), humidity and precipitation chances percent, as the forecast service delivers them;
// the page converts for display.

struct WeatherPlace {
    QString name;                    // a city or locality, or "My Location"
    std::optional<QString> detail;   // region and country, without parts equal to the name
    double latitude = 0;
    double longitude = 0;
    bool isCurrent = false;          // found from this machine's position or IP address
    bool operator==(const WeatherPlace&) const = default;
};

struct WeatherCurrent {
    double temperature = 0;
    double feelsLike = 0;
    double humidity = 0;
    double windSpeed = 0;
    double windDirection = 0;
    double uvIndex = 0;
    int code = 0;
    bool isDay = true;
    bool operator==(const WeatherCurrent&) const = default;
};

struct WeatherHour {
    QDateTime date;   // start of the hour
    double temperature = 0;
    int code = 0;
    bool isDay = true;
    int precipitationChance = 0;
    bool operator==(const WeatherHour&) const = default;
};

struct WeatherDay {
    QDateTime date;   // local midnight at the forecast place
    int code = 0;
    double high = 0;
    double low = 0;
    int precipitationChance = 0;
    std::optional<QDateTime> sunrise;
    std::optional<QDateTime> sunset;
    double uvMax = 0;
    bool operator==(const WeatherDay&) const = default;
};

struct WeatherSnapshot {
    WeatherPlace place;
    QDateTime fetchedAt;
    QString timeZoneID;
    WeatherCurrent current;
    QVector<WeatherHour> hours;
    QVector<WeatherDay> days;
    bool operator==(const WeatherSnapshot&) const = default;

    // The forecast place's zone (by identifier), else the system's: every day boundary of the
    // page is taken in it.
    QTimeZone calendar() const;
    // The hours shown for day `index`: today the coming 24 hours from the start of the current
    // hour, later days their own calendar day; empty for an index outside the days.
    QVector<WeatherHour> hoursForDay(int dayIndex, const QDateTime& now) const;
};

struct WeatherError {
    enum Kind { network, location };
    Kind kind = network;
    QString text;   // for network: "You’re offline" or "Weather is unavailable right now"
    bool operator==(const WeatherError& o) const
    {
        return kind == o.kind && (kind == location || text == o.text);
    }
    static WeatherError offline();
    static WeatherError unavailable();
    static WeatherError noLocation() { return {location, {}}; }
};

struct WeatherSearchResult {
    qint64 id = 0;
    WeatherPlace place;
    bool operator==(const WeatherSearchResult&) const = default;
};

enum class WeatherScene { clear, partlyCloudy, cloudy, fog, drizzle, rain, snow, storm };
QString weatherSceneName(WeatherScene scene);
std::optional<WeatherScene> weatherScene(const QString& name);
const QVector<WeatherScene>& allWeatherScenes();

enum class WeatherCondition {
    clear, mostlyClear, partlyCloudy, cloudy, foggy, drizzle, freezingDrizzle, rain, heavyRain,
    freezingRain, showers, snow, heavySnow, thunderstorms
};

// Total: every WMO code gives a condition (unlisted codes are cloudy).
WeatherCondition weatherCondition(int code);
QString weatherConditionText(WeatherCondition condition);
QString weatherConditionSymbol(WeatherCondition condition, bool isDay);
WeatherScene weatherConditionScene(WeatherCondition condition);

// Stored forms ("weatherSnapshot.v1", "weatherPinnedPlace.v1"): JSON with the field names as
// keys, dates as seconds since 1 January 2001 UTC, absent optionals left out. Reading fails
// (nothing) when a required key is missing or of the wrong type.
namespace weatherjson {
QJsonObject place(const WeatherPlace& place);
std::optional<WeatherPlace> place(const QJsonObject& object);
QByteArray encode(const WeatherPlace& place);
QByteArray encode(const WeatherSnapshot& snapshot);
std::optional<WeatherPlace> decodePlace(const QByteArray& data);
std::optional<WeatherSnapshot> decodeSnapshot(const QByteArray& data);
double referenceSeconds(const QDateTime& date);   // seconds since 2001, with fraction
QDateTime fromReferenceSeconds(double seconds);
} // namespace weatherjson

} // namespace tindral
