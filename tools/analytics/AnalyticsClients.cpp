/*
 * Fetches traffic reports, realtime counts and site lists from Google Analytics, Search Console
 * and DataFast and turns their JSON into one common report form. A fetch builds its requests from
 * a window and sends them through googleRequest or dataFastRequest, which add the token and turn
 * error statuses into messages. Reports that need several requests go through fanOut. A parser
 * then runs on a worker, fills the window's buckets by key, and the report returns to the main
 * thread. The handles given to callers share a small state object with the callbacks, which is how
 * a cancel reaches work already started.
 */
#include "AnalyticsClients.h"

#include "AnalyticsSettings.h"
#include "GoogleAuth.h"
#include "platform/CompactCount.h"
#include "platform/Scheduler.h"
#include "platform/SecretStore.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>

namespace tindral {

namespace analytics {

namespace {

// Runs `work` on the next turn of the loop: a call never answers inside itself.
void later(std::function<void()> work)
{
    // Queued on the application object, so the work runs on its thread after the current call has
    // returned. The caller thus holds its handle before done is heard.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

QDateTime now()
{
    // Fetch times come from the shared scheduler's clock, so they follow whatever time that
    // scheduler keeps.
    return Scheduler::shared().wallNow();
}

// A report is read out of its answers on a worker, so that the rows of a large answer never
// hold up the panel: `read` runs there (with its own copies of the answers, which it lets go
// there too), and `done` hears the report on the main thread. A call cancelled meanwhile hears
// `cancelled` instead.
struct AsideRead {
    // Written by the handle's cancel and read when the report reaches the main thread. It does not
    // interrupt the reading; it only has the finished report dropped.
    std::atomic<bool> cancelled = false;
};

void readAside(const std::shared_ptr<AsideRead>& state, std::function<AnalyticsReport()> read, AnalyticsDone<AnalyticsReport> done)
{
    // The lambda is mutable because it clears `read` and moves `done` and the report onwards.
    Scheduler::startOnWorker([state, read = std::move(read), done = std::move(done)]() mutable {
        AnalyticsReport report = read();
        read = nullptr;   // the answers go here, off the main thread
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state, report = std::move(report), done = std::move(done)]() mutable {
                // Looked at here, in the main thread's turn, and not on the worker: a cancel that
                // came while the report was queued still counts.
                if (state->cancelled)
                    done(std::nullopt, {AnalyticsFailure::cancelled, {}});
                else
                    done(std::move(report), {});
            },
            Qt::QueuedConnection);
    });
}

// The call of a fetch whose report is read aside: cancels the request or, once answered, the
// reading.
AnalyticsCall asideCall(const std::shared_ptr<AsideRead>& state, const AnalyticsCall& request)
{
    // Both steps are taken without asking which stage is running: before the answer the request's
    // cancel matters, after it the flag does.
    return AnalyticsCall([state, request] {
        state->cancelled = true;
        request.cancel();
    });
}

// Lenient reading: a value that is not an array counts as empty, and elements that are not objects
// are skipped, so a list of a number and an object gives one element. listOfObjects refuses such a
// list as a whole.
QJsonArray objectsOf(const QJsonValue& value)
{
    QJsonArray out;
    if (!value.isArray())
        return out;
    for (const QJsonValue& v : value.toArray())
        if (v.isObject())
            out.append(v);
    return out;
}

// A list whose every element is an object; nothing when it is not a list or holds others.
std::optional<QJsonArray> listOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& v : array)
        if (!v.isObject())
            return std::nullopt;
    return array;
}

// Gives an empty object when there is none. Lookups in it yield undefined values, so callers need
// no branch of their own for missing data.
QJsonObject firstObject(const QJsonValue& list)
{
    const QJsonArray objects = objectsOf(list);
    return objects.isEmpty() ? QJsonObject() : objects.first().toObject();
}

// Google's report requests take dimensions and metrics as objects: the name "date" becomes
// {"name": "date"}.
QJsonArray nameList(const QStringList& names)
{
    QJsonArray list;
    for (const QString& n : names)
        list.append(QJsonObject{{QStringLiteral("name"), n}});
    return list;
}

// A call made of the steps of a longer exchange (a token, then the request, then perhaps a
// retry): cancel() reaches whichever step runs, and the caller hears `cancelled` once.
struct Chain {
    // Replaced at each step, so a handle must reach it through the shared chain; a copy taken at
    // the start would name a step that is over.
    AnalyticsCall current;
    // Covers gaps in which `current` holds no running request, such as the wait for a token or
    // key: the send steps look at it before they send.
    bool cancelled = false;
};

} // namespace

// ---- Google requests ----

QString googleErrorMessage(const QString& message, int status)
{
    if (message.isEmpty())
        return QStringLiteral("Google returned %1").arg(status);
    // Tested before the status, so that a 403 for a disabled API gets the instruction to enable it
    // and not the "No access" prefix.
    if (message.contains(QLatin1String("has not been used in project")) || message.contains(QLatin1String("it is disabled"))) {
        QString api = QStringLiteral("this API");
        // The first name found in Google's text is used; without one the sentence keeps "this
        // API".
        for (const char* name : {"Analytics Data API", "Analytics Admin API", "Search Console API"})
            if (message.contains(QLatin1String(name))) {
                api = QLatin1String(name);
                break;
            }
        // Matching is case-sensitive, so the lower-case service name needs a test of its own.
        if (api == QLatin1String("this API") && message.contains(QLatin1String("searchconsole")))
            api = QStringLiteral("Search Console API");
        return QStringLiteral("Enable the %1 in your Google Cloud project, then retry.").arg(api);
    }
    // A 403 with the text "Denied" reads "No access: Denied"; with other statuses Google's text is
    // passed on unchanged.
    if (status == 403)
        return QStringLiteral("No access: ") + message;
    return message;
}

// An empty exactTarget selects the ordinary route in the overload below.
AnalyticsCall googleRequest(const QUrl& url, const std::optional<QJsonObject>& body, AnalyticsDone<QJsonObject> done)
{
    return googleRequest(url, QByteArray(), body, std::move(done));
}

// Gets a token, sends the request, and on a 401 asks for another token and sends once more. A body
// makes it a POST, none a GET. With exactTarget the request goes out through sendExact, with that
// path as given; otherwise the path is the one in url. Failures from the token, the network and
// the server all end in the same done, with no object and a failure that says why.
AnalyticsCall googleRequest(const QUrl& url, const QByteArray& exactTarget, const std::optional<QJsonObject>& body,
                            AnalyticsDone<QJsonObject> done)
{
    auto chain = std::make_shared<Chain>();
    if (!url.isValid() || url.scheme().isEmpty()) {
        // Answered through later(), so done is not called before this function has returned.
        later([done] { done(std::nullopt, AnalyticsFailure::apiError(QStringLiteral("Bad request URL"))); });
        return {};
    }
    // Built once, before the first send, so a retry carries the same bytes.
    const QByteArray payload = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    auto send = std::make_shared<std::function<void(QString, bool)>>();
    // The function needs itself for the retry. A strong pointer to itself would form a cycle that
    // is never freed, so it holds a weak one, and the pending callbacks hold the strong ones.
    std::weak_ptr<std::function<void(QString, bool)>> weakSend = send;
    *send = [chain, url, exactTarget, body, payload, done, weakSend](const QString& token, bool retryAllowed) {
        // A cancel during a token fetch lands here, before anything is sent.
        if (chain->cancelled) {
            done(std::nullopt, {AnalyticsFailure::cancelled, {}});
            return;
        }
        // The lock succeeds because whoever runs this function holds it strongly: the token
        // callback's `send` the first time, `keep` on the retry. From here on the network callback
        // carries it, so it outlives the wait.
        auto keep = weakSend.lock();
        auto answered = [chain, done, retryAllowed, keep](std::optional<HttpAnswer> answer, AnalyticsFailure failure) {
                if (!answer) {
                    done(std::nullopt, failure);
                    return;
                }
                // retryAllowed is true on the first send and false on the second, which limits the
                // exchange to two requests; a second 401 is reported as an error.
                if (answer->status == 401 && retryAllowed && !chain->cancelled) {
                    GoogleAuth::shared().validAccessToken(true, [chain, done, keep](std::optional<QString> fresh,
                                                                                    AnalyticsFailure tokenFailure) {
                        if (!fresh)
                            done(std::nullopt, tokenFailure);
                        else
                            (*keep)(*fresh, false);
                    });
                    return;
                }
                const QJsonObject object = answer->json;
                if (answer->status >= 200 && answer->status <= 299) {
                    done(object, {});
                    return;
                }
                // Google puts its text under error.message. For other shapes the message stays
                // empty, and googleErrorMessage falls back to the status number.
                QString message;
                const QJsonValue error = object.value(QStringLiteral("error"));
                if (error.isObject() && error.toObject().value(QStringLiteral("message")).isString())
                    message = error.toObject().value(QStringLiteral("message")).toString();
                done(std::nullopt, AnalyticsFailure::apiError(googleErrorMessage(message, answer->status)));
            };
        // This route takes raw header pairs and not a QNetworkRequest, so the same headers are put
        // together by hand. Both routes must stay alike in headers, timeout and callback.
        if (!exactTarget.isEmpty()) {
            QList<QPair<QByteArray, QByteArray>> headers{{"Authorization", "Bearer " + token.toUtf8()}, {"Accept", "application/json"}};
            if (body)
                headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
            chain->current = AnalyticsNetwork::shared().sendExact(url, exactTarget, headers, body ? "POST" : "GET", payload, 25000,
                                                                  std::move(answered));
            return;
        }
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        if (body)
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        chain->current = AnalyticsNetwork::shared().send(request, body ? "POST" : "GET", payload, 25000, std::move(answered));
    };
    // This callback holds `send` strongly, which keeps the function alive until the token arrives.
    GoogleAuth::shared().validAccessToken(false, [chain, done, send](std::optional<QString> token, AnalyticsFailure failure) {
        if (!token) {
            done(std::nullopt, failure);
            return;
        }
        (*send)(*token, true);
    });
    // The flag stops a step that has not started yet; the cancel stops the request in `current`,
    // whichever send put it there.
    return AnalyticsCall([chain] {
        chain->cancelled = true;
        chain->current.cancel();
    });
}

// Adds each value to the bucket with the same key and ignores values whose key has no bucket, so
// the chart keeps exactly the window's buckets in their order. Values with equal keys add up: 3
// and 4 for one hour make 7, on top of what the bucket already held.
void accumulateSeries(QList<AnalyticsPoint>& points, const QList<SeriesValue>& values)
{
    QHash<QString, int> index;
    for (int i = 0; i < points.size(); ++i)
        index.insert(points[i].key, i);   // a repeated key: the later point wins
    for (const SeriesValue& v : values) {
        auto it = index.constFind(v.key);
        if (it == index.constEnd())
            continue;
        points[*it].primary += v.primary;
        points[*it].secondary += v.secondary;
    }
}

// Keeps one entry for each dimension object, empty when its value is not text, so that positions
// still match the order of the requested dimensions.
QStringList ga4DimensionValues(const QJsonObject& row)
{
    QStringList out;
    for (const QJsonValue& v : objectsOf(row.value(QStringLiteral("dimensionValues")))) {
        const QJsonValue value = v.toObject().value(QStringLiteral("value"));
        out.append(value.isString() ? value.toString() : QString());
    }
    return out;
}

// The values stay raw JSON here; the callers turn them into numbers with doubleValue. Positions
// follow the order in which the metrics were requested.
QList<QJsonValue> ga4MetricValues(const QJsonObject& row)
{
    QList<QJsonValue> out;
    for (const QJsonValue& v : objectsOf(row.value(QStringLiteral("metricValues"))))
        out.append(v.toObject().value(QStringLiteral("value")));
    return out;
}

// Turns YYYYMMDD into YYYY-MM-DD and YYYYMMDDHH into YYYY-MM-DD HH. accumulateSeries compares
// whole keys, so the result has to match the buckets' keys character for character. Text under 8
// characters comes back unchanged.
QString ga4DateKey(const QString& text)
{
    if (text.size() < 8)
        return text;
    QString key = text.mid(0, 4) + QLatin1Char('-') + text.mid(4, 2) + QLatin1Char('-') + text.mid(6, 2);
    if (text.size() >= 10)
        key += QLatin1Char(' ') + text.mid(8, 2);
    return key;
}

// Reads a list of queries or pages, naming each row by the first text among its keys. With asPath
// a page address is cut to its path and query: path /a with query b=1 becomes "/a?b=1", and an
// address without a path becomes "/". A name that does not parse as a URL with a scheme stays as
// it is.
QList<AnalyticsRow> searchConsoleRows(const QJsonObject& answer, bool asPath)
{
    QList<AnalyticsRow> rows;
    for (const QJsonValue& v : objectsOf(answer.value(QStringLiteral("rows")))) {
        const QJsonObject row = v.toObject();
        QString name;
        for (const QJsonValue& k : row.value(QStringLiteral("keys")).toArray())
            if (k.isString()) {
                name = k.toString();
                break;
            }
        if (asPath) {
            const QUrl url(name, QUrl::StrictMode);
            if (url.isValid() && !url.scheme().isEmpty()) {
                QString path = url.path(QUrl::FullyEncoded);
                if (path.isEmpty())
                    path = QStringLiteral("/");
                if (url.hasQuery())
                    path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
                name = path;
            }
        }
        rows.append({name, doubleValue(row.value(QStringLiteral("clicks"))), std::nullopt});
    }
    return rows;
}

// ---- GA4 ----

bool isGA4Property(const QString& property)
{
    // Anchored at both ends, so the id cannot bring further path parts with it: "properties/123"
    // passes, "properties/123/x" does not. Static, so the pattern is built once.
    static const QRegularExpression pattern(QStringLiteral("^properties/[0-9]+$"));
    return pattern.match(property).hasMatch();
}

namespace {
// Google gives the name back in the rows when a request has several ranges, and parseGA4Report
// tells the two periods apart by it.
QJsonObject dateRange(const QDateTime& start, const QDateTime& end, const QString& name)
{
    return {{QStringLiteral("startDate"), dayKey(start)}, {QStringLiteral("endDate"), dayKey(end)}, {QStringLiteral("name"), name}};
}

// Asks for the five largest values of one metric along one dimension. The descending order is part
// of the request, because the limit would otherwise cut a list in some other order.
QJsonObject ga4TopRequest(const QString& dimension, const QString& metric, const QJsonObject& range)
{
    return {{QStringLiteral("dateRanges"), QJsonArray{range}},
            {QStringLiteral("dimensions"), nameList({dimension})},
            {QStringLiteral("metrics"), nameList({metric})},
            {QStringLiteral("orderBys"),
             QJsonArray{QJsonObject{{QStringLiteral("metric"), QJsonObject{{QStringLiteral("metricName"), metric}}},
                                    {QStringLiteral("desc"), true}}}},
            {QStringLiteral("limit"), 5}};
}

// Reads the report at `index` of the batch. A batch that is too short gives an empty list, and the
// rows keep the order in which the server sent them.
QList<AnalyticsRow> ga4TopRows(const QJsonArray& reports, int index)
{
    QList<AnalyticsRow> rows;
    if (index >= reports.size())
        return rows;
    for (const QJsonValue& v : objectsOf(reports[index].toObject().value(QStringLiteral("rows")))) {
        const QJsonObject row = v.toObject();
        const QStringList dims = ga4DimensionValues(row);
        QString name = dims.isEmpty() ? QString() : dims.first();
        // Google marks visits without a source as "(direct)"; the same word as in the DataFast
        // list is shown instead.
        if (name == QLatin1String("(direct)"))
            name = QStringLiteral("Direct");
        const QList<QJsonValue> metrics = ga4MetricValues(row);
        rows.append({name, metrics.isEmpty() ? 0 : doubleValue(metrics.first()), std::nullopt});
    }
    return rows;
}
} // namespace

// Puts four reports into one batch. parseGA4Report reads them by position, so the order of totals,
// series, pages and sources must stay the same in both. The totals ask for both periods, the other
// three for the current one alone.
QJsonObject ga4BatchBody(const AnalyticsWindow& window)
{
    const QJsonObject current = dateRange(window.start, window.end, QStringLiteral("current"));
    const QJsonObject previous = dateRange(window.prevStart, window.prevEnd, QStringLiteral("previous"));
    // The place of each metric here is the index that cur() and prev() use in parseGA4Report: 0
    // users, 1 new users, 2 views, 3 sessions, 4 bounce rate, 5 session duration. A metric added
    // in the middle would shift the numbers behind it.
    const QJsonObject totals{
        {QStringLiteral("dateRanges"), QJsonArray{current, previous}},
        {QStringLiteral("metrics"), nameList({QStringLiteral("activeUsers"), QStringLiteral("newUsers"), QStringLiteral("screenPageViews"),
                                              QStringLiteral("sessions"), QStringLiteral("bounceRate"),
                                              QStringLiteral("averageSessionDuration")})}};
    // A one-day window is split by hour, the others by day. dateHour gives ten digits and date
    // gives eight, and ga4DateKey handles both lengths.
    const QJsonObject series{
        {QStringLiteral("dateRanges"), QJsonArray{current}},
        {QStringLiteral("dimensions"),
         nameList({window.range == AnalyticsRange::day ? QStringLiteral("dateHour") : QStringLiteral("date")})},
        {QStringLiteral("metrics"), nameList({QStringLiteral("activeUsers"), QStringLiteral("screenPageViews")})},
        {QStringLiteral("limit"), 1000}};
    return {{QStringLiteral("requests"),
             QJsonArray{totals, series, ga4TopRequest(QStringLiteral("pagePath"), QStringLiteral("screenPageViews"), current),
                        ga4TopRequest(QStringLiteral("sessionSource"), QStringLiteral("sessions"), current)}}};
}

// Missing reports, rows or metrics read as zeros or empty lists, so parsing has no failure result:
// a partial answer still gives four metrics, all buckets and two lists.
AnalyticsReport parseGA4Report(const AnalyticsWindow& window, const QJsonObject& answer, const QDateTime& fetchedAt)
{
    const QJsonArray reports = objectsOf(answer.value(QStringLiteral("reports")));
    auto rowsOf = [&](int i) { return i < reports.size() ? objectsOf(reports[i].toObject().value(QStringLiteral("rows"))) : QJsonArray(); };

    QHash<QString, QList<double>> totals;
    // With two date ranges and no requested dimension, the rows carry the range's name as their
    // dimension value. A row without one counts as current.
    for (const QJsonValue& v : rowsOf(0)) {
        const QJsonObject row = v.toObject();
        const QStringList dims = ga4DimensionValues(row);
        QList<double> numbers;
        for (const QJsonValue& m : ga4MetricValues(row))
            numbers.append(doubleValue(m));
        totals.insert(dims.isEmpty() ? QStringLiteral("current") : dims.first(), numbers);
    }
    // Without a current row all six metrics are 0; a shorter row is covered by the index test in
    // cur().
    const QList<double> c = totals.value(QStringLiteral("current"), QList<double>(6, 0));
    const std::optional<QList<double>> p = totals.contains(QStringLiteral("previous"))
                                               ? std::optional<QList<double>>(totals.value(QStringLiteral("previous")))
                                               : std::nullopt;
    auto cur = [&](int i) { return i < c.size() ? c[i] : 0.0; };
    // A missing previous period reads as 0 here, while parseDataFastReport leaves it without a
    // value.
    auto prev = [&](int i) { return p && i < p->size() ? (*p)[i] : 0.0; };

    AnalyticsReport report;
    report.metrics = {
        {QStringLiteral("Users"), cur(0), prev(0), {MetricFormat::count, {}}, formatCompactCount(wholeNumber(cur(1))) + QStringLiteral(" new"), false},
        {QStringLiteral("Views"), cur(2), prev(2), {MetricFormat::count, {}}, formatCompactCount(wholeNumber(cur(3))) + QStringLiteral(" sessions"),
         false},
        {QStringLiteral("Bounce"), cur(4), prev(4), {MetricFormat::percent, {}}, QStringLiteral("of sessions"), true},
        {QStringLiteral("Avg. session"), cur(5), prev(5), {MetricFormat::duration, {}}, QStringLiteral("engaged + idle"), false},
    };
    // The buckets come from the window and not from the answer, so hours or days without a row
    // stay on the chart.
    report.points = window.makeBuckets();
    QList<SeriesValue> series;
    for (const QJsonValue& v : rowsOf(1)) {
        const QJsonObject row = v.toObject();
        const QStringList dims = ga4DimensionValues(row);
        const QList<QJsonValue> metrics = ga4MetricValues(row);
        series.append({ga4DateKey(dims.isEmpty() ? QString() : dims.first()), metrics.size() > 0 ? doubleValue(metrics[0]) : 0,
                       metrics.size() > 1 ? doubleValue(metrics[1]) : 0});
    }
    accumulateSeries(report.points, series);
    report.primaryLabel = QStringLiteral("Users");
    report.secondaryLabel = QStringLiteral("Views");
    report.lists = {{QStringLiteral("Top pages"), QStringLiteral("views"), ga4TopRows(reports, 2)},
                    {QStringLiteral("Sources"), QStringLiteral("sessions"), ga4TopRows(reports, 3)}};
    report.fetchedAt = fetchedAt;
    return report;
}

namespace {
// The property goes into the path beside the token: only a well-formed one.
std::optional<QUrl> ga4DataUrl(const QString& property, const QString& method)
{
    if (!isGA4Property(property))
        return std::nullopt;
    return analyticsUrl(AnalyticsEndpoints::current().analyticsData, QStringLiteral("/v1beta/") + property + method);
}
} // namespace

// Sends one batch and has its answer parsed on a worker. The handle joins the two stages: cancel
// stops the request or, once that has answered, makes readAside report the cancel.
AnalyticsCall fetchGA4Report(const AnalyticsWindow& window, const QString& property, AnalyticsDone<AnalyticsReport> done)
{
    const std::optional<QUrl> url = ga4DataUrl(property, QStringLiteral(":batchRunReports"));
    if (!url) {
        later([done] { done(std::nullopt, AnalyticsFailure::apiError(QStringLiteral("Bad request URL"))); });
        return {};
    }
    auto state = std::make_shared<AsideRead>();
    return asideCall(state, googleRequest(*url, ga4BatchBody(window),
                                          [state, window, done](std::optional<QJsonObject> answer, AnalyticsFailure failure) {
        if (!answer) {
            done(std::nullopt, failure);
            return;
        }
        // The time is taken when the answer is heard and handed to the worker as a value, so it
        // does not include the wait for the parsing.
        const QDateTime at = now();
        // The answer is moved into the reader, so that readAside can free it on the worker.
        readAside(state, [window, answer = std::move(*answer), at] { return parseGA4Report(window, answer, at); }, done);
    }));
}

// Asks for one metric without a dimension, so the figure is in the first row. An answer without
// rows is read as 0 users and not as a failure.
AnalyticsCall fetchGA4Realtime(const QString& property, AnalyticsDone<qint64> done)
{
    const std::optional<QUrl> url = ga4DataUrl(property, QStringLiteral(":runRealtimeReport"));
    if (!url) {
        later([done] { done(std::nullopt, AnalyticsFailure::apiError(QStringLiteral("Bad request URL"))); });
        return {};
    }
    return googleRequest(*url, QJsonObject{{QStringLiteral("metrics"), nameList({QStringLiteral("activeUsers")})}},
                         [done](std::optional<QJsonObject> answer, AnalyticsFailure failure) {
                             if (!answer) {
                                 done(std::nullopt, failure);
                                 return;
                             }
                             const QJsonObject row = firstObject(answer->value(QStringLiteral("rows")));
                             const QList<QJsonValue> metrics = ga4MetricValues(row);
                             done(wholeNumber(metrics.isEmpty() ? 0 : doubleValue(metrics.first())), {});
                         });
}

// Walks through the pages of account summaries. Each answer adds to the shared list and, as long
// as it names a next page, starts another request with that token. done hears the whole list after
// the last page; a failed page ends the walk, and what was collected before it is not handed on.
AnalyticsCall fetchGA4Properties(AnalyticsDone<QList<AnalyticsSite>> done)
{
    auto chain = std::make_shared<Chain>();
    auto sites = std::make_shared<QList<AnalyticsSite>>();
    auto page = std::make_shared<std::function<void(QString)>>();
    // As in googleRequest, the function holds itself weakly; the pending callback's `keep` and the
    // handle's `page` hold it strongly.
    std::weak_ptr<std::function<void(QString)>> weakPage = page;
    *page = [chain, sites, done, weakPage](const QString& token) {
        QList<QPair<QString, QString>> query{{QStringLiteral("pageSize"), QStringLiteral("200")}};
        if (!token.isEmpty())
            query.append({QStringLiteral("pageToken"), token});
        const QUrl url = analyticsUrl(AnalyticsEndpoints::current().analyticsAdmin, QStringLiteral("/v1beta/accountSummaries"), query);
        auto keep = weakPage.lock();
        // Each page puts its own request into the chain, so a cancel reaches the page being
        // fetched and not the first one.
        chain->current = googleRequest(url, std::nullopt, [sites, done, keep](std::optional<QJsonObject> answer, AnalyticsFailure failure) {
            if (!answer) {
                done(std::nullopt, failure);
                return;
            }
            for (const QJsonValue& a : objectsOf(answer->value(QStringLiteral("accountSummaries")))) {
                const QJsonObject account = a.toObject();
                const QJsonValue accountName = account.value(QStringLiteral("displayName"));
                for (const QJsonValue& s : objectsOf(account.value(QStringLiteral("propertySummaries")))) {
                    const QJsonObject summary = s.toObject();
                    const QJsonValue property = summary.value(QStringLiteral("property"));
                    // The property is the id that reports are fetched with, so an entry without it
                    // is left out. A missing display name falls back to the id.
                    if (!property.isString())
                        continue;
                    const QJsonValue name = summary.value(QStringLiteral("displayName"));
                    sites->append({property.toString(), name.isString() ? name.toString() : property.toString(),
                                   accountName.isString() ? accountName.toString() : QString()});
                }
            }
            const QJsonValue next = answer->value(QStringLiteral("nextPageToken"));
            // An empty token counts as none. Passed on, it would leave pageToken out of the query
            // and fetch the first page again.
            if (next.isString() && !next.toString().isEmpty())
                (*keep)(next.toString());
            else
                done(*sites, {});
        });
    };
    (*page)(QString());
    return AnalyticsCall([chain, page] {
        chain->cancelled = true;
        chain->current.cancel();
    });
}

// ---- Search Console ----

QString siteDisplayName(const QString& site)
{
    // Drops the domain marker, then the scheme, then one trailing slash. The result is a name to
    // show and sort by; searchConsoleSite keeps the full text as the id.
    QString name = site;
    name.remove(QStringLiteral("sc-domain:"));
    if (name.startsWith(QLatin1String("https://")))
        name.remove(0, 8);
    if (name.startsWith(QLatin1String("http://")))
        name.remove(0, 7);
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}

// Gives nothing without a text siteUrl, since that is the id of the site. The detail joins its
// kind and permission: a domain entry with "siteFullUser" loses "site" and "User" and reads
// "Domain · Full".
std::optional<AnalyticsSite> searchConsoleSite(const QJsonObject& entry)
{
    const QJsonValue url = entry.value(QStringLiteral("siteUrl"));
    if (!url.isString())
        return std::nullopt;
    const QString id = url.toString();
    QString detail = id.startsWith(QLatin1String("sc-domain:")) ? QStringLiteral("Domain") : QStringLiteral("URL prefix");
    const QJsonValue level = entry.value(QStringLiteral("permissionLevel"));
    if (level.isString()) {
        QString word = level.toString();
        word.remove(QStringLiteral("site")).remove(QStringLiteral("User"));
        if (!word.isEmpty())
            detail += QStringLiteral(" · ") + word;
    }
    return AnalyticsSite{id, siteDisplayName(id), detail};
}

// Percent-encodes everything but letters, numbers and marks, including dash, dot and slash, so
// that the whole site fits into one path segment: "a-b.c/" becomes "a%2Db%2Ec%2F". An empty result
// for a site that is not empty means the text cannot be encoded, and fetchSearchConsoleReport
// turns that into an error.
QString escapedSite(const QString& site)
{
    QString out;
    for (int i = 0; i < site.size(); ++i) {
        const QChar ch = site[i];
        char32_t code = ch.unicode();
        // The two halves of a pair are joined first, because both the letter test and the UTF-8
        // bytes need the whole character. The extra step of i then skips the second half.
        if (ch.isHighSurrogate() && i + 1 < site.size() && site[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(ch, site[i + 1]);
            ++i;
        } else if (ch.isSurrogate()) {
            return {};   // a lone half of a pair: not a text that can be encoded
        }
        const QString one = QString::fromUcs4(&code, 1);
        if (QChar::isLetterOrNumber(code) || QChar::isMark(code)) {
            out += one;
        } else {
            // The cast to uchar keeps bytes from 0x80 up from turning negative, and the width of 2
            // keeps a leading zero, so a line feed gives "%0A" and not "%A".
            for (const char byte : one.toUtf8())
                out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

// Gives five bodies in a fixed order: current totals, previous totals, top queries, top pages,
// series. parseSearchConsoleReport reads the answers by these positions, and the send order in
// fetchSearchConsoleReport refers to them as well.
QList<QJsonObject> searchConsoleBodies(const AnalyticsWindow& window)
{
    auto period = [](const QDateTime& s, const QDateTime& e) {
        return QJsonObject{{QStringLiteral("startDate"), dayKey(s)}, {QStringLiteral("endDate"), dayKey(e)},
                           {QStringLiteral("dataState"), QStringLiteral("all")}};
    };
    // Later keys replace earlier ones, which is how the hourly series swaps the dataState "all"
    // for "hourly_all". The base comes in as a copy, so `current` stays as it is for the next
    // body.
    auto with = [](QJsonObject base, const QJsonObject& extra) {
        for (auto it = extra.begin(); it != extra.end(); ++it)
            base.insert(it.key(), it.value());
        return base;
    };
    const QJsonObject current = period(window.start, window.end);
    const QJsonObject previous = period(window.prevStart, window.prevEnd);
    const QJsonObject series =
        window.range == AnalyticsRange::day
            ? with(current, {{QStringLiteral("dimensions"), QJsonArray{QStringLiteral("hour")}},
                             {QStringLiteral("dataState"), QStringLiteral("hourly_all")},
                             {QStringLiteral("rowLimit"), 100}})
            : with(current, {{QStringLiteral("dimensions"), QJsonArray{QStringLiteral("date")}}, {QStringLiteral("rowLimit"), 1000}});
    return {current, previous,
            with(current, {{QStringLiteral("dimensions"), QJsonArray{QStringLiteral("query")}}, {QStringLiteral("rowLimit"), 5}}),
            with(current, {{QStringLiteral("dimensions"), QJsonArray{QStringLiteral("page")}}, {QStringLiteral("rowLimit"), 5}}),
            series};
}

namespace {
AnalyticsReport parseSearchConsoleReport(const AnalyticsWindow& window, const QList<QJsonObject>& answers, const QDateTime& at)
{
    // answers: totals now, totals before, top queries, top pages, series.
    const QJsonObject c = firstObject(answers[0].value(QStringLiteral("rows")));
    const std::optional<QJsonArray> pList = listOfObjects(answers[1].value(QStringLiteral("rows")));
    const std::optional<QJsonObject> p =
        pList && !pList->isEmpty() ? std::optional<QJsonObject>(pList->first().toObject()) : std::nullopt;
    // The earlier period has three outcomes: no proper list of rows counts as 0, an empty list
    // gives no value, and otherwise the first row gives the number.
    auto previous = [&](const QString& name) -> std::optional<double> {
        if (!pList)
            return 0.0;
        if (pList->isEmpty())
            return std::nullopt;
        return doubleValue(p->value(name));
    };
    // Ranks start at 1, so a position of 0 stands for no data. It leaves the previous value empty,
    // where the other metrics may keep a 0.
    std::optional<double> previousPosition;
    if (p && doubleValue(p->value(QStringLiteral("position"))) > 0)
        previousPosition = doubleValue(p->value(QStringLiteral("position")));
    AnalyticsReport report;
    report.metrics = {
        {QStringLiteral("Clicks"), doubleValue(c.value(QStringLiteral("clicks"))), previous(QStringLiteral("clicks")),
         {MetricFormat::count, {}}, QStringLiteral("from Google"), false},
        {QStringLiteral("Impressions"), doubleValue(c.value(QStringLiteral("impressions"))), previous(QStringLiteral("impressions")),
         {MetricFormat::count, {}}, QStringLiteral("in results"), false},
        {QStringLiteral("CTR"), doubleValue(c.value(QStringLiteral("ctr"))), previous(QStringLiteral("ctr")),
         {MetricFormat::percent, {}}, QStringLiteral("clicks ÷ impr."), false},
        {QStringLiteral("Position"), doubleValue(c.value(QStringLiteral("position"))), previousPosition,
         {MetricFormat::position, {}}, QStringLiteral("avg. rank"), true},
    };
    report.points = window.makeBuckets();
    QList<SeriesValue> series;
    for (const QJsonValue& v : objectsOf(answers[4].value(QStringLiteral("rows")))) {
        const QJsonObject row = v.toObject();
        QString key;
        for (const QJsonValue& k : row.value(QStringLiteral("keys")).toArray())
            if (k.isString()) {
                key = k.toString();
                break;
            }
        // Hourly keys go through the window's bucketKey to match the buckets; daily keys are used
        // as they come.
        if (window.range == AnalyticsRange::day)
            key = window.bucketKey(key, false);
        series.append({key, doubleValue(row.value(QStringLiteral("clicks"))), doubleValue(row.value(QStringLiteral("impressions")))});
    }
    accumulateSeries(report.points, series);
    report.primaryLabel = QStringLiteral("Clicks");
    report.secondaryLabel = QStringLiteral("Impressions");
    report.lists = {{QStringLiteral("Top queries"), QStringLiteral("clicks"), searchConsoleRows(answers[2], false)},
                    {QStringLiteral("Top pages"), QStringLiteral("clicks"), searchConsoleRows(answers[3], true)}};
    report.fetchedAt = at;
    return report;
}
} // namespace

// Sends five queries, puts their answers back into the order the parser expects and has them read
// on a worker. The site must be encoded before it goes into the path, so a site that escapedSite
// cannot encode ends the fetch before anything is sent.
AnalyticsCall fetchSearchConsoleReport(const AnalyticsWindow& window, const QString& site, AnalyticsDone<AnalyticsReport> done)
{
    const QString escaped = escapedSite(site);
    // An empty result from a site that is not empty is escapedSite's sign for text it cannot
    // encode.
    if (escaped.isEmpty() && !site.isEmpty()) {
        later([done] { done(std::nullopt, AnalyticsFailure::apiError(QStringLiteral("Invalid Search Console site"))); });
        return {};
    }
    // The site's escapes (%3A, %2D, %2E and the rest) go on the wire as they are.
    const QUrl url = AnalyticsEndpoints::current().googleApis;
    // The endpoint may have a path of its own, which stays in front. Its trailing slash goes, so
    // that the join does not double it.
    QByteArray basePath = url.path(QUrl::FullyEncoded).toLatin1();
    if (basePath.endsWith('/'))
        basePath.chop(1);
    const QByteArray target = basePath + "/webmasters/v3/sites/" + escaped.toLatin1() + "/searchAnalytics/query";
    const QList<QJsonObject> bodies = searchConsoleBodies(window);
    // The series first: its failure outranks the others'; the hourly one may fail alone.
    const QList<int> order{4, 0, 1, 2, 3};
    QList<FanOutStarter> starters;
    for (int i : order)
        starters.append([url, target, body = bodies[i]](auto complete) { return googleRequest(url, target, body, complete); });
    const bool hourly = window.range == AnalyticsRange::day;
    auto state = std::make_shared<AsideRead>();
    // The predicate picks the failure that may be passed over: the hourly series at index 0, and
    // not when it was cancelled, because a cancel has to end the whole fetch.
    return asideCall(state, fanOut(
        starters, [hourly](int index, const AnalyticsFailure& f) { return hourly && index == 0 && f.kind != AnalyticsFailure::cancelled; },
        [state, window, done, order](QList<QJsonObject> answers, AnalyticsFailure failure) {
            if (failure) {
                done(std::nullopt, failure);
                return;
            }
            // Undoes the send order: answers[0] goes to byQuery[4], answers[1] to byQuery[0], and
            // so on up to answers[4] to byQuery[3].
            QList<QJsonObject> byQuery(5);
            for (int i = 0; i < order.size(); ++i)
                byQuery[order[i]] = std::move(answers[i]);
            answers.clear();
            const QDateTime at = now();
            readAside(state, [window, byQuery = std::move(byQuery), at] { return parseSearchConsoleReport(window, byQuery, at); }, done);
        }));
}

AnalyticsCall fetchSearchConsoleSites(AnalyticsDone<QList<AnalyticsSite>> done)
{
    return googleRequest(analyticsUrl(AnalyticsEndpoints::current().googleApis, QStringLiteral("/webmasters/v3/sites")), std::nullopt,
                         [done](std::optional<QJsonObject> answer, AnalyticsFailure failure) {
                             if (!answer) {
                                 done(std::nullopt, failure);
                                 return;
                             }
                             QList<AnalyticsSite> sites;
                             for (const QJsonValue& v : objectsOf(answer->value(QStringLiteral("siteEntry")))) {
                                 const QJsonObject entry = v.toObject();
                                 // An unverified user has no access to a site's data, so the site
                                 // is not offered.
                                 if (entry.value(QStringLiteral("permissionLevel")).toString() == QLatin1String("siteUnverifiedUser"))
                                     continue;
                                 if (auto site = searchConsoleSite(entry))
                                     sites.append(*site);
                             }
                             // Names are compared in composed form, so an accented letter sorts
                             // alike whether it is stored as one character or as two. Equal names
                             // keep the server's order.
                             std::stable_sort(sites.begin(), sites.end(), [](const AnalyticsSite& a, const AnalyticsSite& b) {
                                 return a.name.normalized(QString::NormalizationForm_C) < b.name.normalized(QString::NormalizationForm_C);
                             });
                             done(sites, {});
                         });
}

// ---- DataFast ----

AnalyticsCall dataFastRequest(const QString& path, const QList<QPair<QString, QString>>& query, const std::optional<QString>& key,
                              AnalyticsDone<QJsonObject> done)
{
    auto chain = std::make_shared<Chain>();
    // Runs once a key is at hand. A cancel during the wait for the secret store has no request to
    // stop, so the flag is looked at first.
    auto send = [chain, path, query, done](const std::optional<QString>& apiKey) {
        if (chain->cancelled) {
            done(std::nullopt, {AnalyticsFailure::cancelled, {}});
            return;
        }
        // A key that is not stored and one that is stored empty count as the same: not connected.
        if (!apiKey || apiKey->isEmpty()) {
            done(std::nullopt, AnalyticsFailure::apiError(QStringLiteral("DataFast isn't connected")));
            return;
        }
        QNetworkRequest request(analyticsUrl(AnalyticsEndpoints::current().datafast, QStringLiteral("/api/v1/") + path, query));
        request.setRawHeader("Authorization", "Bearer " + apiKey->toUtf8());
        chain->current = AnalyticsNetwork::shared().send(request, "GET", {}, 20000, [done](std::optional<HttpAnswer> answer, AnalyticsFailure failure) {
            if (!answer) {
                done(std::nullopt, failure);
                return;
            }
            const QJsonObject object = answer->json;
            const int status = answer->status;
            // Rejected keys and rate limits get fixed texts. For other statuses the server's text
            // is looked for under error.message, then under message, and last the number itself is
            // used, as in "DataFast returned 500".
            if (status >= 200 && status <= 299)
                done(object, {});
            else if (status == 401 || status == 403)
                done(std::nullopt, AnalyticsFailure::apiError(QStringLiteral("DataFast rejected the API key")));
            else if (status == 429)
                done(std::nullopt, AnalyticsFailure::apiError(QStringLiteral("DataFast rate limit hit. Try again in a minute.")));
            else {
                const QJsonValue error = object.value(QStringLiteral("error"));
                const QJsonValue message = object.value(QStringLiteral("message"));
                if (error.isObject() && error.toObject().value(QStringLiteral("message")).isString())
                    done(std::nullopt, AnalyticsFailure::apiError(error.toObject().value(QStringLiteral("message")).toString()));
                else if (message.isString())
                    done(std::nullopt, AnalyticsFailure::apiError(message.toString()));
                else
                    done(std::nullopt, AnalyticsFailure::apiError(QStringLiteral("DataFast returned %1").arg(status)));
            }
        });
    };
    // A key that is passed in is used as it is, which is how checkDataFastKey tries one that need
    // not be stored. Otherwise the stored key is read first. Both ways go through later(), so send
    // runs after this function has returned, in the main thread's turn.
    if (key) {
        later([send, key] { send(key); });
    } else {
        SecretStore::shared().read(analyticssecrets::service(), analyticssecrets::datafastKey,
                                   [send](std::optional<QString> stored) { later([send, stored] { send(stored); }); });
    }
    return AnalyticsCall([chain] {
        chain->cancelled = true;
        chain->current.cancel();
    });
}

// Answers are taken by position, in the order of the requests list in fetchDataFastReport. A
// missing earlier overview leaves the previous values empty, while a missing current one reads as
// zeros.
AnalyticsReport parseDataFastReport(const AnalyticsWindow& window, const QList<QJsonObject>& answers, const QDateTime& fetchedAt)
{
    // answers: overview now, overview before, timeseries, pages, referrers.
    auto firstRow = [](const QJsonObject& answer) -> std::optional<QJsonObject> {
        const std::optional<QJsonArray> data = listOfObjects(answer.value(QStringLiteral("data")));
        if (!data || data->isEmpty())
            return std::nullopt;
        return data->first().toObject();
    };
    const QJsonObject c = firstRow(answers[0]).value_or(QJsonObject());
    const std::optional<QJsonObject> p = firstRow(answers[1]);
    auto v = [](const QJsonObject& row, const char* name) { return doubleValue(row.value(QLatin1String(name))); };
    // `scale` turns a percentage into a share: a bounce_rate of 45 with scale 100 gives 0.45,
    // matching the division by 100 of the current value.
    auto prev = [&](const char* name, double scale = 1) -> std::optional<double> {
        if (!p)
            return std::nullopt;
        return v(*p, name) / scale;
    };
    AnalyticsReport report;
    report.metrics = {
        {QStringLiteral("Visitors"), v(c, "visitors"), prev("visitors"), {MetricFormat::count, {}},
         formatCompactCount(wholeNumber(v(c, "new_visitors"))) + QStringLiteral(" new"), false},
        {QStringLiteral("Pageviews"), v(c, "pageviews"), prev("pageviews"), {MetricFormat::count, {}},
         formatCompactCount(wholeNumber(v(c, "sessions"))) + QStringLiteral(" sessions"), false},
        {QStringLiteral("Bounce"), v(c, "bounce_rate") / 100, prev("bounce_rate", 100), {MetricFormat::percent, {}},
         QStringLiteral("of sessions"), true},
    };
    // There are four metrics either way. The last is revenue when either period had some, so a
    // fall to 0 still shows, and the average time otherwise.
    if (v(c, "revenue") > 0 || (p && v(*p, "revenue") > 0)) {
        const QJsonValue currency = c.value(QStringLiteral("currency"));
        report.metrics.append({QStringLiteral("Revenue"), v(c, "revenue"), prev("revenue"),
                               {MetricFormat::currency, currency.isString() ? currency.toString() : QStringLiteral("USD")},
                               QString::number(wholeNumber(v(c, "payments"))) + QStringLiteral(" payments"), false});
    } else {
        report.metrics.append({QStringLiteral("Avg. time"), v(c, "avg_session_duration"), prev("avg_session_duration"),
                               {MetricFormat::duration, {}}, QStringLiteral("per session"), false});
    }

    report.points = window.makeBuckets();
    const QJsonArray rows = listOfObjects(answers[2].value(QStringLiteral("data"))).value_or(QJsonArray());
    // Passed to bucketKey with each timestamp. It is set when the first text timestamp begins with
    // the window's first day at midnight, and it then holds for all rows, so that one series is
    // not read in two ways.
    bool plain = false;
    for (const QJsonValue& r : rows) {
        const QJsonValue ts = r.toObject().value(QStringLiteral("timestamp"));
        if (ts.isString()) {
            plain = ts.toString().startsWith(dayKey(window.start) + QStringLiteral("T00:00:00"));
            break;
        }
    }
    QList<SeriesValue> series;
    for (const QJsonValue& r : rows) {
        const QJsonObject row = r.toObject();
        const QJsonValue ts = row.value(QStringLiteral("timestamp"));
        series.append({window.bucketKey(ts.isString() ? ts.toString() : QString(), plain), v(row, "visitors"), v(row, "pageviews")});
    }
    accumulateSeries(report.points, series);

    // A name that is not text gets the fallback, "/" for pages and "Direct" for referrers. If the
    // data is not a list made up of objects, the list is empty.
    auto listOf = [&](const QJsonObject& answer, const char* member, const QString& fallback) {
        QList<AnalyticsRow> out;
        for (const QJsonValue& r : listOfObjects(answer.value(QStringLiteral("data"))).value_or(QJsonArray())) {
            const QJsonObject row = r.toObject();
            const QJsonValue name = row.value(QLatin1String(member));
            out.append({name.isString() ? name.toString() : fallback, v(row, "visitors"), std::nullopt});
        }
        return out;
    };
    report.primaryLabel = QStringLiteral("Visitors");
    report.secondaryLabel = QStringLiteral("Pageviews");
    report.lists = {{QStringLiteral("Top pages"), QStringLiteral("visitors"), listOf(answers[3], "path", QStringLiteral("/"))},
                    {QStringLiteral("Referrers"), QStringLiteral("visitors"), listOf(answers[4], "referrer", QStringLiteral("Direct"))}};
    report.fetchedAt = fetchedAt;
    return report;
}

AnalyticsCall fetchDataFastReport(const AnalyticsWindow& window, AnalyticsDone<AnalyticsReport> done)
{
    // The zone goes along with the dates, as the server needs it to know where a day begins and
    // ends.
    const QString zoneId = QString::fromUtf8(zone().id());
    auto period = [&](const QDateTime& s, const QDateTime& e) {
        return QList<QPair<QString, QString>>{{QStringLiteral("startAt"), dayKey(s)}, {QStringLiteral("endAt"), dayKey(e)},
                                              {QStringLiteral("timezone"), zoneId}};
    };
    const auto current = period(window.start, window.end);
    const auto previous = period(window.prevStart, window.prevEnd);
    const QString overviewFields =
        QStringLiteral("visitors,new_visitors,pageviews,sessions,bounce_rate,avg_session_duration,currency,revenue,payments");
    auto plus = [](QList<QPair<QString, QString>> items, const QList<QPair<QString, QString>>& more) { return items + more; };
    const QList<QPair<QString, QList<QPair<QString, QString>>>> requests{
        {QStringLiteral("analytics/overview"), plus(current, {{QStringLiteral("fields"), overviewFields}})},
        {QStringLiteral("analytics/overview"), plus(previous, {{QStringLiteral("fields"), overviewFields}})},
        {QStringLiteral("analytics/timeseries"),
         plus(current, {{QStringLiteral("interval"), window.range == AnalyticsRange::day ? QStringLiteral("hour") : QStringLiteral("day")},
                        {QStringLiteral("fields"), QStringLiteral("visitors,pageviews")},
                        {QStringLiteral("limit"), QStringLiteral("1000")}})},
        {QStringLiteral("analytics/pages"),
         plus(current, {{QStringLiteral("fields"), QStringLiteral("path,visitors")}, {QStringLiteral("limit"), QStringLiteral("5")}})},
        {QStringLiteral("analytics/referrers"),
         plus(current, {{QStringLiteral("fields"), QStringLiteral("referrer,visitors")}, {QStringLiteral("limit"), QStringLiteral("5")}})},
    };
    QList<FanOutStarter> starters;
    // The init captures copy the path and query, because a starter runs after this loop step is
    // over. With nullopt each request reads the stored key by itself.
    for (const auto& [path, query] : requests)
        starters.append([path = path, query = query](auto complete) { return dataFastRequest(path, query, std::nullopt, complete); });
    auto state = std::make_shared<AsideRead>();
    // No failure is marked as one to pass over here, unlike the hourly Search Console series.
    return asideCall(state, fanOut(starters, {}, [state, window, done](QList<QJsonObject> answers, AnalyticsFailure failure) {
        if (failure) {
            done(std::nullopt, failure);
            return;
        }
        const QDateTime at = now();
        readAside(state, [window, answers = std::move(answers), at] { return parseDataFastReport(window, answers, at); }, done);
    }));
}

// The figure is in the first object of the data list; an answer without one is read as 0 visitors.
AnalyticsCall fetchDataFastRealtime(AnalyticsDone<qint64> done)
{
    return dataFastRequest(QStringLiteral("analytics/realtime"), {{QStringLiteral("fields"), QStringLiteral("visitors")}}, std::nullopt,
                           [done](std::optional<QJsonObject> answer, AnalyticsFailure failure) {
                               if (!answer) {
                                   done(std::nullopt, failure);
                                   return;
                               }
                               const QJsonObject row = firstObject(answer->value(QStringLiteral("data")));
                               done(wholeNumber(doubleValue(row.value(QStringLiteral("visitors")))), {});
                           });
}

// Tries the given key on the metadata request. A failure leaves the outer optional empty. When the
// key is accepted, the inner one holds the site's domain, else its name, and is empty if the
// answer has neither as text.
AnalyticsCall checkDataFastKey(const QString& key, AnalyticsDone<std::optional<QString>> done)
{
    return dataFastRequest(QStringLiteral("analytics/metadata"), {{QStringLiteral("fields"), QStringLiteral("domain,name")}}, key,
                           [done](std::optional<QJsonObject> answer, AnalyticsFailure failure) {
                               if (!answer) {
                                   done(std::nullopt, failure);
                                   return;
                               }
                               const QJsonObject row = firstObject(answer->value(QStringLiteral("data")));
                               const QJsonValue domain = row.value(QStringLiteral("domain"));
                               const QJsonValue name = row.value(QStringLiteral("name"));
                               std::optional<QString> site;
                               if (domain.isString())
                                   site = domain.toString();
                               else if (name.isString())
                                   site = name.toString();
                               // The outer optional is present even when `site` is empty: the key
                               // worked, but no site name came with it.
                               done(std::optional<std::optional<QString>>(site), {});
                           });
}

} // namespace analytics

// Hands the call to the provider's own fetch. DataFast gets no site, as its requests carry just
// the key.
AnalyticsCall NetworkAnalyticsClients::fetchReport(AnalyticsProvider provider, const AnalyticsWindow& window, const QString& site,
                                                   AnalyticsDone<AnalyticsReport> done)
{
    switch (provider) {
    case AnalyticsProvider::datafast:
        return analytics::fetchDataFastReport(window, std::move(done));
    case AnalyticsProvider::ga4:
        return analytics::fetchGA4Report(window, site, std::move(done));
    case AnalyticsProvider::searchConsole:
        return analytics::fetchSearchConsoleReport(window, site, std::move(done));
    }
    return {};
}

AnalyticsCall NetworkAnalyticsClients::fetchRealtime(AnalyticsProvider provider, const QString& site, AnalyticsDone<qint64> done)
{
    switch (provider) {
    case AnalyticsProvider::datafast:
        return analytics::fetchDataFastRealtime(std::move(done));
    case AnalyticsProvider::ga4:
        return analytics::fetchGA4Realtime(site, std::move(done));
    case AnalyticsProvider::searchConsole:
        break;
    }
    // Neither a number nor a failure: for Search Console no realtime figure is fetched, and the
    // caller hears so through the event loop, after this function has returned.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [done] { done(std::nullopt, {}); }, Qt::QueuedConnection);
    return {};
}

AnalyticsCall NetworkAnalyticsClients::fetchSites(AnalyticsProvider provider, AnalyticsDone<QList<AnalyticsSite>> done)
{
    if (provider == AnalyticsProvider::ga4)
        return analytics::fetchGA4Properties(std::move(done));
    if (provider == AnalyticsProvider::searchConsole)
        return analytics::fetchSearchConsoleSites(std::move(done));
    // For DataFast there is no list to fetch, so the answer is an empty list and not a failure.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [done] { done(QList<AnalyticsSite>(), {}); }, Qt::QueuedConnection);
    return {};
}

AnalyticsCall NetworkAnalyticsClients::checkDataFastKey(const QString& key, AnalyticsDone<std::optional<QString>> done)
{
    return analytics::checkDataFastKey(key, std::move(done));
}

} // namespace tindral
