/*
 * Runs the weather client against HTTP servers on this machine and feeds its decoding functions
 * JSON directly. A test starts a request through await, which turns the client's callback into a
 * return value, and compares the outcome with a fixture or a table row. The FixtureServer tests
 * ask python3's http.server, whose log gives the exact URL requested; others use a QTcpServer for
 * chosen statuses and bodies, a refused port, or hosts that are refused or do not resolve. Absence
 * has two levels throughout: nothing from await means the callback never came, while an empty
 * value inside the answer means the client had no result to give.
 */
#include "tools/weather/WeatherClient.h"

#include "platform/ServiceAddress.h"
#include "support/LoadedLibraries.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

// Runs the event loop until `done` is called (10 s at most).
template<typename T, typename Start>
std::optional<T> await(Start start)
{
    // Stays empty if the time runs out. Callers check this outer level first, since T may itself
    // be an optional or hold one.
    std::optional<T> result;
    QEventLoop loop;
    // Tied to the loop, so the timer is dropped with it when the answer comes early.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    start([&](T value) {
        result = std::move(value);
        loop.quit();
    });
    // The callback may already have run inside start, as for a host refused without a request. Its
    // quit() then had no running loop to end, and entering the loop now would wait out the full 10
    // seconds.
    if (!result)
        loop.exec();
    return result;
}

// Forecast fixture: the second hour has no temperature, the third no is_day, the second day
// no minimum, the third no sunrise or sunset; "apparent_temperature" is left out.
const char* kForecast = R"({
  "latitude": 48.86, "longitude": 2.36, "timezone": "Europe/Paris", "extra": true,
  "current": {"temperature_2m": 21.5, "relative_humidity_2m": 40, "is_day": 0, "weather_code": 80,
              "wind_speed_10m": 10, "wind_direction_10m": 90, "uv_index": 2.6},
  "hourly": {"time": [1772838000, 1772841600, 1772845200, 1772848800],
             "temperature_2m": [10.5, null, 12, 13],
             "weather_code": [1, 2, null, 3],
             "precipitation_probability": [5, 10, 20, null],
             "is_day": [0, 1, null, 1]},
  "daily": {"time": [1772838000, 1772924400, 1773010800],
            "weather_code": [80, 3, null],
            "temperature_2m_max": [15, 16, 17],
            "temperature_2m_min": [5, null, 7],
            "precipitation_probability_max": [40, 10, null],
            "sunrise": [1772864000, 1772950000, null],
            "sunset": [1772905000, 1772991000, null],
            "uv_index_max": [3.5, 4, null]}
})";

// The three entries cover the ways a place's detail is made: region and country both useful, both
// merely repeating the name, and both absent. The last also has coordinates of 0, which are valid
// and must not count as missing.
const char* kSearch = R"({"results": [
  {"id": 4250542, "name": "Springfield", "latitude": 39.8, "longitude": -89.64, "admin1": "Illinois",
   "country": "United States"},
  {"id": 1880252, "name": "Singapore", "latitude": 1.29, "longitude": 103.85, "admin1": "Singapore",
   "country": "Singapore"},
  {"id": 7, "name": "Nowhere", "latitude": 0, "longitude": 0}
]})";

// Has no city, so the client must find another name for the place.
const char* kIP = R"({"region": "Bavaria", "country_name": "Germany", "latitude": 48.14, "longitude": 11.58})";

// Returns void because gtest's fatal asserts need that. A failed open leaves this function alone;
// the caller goes on, with the test already marked as failed.
void write(const QString& path, const QByteArray& bytes)
{
    // The fixture paths contain folders (v1, json) that a new temporary directory does not have
    // yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// python3's http.server on 127.0.0.1 serving the fixtures; its log records each request line.
class FixtureServer : public ::testing::Test {
protected:
    // Lays out files so that their paths match the request paths, starts the server on a port the
    // system picks, and reads that port from the server's own announcement before making the
    // client.
    void SetUp() override
    {
        write(dir.filePath("v1/forecast"), kForecast);
        write(dir.filePath("v1/search"), kSearch);
        // A request for the folder /json/ is answered with its index.html, so the fixture needs
        // this name.
        write(dir.filePath("json/index.html"), kIP);
        server.setWorkingDirectory(dir.path());
        // http.server announces its port on standard output but logs requests on standard error;
        // merging the two lets one string hold both.
        server.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 asks the system for a free one, so parallel runs do not collide. Without -u the
        // announcement could sit in Python's output buffer and never reach the loop below.
        server.start(QStringLiteral("python3"),
                     {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", dir.path()});
        ASSERT_TRUE(server.waitForStarted(5000));
        const QRegularExpression portLine(QStringLiteral("port (\\d+)"));
        // At most 50 waits of 200 ms, about 10 seconds. The text is collected across reads because
        // the announcement need not come in the first one.
        for (int i = 0; i < 50 && port == 0; ++i) {
            server.waitForReadyRead(200);
            log += QString::fromUtf8(server.readAll());
            const auto m = portLine.match(log);
            if (m.hasMatch())
                port = m.captured(1).toInt();
        }
        ASSERT_NE(port, 0) << log.toStdString();
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        // One server plays all three hosts; the paths tell the requests apart. The English locale
        // is what puts language=en into the search URL.
        client = std::make_unique<WeatherClient>(WeatherClient::Hosts{base, base, base}, QLocale(QLocale::English));
    }
    // http.server runs until it is stopped. Waiting after the kill makes sure the process has
    // ended before the QProcess and the served directory are destroyed.
    void TearDown() override
    {
        server.kill();
        server.waitForFinished();
    }
    // The request lines the server has logged so far.
    QStringList requests()
    {
        // The log line travels through a pipe and may arrive after the answer did, so allow it up
        // to 100 ms.
        server.waitForReadyRead(100);
        log += QString::fromUtf8(server.readAll());
        QStringList lines;
        const QRegularExpression request(QStringLiteral("\"GET ([^ ]+) HTTP"));
        // Searches the whole log from the start, so value(0) in a test is the first request made.
        // A line with "GET /json/ HTTP/1.1" yields /json/, with percent-encoding left as it was
        // sent.
        for (auto it = request.globalMatch(log); it.hasNext();)
            lines.append(it.next().captured(1));
        return lines;
    }

    // Declared before the process, so it is destroyed after it: the directory outlives the server
    // that works in it.
    QTemporaryDir dir;
    QProcess server;
    // Shared by SetUp and requests(): output read while looking for the port stays here and is
    // searched for requests later.
    QString log;
    int port = 0;
    std::unique_ptr<WeatherClient> client;
};

using Forecast = std::pair<std::optional<WeatherSnapshot>, WeatherService::Failure>;

} // namespace

// Follows one forecast from the URL sent to the values decoded, with the gaps in kForecast showing
// which missing values drop an entry and which get a default.
TEST_F(FixtureServer, ForecastRequestAndDecoding)
{
    // Five decimals on purpose: the URL below must carry four (48.85661 becomes 48.8566), while
    // the snapshot must keep the place as it was given.
    const WeatherPlace paris{QStringLiteral("Paris"), std::nullopt, 48.85661, 2.35222, false};
    // await's callback takes a single value, so the client's two arguments are packed into a pair.
    const auto answer = await<Forecast>([&](auto done) {
        client->fetchForecast(paris, [done](std::optional<WeatherSnapshot> s, WeatherService::Failure f) {
            done(Forecast{s, f});
        });
    });
    ASSERT_TRUE(answer);
    ASSERT_TRUE(answer->first) << int(answer->second);
    const WeatherSnapshot& s = *answer->first;

    // value(0) gives an empty string when nothing was logged, so a missing request fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(requests().value(0),
              QStringLiteral("/v1/forecast?latitude=48.8566&longitude=2.3522"
                             "&current=temperature_2m,apparent_temperature,relative_humidity_2m,is_day,weather_code,"
                             "wind_speed_10m,wind_direction_10m,uv_index"
                             "&hourly=temperature_2m,weather_code,precipitation_probability,is_day"
                             "&daily=weather_code,temperature_2m_max,temperature_2m_min,precipitation_probability_max,"
                             "sunrise,sunset,uv_index_max"
                             "&timezone=auto&timeformat=unixtime&forecast_days=7"));

    EXPECT_EQ(s.place, paris);
    EXPECT_EQ(s.timeZoneID, QStringLiteral("Europe/Paris"));
    // The hour without a temperature is left out; the others keep their own dates.
    ASSERT_EQ(s.hours.size(), 3);
    // Index 1 is the fixture's third hour, because the second was dropped. Had the dates been
    // matched by position after the drop, this would be 1772841600.
    EXPECT_EQ(s.hours[1].date.toSecsSinceEpoch(), 1772845200);
    EXPECT_EQ(s.hours[1].code, 0);        // null code
    EXPECT_TRUE(s.hours[1].isDay);        // null is_day counts as day
    EXPECT_FALSE(s.hours[0].isDay);
    // The fixture's fourth hour, whose chance is null: it counts as 0 and the hour stays.
    EXPECT_EQ(s.hours[2].precipitationChance, 0);
    // The day without a minimum is left out; one without sunrise and sunset keeps both absent.
    ASSERT_EQ(s.days.size(), 2);
    // The first and third days of the fixture remain, so index 1 below is the one with null
    // sunrise, sunset and uv_index_max.
    EXPECT_TRUE(s.days[0].sunrise.has_value());
    EXPECT_FALSE(s.days[1].sunrise.has_value());
    EXPECT_FALSE(s.days[1].sunset.has_value());
    EXPECT_EQ(s.days[1].uvMax, 0);
    // No apparent temperature: it feels like the temperature.
    EXPECT_DOUBLE_EQ(s.current.feelsLike, 21.5);
    // An explicit 0 means night; the default of day applies to a missing value.
    EXPECT_FALSE(s.current.isDay);
    EXPECT_EQ(s.current.code, 80);
}

// The text holds the characters that would split or alter a query. Unencoded, "&b=c+d" would start
// a second parameter, and a plus is commonly read as a space.
TEST_F(FixtureServer, SearchSendsTheTextAsOneValue)
{
    const auto results = await<std::optional<QVector<WeatherSearchResult>>>(
        [&](auto done) { client->search(QStringLiteral("a&b=c+d"), done); });
    // The outer level says an answer came, the inner one that the search succeeded.
    ASSERT_TRUE(results && *results);
    EXPECT_EQ(requests().value(0), QStringLiteral("/v1/search?name=a%26b%3Dc%2Bd&count=6&language=en&format=json"));

    const QVector<WeatherSearchResult>& r = **results;
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].id, 4250542);
    EXPECT_EQ(r[0].place.detail, QStringLiteral("Illinois, United States"));
    EXPECT_FALSE(r[0].place.isCurrent);
    EXPECT_EQ(r[1].place.detail, std::nullopt);   // Singapore, Singapore
    EXPECT_EQ(r[2].place.detail, std::nullopt);
}

// Uses kIP, which lacks a city: the name falls to "My Location", while region and country still
// make the detail.
TEST_F(FixtureServer, PlaceFromIPWithoutCity)
{
    using Answer = std::pair<std::optional<WeatherPlace>, WeatherService::Failure>;
    const auto answer = await<Answer>(
        [&](auto done) { client->placeFromIP([done](auto p, auto f) { done(Answer{p, f}); }); });
    ASSERT_TRUE(answer && answer->first);
    EXPECT_EQ(answer->second, WeatherService::Failure::none);
    // The trailing slash belongs to the path; http.server answers a folder without it with a
    // redirect.
    EXPECT_EQ(requests().value(0), QStringLiteral("/json/"));
    const WeatherPlace& place = *answer->first;
    EXPECT_EQ(place.name, QStringLiteral("My Location"));
    EXPECT_EQ(place.detail, QStringLiteral("Bavaria, Germany"));
    EXPECT_TRUE(place.isCurrent);
}

// Calls the decoders without a network, so each malformed answer can be a short literal.
TEST(WeatherClient, DecodingEdgeCases)
{
    // No "results" key means no matches, an empty list. One entry without its required fields
    // makes the whole answer unreadable, which is a different outcome: nothing at all.
    EXPECT_EQ(weatherapi::searchResults(R"({"generationtime_ms": 0.5})"), QVector<WeatherSearchResult>{});
    EXPECT_EQ(weatherapi::searchResults(R"({"results": [{"name": "X"}]})"), std::nullopt);
    // A place id past what a whole number holds makes the answer unreadable, as any other
    // malformed place does (fixtures/search-id-out-of-range.json, found by fuzzing).
    QFile outOfRange(QStringLiteral(TINDRAL_TESTS_DIR "/tools/weather/fixtures/search-id-out-of-range.json"));
    ASSERT_TRUE(outOfRange.open(QIODevice::ReadOnly));
    EXPECT_EQ(weatherapi::searchResults(outOfRange.readAll()), std::nullopt);
    // Below the lowest signed 64-bit number, about -9.22e18, so the lower bound is covered as well
    // as the file's case.
    EXPECT_EQ(weatherapi::searchResults(R"({"results": [{"id": -1e19, "name": "X", "latitude": 1, "longitude": 2}]})"),
              std::nullopt);
    // The same shape with an id in range decodes, which shows that the id alone caused the
    // refusals above.
    EXPECT_EQ(weatherapi::searchResults(R"({"results": [{"id": 2950159, "name": "X", "latitude": 1, "longitude": 2}]})")
                  ->value(0).id,
              2950159);
    EXPECT_EQ(weatherapi::ipPlace(R"({"city": "Munich"})"), std::nullopt);   // no coordinates
    const auto munich = weatherapi::ipPlace(
        R"({"city": "Munich", "region": "Munich", "country_name": "Germany", "latitude": 1, "longitude": 2})");
    ASSERT_TRUE(munich);
    // The region repeats the city and is left out, so the detail is "Germany" and not "Munich,
    // Germany".
    EXPECT_EQ(munich->detail, QStringLiteral("Germany"));

    // Both temperatures absent: 0 for both; a missing required part fails the whole forecast.
    const QByteArray bare = R"({"timezone": "UTC", "current": {}, "hourly": {"time": [], "temperature_2m": [],
        "weather_code": [], "precipitation_probability": [], "is_day": []}, "daily": {"time": [], "weather_code": [],
        "temperature_2m_max": [], "temperature_2m_min": [], "precipitation_probability_max": [], "sunrise": [],
        "sunset": [], "uv_index_max": []}})";
    // Empty arrays are a valid forecast with no hours or days; what is required is that the keys
    // are there.
    const auto s = weatherapi::forecast(bare, {}, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->current.temperature, 0);
    EXPECT_EQ(s->current.feelsLike, 0);
    EXPECT_TRUE(s->current.isDay);
    // Renaming the key removes "daily" while the rest of the JSON stays valid, so the refusal
    // comes from the missing part and not from a parse error.
    QByteArray noDaily = bare;
    noDaily.replace("\"daily\"", "\"weekly\"");
    EXPECT_EQ(weatherapi::forecast(noDaily, {}, QDateTime::currentDateTimeUtc()), std::nullopt);

    EXPECT_EQ(weatherapi::searchLanguage(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("de"));
    // The C locale names no real language, so the search falls to English.
    EXPECT_EQ(weatherapi::searchLanguage(QLocale::c()), QStringLiteral("en"));
    // Rounds to four decimals and does not cut: -0.12758 becomes -0.1276, where cutting would give
    // -0.1275.
    const QUrl london = weatherapi::forecastUrl(QUrl("https://h"), {QString(), {}, 51.5072, -0.12758, false});
    EXPECT_TRUE(london.query().startsWith("latitude=51.5072&longitude=-0.1276&"));
}

// A bare host gets https; plain http is accepted for the loopback address, and other hosts over
// http or another scheme give an invalid URL.
TEST(WeatherClient, PlainHttpOnlyToThisMachine)
{
    EXPECT_EQ(serviceBaseUrl("api.open-meteo.com"), QUrl("https://api.open-meteo.com"));
    EXPECT_TRUE(serviceBaseUrl("http://127.0.0.1:8080").isValid());
    EXPECT_FALSE(serviceBaseUrl("http://api.open-meteo.com").isValid());
    EXPECT_FALSE(serviceBaseUrl("ftp://example.org").isValid());

    // A refused host fails the request (as "unavailable"), never sending it.
    WeatherClient client(WeatherClient::Hosts{"http://example.org", "http://example.org", "http://example.org"},
                         QLocale::c());
    const auto answer = await<Forecast>([&](auto done) {
        client.fetchForecast({}, [done](auto s, auto f) { done(Forecast{s, f}); });
    });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->first);
    // Reported as "other" and not as offline: the refusal says nothing about the connection.
    EXPECT_EQ(answer->second, WeatherService::Failure::other);
}

TEST(WeatherClient, OnlyStatus200IsAForecast)
{
    // A success without content, a redirect-class status and a server error: none of them may pass
    // as a forecast, even though the transfer itself completes.
    for (int status : {204, 304, 500}) {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [&server, status] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, status] {
                socket->readAll();
                socket->write(QStringLiteral("HTTP/1.1 %1 Whatever\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                                  .arg(status)
                                  .toLatin1());
                // Qt closes the socket only after the pending bytes are written, so the answer
                // still goes out whole.
                socket->disconnectFromHost();
            });
        });
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
        WeatherClient client(WeatherClient::Hosts{base, base, base}, QLocale::c());
        const auto answer = await<Forecast>([&](auto done) {
            client.fetchForecast({}, [done](auto s, auto f) { done(Forecast{s, f}); });
        });
        ASSERT_TRUE(answer) << status;
        EXPECT_FALSE(answer->first) << status;
        EXPECT_EQ(answer->second, WeatherService::Failure::other) << status;
    }
}

namespace {

// A server on this machine that answers every request with `status` and `body`; or, with no
// server at all (`listening` false), a port where the connection is refused.
class CannedServer {
public:
    CannedServer(int status, QByteArray body, bool listening = true)
    {
        if (!listening) {
            // Take a free port and give it back: nothing listens there afterwards.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            // Must be read while the probe still listens; the probe closes at the end of this
            // block and frees the port.
            m_port = probe.serverPort();
            return;
        }
        m_server.listen(QHostAddress::LocalHost);
        m_port = m_server.serverPort();
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, status, body] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, status, body] {
                socket->readAll();
                // The body is appended after the placeholders are filled, so a percent sign in it
                // is never taken for one. Content-Length counts its bytes, which is why the body
                // is a QByteArray.
                socket->write(QStringLiteral("HTTP/1.1 %1 Canned\r\nContent-Type: application/json\r\n"
                                             "Content-Length: %2\r\nConnection: close\r\n\r\n")
                                  .arg(status)
                                  .arg(body.size())
                                  .toLatin1() +
                              body);
                socket->disconnectFromHost();
            });
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    QTcpServer m_server;
    quint16 m_port = 0;
};

} // namespace

// "No matches" only for an answer that lists none; a refused connection, an HTTP error (whose
// body may well be JSON) or an unreadable body is a failed search.
TEST(WeatherClient, AFailedSearchIsNotAnEmptyOne)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool listening;
        std::optional<int> results;   // nothing: the search failed
    };
    // The second field is the HTTP status and is ignored when no server listens. The 400 row has a
    // well-formed JSON body without "results", which would read as "no matches" if the status were
    // not checked.
    const Case cases[] = {
        {"an answer without results", 200, R"({"generationtime_ms": 0.4})", true, 0},
        {"an answer with one", 200, R"({"results": [{"id": 1, "name": "Berlin", "latitude": 52.5, "longitude": 13.4}]})",
         true, 1},
        {"an HTTP error with a JSON body", 400, R"({"error": true, "reason": "Parameter count must be positive"})", true,
         std::nullopt},
        {"a server error", 503, "", true, std::nullopt},
        {"a body that is not JSON", 200, "<html>captive portal</html>", true, std::nullopt},
        {"no server", 0, "", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CannedServer server(c.status, c.body, c.listening);
        WeatherClient client(WeatherClient::Hosts{server.base(), server.base(), server.base()}, QLocale::c());
        const auto answer = await<std::optional<QVector<WeatherSearchResult>>>(
            [&](auto done) { client.search(QStringLiteral("Berlin"), done); });
        ASSERT_TRUE(answer);   // answered at all
        // Compares failed with succeeded first; the list may be opened for its size only when both
        // sides have one.
        ASSERT_EQ(answer->has_value(), c.results.has_value());
        if (c.results)
            EXPECT_EQ((*answer)->size(), *c.results);
    }
}

// The IP lookup tells a failed request from an answer without a place.
TEST(WeatherClient, AFailedIPLookupSaysSo)
{
    using Answer = std::pair<std::optional<WeatherPlace>, WeatherService::Failure>;
    struct Case {
        const char* name;
        bool listening;
        QByteArray body;
        WeatherService::Failure failure;
    };
    // Neither row gives a place, so the failure value is what tells them apart: none when the
    // service answered but knew no place, other when it could not be reached.
    const Case cases[] = {
        {"an answer without coordinates", true, R"({"city": "Munich"})", WeatherService::Failure::none},
        {"no server", false, "", WeatherService::Failure::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CannedServer server(200, c.body, c.listening);
        WeatherClient client(WeatherClient::Hosts{server.base(), server.base(), server.base()}, QLocale::c());
        const auto answer =
            await<Answer>([&](auto done) { client.placeFromIP([done](auto p, auto f) { done(Answer{p, f}); }); });
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->first);
        EXPECT_EQ(answer->second, c.failure);
    }
}

// A service whose name does not resolve (no resolver, no connection): each request fails as
// one that reached no server would, without being made, so the secure transport is not loaded.
TEST(WeatherClient, ANameThatDoesNotResolveFailsWithoutARequest)
{
    // An earlier test in the same program may have loaded it already; the last check counts only
    // if it was absent here.
    const bool transportBefore = test::secureTransportLoaded();
    // The .invalid ending is reserved and never resolves, so this does not depend on the network
    // the test runs in.
    WeatherClient client(WeatherClient::Hosts{"forecast.invalid", "geocoding.invalid", "place.invalid"}, QLocale::c());
    // The manager is found as a child of the client, which lets the test watch its traffic without
    // an accessor.
    auto* network = client.findChild<QNetworkAccessManager*>();
    ASSERT_TRUE(network);
    // The manager emits finished for each reply that ends, failed ones included, so 0 means no
    // request went through it.
    int made = 0;
    QObject::connect(network, &QNetworkAccessManager::finished, [&made] { ++made; });

    const auto forecast =
        await<Forecast>([&](auto done) { client.fetchForecast({}, [done](auto s, auto f) { done(Forecast{s, f}); }); });
    using Answer = std::pair<std::optional<WeatherPlace>, WeatherService::Failure>;
    const auto place =
        await<Answer>([&](auto done) { client.placeFromIP([done](auto p, auto f) { done(Answer{p, f}); }); });
    const auto search = await<std::optional<QVector<WeatherSearchResult>>>(
        [&](auto done) { client.search(QStringLiteral("Paris"), [done](auto r) { done(r); }); });
    ASSERT_TRUE(forecast && place && search);
    EXPECT_FALSE(forecast->first);
    // Whether an unresolved name counts as offline is the client's own decision, so the test asks
    // it instead of fixing one answer.
    EXPECT_EQ(forecast->second, WeatherClient::meansOffline(QNetworkReply::HostNotFoundError)
                                    ? WeatherService::Failure::offline
                                    : WeatherService::Failure::other);
    EXPECT_FALSE(place->first);
    EXPECT_EQ(place->second, forecast->second);
    EXPECT_FALSE(*search);
    EXPECT_EQ(made, 0);
    if (!transportBefore)
        EXPECT_FALSE(test::secureTransportLoaded());
}
