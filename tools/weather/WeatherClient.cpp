/*
 * Fetches forecasts, place searches and a location by IP address as JSON and turns the replies
 * into weather values. Each public request builds its address with a weatherapi function, hands it
 * to get(), and gets its callback when the reply is finished or could not be sent. That callback
 * sorts out failures and passes the body to a weatherapi parser. The parsers keep no state and
 * answer nullopt for a body they can't use. The returned WeatherRequest shares a flag with the
 * pending callbacks, which is how a cancelled request stays silent.
 */
#include "WeatherClient.h"

#include "platform/HostLookup.h"
#include "platform/NoCookieJar.h"
#include "platform/Scheduler.h"
#include "platform/ServiceAddress.h"
#include "platform/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <memory>

namespace tindral {

namespace weatherapi {

namespace {

// Each value is one query component: "&", "=" and "+" inside it stay part of the value.
QByteArray item(const char* name, const QString& value, const QByteArray& keep = {})
{
    // Characters in `keep` are left unescaped: with "," the list "a,b" stays as it is, where it
    // would otherwise become "a%2Cb".
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value, keep);
}

// An invalid base gives an empty, invalid address, which get() reports as a failure. A path
// already in `base` is replaced, not extended.
QUrl withPathAndQuery(const QUrl& base, const QString& path, const QList<QByteArray>& items)
{
    if (!base.isValid())
        return {};
    QUrl url = base;
    url.setPath(path);
    if (!items.isEmpty())
        url.setQuery(QString::fromLatin1(items.join('&')), QUrl::StrictMode);
    return url;
}

std::optional<double> number(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

// Rounds to the nearest whole number, so 2.5 gives 3. The limit is checked before the conversion,
// as a value outside int's range could not be converted meaningfully.
std::optional<int> integer(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::abs(d) > 2147483647.0)
        return std::nullopt;
    return int(std::lround(d));
}

// An array shorter than its time array yields undefined here, which number() and integer() then
// treat as a missing value.
QJsonValue at(const QJsonArray& array, qsizetype i)
{
    return i < array.size() ? array.at(i) : QJsonValue(QJsonValue::Undefined);
}

QDateTime unixTime(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

std::optional<QJsonObject> object(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Every key of `keys` must be an array in `o`.
bool arrays(const QJsonObject& o, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (!o.value(QLatin1String(key)).isArray())
            return false;
    }
    return true;
}

std::optional<QString> optionalString(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

} // namespace

// Falls back to English for a locale that names no language, such as the C locale, so the search
// address has a language in each case.
QString searchLanguage(const QLocale& locale)
{
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QStringLiteral("en");
    const QString code = QLocale::languageToCode(locale.language());
    return code.isEmpty() ? QStringLiteral("en") : code;
}

// forecast() refuses a body in which one of the hourly or daily arrays named here is absent, so
// the two lists change together. It also needs "unixtime", since it reads times as numbers, and
// the zone name in the reply. Four decimals place a point to within about 11 m of latitude.
QUrl forecastUrl(const QUrl& base, const WeatherPlace& place)
{
    return withPathAndQuery(
        base, QStringLiteral("/v1/forecast"),
        {item("latitude", QString::asprintf("%.4f", place.latitude)),
         item("longitude", QString::asprintf("%.4f", place.longitude)),
         item("current",
              QStringLiteral("temperature_2m,apparent_temperature,relative_humidity_2m,is_day,weather_code,"
                             "wind_speed_10m,wind_direction_10m,uv_index"),
              ","),
         item("hourly", QStringLiteral("temperature_2m,weather_code,precipitation_probability,is_day"), ","),
         item("daily",
              QStringLiteral("weather_code,temperature_2m_max,temperature_2m_min,precipitation_probability_max,"
                             "sunrise,sunset,uv_index_max"),
              ","),
         item("timezone", QStringLiteral("auto")), item("timeformat", QStringLiteral("unixtime")),
         item("forecast_days", QStringLiteral("7"))});
}

QUrl searchUrl(const QUrl& base, const QString& text, const QString& language)
{
    return withPathAndQuery(base, QStringLiteral("/v1/search"),
                            {item("name", text), item("count", QStringLiteral("6")), item("language", language),
                             item("format", QStringLiteral("json"))});
}

QUrl ipLocationUrl(const QUrl& base)
{
    return withPathAndQuery(base, QStringLiteral("/json/"), {});
}

// Drops parts equal to the name so it isn't shown twice: "Berlin" with "Berlin" and "Germany"
// gives "Germany". The comparison is exact, including case. If nothing is left there is no detail
// at all, not an empty string.
std::optional<QString> placeDetail(const QString& name, const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (part != name)
            kept.append(part);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(QStringLiteral(", "));
}

// Three degrees of strictness apply. A wrong structure or a time that is no number refuses the
// whole body. An hour without a temperature, or a day without both its high and low, is left out.
// Other missing values get a default, such as 0 for code and rain chance.
std::optional<WeatherSnapshot> forecast(const QByteArray& body, const WeatherPlace& place, const QDateTime& fetchedAt)
{
    const std::optional<QJsonObject> root = object(body);
    if (!root)
        return std::nullopt;
    const QJsonValue zone = root->value(QLatin1String("timezone"));
    const QJsonValue currentValue = root->value(QLatin1String("current"));
    const QJsonValue hourlyValue = root->value(QLatin1String("hourly"));
    const QJsonValue dailyValue = root->value(QLatin1String("daily"));
    if (!zone.isString() || !currentValue.isObject() || !hourlyValue.isObject() || !dailyValue.isObject())
        return std::nullopt;
    const QJsonObject hourly = hourlyValue.toObject();
    const QJsonObject daily = dailyValue.toObject();
    if (!arrays(hourly, {"time", "temperature_2m", "weather_code", "precipitation_probability", "is_day"}) ||
        !arrays(daily, {"time", "weather_code", "temperature_2m_max", "temperature_2m_min",
                        "precipitation_probability_max", "sunrise", "sunset", "uv_index_max"}))
        return std::nullopt;

    WeatherSnapshot s;
    s.place = place;
    s.fetchedAt = fetchedAt;
    s.timeZoneID = zone.toString();

    const QJsonArray hTime = hourly.value(QLatin1String("time")).toArray();
    const QJsonArray hTemp = hourly.value(QLatin1String("temperature_2m")).toArray();
    const QJsonArray hCode = hourly.value(QLatin1String("weather_code")).toArray();
    const QJsonArray hRain = hourly.value(QLatin1String("precipitation_probability")).toArray();
    const QJsonArray hDay = hourly.value(QLatin1String("is_day")).toArray();
    // The time array sets the length. Since entries can be skipped, an index into `hours` need not
    // match an index into the reply's arrays.
    for (qsizetype i = 0; i < hTime.size(); ++i) {
        const std::optional<double> time = number(hTime.at(i));
        if (!time)
            return std::nullopt;   // times are never null
        const std::optional<double> temperature = number(at(hTemp, i));
        if (!temperature)
            continue;
        // A missing flag counts as day; the current conditions below follow the same rule.
        const std::optional<int> isDay = integer(at(hDay, i));
        s.hours.append({unixTime(*time), *temperature, integer(at(hCode, i)).value_or(0), !isDay || *isDay == 1,
                        integer(at(hRain, i)).value_or(0)});
    }

    const QJsonArray dTime = daily.value(QLatin1String("time")).toArray();
    const QJsonArray dCode = daily.value(QLatin1String("weather_code")).toArray();
    const QJsonArray dMax = daily.value(QLatin1String("temperature_2m_max")).toArray();
    const QJsonArray dMin = daily.value(QLatin1String("temperature_2m_min")).toArray();
    const QJsonArray dRain = daily.value(QLatin1String("precipitation_probability_max")).toArray();
    const QJsonArray dRise = daily.value(QLatin1String("sunrise")).toArray();
    const QJsonArray dSet = daily.value(QLatin1String("sunset")).toArray();
    const QJsonArray dUv = daily.value(QLatin1String("uv_index_max")).toArray();
    for (qsizetype i = 0; i < dTime.size(); ++i) {
        const std::optional<double> time = number(dTime.at(i));
        if (!time)
            return std::nullopt;
        const std::optional<double> high = number(at(dMax, i));
        const std::optional<double> low = number(at(dMin, i));
        if (!high || !low)
            continue;
        WeatherDay day;
        day.date = unixTime(*time);
        day.code = integer(at(dCode, i)).value_or(0);
        day.high = *high;
        day.low = *low;
        day.precipitationChance = integer(at(dRain, i)).value_or(0);
        if (const std::optional<double> rise = number(at(dRise, i)))
            day.sunrise = unixTime(*rise);
        if (const std::optional<double> set = number(at(dSet, i)))
            day.sunset = unixTime(*set);
        day.uvMax = number(at(dUv, i)).value_or(0);
        s.days.append(day);
    }

    const QJsonObject c = currentValue.toObject();
    WeatherCurrent& now = s.current;
    now.temperature = number(c.value(QLatin1String("temperature_2m"))).value_or(0);
    // Falls back to the measured temperature, not 0, so that one must be read first. With 18
    // degrees and no apparent value, it feels like 18.
    now.feelsLike = number(c.value(QLatin1String("apparent_temperature"))).value_or(now.temperature);
    now.humidity = number(c.value(QLatin1String("relative_humidity_2m"))).value_or(0);
    now.windSpeed = number(c.value(QLatin1String("wind_speed_10m"))).value_or(0);
    now.windDirection = number(c.value(QLatin1String("wind_direction_10m"))).value_or(0);
    now.uvIndex = number(c.value(QLatin1String("uv_index"))).value_or(0);
    now.code = integer(c.value(QLatin1String("weather_code"))).value_or(0);
    const std::optional<int> isDay = integer(c.value(QLatin1String("is_day")));
    now.isDay = !isDay || *isDay == 1;
    return s;
}

// The two empty outcomes differ: an empty list means the service found nothing and left "results"
// out, while nullopt means the body could not be read.
std::optional<QVector<WeatherSearchResult>> searchResults(const QByteArray& body)
{
    const std::optional<QJsonObject> root = object(body);
    if (!root)
        return std::nullopt;
    const QJsonValue results = root->value(QLatin1String("results"));
    if (results.isUndefined() || results.isNull())
        return QVector<WeatherSearchResult>{};
    if (!results.isArray())
        return std::nullopt;
    QVector<WeatherSearchResult> out;
    // One malformed entry refuses the whole list; entries are not skipped as hours are in
    // forecast().
    for (const QJsonValue& v : results.toArray()) {
        if (!v.isObject())
            return std::nullopt;
        const QJsonObject o = v.toObject();
        const QJsonValue id = o.value(QLatin1String("id"));
        const QJsonValue name = o.value(QLatin1String("name"));
        const std::optional<double> latitude = number(o.value(QLatin1String("latitude")));
        const std::optional<double> longitude = number(o.value(QLatin1String("longitude")));
        if (!id.isDouble() || !name.isString() || !latitude || !longitude)
            return std::nullopt;
        // An id past what a qint64 holds is no place's (and its conversion would be undefined).
        if (!(id.toDouble() >= -0x1p63 && id.toDouble() < 0x1p63))
            return std::nullopt;
        QStringList parts;
        if (const auto admin = optionalString(o, "admin1"))
            parts.append(*admin);
        if (const auto country = optionalString(o, "country"))
            parts.append(*country);
        WeatherPlace place{name.toString(), placeDetail(name.toString(), parts), *latitude, *longitude, false};
        out.append({qint64(id.toDouble()), place});
    }
    return out;
}

// Only the coordinates are required; a missing city, region or country just makes the label
// poorer.
std::optional<WeatherPlace> ipPlace(const QByteArray& body)
{
    const std::optional<QJsonObject> root = object(body);
    if (!root)
        return std::nullopt;
    const std::optional<double> latitude = number(root->value(QLatin1String("latitude")));
    const std::optional<double> longitude = number(root->value(QLatin1String("longitude")));
    if (!latitude || !longitude)
        return std::nullopt;
    const std::optional<QString> city = optionalString(*root, "city");
    QStringList parts;
    if (const auto region = optionalString(*root, "region"))
        parts.append(*region);
    if (const auto country = optionalString(*root, "country_name"))
        parts.append(*country);
    std::optional<QString> detail;
    // With a city, parts that repeat it are dropped: city and region "Hamburg" with "Germany"
    // leave "Germany". Without one, the fallback name can't repeat a part, so all are joined.
    if (city) {
        detail = placeDetail(*city, parts);
    } else if (!parts.isEmpty()) {
        detail = parts.join(QStringLiteral(", "));
    }
    return WeatherPlace{city.value_or(QStringLiteral("My Location")), detail, *latitude, *longitude, true};
}

} // namespace weatherapi

WeatherClient::Hosts WeatherClient::hostsFromPreferences()
{
    const SettingsStore& store = SettingsStore::shared();
    Hosts hosts;
    hosts.forecast = store.stringPreference(QStringLiteral("weatherForecastHost"), hosts.forecast);
    hosts.geocoding = store.stringPreference(QStringLiteral("weatherGeocodingHost"), hosts.geocoding);
    hosts.ipLocation = store.stringPreference(QStringLiteral("weatherIPLocationHost"), hosts.ipLocation);
    return hosts;
}

WeatherClient::WeatherClient(QObject* parent) : WeatherClient(hostsFromPreferences(), QLocale(), parent) {}

WeatherClient::WeatherClient(Hosts hosts, QLocale locale, QObject* parent)
    : QObject(parent), m_hosts(std::move(hosts)), m_locale(std::move(locale)), m_network(new QNetworkAccessManager(this))
{
    m_network->setCookieJar(new NoCookieJar(m_network));
    // In milliseconds: a transfer that moves no bytes for 12 seconds is aborted, and its reply
    // finishes with an error like other failed ones.
    m_network->setTransferTimeout(12000);
}

WeatherClient::~WeatherClient() = default;

// Asks the system first and looks at the error code only when the system can't tell. The backend
// is loaded once, on the first call, and that result is kept for the life of the process.
bool WeatherClient::meansOffline(int networkError)
{
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (loaded && QNetworkInformation::instance()) {
        const auto reachability = QNetworkInformation::instance()->reachability();
        if (reachability == QNetworkInformation::Reachability::Disconnected)
            return true;
        // A known state other than disconnected rules out offline, even if the host was not found.
        // Only an unknown state reaches the error codes below.
        if (reachability != QNetworkInformation::Reachability::Unknown)
            return false;
    }
    switch (networkError) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

// Calls `done` at most once, and not after a cancel. The reply is null when no request was sent,
// with the int giving the reason; otherwise it is the finished reply, whether it succeeded or not.
// `done` must read what it needs before it returns, because the reply is deleted soon after.
WeatherRequest WeatherClient::get(const QUrl& url, std::function<void(QNetworkReply*, int)> done)
{
    auto cancelled = std::make_shared<bool>(false);
    if (!url.isValid()) {
        // A refused host preference: fail on the next turn, never inside the call.
        QTimer::singleShot(0, this, [cancelled, done] {
            if (!*cancelled)
                done(nullptr, QNetworkReply::ProtocolUnknownError);
        });
        return WeatherRequest([cancelled] { *cancelled = true; });
    }
    // Empty until the host has resolved and the request is sent, and empty again once the reply is
    // deleted, so a cancel before or after that has nothing to abort.
    auto reply = std::make_shared<QPointer<QNetworkReply>>();
    whenHostResolves(url, this, [this, url, cancelled, reply, done = std::move(done)](bool resolved) {
        if (*cancelled)
            return;
        if (!resolved)
            return done(nullptr, QNetworkReply::HostNotFoundError);
        QNetworkRequest request(url);
        // Neither read from a cache nor saved to one, so asking for the same address again brings
        // a new answer.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        QNetworkReply* sent = m_network->get(request);
        *reply = sent;
        connect(sent, &QNetworkReply::finished, this, [sent, cancelled, done] {
            // Deletion waits for the event loop, so the reply is still usable in `done` below. It
            // is scheduled for cancelled requests too, which would otherwise pile up under the
            // manager.
            sent->deleteLater();
            if (!*cancelled)
                done(sent, sent->error());
        });
    });
    // The flag must be set before abort(), because abort() makes the reply emit finished and the
    // handler above would otherwise report a cancelled request as failed.
    return WeatherRequest([cancelled, reply] {
        *cancelled = true;
        if (*reply)
            (*reply)->abort();
    });
}

WeatherRequest WeatherClient::fetchForecast(const WeatherPlace& place, ForecastDone done)
{
    const QUrl url = weatherapi::forecastUrl(serviceBaseUrl(m_hosts.forecast), place);
    return get(url, [place, done = std::move(done)](QNetworkReply* reply, int error) {
        // Nothing was sent. Only an unresolved host can mean offline here; an invalid address
        // comes with ProtocolUnknownError and is reported as `other`, even without a network.
        if (!reply)
            return done(std::nullopt, error == QNetworkReply::HostNotFoundError && meansOffline(error) ? Failure::offline
                                                                                            : Failure::other);
        // An error without an HTTP status means no server answered, so the connection may be at
        // fault. A 404 also sets an error but has a status, and goes on to the check below.
        if (reply->error() != QNetworkReply::NoError &&
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull())
            return done(std::nullopt, meansOffline(reply->error()) ? Failure::offline : Failure::other);
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return done(std::nullopt, Failure::other);
        auto snapshot = weatherapi::forecast(reply->readAll(), place, Scheduler::shared().wallNow().toUTC());
        done(snapshot, snapshot ? Failure::none : Failure::other);
    });
}

WeatherRequest WeatherClient::search(const QString& text, SearchDone done)
{
    const QUrl url =
        weatherapi::searchUrl(serviceBaseUrl(m_hosts.geocoding), text, weatherapi::searchLanguage(m_locale));
    return get(url, [done = std::move(done)](QNetworkReply* reply, int) {
        // A refused request or an HTTP error is a failed search, never "no matches".
        const QVariant status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        // Any status from 200 to 299 will do here, while fetchForecast() takes only 200.
        if (!reply || status.isNull() || status.toInt() < 200 || status.toInt() > 299)
            return done(std::nullopt);
        done(weatherapi::searchResults(reply->readAll()));
    });
}

WeatherRequest WeatherClient::placeFromIP(PlaceDone done)
{
    const QUrl url = weatherapi::ipLocationUrl(serviceBaseUrl(m_hosts.ipLocation));
    return get(url, [done = std::move(done)](QNetworkReply* reply, int error) {
        if (!reply)
            return done(std::nullopt, error == QNetworkReply::HostNotFoundError && meansOffline(error) ? Failure::offline
                                                                                            : Failure::other);
        if (reply->error() != QNetworkReply::NoError &&
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull())
            return done(std::nullopt, meansOffline(reply->error()) ? Failure::offline : Failure::other);
        // From here the body alone decides. Failure::none is passed even when the place is empty,
        // so a caller has to test the place itself.
        done(weatherapi::ipPlace(reply->readAll()), Failure::none);
    });
}

} // namespace tindral
