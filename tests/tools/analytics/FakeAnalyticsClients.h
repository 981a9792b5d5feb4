/*
 * Stands in for the analytics clients without any network, recording what is asked of it. Reports
 * and site lists keep their callbacks until the test calls them, so it decides when and in what
 * order they finish. Live counts and key checks answer before the call returns, from values the
 * test can set beforehand.
 */
#pragma once

#include "tools/analytics/AnalyticsClients.h"

namespace tindral {

// Clients that answer when the test says so.
class FakeClients : public AnalyticsClients {
public:
    struct ReportCall {
        AnalyticsProvider provider;
        AnalyticsWindow window;
        QString site;
        AnalyticsDone<AnalyticsReport> done;
    };
    QList<ReportCall> reports;
    QList<AnalyticsProvider> realtimeCalls;
    QList<QPair<AnalyticsProvider, AnalyticsDone<QList<AnalyticsSite>>>> siteCalls;
    QStringList keyChecks;
    qint64 liveCount = 7;
    std::optional<QString> keyRejection;

    AnalyticsCall fetchReport(AnalyticsProvider p, const AnalyticsWindow& w, const QString& site, AnalyticsDone<AnalyticsReport> done) override
    {
        reports.append({p, w, site, std::move(done)});
        return {};
    }
    AnalyticsCall fetchRealtime(AnalyticsProvider p, const QString&, AnalyticsDone<qint64> done) override
    {
        realtimeCalls.append(p);
        done(liveCount, {});
        return {};
    }
    AnalyticsCall fetchSites(AnalyticsProvider p, AnalyticsDone<QList<AnalyticsSite>> done) override
    {
        siteCalls.append({p, std::move(done)});
        return {};
    }
    AnalyticsCall checkDataFastKey(const QString& key, AnalyticsDone<std::optional<QString>> done) override
    {
        keyChecks.append(key);
        // A set rejection fails the check with that text; otherwise any key is accepted for the
        // same example site.
        if (keyRejection)
            done(std::nullopt, AnalyticsFailure::apiError(*keyRejection));
        else
            done(std::optional<QString>(QStringLiteral("example.org")), {});
        return {};
    }
};

} // namespace tindral
