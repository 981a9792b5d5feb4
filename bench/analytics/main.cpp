// Times the analytics store over stand-ins of the three services on this machine:
//   1. a forced refresh of each provider until its report is stored (target: under 150 ms);
//   2. all three refreshing at once on answers of about 1 MB, with a 1 ms probe timer whose
//      longest gap is the longest main-thread stall (target: at most 16 ms). Beside the gap on
//      the wall clock, the main thread's own processor time between two probes: on a loaded
//      machine the wall-clock gap also holds the time the thread waited for a core.

#include "support/FakeSecretStore.h"
#include "support/HttpStandIn.h"
#include "tools/analytics/AnalyticsSettings.h"
#include "tools/analytics/AnalyticsStore.h"
#include "tools/analytics/GoogleAuth.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <ctime>

using namespace tindral;
using tindral::test::HttpStandIn;
using tindral::test::StandInRequest;

namespace {

QByteArray padding(int bytes)
{
    return bytes > 0 ? ",\"padding\":\"" + QByteArray(bytes, 'x') + "\"" : QByteArray();
}

QByteArray rows(const char* row, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + QByteArray(row);
    return out;
}

qint64 threadNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    QGuiApplication app(argc, argv);

    // The stand-ins answer from a thread of their own, so their work is not counted as ours.
    std::atomic<int> pad = 0;   // bytes of filler in every answer
    QThread serverThread;
    serverThread.start();
    HttpStandIn* googlePtr = nullptr;
    HttpStandIn* datafastPtr = nullptr;
    QObject anchor;
    anchor.moveToThread(&serverThread);
    QMetaObject::invokeMethod(&anchor, [&] {
    googlePtr = new HttpStandIn([&](const StandInRequest& r) {
        if (r.path() == QLatin1String("/token"))
            return HttpStandIn::json(200, R"({"access_token":"at","expires_in":3600})");
        if (r.path().endsWith(QLatin1String(":batchRunReports")))
            return HttpStandIn::json(200, "{\"reports\":[{\"rows\":[{\"dimensionValues\":[{\"value\":\"current\"}],"
                                          "\"metricValues\":[{\"value\":\"120\"}]}]},{\"rows\":["
                                              + rows(R"({"dimensionValues":[{"value":"20250101"}],"metricValues":[{"value":"1"},{"value":"2"}]})", 90)
                                              + "]}]" + padding(pad) + "}");
        return HttpStandIn::json(200, "{\"rows\":[" + rows(R"({"keys":["2025-01-01"],"clicks":3,"impressions":9})", 90) + "]"
                                          + padding(pad / 5) + "}");
    });
    datafastPtr = new HttpStandIn([&](const StandInRequest&) {
        return HttpStandIn::json(200, "{\"data\":[" + rows(R"({"visitors":5,"pageviews":9,"timestamp":"2025-01-01T00:00:00"})", 90) + "]"
                                          + padding(pad / 5) + "}");
    });
    }, Qt::BlockingQueuedConnection);
    HttpStandIn& google = *googlePtr;
    HttpStandIn& datafast = *datafastPtr;
    AnalyticsEndpoints hosts;
    hosts.googleOAuth = hosts.analyticsData = hosts.analyticsAdmin = hosts.googleApis = google.base();
    hosts.datafast = datafast.base();
    AnalyticsEndpoints::setForTesting(hosts);

    FakeSecretStore::Installed secrets;
    secrets.items.insert({analyticssecrets::service(), analyticssecrets::refreshToken}, QStringLiteral("rt"));
    secrets.items.insert({analyticssecrets::service(), analyticssecrets::datafastKey}, QStringLiteral("key"));
    write(keys::googleClientID, QStringLiteral("client"));
    write(keys::ga4Property, std::optional<QString>(QStringLiteral("properties/1")));
    write(keys::gscSite, std::optional<QString>(QStringLiteral("sc-domain:example.org")));
    write(keys::analyticsRange, QStringLiteral("3M"));
    AnalyticsStore& store = AnalyticsStore::shared();
    waitFor([&] { return GoogleAuth::shared().isLoaded() && store.datafastConnected(); });

    bool ok = true;
    for (AnalyticsProvider p : analytics::allProviders) {
        write(keys::analyticsProvider, analytics::rawValue(p));
        store.clearProvider(p);
        QElapsedTimer t;
        t.start();
        store.refresh(true);
        const bool stored = waitFor([&] { return store.report(p, AnalyticsRange::quarter).has_value() && !store.isLoading(p); });
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("forced refresh %-14s %7.1f ms%s\n", qPrintable(analytics::rawValue(p)), ms, stored ? "" : " (no report)");
        ok = ok && stored && ms < 150;
    }

    pad = qEnvironmentVariableIntValue("TINDRAL_BENCH_PAD") > 0 ? qEnvironmentVariableIntValue("TINDRAL_BENCH_PAD") : 1 << 20;
    qint64 longest = 0;
    qint64 longestCpu = 0;
    qint64 cpuSince = threadNs();
    QElapsedTimer since;
    since.start();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, since.nsecsElapsed());
        since.restart();
        const qint64 cpu = threadNs();
        longestCpu = std::max(longestCpu, cpu - cpuSince);
        cpuSince = cpu;
    });
    // The machine's own floor: the longest gap of the probe over a second of doing nothing.
    probe.start(1);
    since.restart();
    cpuSince = threadNs();
    waitFor([] { return false; }, 1000);
    probe.stop();
    const double floorMs = longest / 1e6;
    std::printf("idle floor: longest turn %.1f ms (processor time %.2f ms)\n", floorMs, longestCpu / 1e6);
    longest = 0;
    longestCpu = 0;
    for (AnalyticsProvider p : analytics::allProviders)
        store.clearProvider(p);
    // The user's picks (settings writes) come first; the turns measured are the store's.
    for (AnalyticsProvider p : analytics::allProviders) {
        write(keys::analyticsProvider, analytics::rawValue(p));
        store.refresh(true);
    }
    probe.start(1);
    since.restart();
    cpuSince = threadNs();
    const bool all = waitFor([&] {
        for (AnalyticsProvider p : analytics::allProviders)
            if (!store.report(p, AnalyticsRange::quarter) || store.isLoading(p))
                return false;
        return true;
    }, 30000);
    probe.stop();
    std::printf("three refreshes on 1 MB answers: longest main-thread turn %.1f ms, its own processor time at most %.2f ms%s\n",
                longest / 1e6, longestCpu / 1e6, all ? "" : " (incomplete)");
    ok = ok && all && longest / 1e6 <= 16;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    QMetaObject::invokeMethod(&anchor, [&] {
        delete googlePtr;
        delete datafastPtr;
    }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return ok ? 0 : 1;
}
