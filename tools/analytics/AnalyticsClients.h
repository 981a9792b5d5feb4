#pragma once

// The three providers' clients: Google Analytics 4 and Search Console through one authorised
// Google request, and DataFast with its API key. Each fetch gives a whole report or a failure.

#include "AnalyticsHttp.h"
#include "AnalyticsModel.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tindral {

template<typename T>
using AnalyticsDone = std::function<void(std::optional<T>, AnalyticsFailure)>;

// What the store asks of the providers. The application's instance goes to the network; the
// store's tests give it a fake.
class AnalyticsClients {
public:
    virtual ~AnalyticsClients() = default;
    // `site`: the GA4 property or Search Console site (unused for DataFast).
    virtual AnalyticsCall fetchReport(AnalyticsProvider provider, const AnalyticsWindow& window, const QString& site,
                                      AnalyticsDone<AnalyticsReport> done) = 0;
    // The live count; nothing for Search Console.
    virtual AnalyticsCall fetchRealtime(AnalyticsProvider provider, const QString& site, AnalyticsDone<qint64> done) = 0;
    virtual AnalyticsCall fetchSites(AnalyticsProvider provider, AnalyticsDone<QList<AnalyticsSite>> done) = 0;
    // Checks a pasted DataFast key: the website's name, or nothing when the service names none.
    virtual AnalyticsCall checkDataFastKey(const QString& key, AnalyticsDone<std::optional<QString>> done) = 0;
};

class NetworkAnalyticsClients : public AnalyticsClients {
public:
    AnalyticsCall fetchReport(AnalyticsProvider provider, const AnalyticsWindow& window, const QString& site,
                              AnalyticsDone<AnalyticsReport> done) override;
    AnalyticsCall fetchRealtime(AnalyticsProvider provider, const QString& site, AnalyticsDone<qint64> done) override;
    AnalyticsCall fetchSites(AnalyticsProvider provider, AnalyticsDone<QList<AnalyticsSite>> done) override;
    AnalyticsCall checkDataFastKey(const QString& key, AnalyticsDone<std::optional<QString>> done) override;
};

namespace analytics {

// ---- Google requests ----
// One authorised call: the access token attached, one retry with a fresh token after a 401,
// error answers worded. A body makes it a POST of JSON.
AnalyticsCall googleRequest(const QUrl& url, const std::optional<QJsonObject>& body, AnalyticsDone<QJsonObject> done);
// The same with `exactTarget` (path and query, already escaped) sent on the wire as it stands
// to `url`'s origin (AnalyticsNetwork::sendExact).
AnalyticsCall googleRequest(const QUrl& url, const QByteArray& exactTarget, const std::optional<QJsonObject>& body,
                            AnalyticsDone<QJsonObject> done);
QString googleErrorMessage(const QString& message, int status);

struct SeriesValue {
    QString key;
    double primary = 0;
    double secondary = 0;
};
void accumulateSeries(QList<AnalyticsPoint>& points, const QList<SeriesValue>& values);

QStringList ga4DimensionValues(const QJsonObject& row);
QList<QJsonValue> ga4MetricValues(const QJsonObject& row);
QString ga4DateKey(const QString& text);
QList<AnalyticsRow> searchConsoleRows(const QJsonObject& answer, bool asPath);

// ---- GA4 ----
bool isGA4Property(const QString& property);   // "properties/<digits>"
QJsonObject ga4BatchBody(const AnalyticsWindow& window);
AnalyticsReport parseGA4Report(const AnalyticsWindow& window, const QJsonObject& answer, const QDateTime& fetchedAt);
AnalyticsCall fetchGA4Report(const AnalyticsWindow& window, const QString& property, AnalyticsDone<AnalyticsReport> done);
AnalyticsCall fetchGA4Realtime(const QString& property, AnalyticsDone<qint64> done);
AnalyticsCall fetchGA4Properties(AnalyticsDone<QList<AnalyticsSite>> done);

// ---- Search Console ----
QString siteDisplayName(const QString& site);
std::optional<AnalyticsSite> searchConsoleSite(const QJsonObject& entry);
QString escapedSite(const QString& site);
QList<QJsonObject> searchConsoleBodies(const AnalyticsWindow& window);
AnalyticsCall fetchSearchConsoleReport(const AnalyticsWindow& window, const QString& site, AnalyticsDone<AnalyticsReport> done);
AnalyticsCall fetchSearchConsoleSites(AnalyticsDone<QList<AnalyticsSite>> done);

// ---- DataFast ----
// One GET under "/api/v1/" with the key given, else the stored one.
AnalyticsCall dataFastRequest(const QString& path, const QList<QPair<QString, QString>>& query,
                              const std::optional<QString>& key, AnalyticsDone<QJsonObject> done);
AnalyticsReport parseDataFastReport(const AnalyticsWindow& window, const QList<QJsonObject>& answers, const QDateTime& fetchedAt);
AnalyticsCall fetchDataFastReport(const AnalyticsWindow& window, AnalyticsDone<AnalyticsReport> done);
AnalyticsCall fetchDataFastRealtime(AnalyticsDone<qint64> done);
AnalyticsCall checkDataFastKey(const QString& key, AnalyticsDone<std::optional<QString>> done);

} // namespace analytics

} // namespace tindral
