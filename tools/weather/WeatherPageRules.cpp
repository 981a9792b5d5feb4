/*
 * Holds the rules that turn a snapshot and a page State into labels, metrics, hour items, colours
 * and bar geometry. The functions keep no state: selectDay and hover return the next value, and
 * the caller stores it. Temperatures stay in Celsius until displayTemperature rounds them for the
 * chosen unit. focus, metrics, hourItems and hourlySummary all depend on the selected day, where 0
 * means today and brings in the current conditions. Times of the forecast are written in the zone
 * of the place, through formatted.
 */
#include "WeatherPageRules.h"

#include "platform/DateTemplates.h"

#include <algorithm>
#include <cmath>

namespace tindral {

// The prefix keeps ids apart when an hour and a sun event fall on the same moment: 3,600,000 ms
// gives "h3600.0" for the hour and "r3600.0" for a sunrise.
QString WXHourItem::id() const
{
    const char prefix = kind == hour ? 'h' : (rise ? 'r' : 's');
    return QLatin1Char(prefix) + QString::number(double(date().toMSecsSinceEpoch()) / 1000.0, 'f', 1);
}

namespace weatherpage {

namespace {

QString degrees(double celsius, bool fahrenheit)
{
    return QString::number(displayTemperature(celsius, fahrenheit)) + QStringLiteral("°");
}

long long rounded(double v)
{
    return std::llround(v);   // halves away from zero
}

} // namespace

// Converts before rounding, so 21.5 °C becomes 70.7 and shows as 71. Halves go away from zero:
// -2.5 shows as -3.
int displayTemperature(double celsius, bool fahrenheit)
{
    const double v = fahrenheit ? celsius * 9.0 / 5.0 + 32.0 : celsius;
    // llround has no defined result for NaN or infinity, so these show as 0.
    if (!std::isfinite(v))
        return 0;
    return int(std::llround(v));
}

// Only the US system counts. A British locale has its own imperial system in Qt and gets Celsius.
bool prefersFahrenheit(const QLocale& locale)
{
    return locale.measurementSystem() == QLocale::ImperialUSSystem;
}

QString updatedText(const QDateTime& fetchedAt, const QDateTime& now, bool isLoading, const QLocale& locale,
                    const QTimeZone& systemZone)
{
    if (isLoading)
        return QStringLiteral("Updating…");
    // Whole minutes, cut off: 59 seconds give 0 and 150 give 2. A fetch time ahead of the clock
    // gives 0 or less and reads as "just now".
    const qint64 minutes = fetchedAt.secsTo(now) / 60;
    if (minutes <= 0)
        return QStringLiteral("Updated just now");
    if (minutes < 60)
        return QStringLiteral("Updated %1m ago").arg(minutes);
    // From 60 minutes on the clock time is shown, in the system's zone and not the place's,
    // because it tells when this computer fetched the forecast.
    return QStringLiteral("Updated ") + datetemplates::shortTime(fetchedAt.toTimeZone(systemZone).time(), locale);
}

// Each limit belongs to the level above it: 2.9 is Low, 3 is Moderate, 11 is Extreme.
QString uvLevel(double u)
{
    if (u < 3)
        return QStringLiteral("Low");
    if (u < 6)
        return QStringLiteral("Moderate");
    if (u < 8)
        return QStringLiteral("High");
    if (u < 11)
        return QStringLiteral("Very High");
    return QStringLiteral("Extreme");
}

QString formatted(const QDateTime& date, const QString& templ, const WeatherSnapshot& snapshot, const State& state)
{
    return datetemplates::format(date, templ, snapshot.calendar(), state.locale);
}

// Picks what the head of the page describes, in this order: the hovered hour, a selected later
// day, the present. Each step falls through to the next when its data isn't there.
WXFocus focus(const WeatherSnapshot& s, const State& state)
{
    const WeatherDay* today = s.days.isEmpty() ? nullptr : &s.days.first();
    const WeatherDay* selected =
        state.selectedDay >= 0 && state.selectedDay < s.days.size() ? &s.days[state.selectedDay] : nullptr;
    const QVector<WeatherHour> todayHours = s.hoursForDay(0, state.now);
    const std::optional<QDateTime> currentHour =
        todayHours.isEmpty() ? std::nullopt : std::optional(todayHours.first().date);

    const WeatherHour* hovered = nullptr;
    if (state.hoveredHour) {
        // The hour is looked up in the snapshot each time. If a refresh has removed it, hovered
        // stays null and the hover simply has no effect.
        for (const WeatherHour& h : s.hours) {
            if (h.date == *state.hoveredHour) {
                hovered = &h;
                break;
            }
        }
        // hourItems fills that cell with the current conditions, so the focus must use them too,
        // or the two would show different numbers for the same cell.
        if (hovered && state.selectedDay == 0 && currentHour && hovered->date == *currentHour)
            hovered = nullptr;   // the first cell of today stands for now
    }

    WXFocus f;
    if (hovered) {
        const WeatherDay* day = nullptr;
        // Takes the last day that starts at or before the hour, which needs the days in ascending
        // order. An hour after midnight thus gets the next day's high and low, even with today
        // selected.
        for (const WeatherDay& d : s.days) {
            if (d.date <= hovered->date)
                day = &d;
        }
        if (!day)
            day = selected;
        const bool sameDayAsToday =
            (day && today) ? day->date == today->date : (day == nullptr && today == nullptr);
        const QString hour = formatted(hovered->date, QStringLiteral("j"), s, state);
        // The weekday is left out only when today is selected and the hour falls on it; otherwise
        // the hour alone could be taken for one of today.
        f.label = state.selectedDay == 0 && sameDayAsToday
                      ? hour
                      : formatted(hovered->date, QStringLiteral("EEE"), s, state) + QLatin1Char(' ') + hour;
        f.temperature = hovered->temperature;
        f.code = hovered->code;
        f.isDay = hovered->isDay;
        f.high = day ? day->high : hovered->temperature;
        f.low = day ? day->low : hovered->temperature;
        return f;
    }
    if (state.selectedDay > 0 && selected) {
        f.label = formatted(selected->date, QStringLiteral("EEEEMMMd"), s, state);
        // A whole day has no single temperature, so its high stands in, with the daytime look.
        f.temperature = selected->high;
        f.code = selected->code;
        f.isDay = true;
        f.high = selected->high;
        f.low = selected->low;
        return f;
    }
    const QTimeZone place = s.calendar();
    // Compares the offsets at this moment, not the zone names: Paris seen from Berlin is plain
    // "Now". The local time is added only where the clocks differ.
    if (place.offsetFromUtc(state.now) == state.systemZone.offsetFromUtc(state.now))
        f.label = QStringLiteral("Now");
    else
        f.label = QStringLiteral("Now · ") + formatted(state.now, QStringLiteral("jmm"), s, state) +
                  QStringLiteral(" local");
    f.temperature = s.current.temperature;
    f.code = s.current.code;
    f.isDay = s.current.isDay;
    f.high = today ? today->high : s.current.temperature;
    f.low = today ? today->low : s.current.temperature;
    return f;
}

QVector<WXMetric> metrics(const WeatherSnapshot& s, const State& state)
{
    // Later days show forecast values; today, or an index outside the list, shows the current
    // ones.
    if (state.selectedDay > 0 && state.selectedDay < s.days.size()) {
        const WeatherDay& d = s.days[state.selectedDay];
        // Stands in for a sunrise or sunset the day doesn't have.
        const QString dash = QStringLiteral("—");
        return {
            {QStringLiteral("Rain"), QStringLiteral("drop.fill"), QString::number(d.precipitationChance) + u'%',
             QStringLiteral("Chance"), std::nullopt},
            {QStringLiteral("UV"), QStringLiteral("sun.max.fill"), QString::number(rounded(d.uvMax)), uvLevel(d.uvMax),
             std::nullopt},
            {QStringLiteral("Sunrise"), QStringLiteral("sunrise.fill"),
             d.sunrise ? formatted(*d.sunrise, QStringLiteral("jmm"), s, state) : dash, std::nullopt, std::nullopt},
            {QStringLiteral("Sunset"), QStringLiteral("sunset.fill"),
             d.sunset ? formatted(*d.sunset, QStringLiteral("jmm"), s, state) : dash, std::nullopt, std::nullopt},
        };
    }
    const WeatherCurrent& c = s.current;
    const double difference = c.feelsLike - c.temperature;
    // Judged on the Celsius difference, whatever the unit: 19 felt at 21 is -2, so "Cooler", while
    // 20 felt at 21 is "Similar".
    const QString judgement = std::abs(difference) < 1.5 ? QStringLiteral("Similar")
                              : difference > 0           ? QStringLiteral("Warmer")
                                                         : QStringLiteral("Cooler");
    const double wind = state.fahrenheit ? c.windSpeed * 0.621371 : c.windSpeed;
    // Wind direction is given as where the wind comes from, so 180 is added to make the arrow
    // point where it blows. The sum isn't reduced: 270 gives 450, the same angle as 90.
    return {
        {QStringLiteral("Feels Like"), QStringLiteral("thermometer.medium"), degrees(c.feelsLike, state.fahrenheit),
         judgement, std::nullopt},
        {QStringLiteral("Humidity"), QStringLiteral("humidity.fill"), QString::number(rounded(c.humidity)) + u'%',
         std::nullopt, std::nullopt},
        {QStringLiteral("Wind"), QStringLiteral("wind"), QString::number(rounded(wind)),
         state.fahrenheit ? QStringLiteral("mph") : QStringLiteral("km/h"), c.windDirection + 180},
        {QStringLiteral("UV"), QStringLiteral("sun.max.fill"), QString::number(rounded(c.uvIndex)), uvLevel(c.uvIndex),
         std::nullopt},
    };
}

QVector<WXHourItem> hourItems(const WeatherSnapshot& s, const State& state)
{
    const QVector<WeatherHour> hours = s.hoursForDay(state.selectedDay, state.now);
    if (hours.isEmpty())
        return {};
    QVector<WXHourItem> items;
    for (qsizetype i = 0; i < hours.size(); ++i) {
        WXHourItem item;
        item.forecast = hours[i];
        // Today's first cell shows the measured conditions in place of the forecast ones. It keeps
        // its date, by which hovering finds it, and its chance of rain.
        if (i == 0 && state.selectedDay == 0) {
            item.isNow = true;
            item.forecast.temperature = s.current.temperature;
            item.forecast.code = s.current.code;
            item.forecast.isDay = s.current.isDay;
        }
        items.append(item);
    }
    const QDateTime first = hours.first().date;
    // The last hour counts to its end: with a last cell at 20:00, a sunset at 20:40 still gets a
    // cell, one at 21:00 doesn't.
    const QDateTime end = hours.last().date.addSecs(3600);
    // Goes through all days, because a row of hours that crosses midnight can take in the next
    // day's sunrise.
    for (const WeatherDay& d : s.days) {
        for (const auto& [moment, rise] : {std::pair{d.sunrise, true}, std::pair{d.sunset, false}}) {
            if (moment && *moment > first && *moment < end) {
                WXHourItem item;
                item.kind = WXHourItem::sun;
                item.moment = *moment;
                item.rise = rise;
                items.append(item);
            }
        }
    }
    // Sun items were appended after the hours, and a stable sort keeps that order on a tie: a
    // sunset at exactly 18:00 comes after the 18:00 cell.
    std::stable_sort(items.begin(), items.end(),
                     [](const WXHourItem& a, const WXHourItem& b) { return a.date() < b.date(); });
    return items;
}

QString conditionPhrase(WeatherCondition condition)
{
    if (condition == WeatherCondition::thunderstorms)
        return QStringLiteral("Thunderstorms");
    return weatherConditionText(condition) + QStringLiteral(" conditions");
}

// Tries three sentences in turn: the first hour with a chance of 50 or more, the first change of
// sky, then steady weather. Rain to come therefore wins over an earlier change of cloud.
QString hourlySummary(const WeatherSnapshot& s, const State& state)
{
    const QVector<WeatherHour> hours = s.hoursForDay(state.selectedDay, state.now);
    if (hours.isEmpty())
        return QStringLiteral("Hourly forecast");
    const auto wet = std::find_if(hours.begin(), hours.end(),
                                  [](const WeatherHour& h) { return h.precipitationChance >= 50; });
    if (wet != hours.end()) {
        const WeatherCondition c = weatherCondition(wet->code);
        // The chance decides that it will be wet, the code only what falls. A cloudy hour with a
        // chance of 60 thus reads "Rain".
        const QString kind = c == WeatherCondition::snow || c == WeatherCondition::heavySnow ? QStringLiteral("Snow")
                             : c == WeatherCondition::thunderstorms ? QStringLiteral("Thunderstorms")
                                                                    : QStringLiteral("Rain");
        if (wet->date == hours.first().date && state.selectedDay == 0)
            return kind + QStringLiteral(" likely right now.");
        return kind + QStringLiteral(" likely around ") + formatted(wet->date, QStringLiteral("j"), s, state) +
               QLatin1Char('.');
    }
    const WeatherScene firstScene = weatherConditionScene(weatherCondition(hours.first().code));
    // Compares scenes, not codes, so two conditions drawn with the same scene don't count as a
    // change.
    const auto change = std::find_if(hours.begin(), hours.end(), [firstScene](const WeatherHour& h) {
        return weatherConditionScene(weatherCondition(h.code)) != firstScene;
    });
    if (change != hours.end()) {
        return conditionPhrase(weatherCondition(change->code)) + QStringLiteral(" expected around ") +
               formatted(change->date, QStringLiteral("j"), s, state) + QLatin1Char('.');
    }
    return conditionPhrase(weatherCondition(hours.first().code)) + QLatin1Char(' ') +
           (state.selectedDay == 0 ? QStringLiteral("for the next 24 hours") : QStringLiteral("all day")) +
           QLatin1Char('.');
}

// Clicking the selected row returns to today; clicking today's row while it is selected leaves 0.
int selectDay(int selectedDay, int clicked)
{
    return selectedDay == clicked ? 0 : clicked;
}

std::optional<QDateTime> hover(const std::optional<QDateTime>& hovered, const QDateTime& date, bool entered)
{
    if (entered)
        return date;
    // Leaving counts only for the cell still hovered. If the pointer enters 15:00 before the leave
    // of 14:00 is reported, that late leave must not clear 15:00.
    if (hovered && *hovered == date)
        return std::nullopt;
    return hovered;
}

QColor temperatureColor(double t)
{
    struct Stop {
        double c, r, g, b;
    };
    static const Stop stops[] = {{-10, 0.35, 0.50, 1.00}, {0, 0.35, 0.78, 0.98},  {12, 0.42, 0.86, 0.60},
                                 {20, 0.98, 0.84, 0.30},  {28, 1.00, 0.60, 0.22}, {36, 1.00, 0.33, 0.25}};
    // Written as a negation so that NaN lands here too and gets the coldest colour; with t <= it
    // would slip through.
    if (!(t > stops[0].c))
        return QColor::fromRgbF(stops[0].r, stops[0].g, stops[0].b);
    if (t > stops[5].c)
        return QColor::fromRgbF(stops[5].r, stops[5].g, stops[5].b);
    for (int i = 1; i < 6; ++i) {
        const Stop& lo = stops[i - 1];
        const Stop& hi = stops[i];
        if (t <= hi.c) {
            // The share of the way between two neighbouring stops. For 6 degrees, between 0 and
            // 12, f is 0.5 and red becomes 0.385, halfway from 0.35 to 0.42.
            const double f = (t - lo.c) / (hi.c - lo.c);
            return QColor::fromRgbF(float(lo.r + f * (hi.r - lo.r)), float(lo.g + f * (hi.g - lo.g)),
                                    float(lo.b + f * (hi.b - lo.b)));
        }
    }
    return QColor::fromRgbF(stops[5].r, stops[5].g, stops[5].b);
}

WXRangeBarGeometry rangeBar(double low, double high, double weekLow, double weekHigh, std::optional<double> current,
                            double width)
{
    // At least 1, so a week with a single temperature doesn't divide by zero. For a week of 10 to
    // 30 and a width of 100, a day of 15 to 25 starts at 25 and is 50 wide.
    const double span = std::max(weekHigh - weekLow, 1.0);
    WXRangeBarGeometry g;
    g.x0 = width * (low - weekLow) / span;
    const double x1 = width * (high - weekLow) / span;
    // Keeps the bar visible on a day whose low and high are equal or nearly so.
    g.barWidth = std::max(x1 - g.x0, 4.0);
    if (current) {
        // Keeps the dot on the bar when the current temperature is outside the day's forecast: 28
        // on a day of 15 to 25 is drawn at 25. The min and max are there because std::clamp needs
        // its bounds in order.
        const double c = std::clamp(*current, std::min(low, high), std::max(low, high));
        g.dotCentre = (c - weekLow) * width / span;
    }
    return g;
}

QString placeTooltip(const WeatherPlace& place)
{
    if (place.detail)
        return place.name + QStringLiteral(", ") + *place.detail + QStringLiteral(" · Change location");
    return QStringLiteral("Change location");
}

QString placeAccessibleName(const WeatherPlace& place)
{
    return QStringLiteral("Location: ") + place.name + QStringLiteral(". Change location");
}

QString dayRowTooltip(const QString& title, bool selected)
{
    if (selected)
        return QStringLiteral("Back to today");
    return QStringLiteral("Show ") + title + QStringLiteral("’s forecast");
}

QString dayRowAccessibleName(const QString& title, double low, double high, bool fahrenheit)
{
    return title + QStringLiteral(", low ") + QString::number(displayTemperature(low, fahrenheit)) +
           QStringLiteral(", high ") + QString::number(displayTemperature(high, fahrenheit));
}

QString statusTooltip(const std::optional<WeatherError>& error)
{
    if (!error)
        return QStringLiteral("Forecast from Open-Meteo");
    // A location failure gets a fixed text; for other kinds the error's own text is shown.
    if (error->kind == WeatherError::location)
        return QStringLiteral("Couldn’t find your location");
    return error->text;
}

ErrorContent errorContent(const WeatherError& error)
{
    if (error.kind == WeatherError::location)
        return {QStringLiteral("location.slash.fill"), QStringLiteral("Couldn’t find your location"),
                QStringLiteral("Turn on location in this desktop’s privacy settings, or pick a city.")};
    return {QStringLiteral("wifi.exclamationmark"), error.text, QStringLiteral("Check your connection and try again.")};
}

} // namespace weatherpage

} // namespace tindral
