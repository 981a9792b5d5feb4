// The analytics services' answers: a GA4 batch report, Search Console rows and sites, and
// DataFast's answers, each read as its client reads it, over the day's and the month's window.

#include "FuzzSupport.h"
#include "tools/analytics/AnalyticsClients.h"
#include "tools/analytics/AnalyticsHttp.h"

#include <QJsonArray>

using namespace tindral;

TINDRAL_FUZZ_START()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QJsonObject answer = jsonObject(fuzz::bytes(data, size));
    const QDateTime now(QDate(2026, 3, 9), QTime(15, 30), Qt::UTC);
    for (AnalyticsRange range : {AnalyticsRange::day, AnalyticsRange::month}) {
        const AnalyticsWindow window = AnalyticsWindow::make(range, now);
        analytics::parseGA4Report(window, answer, now);
        // One answer for each of its five requests (the overview of the period and of the one
        // before, the series, the pages, the referrers).
        analytics::parseDataFastReport(window, {answer, answer, answer, answer, answer}, now);
    }
    analytics::searchConsoleRows(answer, true);
    analytics::searchConsoleRows(answer, false);
    for (const QJsonValue& entry : answer.value(QStringLiteral("siteEntry")).toArray())
        analytics::searchConsoleSite(entry.toObject());
    for (const QJsonValue& row : answer.value(QStringLiteral("rows")).toArray()) {
        analytics::ga4DimensionValues(row.toObject());
        analytics::ga4MetricValues(row.toObject());
    }
    return 0;
}
