/*
 * Turns weather values into what a page shows and into the JSON they are stored as. Two tables
 * drive the lookups: an integer weather code is mapped to a condition, and that condition picks a
 * row holding its text, day and night symbols and scene. A snapshot cuts its hour list into the
 * window for one day, with day boundaries taken in the forecast place's time zone. For storage,
 * encoders write compact JSON, and decoders read it back through a small reader that remembers any
 * failure, so a decoded value is either complete or absent. Encoder and decoder must agree on key
 * names and on the 2001 time origin.
 */
#include "WeatherModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace tindral {

namespace {

constexpr qint64 kReferenceOffsetMs = 978307200000LL;   // 2001-01-01T00:00:00Z in Unix ms

// One table row per condition. Rows are found by position, so a new WeatherCondition enumerator
// needs its row at the same place; otherwise the later conditions get a neighbour's text and
// scene, or the index runs past the end.
struct ConditionRow {
    const char* text;
    const char* daySymbol;
    const char* nightSymbol;
    WeatherScene scene;
};

// Indexed by WeatherCondition.
const ConditionRow kConditions[] = {
    {"Clear", "sun.max.fill", "moon.stars.fill", WeatherScene::clear},
    {"Mostly Clear", "cloud.sun.fill", "cloud.moon.fill", WeatherScene::clear},
    {"Partly Cloudy", "cloud.sun.fill", "cloud.moon.fill", WeatherScene::partlyCloudy},
    {"Cloudy", "cloud.fill", "cloud.fill", WeatherScene::cloudy},
    {"Foggy", "cloud.fog.fill", "cloud.fog.fill", WeatherScene::fog},
    {"Drizzle", "cloud.drizzle.fill", "cloud.drizzle.fill", WeatherScene::drizzle},
    {"Freezing Drizzle", "cloud.drizzle.fill", "cloud.drizzle.fill", WeatherScene::drizzle},
    {"Rain", "cloud.rain.fill", "cloud.rain.fill", WeatherScene::rain},
    {"Heavy Rain", "cloud.heavyrain.fill", "cloud.heavyrain.fill", WeatherScene::rain},
    {"Freezing Rain", "cloud.sleet.fill", "cloud.sleet.fill", WeatherScene::rain},
    {"Showers", "cloud.sun.rain.fill", "cloud.rain.fill", WeatherScene::rain},
    {"Snow", "cloud.snow.fill", "cloud.snow.fill", WeatherScene::snow},
    {"Heavy Snow", "cloud.snow.fill", "cloud.snow.fill", WeatherScene::snow},
    {"Thunderstorms", "cloud.bolt.rain.fill", "cloud.bolt.rain.fill", WeatherScene::storm},
};

// No bounds check: the argument must be a declared enumerator, which is what weatherCondition()
// returns for any code.
const ConditionRow& row(WeatherCondition c)
{
    return kConditions[static_cast<int>(c)];
}

// In the order of WeatherScene, because the enumerator's value is the index. A new scene also
// needs the loop bound in weatherScene() and the list in allWeatherScenes() extended.
const char* const kSceneNames[] = {"clear", "partlyCloudy", "cloudy", "fog", "drizzle", "rain", "snow", "storm"};

} // namespace

// Has the same kind as unavailable(); only the text tells the two apart in operator==, so the
// strings must stay different.
WeatherError WeatherError::offline()
{
    return {network, QStringLiteral("You’re offline")};
}

WeatherError WeatherError::unavailable()
{
    return {network, QStringLiteral("Weather is unavailable right now")};
}

QString weatherSceneName(WeatherScene scene)
{
    return QString::fromLatin1(kSceneNames[static_cast<int>(scene)]);
}

// The reverse of weatherSceneName(): an exact, case-sensitive match whose index becomes the scene.
// "rain" is found at index 5 and gives WeatherScene::rain, while "Rain" gives nothing.
std::optional<WeatherScene> weatherScene(const QString& name)
{
    for (int i = 0; i < 8; ++i) {
        if (name == QLatin1String(kSceneNames[i]))
            return static_cast<WeatherScene>(i);
    }
    return std::nullopt;
}

const QVector<WeatherScene>& allWeatherScenes()
{
    static const QVector<WeatherScene> all = {WeatherScene::clear, WeatherScene::partlyCloudy, WeatherScene::cloudy,
                                              WeatherScene::fog,   WeatherScene::drizzle,      WeatherScene::rain,
                                              WeatherScene::snow,  WeatherScene::storm};
    return all;
}

// The default branch keeps the result inside the condition table even for a stored code that is in
// no case, for example 4, which becomes cloudy.
WeatherCondition weatherCondition(int code)
{
    switch (code) {
    case 0: return WeatherCondition::clear;
    case 1: return WeatherCondition::mostlyClear;
    case 2: return WeatherCondition::partlyCloudy;
    case 3: return WeatherCondition::cloudy;
    case 45: case 48: return WeatherCondition::foggy;
    case 51: case 53: case 55: return WeatherCondition::drizzle;
    case 56: case 57: return WeatherCondition::freezingDrizzle;
    case 61: case 63: return WeatherCondition::rain;
    case 65: return WeatherCondition::heavyRain;
    case 66: case 67: return WeatherCondition::freezingRain;
    case 71: case 73: case 77: case 85: return WeatherCondition::snow;
    case 75: case 86: return WeatherCondition::heavySnow;
    case 80: case 81: case 82: return WeatherCondition::showers;
    case 95: case 96: case 99: return WeatherCondition::thunderstorms;
    default: return WeatherCondition::cloudy;
    }
}

QString weatherConditionText(WeatherCondition condition)
{
    return QString::fromUtf8(row(condition).text);
}

// Day and night differ only for clear, mostly clear, partly cloudy and showers; the other rows
// repeat one symbol in both columns.
QString weatherConditionSymbol(WeatherCondition condition, bool isDay)
{
    return QString::fromLatin1(isDay ? row(condition).daySymbol : row(condition).nightSymbol);
}

WeatherScene weatherConditionScene(WeatherCondition condition)
{
    return row(condition).scene;
}

// An identifier the system's zone data does not know yields an invalid QTimeZone, which is why
// validity is tested before use.
QTimeZone WeatherSnapshot::calendar() const
{
    const QTimeZone zone(timeZoneID.toUtf8());
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

QVector<WeatherHour> WeatherSnapshot::hoursForDay(int dayIndex, const QDateTime& now) const
{
    if (dayIndex < 0 || dayIndex >= days.size())
        return {};
    const QTimeZone zone = calendar();
    QDateTime start;
    QDateTime end;
    // Today is measured from `now`, not from days[0].date. At 14:35 local time the window runs
    // from 14:00 to 14:00 tomorrow, so the hour in progress is included.
    if (dayIndex == 0) {
        const QDateTime local = now.toTimeZone(zone);
        const QDateTime hourStart(local.date(), QTime(local.time().hour(), 0), zone);
        // Around a clock change the rebuilt full hour may be invalid or resolve to a moment after
        // `now`; the window then starts at `now` itself.
        start = hourStart.isValid() && hourStart <= local ? hourStart : now;
        end = start.addSecs(86400);
    } else {
        start = days[dayIndex].date;
        const QDateTime local = start.toTimeZone(zone);
        // addDays keeps the wall-clock time, so a day with a clock change spans 23 or 25 real
        // hours, where a fixed 86400 seconds would miss midnight. The fixed length is only the
        // fallback for an invalid result.
        const QDateTime next = local.addDays(1);
        end = next.isValid() ? next : start.addSecs(86400);
    }
    QVector<WeatherHour> out;
    for (const WeatherHour& hour : hours) {
        // The end is exclusive, so the hour at midnight belongs to the following day only.
        // QDateTime compares instants, so the hours may carry a different zone than the bounds.
        if (hour.date >= start && hour.date < end)
            out.append(hour);
    }
    return out;
}

namespace weatherjson {

// Works in whole milliseconds before dividing: 1.5 seconds after the origin is 978307201500 ms,
// minus the offset 1500, giving 1.5. Earlier dates come out negative.
double referenceSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() - kReferenceOffsetMs) / 1000.0;
}

// Rounds instead of truncating, since the product can land just below a whole millisecond and the
// date would then come back 1 ms early. The result is in UTC whatever zone the written date had;
// equality still holds because it compares instants.
QDateTime fromReferenceSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(kReferenceOffsetMs + qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

namespace {

// Readers that fail on a missing key or a value of the wrong kind.
struct Reader {
    // Held by reference, so the object must outlive the Reader; callers pass a parameter or a
    // named local.
    const QJsonObject& o;
    // Goes from true to false and is not set back, so one check after a batch of reads covers them
    // all. Values read before that check may be mere placeholders.
    bool ok = true;

    double number(const char* key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isDouble()) {
            ok = false;
            return 0;
        }
        return v.toDouble();
    }
    int integer(const char* key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        const double d = v.toDouble();
        // A non-number, a fraction such as 61.5 or a magnitude above 2147483647 fails. The range
        // test must come before the cast, because converting an out-of-range double to int is
        // undefined.
        if (!v.isDouble() || d != std::floor(d) || std::abs(d) > 2147483647.0) {
            ok = false;
            return 0;
        }
        return int(d);
    }
    bool boolean(const char* key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isBool()) {
            ok = false;
            return false;
        }
        return v.toBool();
    }
    QString string(const char* key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString()) {
            ok = false;
            return {};
        }
        return v.toString();
    }
    QDateTime date(const char* key) { return fromReferenceSeconds(number(key)); }
    // Only an absent key counts as "no value"; a key present with null or another type goes
    // through string() and fails the whole read.
    std::optional<QString> optionalString(const char* key)
    {
        if (!o.contains(QLatin1String(key)))
            return std::nullopt;
        return string(key);
    }
    std::optional<QDateTime> optionalDate(const char* key)
    {
        if (!o.contains(QLatin1String(key)))
            return std::nullopt;
        return date(key);
    }
    // On a wrong type the caller gets an empty object along with the failure, so nested reads can
    // go on and fail by themselves.
    QJsonObject object(const char* key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isObject())
            ok = false;
        return v.toObject();
    }
    QJsonArray array(const char* key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isArray())
            ok = false;
        return v.toArray();
    }
};

} // namespace

QJsonObject place(const WeatherPlace& p)
{
    QJsonObject o{{"name", p.name}, {"latitude", p.latitude}, {"longitude", p.longitude}, {"isCurrent", p.isCurrent}};
    if (p.detail)
        o.insert("detail", *p.detail);
    return o;
}

std::optional<WeatherPlace> place(const QJsonObject& object)
{
    Reader r{object};
    WeatherPlace p;
    p.name = r.string("name");
    p.detail = r.optionalString("detail");
    p.latitude = r.number("latitude");
    p.longitude = r.number("longitude");
    p.isCurrent = r.boolean("isCurrent");
    return r.ok ? std::optional(p) : std::nullopt;
}

QByteArray encode(const WeatherPlace& p)
{
    return QJsonDocument(place(p)).toJson(QJsonDocument::Compact);
}

// Every key here except sunrise and sunset is required by decodeSnapshot(), so renaming or adding
// one on both sides makes previously stored snapshots decode to nothing.
QByteArray encode(const WeatherSnapshot& s)
{
    const WeatherCurrent& c = s.current;
    QJsonObject current{{"temperature", c.temperature}, {"feelsLike", c.feelsLike}, {"humidity", c.humidity},
                        {"windSpeed", c.windSpeed},     {"windDirection", c.windDirection},
                        {"uvIndex", c.uvIndex},         {"code", c.code},
                        {"isDay", c.isDay}};
    QJsonArray hours;
    for (const WeatherHour& h : s.hours) {
        hours.append(QJsonObject{{"date", referenceSeconds(h.date)},
                                 {"temperature", h.temperature},
                                 {"code", h.code},
                                 {"isDay", h.isDay},
                                 {"precipitationChance", h.precipitationChance}});
    }
    QJsonArray days;
    for (const WeatherDay& d : s.days) {
        QJsonObject o{{"date", referenceSeconds(d.date)}, {"code", d.code},   {"high", d.high}, {"low", d.low},
                      {"precipitationChance", d.precipitationChance}, {"uvMax", d.uvMax}};
        // A day without a sunrise or sunset gets no key at all, since optionalDate() would reject
        // a null.
        if (d.sunrise)
            o.insert("sunrise", referenceSeconds(*d.sunrise));
        if (d.sunset)
            o.insert("sunset", referenceSeconds(*d.sunset));
        days.append(o);
    }
    const QJsonObject o{{"place", place(s.place)}, {"fetchedAt", referenceSeconds(s.fetchedAt)},
                        {"timeZoneID", s.timeZoneID}, {"current", current},
                        {"hours", hours},             {"days", days}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<WeatherPlace> decodePlace(const QByteArray& data)
{
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    // Malformed JSON gives a null document, so this test covers both a parse error and a top level
    // that is not an object.
    if (!doc.isObject())
        return std::nullopt;
    return place(doc.object());
}

std::optional<WeatherSnapshot> decodeSnapshot(const QByteArray& data)
{
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    Reader r{root};
    WeatherSnapshot s;
    const std::optional<WeatherPlace> p = place(r.object("place"));
    if (!p)
        return std::nullopt;
    s.place = *p;
    s.fetchedAt = r.date("fetchedAt");
    s.timeZoneID = r.string("timeZoneID");
    const QJsonObject current = r.object("current");
    const QJsonArray hours = r.array("hours");
    const QJsonArray days = r.array("days");
    if (!r.ok)
        return std::nullopt;

    Reader c{current};
    // Values are matched to WeatherCurrent by position, so this order must follow its field order;
    // the first six are all doubles, and swapping two would still compile.
    s.current = {c.number("temperature"), c.number("feelsLike"), c.number("humidity"), c.number("windSpeed"),
                 c.number("windDirection"), c.number("uvIndex"), c.integer("code"), c.boolean("isDay")};
    if (!c.ok)
        return std::nullopt;
    // One bad entry rejects the whole snapshot rather than leaving a gap in the hours. An empty
    // array is accepted.
    for (const QJsonValue& v : hours) {
        if (!v.isObject())
            return std::nullopt;
        const QJsonObject o = v.toObject();
        Reader h{o};
        WeatherHour hour{h.date("date"), h.number("temperature"), h.integer("code"), h.boolean("isDay"),
                         h.integer("precipitationChance")};
        if (!h.ok)
            return std::nullopt;
        s.hours.append(hour);
    }
    for (const QJsonValue& v : days) {
        if (!v.isObject())
            return std::nullopt;
        const QJsonObject o = v.toObject();
        Reader d{o};
        WeatherDay day;
        day.date = d.date("date");
        day.code = d.integer("code");
        day.high = d.number("high");
        day.low = d.number("low");
        day.precipitationChance = d.integer("precipitationChance");
        day.sunrise = d.optionalDate("sunrise");
        day.sunset = d.optionalDate("sunset");
        day.uvMax = d.number("uvMax");
        if (!d.ok)
            return std::nullopt;
        s.days.append(day);
    }
    return s;
}

} // namespace weatherjson

} // namespace tindral
