#include "support/FakeSecretStore.h"
#include "support/HttpStandIn.h"
#include "support/PrivateServices.h"
#include "tools/analytics/AnalyticsClients.h"
#include "tools/analytics/AnalyticsSettings.h"
#include "tools/analytics/GoogleAuth.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include "platform/CompactCount.h"
#include <gtest/gtest.h>

using namespace tindral;
using tindral::test::HttpStandIn;
using tindral::test::StandInReply;
using tindral::test::StandInRequest;
using tindral::test::waitUntil;

namespace {

// Text that doesn't parse, or whose root isn't an object, gives an empty object, so a typo in an
// expected body shows up as a failed comparison and not as a parse error.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// What a client's callback delivered. done is kept apart from value because a failure ends the
// call too, and then value stays empty.
template<typename T>
struct Result {
    bool done = false;
    std::optional<T> value;
    AnalyticsFailure failure;
};

// Runs one client call to its end.
template<typename T, typename Start>
Result<T> await(Start start)
{
    // The callback shares ownership of the result, so one that arrives after the wait below has
    // given up still writes into live memory and not into a finished stack frame.
    auto r = std::make_shared<Result<T>>();
    start([r](std::optional<T> v, AnalyticsFailure f) {
        r->value = std::move(v);
        r->failure = f;
        // A plain bool that the waiting loop reads without a lock: this relies on the callback
        // running on the waiting thread.
        r->done = true;
    });
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After a
    // timeout the result comes back with done false and value empty, which a caller's own check on
    // value then reports.
    EXPECT_TRUE(waitUntil([&] { return r->done; }, 20));
    return *r;
}

class AnalyticsClientsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed zone keeps day and hour buckets independent of the machine. London is at UTC+0
        // in January, so UTC hours and bucket hours agree in these tests.
        analytics::setZone(QTimeZone("Europe/London"));
        AnalyticsEndpoints hosts;
        hosts.googleOAuth = google.base();
        hosts.analyticsData = google.base();
        hosts.analyticsAdmin = google.base();
        hosts.googleApis = google.base();
        hosts.datafast = datafast.base();
        AnalyticsEndpoints::setForTesting(hosts);
        write(keys::googleClientID, QStringLiteral("client-1.apps"));
        // Both secrets are stored before GoogleAuth is constructed, and the wait below lets its
        // loading finish before a test starts a fetch.
        secrets.items.insert({analyticssecrets::service(), analyticssecrets::refreshToken}, QStringLiteral("rt"));
        secrets.items.insert({analyticssecrets::service(), analyticssecrets::datafastKey}, QStringLiteral("df-key"));
        auth = std::make_unique<GoogleAuth>();
        GoogleAuth::setShared(auth.get());
        ASSERT_TRUE(waitUntil([&] { return auth->isLoaded(); }));
        // The handler looks up api anew for each request, so a test can swap the replies at any
        // point by assigning api, without installing a handler again.
        google.setHandler([this](const StandInRequest& r) {
            if (r.path() == QLatin1String("/token")) {
                // Counted before the reply is built, so the first token is at-1 and the one
                // fetched after a refusal is at-2.
                ++tokenCalls;
                return HttpStandIn::json(200, QStringLiteral(R"({"access_token":"at-%1","expires_in":3600})").arg(tokenCalls).toUtf8());
            }
            return api(r);
        });
        datafast.setHandler([this](const StandInRequest& r) { return dfApi(r); });
    }
    void TearDown() override
    {
        // The shared pointer is cleared while auth still exists: members are destroyed after
        // TearDown, so nothing can reach a dead GoogleAuth through it in between.
        GoogleAuth::setShared(nullptr);
        AnalyticsEndpoints::resetForTesting();
        analytics::setZone(QTimeZone::systemTimeZone());
    }
    // The fixed "now" of most tests. A week made from it runs from 9 to 15 January, today
    // included, and is compared with 2 to 8 January.
    static QDateTime jan15() { return QDateTime(QDate(2025, 1, 15), QTime(10, 30), QTimeZone("Europe/London")); }

    // Declared before auth and therefore destroyed after it, so the store outlives the GoogleAuth
    // that read from it.
    FakeSecretStore::Installed secrets;
    std::unique_ptr<GoogleAuth> auth;
    HttpStandIn google;
    HttpStandIn datafast;
    int tokenCalls = 0;
    std::function<StandInReply(const StandInRequest&)> api = [](const StandInRequest&) { return HttpStandIn::json(200, "{}"); };
    std::function<StandInReply(const StandInRequest&)> dfApi = [](const StandInRequest&) { return HttpStandIn::json(200, "{}"); };
};

TEST_F(AnalyticsClientsTest, GA4BatchRequestAndReport)
{
    const AnalyticsWindow week = AnalyticsWindow::make(AnalyticsRange::week, jan15());
    // The totals request names two date ranges, and those names come back as the dimension that
    // tells its two rows apart. The series and the two top-five lists ask for the current range
    // alone.
    const QJsonObject expected = json(R"({"requests":[
        {"dateRanges":[{"startDate":"2025-01-09","endDate":"2025-01-15","name":"current"},
                       {"startDate":"2025-01-02","endDate":"2025-01-08","name":"previous"}],
         "metrics":[{"name":"activeUsers"},{"name":"newUsers"},{"name":"screenPageViews"},{"name":"sessions"},
                    {"name":"bounceRate"},{"name":"averageSessionDuration"}]},
        {"dateRanges":[{"startDate":"2025-01-09","endDate":"2025-01-15","name":"current"}],
         "dimensions":[{"name":"date"}],"metrics":[{"name":"activeUsers"},{"name":"screenPageViews"}],"limit":1000},
        {"dateRanges":[{"startDate":"2025-01-09","endDate":"2025-01-15","name":"current"}],
         "dimensions":[{"name":"pagePath"}],"metrics":[{"name":"screenPageViews"}],
         "orderBys":[{"metric":{"metricName":"screenPageViews"},"desc":true}],"limit":5},
        {"dateRanges":[{"startDate":"2025-01-09","endDate":"2025-01-15","name":"current"}],
         "dimensions":[{"name":"sessionSource"}],"metrics":[{"name":"sessions"}],
         "orderBys":[{"metric":{"metricName":"sessions"},"desc":true}],"limit":5}]})");
    // Comparing objects ignores the order of keys, but the order of the four requests and of the
    // metrics counts, since the reply is read by position.
    EXPECT_EQ(analytics::ga4BatchBody(week), expected);
    // A single day is bucketed by hour, hence dateHour in place of date, and its comparison range
    // is the day before, 14 January.
    const QJsonObject day = analytics::ga4BatchBody(AnalyticsWindow::make(AnalyticsRange::day, jan15()));
    EXPECT_EQ(day["requests"][1]["dimensions"][0]["name"].toString(), QStringLiteral("dateHour"));
    EXPECT_EQ(day["requests"][0]["dateRanges"][1]["startDate"].toString(), QStringLiteral("2025-01-14"));

    // The series rows come newest first and include a date outside the window, so points have to
    // be matched by date key and not by row position. Numbers arrive as strings, one of them
    // "nan".
    api = [](const StandInRequest&) {
        return HttpStandIn::json(200, R"J({"reports":[
            {"rows":[{"dimensionValues":[{"value":"current"}],"metricValues":[{"value":"120"},{"value":"30"},{"value":"400"},
                        {"value":"150"},{"value":"0.42"},{"value":"95.5"}]},
                     {"dimensionValues":[{"value":"previous"}],"metricValues":[{"value":"100"},{"value":"20"},{"value":"380"},
                        {"value":"140"},{"value":"0.5"},{"value":"80"}]}]},
            {"rows":[{"dimensionValues":[{"value":"20250115"}],"metricValues":[{"value":"7"},{"value":"21"}]},
                     {"dimensionValues":[{"value":"20250109"}],"metricValues":[{"value":"3"},{"value":"5"}]},
                     {"dimensionValues":[{"value":"20240101"}],"metricValues":[{"value":"99"},{"value":"99"}]}]},
            {"rows":[{"dimensionValues":[{"value":"/"}],"metricValues":[{"value":"200"}]}]},
            {"rows":[{"dimensionValues":[{"value":"(direct)"}],"metricValues":[{"value":"90"}]},
                     {"dimensionValues":[{"value":"google"}],"metricValues":[{"value":"nan"}]}]}]})J");
    };
    const auto r = await<AnalyticsReport>([&](auto done) { analytics::fetchGA4Report(week, QStringLiteral("properties/123"), done); });
    ASSERT_TRUE(r.value) << userMessage(r.failure).toStdString();
    // value(0) yields a default request when none was recorded, so a missing call fails the checks
    // below and doesn't index an empty list.
    const StandInRequest sent = google.requestsTo(QStringLiteral("/v1beta/properties/123:batchRunReports")).value(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Authorization"), "Bearer at-1");
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(), expected);
    const AnalyticsReport& report = *r.value;
    // Six totals are requested but four metrics are built: the 30 new users become the note of the
    // first one, while bounce rate and session duration fill the last two.
    ASSERT_EQ(report.metrics.size(), 4);
    EXPECT_EQ(report.metrics[0].value, 120);
    EXPECT_EQ(report.metrics[0].previous, std::optional<double>(100));
    EXPECT_EQ(report.metrics[0].note, formatCompactCount(30) + QStringLiteral(" new"));
    EXPECT_EQ(report.metrics[2].value, 0.42);
    EXPECT_TRUE(report.metrics[2].lowerIsBetter);
    EXPECT_EQ(report.metrics[3].format.kind, MetricFormat::duration);
    // Points run from oldest to newest whatever the order of the rows: the last holds the 7 users
    // of 15 January, the first the 5 page views of 9 January.
    EXPECT_EQ(report.points.last().primary, 7);
    EXPECT_EQ(report.points.first().secondary, 5);
    double total = 0;
    for (const AnalyticsPoint& p : report.points)
        total += p.primary;
    EXPECT_EQ(total, 10);   // the row of another year is dropped
    EXPECT_EQ(report.lists[1].rows[0].name, QStringLiteral("Direct"));
    EXPECT_EQ(report.lists[1].rows[1].value, 0);   // "nan" reads 0
    EXPECT_EQ(report.lists[0].title, QStringLiteral("Top pages"));
}

TEST_F(AnalyticsClientsTest, GA4ReportWithoutReportsAndOnlyCurrentTotals)
{
    const AnalyticsWindow week = AnalyticsWindow::make(AnalyticsRange::week, jan15());
    // An answer without reports still gives a full layout: four metrics at 0 with a previous value
    // of 0, not none, and one point for each of the seven days.
    const AnalyticsReport empty = analytics::parseGA4Report(week, {}, jan15());
    ASSERT_EQ(empty.metrics.size(), 4);
    for (const AnalyticsMetric& m : empty.metrics) {
        EXPECT_EQ(m.value, 0);
        EXPECT_EQ(m.previous, std::optional<double>(0));
    }
    EXPECT_EQ(empty.points.size(), 7);
    // With no "previous" row the earlier value reads 0, and a row holding fewer values than were
    // requested must still be accepted.
    const AnalyticsReport onlyCurrent = analytics::parseGA4Report(
        week, json(R"({"reports":[{"rows":[{"dimensionValues":[{"value":"current"}],"metricValues":[{"value":"5"}]}]}]})"), jan15());
    EXPECT_EQ(onlyCurrent.metrics[0].value, 5);
    EXPECT_EQ(onlyCurrent.metrics[0].previous, std::optional<double>(0));
}

TEST_F(AnalyticsClientsTest, GoogleAnswersAndTheirTexts)
{
    const QString path = QStringLiteral("/v1beta/properties/7:runRealtimeReport");
    // tokenCalls is the number of tokens the client may fetch in the case: 2 means it answered a
    // 401 by fetching a fresh token and trying once more.
    struct Case {
        const char* name;
        QList<StandInReply> replies;   // in turn; the last one repeats
        const char* failure;           // nullptr: success
        int tokenCalls;
    };
    // A 401 is retried a single time with a new token, and a second one is final. A 403 isn't
    // retried, since a new token wouldn't change what the account may do. The failure text is the
    // server's message where there is one, a fixed hint for a disabled API, and otherwise the bare
    // status.
    const QList<Case> cases{
        {"401 then 200", {HttpStandIn::json(401, "{}"), HttpStandIn::json(200, R"({"rows":[{"metricValues":[{"value":"4"}]}]})")}, nullptr, 2},
        {"401 twice", {HttpStandIn::json(401, R"({"error":{"message":"Request had invalid authentication credentials."}})")},
         "Request had invalid authentication credentials.", 2},
        {"401 twice, no message", {HttpStandIn::json(401, "")}, "Google returned 401", 2},
        {"disabled API",
         {HttpStandIn::json(403, R"({"error":{"message":"Google Analytics Data API has not been used in project 1 before or it is disabled."}})")},
         "Enable the Analytics Data API in your Google Cloud project, then retry.", 1},
        {"no access", {HttpStandIn::json(403, R"({"error":{"message":"User does not have sufficient permissions"}})")},
         "No access: User does not have sufficient permissions", 1},
        {"500 without JSON", {StandInReply{500, "<html>oops</html>", {}, false}}, "Google returned 500", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tokenCalls = 0;
        // A new GoogleAuth for each case, because a token cached by the case before would be
        // reused and the token count would come out too low.
        auth = std::make_unique<GoogleAuth>();
        GoogleAuth::setShared(auth.get());
        int turn = 0;
        // The index stops at the last reply: with two replies, requests one, two and three get
        // indexes 0, 1 and 1. turn and c are captured by reference, which holds because await
        // returns before either goes out of scope.
        api = [&](const StandInRequest&) { return c.replies.value(std::min(turn++, int(c.replies.size()) - 1)); };
        const auto r = await<qint64>([&](auto done) { analytics::fetchGA4Realtime(QStringLiteral("properties/7"), done); });
        if (c.failure) {
            EXPECT_FALSE(r.value);
            EXPECT_EQ(userMessage(r.failure), QLatin1String(c.failure));
        } else {
            EXPECT_EQ(r.value, std::optional<qint64>(4));
        }
        EXPECT_EQ(tokenCalls, c.tokenCalls);
        // The last request must carry the newest token, at-2 after a retry. Sending the refused
        // at-1 again would fail here even with the right number of token calls.
        EXPECT_EQ(google.requestsTo(path).last().header("Authorization"), "Bearer at-" + QByteArray::number(c.tokenCalls));
        // Cleared so that last() in the next case can't find a request of this one.
        google.clear();
    }
}

TEST_F(AnalyticsClientsTest, OnlyWellFormedPropertiesReachThePath)
{
    // An inner space, a climb out of the path, an empty string, a missing id and a wrong prefix.
    // The property becomes part of the request path, so a value like these has to be refused
    // before a URL is sent.
    for (const char* property : {"properties/12 3", "properties/1/../../x", "", "properties/", "accounts/5"}) {
        SCOPED_TRACE(property);
        const auto r = await<AnalyticsReport>([&](auto done) {
            analytics::fetchGA4Report(AnalyticsWindow::make(AnalyticsRange::week, jan15()), QLatin1String(property), done);
        });
        EXPECT_EQ(userMessage(r.failure), QStringLiteral("Bad request URL"));
    }
    EXPECT_TRUE(google.requests().isEmpty());
}

TEST_F(AnalyticsClientsTest, PropertyPagesCarryTheTokenEncoded)
{
    // The first request has no pageToken and gets page one, whose nextPageToken leads to the
    // second. Page two carries no token, and that ends the loop.
    api = [](const StandInRequest& r) {
        if (!r.query().hasQueryItem(QStringLiteral("pageToken")))
            return HttpStandIn::json(200, R"({"accountSummaries":[{"displayName":"Acme","propertySummaries":[
                {"property":"properties/1","displayName":"Shop"},{"displayName":"no id"}]}],"nextPageToken":"a+b/c="})");
        return HttpStandIn::json(200, R"({"accountSummaries":[{"propertySummaries":[{"property":"properties/2"}]}]})");
    };
    const auto r = await<QList<AnalyticsSite>>([](auto done) { analytics::fetchGA4Properties(done); });
    ASSERT_TRUE(r.value);
    // The entry without a property id is skipped. Without a display name the id itself serves as
    // the name, and a missing account name stays empty.
    EXPECT_EQ(*r.value, (QList<AnalyticsSite>{{"properties/1", "Shop", "Acme"}, {"properties/2", "properties/2", ""}}));
    const QList<StandInRequest> pages = google.requestsTo(QStringLiteral("/v1beta/accountSummaries"));
    ASSERT_EQ(pages.size(), 2);
    // QUrlQuery leaves "+" as it is, and a server may read a bare "+" as a space, so the token
    // "a+b/c=" has to be escaped by hand to come back unchanged.
    EXPECT_TRUE(pages[1].target.contains("pageToken=a%2Bb%2Fc%3D")) << pages[1].target.toStdString();
    EXPECT_TRUE(pages[0].target.contains("pageSize=200"));
}

TEST_F(AnalyticsClientsTest, StalledRepliesTimeOutAndAbortsAreTold)
{
    api = [](const StandInRequest&) { return StandInReply{200, {}, {}, true}; };
    QNetworkRequest request(analyticsUrl(google.base(), QStringLiteral("/stall")));
    // The limit of 300 ends this call. The one below gets 20000, so there it is cancel() and not
    // the limit that ends it.
    auto timedOut = await<HttpAnswer>([&](auto done) { AnalyticsNetwork::shared().send(request, "GET", {}, 300, done); });
    EXPECT_EQ(timedOut.failure.kind, AnalyticsFailure::timedOut);
    EXPECT_EQ(userMessage(timedOut.failure), QStringLiteral("The request timed out"));
    auto cancelled = await<HttpAnswer>([&](auto done) {
        AnalyticsCall call = AnalyticsNetwork::shared().send(request, "GET", {}, 20000, done);
        // The timed-out call already left one /stall request, so the second one marks the arrival
        // of this call. Cancelling before that might abort it before it was ever sent.
        waitUntil([&] { return google.requestsTo(QStringLiteral("/stall")).size() == 2; });
        call.cancel();
    });
    EXPECT_EQ(cancelled.failure.kind, AnalyticsFailure::cancelled);
}

TEST_F(AnalyticsClientsTest, RedirectsToAnotherOriginAreNotFollowed)
{
    HttpStandIn elsewhere([](const StandInRequest&) { return HttpStandIn::json(200, R"({"rows":[]})"); });
    const QByteArray location = elsewhere.base().toString().toUtf8() + "/v1beta/properties/7:runRealtimeReport";
    api = [&](const StandInRequest&) { return StandInReply{302, {}, {{"Location", location}}, false}; };
    // The 302 isn't followed and counts as a failure, so no value comes back even though the
    // target would have answered 200.
    const auto r = await<qint64>([&](auto done) { analytics::fetchGA4Realtime(QStringLiteral("properties/7"), done); });
    EXPECT_FALSE(r.value);
    // If a request did get through, this loop tells whether the bearer token went along with it,
    // which is worse than the redirect being followed at all.
    for (const StandInRequest& req : elsewhere.requests())
        EXPECT_TRUE(req.header("Authorization").isEmpty());
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(AnalyticsClientsTest, SearchConsoleQueries)
{
    const QString site = QStringLiteral("sc-domain:my-site.example");
    // Everything but letters and digits is escaped, "-" and "." included, so that a site that is
    // itself a URL stays a single path segment: its slashes become %2F.
    const QString escaped = analytics::escapedSite(site);
    EXPECT_EQ(escaped, QStringLiteral("sc%2Ddomain%3Amy%2Dsite%2Eexample"));
    EXPECT_EQ(analytics::escapedSite(QStringLiteral("https://a.b/")), QStringLiteral("https%3A%2F%2Fa%2Eb%2F"));
    // The bytes the server receives carry the site's escapes, "-" and "." too.
    const QString queryPath = QStringLiteral("/webmasters/v3/sites/sc%2Ddomain%3Amy%2Dsite%2Eexample/searchAnalytics/query");

    // The order is fixed: totals of the window, totals of the one before, top queries, top pages,
    // then the series. For a day the series asks for hours, which takes the hourly_all data state.
    const QList<QJsonObject> bodies = analytics::searchConsoleBodies(AnalyticsWindow::make(AnalyticsRange::day, jan15()));
    EXPECT_EQ(bodies[0], json(R"({"startDate":"2025-01-15","endDate":"2025-01-15","dataState":"all"})"));
    EXPECT_EQ(bodies[1], json(R"({"startDate":"2025-01-14","endDate":"2025-01-14","dataState":"all"})"));
    EXPECT_EQ(bodies[2], json(R"({"startDate":"2025-01-15","endDate":"2025-01-15","dataState":"all","dimensions":["query"],"rowLimit":5})"));
    EXPECT_EQ(bodies[3], json(R"({"startDate":"2025-01-15","endDate":"2025-01-15","dataState":"all","dimensions":["page"],"rowLimit":5})"));
    EXPECT_EQ(bodies[4],
              json(R"({"startDate":"2025-01-15","endDate":"2025-01-15","dataState":"hourly_all","dimensions":["hour"],"rowLimit":100})"));

    // Previous values: rows missing give 0, an empty list gives none, a position of 0 none.
    auto reply = [&](const char* previous, bool seriesFails) {
        // Captures by copy, because the parameters are gone once reply has returned. previous is a
        // pointer, so it has to point at text that lives on, as the literals passed here do.
        return [=](const StandInRequest& r) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            // The totals queries have no dimensions. first() on an empty array gives an undefined
            // value and toString() an empty string, so they fall through to the check on the start
            // date.
            const QString dim = body.value(QStringLiteral("dimensions")).toArray().first().toString();
            if (dim == QLatin1String("hour") || dim == QLatin1String("date"))
                return seriesFails ? HttpStandIn::json(500, R"({"error":{"message":"hourly data unavailable"}})")
                                   : HttpStandIn::json(200, R"({"rows":[{"keys":["2025-01-15T13:00:00-08:00"],"clicks":2,"impressions":9}]})");
            // The clicks are a string here and a number elsewhere; both have to be read, so the
            // list row below is expected to hold 4.
            if (dim == QLatin1String("query"))
                return HttpStandIn::json(200, R"({"rows":[{"keys":["notch app"],"clicks":"4"}]})");
            if (dim == QLatin1String("page"))
                return HttpStandIn::json(200, R"({"rows":[{"keys":["https://my-site.example/docs?x=1"],"clicks":3}]})");
            // Tells the two totals queries of a day window apart: the earlier one starts on the
            // 14th. A week starts on the 9th or the 2nd, so both of its totals get the fixed row.
            if (body.value(QStringLiteral("startDate")).toString() == QLatin1String("2025-01-14"))
                return HttpStandIn::json(200, previous);
            return HttpStandIn::json(200, R"({"rows":[{"clicks":10,"impressions":200,"ctr":0.05,"position":4.5}]})");
        };
    };
    struct Case {
        const char* previous;
        std::optional<double> clicksBefore;
        std::optional<double> positionBefore;
    };
    const Case cases[] = {{"{}", 0.0, std::nullopt}, {R"({"rows":[]})", std::nullopt, std::nullopt},
                          {R"({"rows":[{"clicks":8,"position":0}]})", 8.0, std::nullopt},
                          {R"({"rows":[{"clicks":8,"position":3.2}]})", 8.0, 3.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous);
        // The count of five below is for one fetch, so the requests of the case before have to go.
        google.clear();
        api = reply(c.previous, false);
        const auto r = await<AnalyticsReport>([&](auto done) {
            analytics::fetchSearchConsoleReport(AnalyticsWindow::make(AnalyticsRange::day, jan15()), site, done);
        });
        ASSERT_TRUE(r.value) << userMessage(r.failure).toStdString();
        // Counted on the raw request target, where the escapes are still visible, so a site sent
        // with a plain "-" or "." wouldn't be counted. The token request, if there is one, is left
        // out too.
        int sent = 0;
        for (const StandInRequest& req : google.requests())
            sent += req.target == queryPath.toUtf8() && req.method == "POST";
        EXPECT_EQ(sent, 5);
        EXPECT_EQ(r.value->metrics[0].value, 10);
        EXPECT_EQ(r.value->metrics[0].previous, c.clicksBefore);
        EXPECT_EQ(r.value->metrics[3].previous, c.positionBefore);
        EXPECT_EQ(r.value->lists[0].rows[0].value, 4);
        EXPECT_EQ(r.value->lists[1].rows[0].name, QStringLiteral("/docs?x=1"));
        EXPECT_EQ(r.value->points[21].primary, 2);   // 13:00 at UTC-8 is 21:00 in London
    }
    // The hourly series may fail alone; the daily one may not.
    api = reply("{}", true);
    // Hourly data is an extra to the day's totals, so its 500 leaves a report whose points all
    // stay at 0.
    const auto day = await<AnalyticsReport>([&](auto done) {
        analytics::fetchSearchConsoleReport(AnalyticsWindow::make(AnalyticsRange::day, jan15()), site, done);
    });
    ASSERT_TRUE(day.value);
    for (const AnalyticsPoint& p : day.value->points)
        EXPECT_EQ(p.primary, 0);
    // The same replies with a week: the series now asks for dates, and its 500 fails the whole
    // report with the server's message.
    const auto week = await<AnalyticsReport>([&](auto done) {
        analytics::fetchSearchConsoleReport(AnalyticsWindow::make(AnalyticsRange::week, jan15()), site, done);
    });
    EXPECT_FALSE(week.value);
    EXPECT_EQ(userMessage(week.failure), QStringLiteral("hourly data unavailable"));
}

TEST_F(AnalyticsClientsTest, AFailureAbortsAndAwaitsTheRest)
{
    // Four queries stall; the series fails at once: the others are aborted, not waited out.
    api = [](const StandInRequest& r) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        // A week's series is the one query with the dimension "date", so this picks out the single
        // request that fails while the other four hang.
        if (body.value(QStringLiteral("dimensions")).toArray().first().toString() == QLatin1String("date"))
            return HttpStandIn::json(403, R"({"error":{"message":"Search Console API has not been used in project 9"}})");
        return StandInReply{200, {}, {}, true};
    };
    const auto r = await<AnalyticsReport>([&](auto done) {
        analytics::fetchSearchConsoleReport(AnalyticsWindow::make(AnalyticsRange::week, jan15()), QStringLiteral("https://a.b/"), done);
    });
    // The hint replaces the message from Google and names the API that was called, here Search
    // Console and not Analytics Data.
    EXPECT_EQ(userMessage(r.failure), QStringLiteral("Enable the Search Console API in your Google Cloud project, then retry."));
}

// Every request refused twice: the first failure cancels the others, whose own failures may
// already be on their way; a cancelled reply is let go, never failed a second time by Qt.
TEST_F(AnalyticsClientsTest, RefusedFanOutsNeverFailAReplyTwice)
{
    // Static because Qt takes the message handler as a plain function pointer: the lambda can't
    // capture, so it reaches the list through this pointer.
    static QStringList* warnings = nullptr;
    QStringList seen;
    warnings = &seen;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (warnings)
            warnings->append(text);
    });
    // With 401 as the constant answer, the Google queries are each retried with a new token and
    // refused again, so several failures and cancellations can cross within one fetch.
    api = [](const StandInRequest&) { return HttpStandIn::json(401, R"({"error":{"message":"Invalid credentials"}})"); };
    dfApi = [](const StandInRequest&) { return HttpStandIn::json(401, "{}"); };
    // How failures and aborts interleave depends on timing and differs from run to run, so a
    // single pass could miss the bad order.
    for (int round = 0; round < 8; ++round) {
        const auto sc = await<AnalyticsReport>([&](auto done) {
            analytics::fetchSearchConsoleReport(AnalyticsWindow::make(AnalyticsRange::week, jan15()), QStringLiteral("sc-domain:a.b"), done);
        });
        EXPECT_EQ(userMessage(sc.failure), QStringLiteral("Invalid credentials"));
        const auto df = await<AnalyticsReport>([&](auto done) {
            analytics::fetchDataFastReport(AnalyticsWindow::make(AnalyticsRange::week, jan15()), done);
        });
        EXPECT_EQ(userMessage(df.failure), QStringLiteral("DataFast rejected the API key"));
    }
    // Late finishes of what was not aborted land too.
    QCoreApplication::processEvents();
    // The earlier handler goes back first, and then the pointer is cleared: seen is a local, and a
    // static pointer left behind would outlive it.
    qInstallMessageHandler(previous);
    warnings = nullptr;
    // Other messages may have been collected as well and are ignored; what counts is the Qt
    // warning about finishing something twice.
    for (const QString& w : seen)
        EXPECT_FALSE(w.contains(QLatin1String("must only be called once"))) << w.toStdString();
}

TEST_F(AnalyticsClientsTest, SearchConsoleSites)
{
    api = [](const StandInRequest&) {
        return HttpStandIn::json(200, R"({"siteEntry":[
            {"siteUrl":"https://zeta.example/","permissionLevel":"siteOwner"},
            {"siteUrl":"sc-domain:hidden.example","permissionLevel":"siteUnverifiedUser"},
            {"siteUrl":"sc-domain:alpha.example","permissionLevel":"siteFullUser"},
            {"siteUrl":"https://alpha.example/"},
            {"siteUrl":"https://Beta.example/","permissionLevel":"siteRestrictedUser"},
            {"siteUrl":"https://beta.example/","permissionLevel":"siteOwner"}]})");
    };
    const auto r = await<QList<AnalyticsSite>>([](auto done) { analytics::fetchSearchConsoleSites(done); });
    ASSERT_TRUE(r.value);
    // Sorted by name with case counting, so "Beta" comes before "alpha". The two alpha.example
    // entries come out in the order of the reply, the unverified site is dropped, and a missing
    // permission level leaves the detail at the kind of site alone.
    EXPECT_EQ(*r.value, (QList<AnalyticsSite>{{"https://Beta.example/", "Beta.example", "URL prefix · Restricted"},
                                             {"sc-domain:alpha.example", "alpha.example", "Domain · Full"},
                                             {"https://alpha.example/", "alpha.example", "URL prefix"},
                                             {"https://beta.example/", "beta.example", "URL prefix · Owner"},
                                             {"https://zeta.example/", "zeta.example", "URL prefix · Owner"}}));
}

TEST_F(AnalyticsClientsTest, DataFastAnswersAndTexts)
{
    struct Case {
        StandInReply reply;
        const char* failure;
    };
    // 401, 403 and 429 have fixed texts that win over a message in the body. For other statuses
    // the message is taken from error.message or from a top-level message, and without JSON the
    // status number is all there is to tell.
    const Case cases[] = {
        {HttpStandIn::json(401, R"({"message":"x"})"), "DataFast rejected the API key"},
        {HttpStandIn::json(403, "{}"), "DataFast rejected the API key"},
        {HttpStandIn::json(429, "{}"), "DataFast rate limit hit. Try again in a minute."},
        {HttpStandIn::json(500, R"({"error":{"message":"Database is down"}})"), "Database is down"},
        {HttpStandIn::json(400, R"({"message":"Bad range"})"), "Bad range"},
        {StandInReply{404, "<html>not here</html>", {}, false}, "DataFast returned 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        dfApi = [&](const StandInRequest&) { return c.reply; };
        const auto r = await<qint64>([](auto done) { analytics::fetchDataFastRealtime(done); });
        EXPECT_EQ(userMessage(r.failure), QLatin1String(c.failure));
    }
    EXPECT_EQ(datafast.requests().last().header("Authorization"), "Bearer df-key");

    // No key: nothing is sent.
    datafast.clear();
    // Emptying the store isn't enough: the key was read by the calls above, so the cache has to be
    // dropped too before it counts as missing.
    secrets.items.clear();
    secrets.forgetCache();
    const auto none = await<qint64>([](auto done) { analytics::fetchDataFastRealtime(done); });
    EXPECT_EQ(userMessage(none.failure), QStringLiteral("DataFast isn't connected"));
    EXPECT_TRUE(datafast.requests().isEmpty());

    // The key check sends the pasted key and reads the site's name.
    dfApi = [](const StandInRequest&) { return HttpStandIn::json(200, R"({"data":[{"name":"My Site"}]})"); };
    // Two layers of optional: the outer one tells whether the check succeeded, the inner one
    // whether the site has a name. The store is empty by now, so "Bearer pasted" below can come
    // from the argument alone.
    const auto checked = await<std::optional<QString>>([](auto done) { analytics::checkDataFastKey(QStringLiteral("pasted"), done); });
    ASSERT_TRUE(checked.value);
    EXPECT_EQ(*checked.value, std::optional<QString>(QStringLiteral("My Site")));
    EXPECT_EQ(datafast.requests().last().header("Authorization"), "Bearer pasted");
    EXPECT_EQ(datafast.requests().last().path(), QStringLiteral("/api/v1/analytics/metadata"));
}

TEST_F(AnalyticsClientsTest, DataFastReport)
{
    // A zone whose id contains both "/" and "+", to put the escaping of the query to the test. Its
    // sign is reversed by convention: Etc/GMT+5 is five hours behind UTC. TearDown puts the system
    // zone back.
    analytics::setZone(QTimeZone("Etc/GMT+5"));
    const QDateTime now(QDate(2025, 1, 15), QTime(10, 30), QTimeZone("Etc/GMT+5"));
    dfApi = [](const StandInRequest& r) {
        const QString path = r.path();
        if (path.endsWith(QLatin1String("overview"))) {
            // The overview is requested twice, and the start date tells which: the current week
            // starts on 9 January, and anything else gets the numbers of the week before.
            if (r.query().queryItemValue(QStringLiteral("startAt")) == QLatin1String("2025-01-09"))
                return HttpStandIn::json(200, R"({"data":[{"visitors":1200,"new_visitors":"300","pageviews":5000,"sessions":1500,
                    "bounce_rate":42.5,"avg_session_duration":61,"revenue":0,"payments":0}]})");
            return HttpStandIn::json(200, R"({"data":[{"visitors":1000,"bounce_rate":"40","revenue":12.5}]})");
        }
        // The entry without a timestamp belongs to no bucket. Were it counted on the first day,
        // that point would read 104 and not 5.
        if (path.endsWith(QLatin1String("timeseries")))
            return HttpStandIn::json(200, R"({"data":[{"timestamp":"2025-01-09T00:00:00","visitors":5,"pageviews":9},
                {"timestamp":"2025-01-15T00:00:00","visitors":7,"pageviews":11},{"visitors":99}]})");
        if (path.endsWith(QLatin1String("pages")))
            return HttpStandIn::json(200, R"({"data":[{"path":"/pricing","visitors":40},{"visitors":2}]})");
        return HttpStandIn::json(200, R"({"data":[{"referrer":"news.example","visitors":30},{"visitors":12}]})");
    };
    const auto r = await<AnalyticsReport>([&](auto done) {
        analytics::fetchDataFastReport(AnalyticsWindow::make(AnalyticsRange::week, now), done);
    });
    ASSERT_TRUE(r.value) << userMessage(r.failure).toStdString();
    const AnalyticsReport& report = *r.value;
    // Two overviews, the time series, the pages and the referrers.
    EXPECT_EQ(datafast.requests().size(), 5);
    for (const StandInRequest& req : datafast.requests())
        if (req.query().hasQueryItem(QStringLiteral("timezone")))
            EXPECT_TRUE(req.target.contains("timezone=Etc%2FGMT%2B5")) << req.target.toStdString();
    EXPECT_EQ(report.metrics[0].value, 1200);
    EXPECT_EQ(report.metrics[0].previous, std::optional<double>(1000));
    EXPECT_EQ(report.metrics[0].note, formatCompactCount(300) + QStringLiteral(" new"));
    // DataFast sends the bounce rate as a percentage and the report keeps a fraction, as it does
    // for GA4: 42.5 becomes 0.425, and the string "40" becomes 0.4.
    EXPECT_EQ(report.metrics[2].value, 0.425);
    EXPECT_EQ(report.metrics[2].previous, std::optional<double>(0.4));
    // Revenue before, none now: still the revenue metric, in dollars.
    EXPECT_EQ(report.metrics[3].label, QStringLiteral("Revenue"));
    EXPECT_EQ(report.metrics[3].format, (MetricFormat{MetricFormat::currency, QStringLiteral("USD")}));
    EXPECT_EQ(report.metrics[3].note, QStringLiteral("0 payments"));
    EXPECT_EQ(report.points[0].primary, 5);
    EXPECT_EQ(report.points[6].secondary, 11);
    EXPECT_EQ(report.lists[0].rows[1].name, QStringLiteral("/"));
    EXPECT_EQ(report.lists[1].rows[1].name, QStringLiteral("Direct"));
    EXPECT_EQ(report.lists[1].title, QStringLiteral("Referrers"));
}

// Large answers: the network thread writes them into a buffer the reply shares and a worker
// decodes them and reads the report out of them; the main thread only hears the result. The
// bodies arrive whole (with and without a length, in pieces), a second of them is no different
// from the first, and a fetch cancelled while its report is being read hears `cancelled`.
TEST_F(AnalyticsClientsTest, LargeAnswersAreReadOffTheMainThread)
{
    const QByteArray filler(2 * 1024 * 1024, 'x');
    QByteArray rows;
    // Seven rows, one for each day of the week window. Day 9 is padded to 09 and gets 90 visitors
    // and 180 page views; day 15 gets 150 and 300. The checks on the first and last points rest on
    // these numbers.
    for (int day = 9; day <= 15; ++day)
        rows += (rows.isEmpty() ? "" : ",") + QStringLiteral(R"({"timestamp":"2025-01-%1T00:00:00","visitors":%2,"pageviews":%3})")
                                                   .arg(day, 2, 10, QLatin1Char('0')).arg(day * 10).arg(day * 20).toUtf8();
    dfApi = [&](const StandInRequest& r) {
        if (r.path().endsWith(QLatin1String("timeseries")))
            return HttpStandIn::json(200, "{\"data\":[" + rows + "],\"filler\":\"" + filler + "\"}");
        if (r.path().endsWith(QLatin1String("overview")))
            return HttpStandIn::json(200, "{\"data\":[{\"visitors\":321}],\"filler\":\"" + filler + "\"}");
        return HttpStandIn::json(200, R"({"data":[]})");
    };
    const QDateTime now(QDate(2025, 1, 15), QTime(10, 30), QTimeZone("Europe/London"));
    const AnalyticsWindow window = AnalyticsWindow::make(AnalyticsRange::week, now);

    // One raw answer of 2 MB: every byte and the decoded object.
    QNetworkRequest request(analyticsUrl(datafast.base(), QStringLiteral("/api/v1/analytics/timeseries")));
    const auto raw = await<HttpAnswer>([&](auto done) { AnalyticsNetwork::shared().send(request, "GET", {}, 20000, done); });
    ASSERT_TRUE(raw.value);
    EXPECT_EQ(raw.value->status, 200);
    // The body is larger than the filler because of the rows and braces around it. Its ending
    // shows that the tail arrived, and the decoded filler's length that nothing was lost in the
    // middle.
    EXPECT_GT(raw.value->body.size(), filler.size());
    EXPECT_TRUE(raw.value->body.endsWith("\"}"));
    EXPECT_EQ(raw.value->json.value(QStringLiteral("filler")).toString().size(), filler.size());

    for (int round = 0; round < 2; ++round) {
        // The returned AnalyticsCall is dropped at once and the report is still expected: letting
        // go of the handle must not cancel the fetch.
        const auto r = await<AnalyticsReport>([&](auto done) { analytics::fetchDataFastReport(window, done); });
        ASSERT_TRUE(r.value) << userMessage(r.failure).toStdString();
        EXPECT_EQ(r.value->metrics[0].value, 321);
        ASSERT_EQ(r.value->points.size(), 7);
        EXPECT_EQ(r.value->points[0].primary, 90);
        EXPECT_EQ(r.value->points[6].secondary, 300);
    }

    // Cancelled once every answer is in, while the report is read: `cancelled`, no report.
    const int before = datafast.requests().size();
    auto cancelled = std::make_shared<Result<AnalyticsReport>>();
    // Not run through await, because the test needs the AnalyticsCall while the fetch is still
    // going on.
    AnalyticsCall call = analytics::fetchDataFastReport(window, [cancelled](std::optional<AnalyticsReport> v, AnalyticsFailure f) {
        cancelled->value = std::move(v);
        cancelled->failure = f;
        cancelled->done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return datafast.requests().size() == before + 5; }, 20));
    call.cancel();
    ASSERT_TRUE(waitUntil([&] { return cancelled->done; }, 20));
    EXPECT_FALSE(cancelled->value);
    EXPECT_EQ(cancelled->failure.kind, AnalyticsFailure::cancelled);
}

// Plain TEST without the fixture, since these helpers work on their arguments and need neither
// server nor token.
TEST(AnalyticsSeries, AccumulationAndDateKeys)
{
    // Two buckets share one key, as the hour that occurs twice when clocks go back would.
    QList<AnalyticsPoint> points{{0, "2025-01-15 02", "", "", 0, 0, false}, {1, "2025-01-15 02", "", "", 0, 0, false},
                                 {2, "2025-01-15 03", "", "", 0, 0, false}};
    // Both rows with the shared key are summed into point 1: 1 + 3 = 4 and 2 + 4 = 6. The row of
    // the 16th matches no point and is dropped without adding one.
    analytics::accumulateSeries(points, {{"2025-01-15 02", 1, 2}, {"2025-01-15 02", 3, 4}, {"2025-01-16 00", 9, 9}});
    EXPECT_EQ(points[0].primary, 0);   // a shared key adds to the later bucket
    EXPECT_EQ(points[1].primary, 4);
    EXPECT_EQ(points[1].secondary, 6);
    EXPECT_EQ(points[2].primary, 0);
    // Eight digits give a date and ten add the hour. A ninth digit alone isn't an hour and is
    // ignored, and text shorter than a date comes back unchanged.
    EXPECT_EQ(analytics::ga4DateKey(QStringLiteral("20250115")), QStringLiteral("2025-01-15"));
    EXPECT_EQ(analytics::ga4DateKey(QStringLiteral("2025011513")), QStringLiteral("2025-01-15 13"));
    EXPECT_EQ(analytics::ga4DateKey(QStringLiteral("202501151")), QStringLiteral("2025-01-15"));
    EXPECT_EQ(analytics::ga4DateKey(QStringLiteral("2025")), QStringLiteral("2025"));
}

} // namespace
