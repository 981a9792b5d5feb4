/*
 * Checks the weather data types without any network: the table from weather codes to text, symbols
 * and scenes, the choice of hours for a day, and the stored JSON forms. Hours and days come from
 * week(), which builds a snapshot in a named time zone, and at() makes the moments to compare them
 * with. The current time is always passed in, so the results do not depend on when the tests run.
 */
#include "tools/weather/WeatherModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

// Splits text such as "2026-03-07T14:37" by position: the first 10 characters are the date, and
// from index 11, past the T, the time. The result is wall-clock time in `zone`.
QDateTime at(const char* iso, const QTimeZone& zone)
{
    return QDateTime(QDate::fromString(QString::fromLatin1(iso).left(10), Qt::ISODate),
                     QTime::fromString(QString::fromLatin1(iso).mid(11), QStringLiteral("HH:mm")), zone);
}

// A week of hours from local midnight in `zoneId`, one per hour, temperature = index.
WeatherSnapshot week(const QByteArray& zoneId, const QDate& firstDay)
{
    WeatherSnapshot s;
    s.timeZoneID = QString::fromLatin1(zoneId);
    const QTimeZone zone(zoneId);
    for (int d = 0; d < 7; ++d) {
        WeatherDay day;
        // Local midnight is worked out afresh for each date, so a day of 23 or 25 hours would not
        // shift the days after it.
        day.date = QDateTime(firstDay.addDays(d), QTime(0, 0), zone);
        s.days.append(day);
    }
    const QDateTime start(firstDay, QTime(0, 0), zone);
    // 168 hours in steps of elapsed time. The index equals day times 24 plus the local hour as
    // long as the zone does not change its clocks that week, as Tokyo does not.
    for (int h = 0; h < 7 * 24; ++h)
        s.hours.append({start.addSecs(h * 3600), double(h), 0, true, 0});
    return s;
}

} // namespace

TEST(WeatherModel, UnlistedCodesAreCloudy)
{
    // Gaps between the listed codes, plus values outside the range on both sides (-1 and 100). The
    // loop below adds 87 to 94.
    QVector<int> codes = {4, 44, 46, 49, 50, 52, 54, 58, 60, 62, 64, 68, 70, 72, 74, 76, 78, 79, 83, 84, 97, 98, 100, -1};
    for (int c = 87; c <= 94; ++c)
        codes.append(c);
    for (int code : codes)
        EXPECT_EQ(weatherConditionText(weatherCondition(code)), QStringLiteral("Cloudy")) << code;
}

TEST(WeatherModel, ConditionTable)
{
    struct Row {
        int code;
        const char* text;
        const char* day;
        const char* night;
        WeatherScene scene;
    };
    // Day and night symbols differ for codes 0, 1, 2 and 80, whose day form shows the sun; the
    // other rows must give the same symbol for both.
    const Row rows[] = {
        {0, "Clear", "sun.max.fill", "moon.stars.fill", WeatherScene::clear},
        {1, "Mostly Clear", "cloud.sun.fill", "cloud.moon.fill", WeatherScene::clear},
        {2, "Partly Cloudy", "cloud.sun.fill", "cloud.moon.fill", WeatherScene::partlyCloudy},
        {48, "Foggy", "cloud.fog.fill", "cloud.fog.fill", WeatherScene::fog},
        {57, "Freezing Drizzle", "cloud.drizzle.fill", "cloud.drizzle.fill", WeatherScene::drizzle},
        {65, "Heavy Rain", "cloud.heavyrain.fill", "cloud.heavyrain.fill", WeatherScene::rain},
        {67, "Freezing Rain", "cloud.sleet.fill", "cloud.sleet.fill", WeatherScene::rain},
        {80, "Showers", "cloud.sun.rain.fill", "cloud.rain.fill", WeatherScene::rain},
        {85, "Snow", "cloud.snow.fill", "cloud.snow.fill", WeatherScene::snow},
        {86, "Heavy Snow", "cloud.snow.fill", "cloud.snow.fill", WeatherScene::snow},
        {99, "Thunderstorms", "cloud.bolt.rain.fill", "cloud.bolt.rain.fill", WeatherScene::storm},
    };
    for (const Row& r : rows) {
        const WeatherCondition c = weatherCondition(r.code);
        EXPECT_EQ(weatherConditionText(c), QString::fromUtf8(r.text)) << r.code;
        EXPECT_EQ(weatherConditionSymbol(c, true), QLatin1String(r.day)) << r.code;
        EXPECT_EQ(weatherConditionSymbol(c, false), QLatin1String(r.night)) << r.code;
        EXPECT_EQ(weatherConditionScene(c), r.scene) << r.code;
    }
    // Scene names are read back exactly; an unknown one gives nothing rather than a default. The
    // loop makes sure a scene added later can be read back too.
    EXPECT_EQ(weatherScene(QStringLiteral("partlyCloudy")), WeatherScene::partlyCloudy);
    EXPECT_EQ(weatherScene(QStringLiteral("sunny")), std::nullopt);
    for (WeatherScene s : allWeatherScenes())
        EXPECT_EQ(weatherScene(weatherSceneName(s)), s);
}

// Day 0 starts at the current hour and runs on into tomorrow, while later days start at their own
// midnight. Both are reckoned in the forecast place's zone.
TEST(WeatherModel, HoursForADayAreThoseOfTheForecastPlace)
{
    const QTimeZone tokyo("Asia/Tokyo");
    const WeatherSnapshot s = week("Asia/Tokyo", QDate(2026, 3, 7));

    // Today: from the start of the current hour (14:00 at 14:37) for 24 hours, across midnight.
    const QVector<WeatherHour> today = s.hoursForDay(0, at("2026-03-07T14:37", tokyo));
    ASSERT_EQ(today.size(), 24);
    // With the hour index as temperature, these are entries 14 to 37 of the week.
    EXPECT_EQ(today.first().date, at("2026-03-07T14:00", tokyo));
    EXPECT_EQ(today.last().date, at("2026-03-08T13:00", tokyo));   // 14:00 tomorrow is the end: excluded

    // The same instant seen from another zone changes nothing: the place's zone counts.
    EXPECT_EQ(s.hoursForDay(0, at("2026-03-07T14:37", tokyo).toTimeZone(QTimeZone("America/Chicago"))), today);

    // Index 2 is 9 March. The time of day, 14:37, must not cut hours from a day other than today.
    const QVector<WeatherHour> third = s.hoursForDay(2, at("2026-03-07T14:37", tokyo));
    ASSERT_EQ(third.size(), 24);
    EXPECT_EQ(third.first().date, at("2026-03-09T00:00", tokyo));

    // The week has indexes 0 to 6; one past either end gives an empty list.
    EXPECT_TRUE(s.hoursForDay(7, at("2026-03-07T14:37", tokyo)).isEmpty());
    EXPECT_TRUE(s.hoursForDay(-1, at("2026-03-07T14:37", tokyo)).isEmpty());
}

TEST(WeatherModel, UnknownZoneFallsToTheSystemZone)
{
    WeatherSnapshot s;
    s.timeZoneID = QStringLiteral("Mars/Olympus_Mons");
    EXPECT_EQ(s.calendar(), QTimeZone::systemTimeZone());
    s.timeZoneID = QStringLiteral("Europe/Berlin");
    EXPECT_EQ(s.calendar(), QTimeZone("Europe/Berlin"));
}

TEST(WeatherModel, StoredFormsRoundTripWithDatesFrom2001)
{
    WeatherSnapshot s = week("Europe/Paris", QDate(2026, 3, 7));
    s.hours.resize(3);
    s.days.resize(2);
    // Set on the first day alone, so the same snapshot tests a sunrise that is present and one
    // that is absent.
    s.days[0].sunrise = QDateTime(QDate(2026, 3, 7), QTime(6, 50), QTimeZone("Europe/Paris"));
    s.place = {QStringLiteral("Paris"), std::nullopt, 48.8566, 2.3522, true};
    // 978307200 seconds after 1970 is the start of 2001 in UTC. Stored dates count seconds from
    // there, so 1500 ms later must be written as 1.5.
    s.fetchedAt = QDateTime::fromMSecsSinceEpoch(978307200000LL + 1500, Qt::UTC);
    s.current = {21.5, 20.25, 40, 10, 90, 2.6, 80, false};

    const QByteArray data = weatherjson::encode(s);
    const QJsonObject o = QJsonDocument::fromJson(data).object();
    EXPECT_DOUBLE_EQ(o.value("fetchedAt").toDouble(), 1.5);
    // An absent value is stored by leaving out its key, not as null; the decoder relies on this,
    // as the place test below shows.
    EXPECT_FALSE(o.value("place").toObject().contains("detail"));
    EXPECT_FALSE(o.value("days").toArray().at(1).toObject().contains("sunrise"));
    EXPECT_TRUE(o.value("days").toArray().at(0).toObject().contains("sunrise"));

    const std::optional<WeatherSnapshot> back = weatherjson::decodeSnapshot(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
}

// An absent "detail" is accepted but a null one is not, and a number written as text is refused
// instead of converted.
TEST(WeatherModel, StoredPlaceNeedsEveryRequiredKey)
{
    const WeatherPlace paris{QStringLiteral("Paris"), QStringLiteral("Île-de-France, France"), 48.85, 2.35, false};
    // The accented letter also checks that text survives the trip through UTF-8.
    EXPECT_EQ(weatherjson::decodePlace(weatherjson::encode(paris)), paris);

    struct Case {
        const char* json;
        bool decodes;
    };
    const Case cases[] = {
        {R"({"name":"Oslo","latitude":59.9,"longitude":10.7,"isCurrent":true})", true},
        {R"({"name":"Oslo","latitude":59.9,"longitude":10.7})", false},                       // no isCurrent
        {R"({"name":"Oslo","latitude":"59.9","longitude":10.7,"isCurrent":true})", false},    // wrong type
        {R"({"name":"Oslo","detail":null,"latitude":59.9,"longitude":10.7,"isCurrent":true})", false},
        {R"(not json)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weatherjson::decodePlace(c.json).has_value(), c.decodes) << c.json;

    // Equality covers every field: a picked city is not the same city found by position.
    WeatherPlace found = paris;
    found.isCurrent = true;
    EXPECT_NE(found, paris);
}
