#include "tools/weather/WeatherPageModel.h"

#include "platform/DateTemplates.h"
#include "platform/SettingsStore.h"
#include "support/FakeLocationSource.h"
#include "support/VirtualScheduler.h"

#include <gtest/gtest.h>

using namespace tindral;
using namespace tindral::weatherpage;

namespace {

// The fixtures are built in this zone. It has no clock change in the first week of June, so adding
// whole hours to midnight keeps an hour's index in step with its local time.
const QTimeZone kParis("Europe/Paris");
const QLocale kUS(QLocale::English, QLocale::UnitedStates);

// Month and year are fixed, so day must lie between 1 and 30. 1 June 2026 is a Monday, which is
// where the weekday names expected below come from.
QDateTime paris(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 6, day), QTime(hour, minute), kParis);
}

// ICU writes a narrow no-break space before AM/PM; compare with plain spaces.
QString plain(QString s)
{
    return s.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
}

// Seven days from 1 June 2026 in Paris, hourly temperatures = hour index, clear by day.
WeatherSnapshot parisWeek()
{
    WeatherSnapshot s;
    s.place = {QStringLiteral("Paris"), QStringLiteral("Île-de-France, France"), 48.85, 2.35, false};
    s.timeZoneID = QStringLiteral("Europe/Paris");
    s.fetchedAt = paris(1, 14);
    s.current = {21.5, 21.5, 40, 10, 90, 2.6, 3, true};
    // Each day's values follow from its index, so a result shows which day it was read from: day 2
    // has a high of 27, a low of 14 and a 20% chance of rain.
    for (int d = 0; d < 7; ++d) {
        WeatherDay day;
        day.date = paris(1 + d, 0);
        day.code = 0;
        day.high = 25 + d;
        day.low = 12 + d;
        day.precipitationChance = 10 * d;
        day.sunrise = paris(1 + d, 6, 12);
        day.sunset = paris(1 + d, 19, 48);
        day.uvMax = 5.99;
        s.days.append(day);
    }
    // Hours count from midnight on 1 June across day borders. Index 17 is 5 PM on the first day
    // and index 48 is midnight on 3 June; the edits in the summary cases rely on this.
    for (int h = 0; h < 7 * 24; ++h)
        s.hours.append({paris(1, 0).addSecs(h * 3600), double(h), 0, true, 0});
    return s;
}

// The system zone equals the place's zone unless a test changes it, so labels carry no local time
// by default. The temperature unit keeps State's own default.
State at(const QDateTime& now, int selectedDay = 0, std::optional<QDateTime> hovered = std::nullopt)
{
    State s;
    s.now = now;
    s.systemZone = kParis;
    s.locale = kUS;
    s.selectedDay = selectedDay;
    s.hoveredHour = hovered;
    return s;
}

} // namespace

TEST(WeatherPage, TemperaturesAndUnits)
{
    struct Case {
        double celsius;
        bool fahrenheit;
        int shown;
    };
    // Halves round away from zero: -0.5 gives -1, where rounding halves up would give 0.
    // Conversion comes before rounding: 21.5 °C is 70.7 °F and shows 71, while rounding to 22 °C
    // first would give 72.
    for (const Case c : {Case{21.5, false, 22}, Case{21.5, true, 71}, Case{-0.5, false, -1}, Case{-0.3, true, 31}})
        EXPECT_EQ(displayTemperature(c.celsius, c.fahrenheit), c.shown) << c.celsius << " " << c.fahrenheit;
    EXPECT_TRUE(prefersFahrenheit(kUS));
    EXPECT_FALSE(prefersFahrenheit(QLocale(QLocale::German, QLocale::Germany)));
}

TEST(WeatherPage, UpdatedText)
{
    const QDateTime fetched = paris(1, 15, 5);
    struct Case {
        int secondsLater;
        bool loading;
        const char* text;
    };
    // The borders lie at 60 and 3600 seconds. From one hour on, the text names the time of the
    // fetch, 3:05 PM, and not the present time. A fetch 30 seconds in the future, as after the
    // clock is set back, counts as just now, and loading wins over any age.
    const Case cases[] = {
        {40, false, "Updated just now"},  {-30, false, "Updated just now"}, {60, false, "Updated 1m ago"},
        {3599, false, "Updated 59m ago"}, {3600, false, "Updated 3:05 PM"}, {99999, true, "Updating…"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plain(updatedText(fetched, fetched.addSecs(c.secondsLater), c.loading, kUS, kParis)),
                  QString::fromUtf8(c.text))
            << c.secondsLater;
    }
}

TEST(WeatherPage, FocusFollowsHoverAndSelection)
{
    const WeatherSnapshot s = parisWeek();
    const QDateTime now = paris(1, 14, 37);

    // Today, nothing hovered: now in the place's zone; another zone names the local time.
    WXFocus f = focus(s, at(now));
    EXPECT_EQ(f.label, QStringLiteral("Now"));
    EXPECT_EQ(f.temperature, 21.5);
    EXPECT_EQ(f.high, 25);
    State tokyo = at(now);
    // Only the system zone changes. The instant stays 14:37 in Paris, so the label adds the
    // place's time, not Tokyo's.
    tokyo.systemZone = QTimeZone("Asia/Tokyo");
    EXPECT_EQ(plain(focus(s, tokyo).label), QStringLiteral("Now · 2:37 PM local"));

    // The first cell of today stands for now; the third shows its hour.
    EXPECT_EQ(focus(s, at(now, 0, paris(1, 14))).label, QStringLiteral("Now"));
    f = focus(s, at(now, 0, paris(1, 16)));
    EXPECT_EQ(plain(f.label), QStringLiteral("4 PM"));
    // The fixture's temperature equals the hour index, so 16 proves that the hovered hour was read
    // and not the current 21.5.
    EXPECT_EQ(f.temperature, 16);
    // After midnight on today's strip: the weekday too, and the next day's high and low.
    f = focus(s, at(now, 0, paris(2, 2)));
    EXPECT_EQ(plain(f.label), QStringLiteral("Tue 2 AM"));
    // 25 + 1: the high belongs to the day the hovered hour falls on, although day 0 is still
    // selected.
    EXPECT_EQ(f.high, 26);
    // On a selected later day the hour names its weekday.
    EXPECT_EQ(plain(focus(s, at(now, 2, paris(3, 16))).label), QStringLiteral("Wed 4 PM"));
    // A selected day: its date, its high, the daytime form.
    f = focus(s, at(now, 2));
    EXPECT_EQ(f.label, QStringLiteral("Wednesday, Jun 3"));
    EXPECT_EQ(f.temperature, 27);
    EXPECT_TRUE(f.isDay);
    // A hovered hour that no longer exists, and a day beyond the forecast, fall back to now.
    EXPECT_EQ(focus(s, at(now, 0, paris(20, 1))).label, QStringLiteral("Now"));
    // The week has indexes 0 to 6, so a selected day of 9 must be caught before it is used to
    // index the days.
    EXPECT_EQ(focus(s, at(now, 9)).label, QStringLiteral("Now"));
}

TEST(WeatherPage, Metrics)
{
    WeatherSnapshot s = parisWeek();
    State st = at(paris(1, 14, 37));
    QVector<WXMetric> m = metrics(s, st);
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m[0], (WXMetric{"Feels Like", "thermometer.medium", "22°", QStringLiteral("Similar"), std::nullopt}));
    // The stored wind direction is 90 and the metric carries 270, half a turn away, so the two
    // must not be compared as equal.
    EXPECT_EQ(m[2], (WXMetric{"Wind", "wind", "10", QStringLiteral("km/h"), 270.0}));
    EXPECT_EQ(m[3].value, QStringLiteral("3"));
    EXPECT_EQ(m[3].caption, QStringLiteral("Low"));
    st.fahrenheit = true;
    // 10 km/h is about 6.2 mph, shown as 6. The unit switch for temperature also switches wind
    // speed.
    EXPECT_EQ(metrics(s, st)[2].value, QStringLiteral("6"));
    EXPECT_EQ(metrics(s, st)[2].caption, QStringLiteral("mph"));

    struct FeelsCase {
        double feels;
        const char* caption;
    };
    s.current.temperature = 20;
    st.fahrenheit = false;
    // Against 20 °C, a gap of 1.4 is still similar and 1.5 is already warmer; 18.4, a gap of 1.6
    // the other way, is cooler.
    for (const FeelsCase c : {FeelsCase{21.4, "Similar"}, FeelsCase{21.5, "Warmer"}, FeelsCase{18.4, "Cooler"}}) {
        s.current.feelsLike = c.feels;
        EXPECT_EQ(metrics(s, st)[0].caption, QLatin1String(c.caption)) << c.feels;
    }
    // The number is rounded but the level comes from the unrounded index, so the two can seem to
    // disagree: 5.99 shows 6 and is still Moderate, and 7.9 shows 8 and is still High. Taking the
    // level from the shown number would break these cases.
    for (const auto& [uv, value, level] : {std::tuple{2.6, "3", "Low"}, std::tuple{5.99, "6", "Moderate"},
                                           std::tuple{11.0, "11", "Extreme"}, std::tuple{7.9, "8", "High"}}) {
        EXPECT_EQ(uvLevel(uv), QLatin1String(level)) << uv;
        s.current.uvIndex = uv;
        EXPECT_EQ(metrics(s, st)[3].value, QLatin1String(value)) << uv;
    }

    // A later day: Rain, UV, Sunrise, Sunset; a missing sunset is a dash.
    s.days[2].sunset.reset();
    st.selectedDay = 2;
    m = metrics(s, st);
    QStringList ids;
    for (const WXMetric& x : m)
        ids.append(x.id);
    EXPECT_EQ(ids, (QStringList{"Rain", "UV", "Sunrise", "Sunset"}));
    EXPECT_EQ(m[0].value, QStringLiteral("20%"));
    EXPECT_EQ(plain(m[2].value), QStringLiteral("6:12 AM"));
    EXPECT_EQ(m[3].value, QStringLiteral("—"));
}

TEST(WeatherPage, HourStripWithSunCells)
{
    const WeatherSnapshot s = parisWeek();
    const QVector<WXHourItem> items = hourItems(s, at(paris(1, 14, 37)));
    ASSERT_EQ(items.size(), 26);   // 24 hours, a sunset at 19:48, a sunrise at 06:12
    EXPECT_TRUE(items[0].isNow);
    // The forecast for 14:00 holds 14 degrees and code 0. The first cell must show the current
    // conditions in their place.
    EXPECT_EQ(items[0].forecast.temperature, 21.5);   // the current conditions
    EXPECT_EQ(items[0].forecast.code, 3);
    // Cells 0 to 5 are the hours 14:00 to 19:00, so the 19:48 sunset comes next, before 20:00. It
    // shifts the later hours by one: 06:00 is cell 17 and the 06:12 sunrise is cell 18.
    EXPECT_EQ(items[6].kind, WXHourItem::sun);
    EXPECT_FALSE(items[6].rise);
    EXPECT_EQ(items[6].moment, paris(1, 19, 48));
    EXPECT_EQ(items[18].kind, WXHourItem::sun);
    EXPECT_TRUE(items[18].rise);
    // The strip covers 24 hours from 14:00, so its last hour is 13:00 on the next day; 14:00
    // itself is not repeated.
    EXPECT_EQ(items.last().forecast.date, paris(2, 13));

    // Identities: kind + Unix seconds in plain decimals, never the exponent form.
    EXPECT_EQ(items[0].id(), QStringLiteral("h") + QString::number(paris(1, 14).toSecsSinceEpoch()) + ".0");
    // The prefix keeps a sun cell apart from an hour cell at the same second, which would
    // otherwise share its number.
    EXPECT_TRUE(items[6].id().startsWith("s"));
    EXPECT_FALSE(items[6].id().contains('e'));

    // A sunrise exactly at the first hour or at the end is left out; one 59 minutes into the last hour is not.
    for (const auto& [sunrise, shown] : {std::pair{paris(1, 14), false}, std::pair{paris(2, 14), false},
                                         std::pair{paris(2, 13, 59), true}}) {
        // A fresh copy with no sun times leaves 24 plain hours, so the size alone tells whether
        // the one sunrise set below was shown.
        WeatherSnapshot t = s;
        for (WeatherDay& d : t.days) {
            d.sunrise.reset();
            d.sunset.reset();
        }
        t.days[1].sunrise = sunrise;
        // The sunrise sits in day 1 even when its moment falls on 1 June; what counts is whether
        // the moment lies strictly between the strip's start and its end.
        EXPECT_EQ(hourItems(t, at(paris(1, 14, 37))).size(), shown ? 25 : 24) << sunrise.toString().toStdString();
    }
}

TEST(WeatherPage, HourlySummary)
{
    struct Case {
        const char* name;
        std::function<void(WeatherSnapshot&)> edit;
        int selectedDay;
        const char* summary;
    };
    auto everyHour = [](int code) {
        // The code is captured by value because the returned function runs long after everyHour's
        // own parameter is gone.
        return [code](WeatherSnapshot& s) {
            for (WeatherHour& h : s.hours)
                h.code = code;
        };
    };
    // Likely rain or snow is reported ahead of a change of sky: in the first case hour 17 also
    // turns cloudy, yet the text speaks of rain. A chance of 50 is enough even with a dry code,
    // while code 73 turns the word into snow. Without precipitation, the first real change of
    // conditions is named, and an unchanged sky is worded by whether today or a later day is
    // selected.
    const Case cases[] = {
        {"rain in three hours", [](WeatherSnapshot& s) { s.hours[17].precipitationChance = 50; s.hours[17].code = 3; },
         0, "Rain likely around 5 PM."},
        {"rain now", [](WeatherSnapshot& s) { s.hours[14].precipitationChance = 50; }, 0, "Rain likely right now."},
        {"snow on a later day's first hour",
         [](WeatherSnapshot& s) { s.hours[48].precipitationChance = 60; s.hours[48].code = 73; }, 2,
         "Snow likely around 12 AM."},
        {"clear to mostly clear is no change",
         [](WeatherSnapshot& s) { for (int i = 20; i < 48; ++i) s.hours[i].code = 1; }, 0,
         "Clear conditions for the next 24 hours."},
        {"cloudy then clear at 18:00",
         [](WeatherSnapshot& s) { for (int i = 0; i < 18; ++i) s.hours[i].code = 3; }, 0,
         "Clear conditions expected around 6 PM."},
        {"storms all day today", everyHour(95), 0, "Thunderstorms for the next 24 hours."},
        {"storms all day later", everyHour(95), 3, "Thunderstorms all day."},
        {"no hours for the day", [](WeatherSnapshot& s) { s.hours.clear(); }, 0, "Hourly forecast"},
    };
    for (const Case& c : cases) {
        // Each case edits its own fresh week, so one case's changes can't reach the next.
        WeatherSnapshot s = parisWeek();
        c.edit(s);
        EXPECT_EQ(plain(hourlySummary(s, at(paris(1, 14, 37), c.selectedDay))), QString::fromUtf8(c.summary)) << c.name;
    }
}

TEST(WeatherPage, DaySelectionAndHoverHandOff)
{
    // The first argument is the present selection, the second the row clicked. Clicking the
    // selected row again goes back to 0, which is today, and clicking today stays there.
    EXPECT_EQ(selectDay(0, 2), 2);
    EXPECT_EQ(selectDay(2, 2), 0);
    EXPECT_EQ(selectDay(2, 0), 0);
    EXPECT_EQ(selectDay(0, 0), 0);

    const QDateTime a = paris(1, 15);
    const QDateTime b = paris(1, 16);
    // The last argument is true on entering a cell and false on leaving it. A leave clears the
    // hover only if it names the cell still hovered; otherwise a late one would wipe out the cell
    // just entered.
    std::optional<QDateTime> hovered = hover(std::nullopt, a, true);
    hovered = hover(hovered, b, true);    // enters the next cell first
    hovered = hover(hovered, a, false);   // the first cell's leave arrives late
    EXPECT_EQ(hovered, b);
    EXPECT_EQ(hover(hovered, b, false), std::nullopt);
}

TEST(WeatherPage, RangeBarAndColours)
{
    // Equal bounds count as one degree; an equal low and high draws 4 points.
    WXRangeBarGeometry g = rangeBar(10, 10, 10, 10, std::nullopt, 100);
    // With both bounds at 10 the span would be 0 and the position a division by zero; a span of
    // one degree puts the bar at 0.
    EXPECT_EQ(g.x0, 0);
    EXPECT_EQ(g.barWidth, 4);
    g = rangeBar(10, 20, 0, 40, 5.0, 100);
    // On a scale from 0 to 40 over 100 points, a low of 10 lies at 25, and the 10 degrees up to
    // the high take another 25. A dot beyond the bar is held at its ends, 25 and 50.
    EXPECT_EQ(g.x0, 25);
    EXPECT_EQ(g.barWidth, 25);
    EXPECT_EQ(g.dotCentre, 25);   // below the low: at the bar's left end
    EXPECT_EQ(rangeBar(10, 20, 0, 40, 30.0, 100).dotCentre, 50);

    // Below -10 and above 36 the end colours hold, so extreme temperatures need no stops of their
    // own.
    EXPECT_EQ(temperatureColor(-20), temperatureColor(-10));
    EXPECT_EQ(temperatureColor(36), temperatureColor(50));
    EXPECT_EQ(temperatureColor(36), QColor::fromRgbF(1.0f, 0.33f, 0.25f));
    const QColor mid = temperatureColor(6);   // halfway between 0 and 12
    // The tolerance is needed because QColor stores each channel as a 16-bit integer, so a blended
    // value doesn't come back exactly.
    EXPECT_NEAR(mid.redF(), 0.385, 0.002);
    EXPECT_NEAR(mid.greenF(), 0.82, 0.002);
}

TEST(WeatherPage, Texts)
{
    const WeatherPlace withDetail{"Paris", QStringLiteral("Île-de-France, France"), 0, 0, false};
    const WeatherPlace bare{"My Location", std::nullopt, 0, 0, true};
    EXPECT_EQ(placeTooltip(withDetail), QStringLiteral("Paris, Île-de-France, France · Change location"));
    EXPECT_EQ(placeTooltip(bare), QStringLiteral("Change location"));
    EXPECT_EQ(placeAccessibleName(withDetail), QStringLiteral("Location: Paris. Change location"));
    EXPECT_EQ(dayRowTooltip("Tue", false), QStringLiteral("Show Tue’s forecast"));
    EXPECT_EQ(dayRowTooltip("Tue", true), QStringLiteral("Back to today"));
    // Both values are converted and rounded as displayTemperature does it: -0.3 °C is 31.46 °F,
    // spoken as 31, and 21.5 °C as 71.
    EXPECT_EQ(dayRowAccessibleName("Today", -0.3, 21.5, true), QStringLiteral("Today, low 31, high 71"));
    EXPECT_EQ(statusTooltip(std::nullopt), QStringLiteral("Forecast from Open-Meteo"));
    EXPECT_EQ(statusTooltip(WeatherError::noLocation()), QStringLiteral("Couldn’t find your location"));
    EXPECT_EQ(errorContent(WeatherError::offline()).symbol, QStringLiteral("wifi.exclamationmark"));
    EXPECT_EQ(errorContent(WeatherError::offline()).title, QStringLiteral("You’re offline"));
    EXPECT_EQ(errorContent(WeatherError::noLocation()).symbol, QStringLiteral("location.slash.fill"));
    // Offline speaks of the network; only a missing place speaks of the location setting.
    EXPECT_EQ(errorContent(WeatherError::offline()).message, QStringLiteral("Check your connection and try again."));
    EXPECT_FALSE(errorContent(WeatherError::offline()).message.contains(QStringLiteral("location")));
    EXPECT_TRUE(errorContent(WeatherError::noLocation()).message.contains(QStringLiteral("location")));
}

namespace {

// Forecasts are never answered by the service itself: the callback is held until a test calls
// pending, so the test chooses the moment and the content. Searches and the IP lookup answer on a
// later turn of the shared scheduler, so callers must cope with an answer that arrives after the
// call returns.
class SilentService : public WeatherService {
public:
    WeatherRequest fetchForecast(const WeatherPlace& p, ForecastDone done) override
    {
        places.append(p);
        // Only the latest callback is held; a second fetch replaces the first, which then goes
        // unanswered. The places list still counts both.
        pending = std::move(done);
        return {};
    }
    WeatherRequest search(const QString& text, SearchDone done) override
    {
        searches.append(text);
        // Both are captured by value, since text is a reference that may be gone when the answer
        // runs. No value means the request failed, an empty list means nothing matched; the model
        // has to tell these two apart.
        Scheduler::shared().soon([done, text] {
            if (text == "Berlin")   // the request failed (no network, an HTTP error)
                done(std::nullopt);
            else
                done(text == "zz" ? QVector<WeatherSearchResult>{}
                                  : QVector<WeatherSearchResult>{{1, {"Rome", QStringLiteral("Lazio, Italy"), 41.9, 12.5, false}},
                                                                 {2, {"Romeo", std::nullopt, 1, 1, false}}});
        });
        return {};
    }
    WeatherRequest placeFromIP(PlaceDone done) override
    {
        Scheduler::shared().soon([done] { done(std::nullopt, Failure::none); });
        return {};
    }
    QVector<WeatherPlace> places;
    QStringList searches;
    ForecastDone pending;
};

// Members are built in this order and destroyed in reverse, so the virtual clock is in place
// before the settings, service and location and outlives them. Stores and pages are locals of the
// tests and are gone before any of these.
class WeatherPageModelTest : public ::testing::Test {
protected:
    WeatherPageModelTest()
    {
        // 37 minutes after parisWeek was fetched.
        clock.setWallNow(paris(1, 14, 37));
        SettingsStore::setShared(&settings);
    }
    // The shared pointer is cleared here because this body runs before the settings member is
    // destroyed; otherwise it would be left dangling for the next test.
    ~WeatherPageModelTest() override { SettingsStore::setShared(nullptr); }
    VirtualScheduler::Installed clock;
    SettingsStore settings;
    SilentService service;
    FakeLocationSource location;
};

} // namespace

TEST_F(WeatherPageModelTest, AppearStartsTheStoreAndAPlaceChangeResetsTheDay)
{
    // Both entries are written before the store exists, so it finds a forecast and a pinned place
    // as after an earlier run.
    settings.setObject(WeatherStore::snapshotKey, weatherjson::encode(parisWeek()));
    settings.setObject(WeatherStore::pinnedPlaceKey, weatherjson::encode(parisWeek().place));
    WeatherStore store(&service, &location);
    WeatherPageModel page(&store);
    page.setLocale(kUS);
    page.setSystemZone(kParis);
    EXPECT_TRUE(page.fahrenheit());   // nothing stored, a US locale
    page.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_FALSE(page.fahrenheit());
    // Until now the unit followed the locale. An explicit choice is written to the settings, even
    // though it goes against the German locale.
    page.setFahrenheit(true);
    EXPECT_EQ(settings.storedObject(WeatherPageModel::fahrenheitKey), QVariant(true));

    // The measuring copy neither starts nor stops anything.
    page.setMeasuring(true);
    page.appear();
    EXPECT_FALSE(store.isAutoRefreshing());
    page.setMeasuring(false);
    page.appear();
    EXPECT_TRUE(store.isAutoRefreshing());
    EXPECT_TRUE(page.appeared());
    clock.runPending();
    EXPECT_EQ(service.places.size(), 1u);   // the stored forecast is 37 minutes old

    page.selectDayRow(3);
    // The hour is passed as milliseconds since 1970 in a double, which holds whole numbers of this
    // size exactly.
    page.hoverHour(double(paris(4, 9).toMSecsSinceEpoch()), true);
    EXPECT_EQ(page.selectedDay(), 3);
    ASSERT_TRUE(page.hoveredHour());
    // An answer for another place, stamped with the present time. Day 3 and the hovered hour
    // belonged to the old forecast, so the page must drop both when the place changes.
    WeatherSnapshot rome = parisWeek();
    rome.place = {"Rome", std::nullopt, 41.9, 12.5, false};
    rome.fetchedAt = clock.wallNow();
    service.pending(rome, WeatherService::Failure::none);
    EXPECT_EQ(page.selectedDay(), 0);
    EXPECT_FALSE(page.hoveredHour());

    // Leaving ends what the showing chose: the next showing starts on today, nothing
    // hovered, no search, as a new page does; appearing again starts the store again.
    page.selectDayRow(2);
    page.hoverHour(double(paris(3, 9).toMSecsSinceEpoch()), true);
    page.openSearch();
    ASSERT_TRUE(page.searching());
    page.disappear();
    EXPECT_FALSE(store.isAutoRefreshing());
    EXPECT_FALSE(page.appeared());
    EXPECT_EQ(page.selectedDay(), 0);
    EXPECT_FALSE(page.hoveredHour());
    EXPECT_FALSE(page.searching());
    page.appear();
    EXPECT_TRUE(store.isAutoRefreshing());
    EXPECT_TRUE(page.appeared());
}

TEST_F(WeatherPageModelTest, StatusMovesOnWithoutOtherEvents)
{
    // The forecast starts 40 seconds old, and 31 more make 71, past the one-minute border. Nothing
    // but time passes in between, so the page has to announce the new text from a timer of its
    // own.
    WeatherSnapshot s = parisWeek();
    s.fetchedAt = clock.wallNow().addSecs(-40);
    settings.setObject(WeatherStore::snapshotKey, weatherjson::encode(s));
    settings.setObject(WeatherStore::pinnedPlaceKey, weatherjson::encode(s.place));
    WeatherStore store(&service, &location);
    WeatherPageModel page(&store);
    page.appear();
    clock.runPending();
    EXPECT_EQ(page.statusText(), QStringLiteral("Updated just now"));
    // Connected only after start-up has settled, so signals from loading aren't counted. At least
    // one is asked for, since the number of ticks isn't fixed.
    int changes = 0;
    QObject::connect(&page, &WeatherPageModel::statusChanged, [&] { ++changes; });
    clock.advance(31);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(page.statusText(), QStringLiteral("Updated 1m ago"));
}

TEST_F(WeatherPageModelTest, CitySearchKeysAndChoice)
{
    WeatherStore store(&service, &location);
    WeatherPageModel page(&store);
    page.openSearch();
    WeatherCitySearchModel* search = page.citySearch();
    ASSERT_TRUE(search);

    // One letter is too short to search: nothing loads, and the single row is the current
    // location.
    search->setQuery("R");
    EXPECT_FALSE(search->loading());
    EXPECT_EQ(search->rows().size(), 1);
    search->setQuery("Ro");
    EXPECT_TRUE(search->loading());
    search->setQuery("Rom");
    // The three texts arrive without a pause, so only the last is sent once typing rests. Loading
    // shows from the second letter on, before any request goes out.
    clock.advance(0.3);
    EXPECT_EQ(service.searches, QStringList{"Rom"});
    EXPECT_EQ(search->highlighted(), 1);
    EXPECT_FALSE(search->loading());
    EXPECT_TRUE(search->rows().value(0).toMap().value("checked").toBool());   // nothing pinned

    // Row 0 is the current location, rows 1 and 2 the two results. Five steps either way stop at
    // the ends and don't wrap around.
    for (int i = 0; i < 5; ++i)
        search->moveDown();
    EXPECT_EQ(search->highlighted(), 2);
    for (int i = 0; i < 5; ++i)
        search->moveUp();
    EXPECT_EQ(search->highlighted(), 0);

    // A new text puts the highlight back on the current location; Return then picks it.
    search->moveDown();
    search->setQuery("Rome");
    EXPECT_EQ(search->highlighted(), 0);
    // Submitted before the search for the new text has run, so Return can't pick a row left over
    // from the old results. Choosing the current location leaves nothing pinned and closes the
    // search.
    search->submit();
    EXPECT_FALSE(page.searching());
    EXPECT_FALSE(store.pinnedPlace());

    page.openSearch();
    // Fetched again after reopening, so the test doesn't depend on the earlier pointer outliving
    // its search.
    search = page.citySearch();
    // A search that found nothing and one that failed end alike but say different things.
    search->setQuery("zz");
    clock.advance(0.3);
    EXPECT_EQ(search->noMatchesText(), QStringLiteral("No matches for “zz”"));
    EXPECT_FALSE(search->searchFailed());
    search->setQuery("Berlin");
    EXPECT_TRUE(search->noMatchesText().isEmpty());   // while it runs
    clock.advance(0.3);
    EXPECT_FALSE(search->loading());
    EXPECT_TRUE(search->searchFailed());
    EXPECT_EQ(search->noMatchesText(), QStringLiteral("Can’t search right now"));
    EXPECT_EQ(search->rows().size(), 1);   // the current location stays choosable
    // A search that is answered clears the failure before it, so its message doesn't linger.
    search->setQuery("zz");
    clock.advance(0.3);
    EXPECT_EQ(search->noMatchesText(), QStringLiteral("No matches for “zz”"));
    search->setQuery("Rom");
    clock.advance(0.3);
    search->submit();   // the first result
    EXPECT_FALSE(page.searching());
    ASSERT_TRUE(store.pinnedPlace());
    EXPECT_EQ(store.pinnedPlace()->name, QStringLiteral("Rome"));
    page.openSearch();
    EXPECT_TRUE(page.citySearch()->query().isEmpty());   // each opening starts empty
    // With Rome pinned, the check mark has left the current location.
    EXPECT_FALSE(page.citySearch()->rows().value(0).toMap().value("checked").toBool());
}

TEST(DateTemplates, LocaleOrdersTheFields)
{
    const QDateTime t(QDate(2026, 6, 2), QTime(16, 5), QTimeZone("UTC"));
    EXPECT_EQ(plain(datetemplates::format(t, "jmm", QTimeZone("UTC"), kUS)), QStringLiteral("4:05 PM"));
    EXPECT_EQ(datetemplates::format(t, "jmm", QTimeZone("UTC"), QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("16:05"));
    // 16:05 UTC on Tuesday is 01:05 on Wednesday in Tokyo, so the date must be taken after
    // converting to the given zone.
    EXPECT_EQ(datetemplates::format(t, "EEEEMMMd", QTimeZone("Asia/Tokyo"), kUS), QStringLiteral("Wednesday, Jun 3"));
}
