#pragma once

#include "WeatherModel.h"

#include <QLocale>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tindral {

// The three outside services of the weather tool: the forecast, the city search and an
// approximate place from the public IP address. Requests and decoding are pure functions;
// WeatherClient sends them.
namespace weatherapi {

QUrl forecastUrl(const QUrl& base, const WeatherPlace& place);
QUrl searchUrl(const QUrl& base, const QString& text, const QString& language);
QUrl ipLocationUrl(const QUrl& base);
// The language code of `locale`, "en" when it has none.
QString searchLanguage(const QLocale& locale);

// Nothing when the body lacks a required key; null entries drop an hour or a day or fall back
// to their defaults.
std::optional<WeatherSnapshot> forecast(const QByteArray& body, const WeatherPlace& place, const QDateTime& fetchedAt);
std::optional<QVector<WeatherSearchResult>> searchResults(const QByteArray& body);
std::optional<WeatherPlace> ipPlace(const QByteArray& body);

// Joins the parts present, dropping each one equal to `name`, with ", "; nothing when empty.
std::optional<QString> placeDetail(const QString& name, const QStringList& parts);

} // namespace weatherapi

// A request in flight; cancel() stops its callback from running (and aborts the transfer).
class WeatherRequest {
public:
    WeatherRequest() = default;
    explicit WeatherRequest(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    void cancel()
    {
        if (m_cancel)
            std::exchange(m_cancel, nullptr)();
    }

private:
    std::function<void()> m_cancel;
};

class WeatherService {
public:
    enum class Failure { none, offline, other };
    using ForecastDone = std::function<void(std::optional<WeatherSnapshot>, Failure)>;
    // Nothing when the search failed (no answer, an HTTP error, a body that does not decode); an
    // empty list when the service found no match.
    using SearchDone = std::function<void(std::optional<QVector<WeatherSearchResult>>)>;
    // Nothing with `none`: the service answered without a usable place; with `offline` or
    // `other`: the request itself failed.
    using PlaceDone = std::function<void(std::optional<WeatherPlace>, Failure)>;

    virtual ~WeatherService() = default;
    // Callbacks run on the main thread, never inside the call.
    virtual WeatherRequest fetchForecast(const WeatherPlace& place, ForecastDone done) = 0;
    virtual WeatherRequest search(const QString& text, SearchDone done) = 0;
    virtual WeatherRequest placeFromIP(PlaceDone done) = 0;
};

// Over one QNetworkAccessManager: 12 s transfer limit, always from the network, no cookies; a
// request goes out once its host's name resolves (one that does not fails as offline).
// Hosts are preferences ("weatherForecastHost", "weatherGeocodingHost", "weatherIPLocationHost");
// a bare host means HTTPS and plain HTTP is allowed only to this machine.
class WeatherClient : public QObject, public WeatherService {
    Q_OBJECT
public:
    struct Hosts {
        QString forecast = QStringLiteral("api.open-meteo.com");
        QString geocoding = QStringLiteral("geocoding-api.open-meteo.com");
        QString ipLocation = QStringLiteral("ipapi.co");
    };
    static Hosts hostsFromPreferences();

    explicit WeatherClient(QObject* parent = nullptr);
    WeatherClient(Hosts hosts, QLocale locale, QObject* parent = nullptr);
    ~WeatherClient() override;

    WeatherRequest fetchForecast(const WeatherPlace& place, ForecastDone done) override;
    WeatherRequest search(const QString& text, SearchDone done) override;
    WeatherRequest placeFromIP(PlaceDone done) override;

    // Whether a failed reply means "no connection": the network status service says so, or,
    // where none answers, the request failed before it reached any server.
    static bool meansOffline(int networkError);

private:
    // `done` gets the finished reply, or none with the error that kept the request from being
    // sent: a refused address, or a host name that does not resolve (no request is made then).
    WeatherRequest get(const QUrl& url, std::function<void(QNetworkReply*, int error)> done);

    Hosts m_hosts;
    QLocale m_locale;
    QNetworkAccessManager* m_network;
};

} // namespace tindral
