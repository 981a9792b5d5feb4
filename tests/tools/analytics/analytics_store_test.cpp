/*
 * Checks when the analytics store fetches, what it keeps and what it throws away, using clients
 * that hold their report and site requests until a test answers them. A refresh starts at most one
 * report fetch for the chosen provider; its answer fills the cache, and that cache's age then
 * decides about later refreshes. Time comes from a virtual clock, and the provider, range and site
 * from settings each test writes before it refreshes. The auth object is made before the store,
 * and both read the keyring filled in SetUp().
 */
#include "support/FakeSecretStore.h"
#include "support/PrivateServices.h"
#include "support/VirtualScheduler.h"
#include "tools/analytics/AnalyticsSettings.h"
#include "tools/analytics/AnalyticsStore.h"
#include "tools/analytics/GoogleAuth.h"

#include <gtest/gtest.h>

using namespace tindral;
using tindral::test::waitUntil;

namespace {

// Clients that answer when the test says so.
class FakeClients : public AnalyticsClients {
public:
    // One report request as the store made it, with the callback that the test runs later through
    // complete().
    struct ReportCall {
        AnalyticsProvider provider;
        AnalyticsWindow window;
        QString site;
        AnalyticsDone<AnalyticsReport> done;
    };
    // In the order of the requests. Entries stay after they are answered, so the size counts all
    // fetches so far and an index names one of them.
    QList<ReportCall> reports;
    QList<AnalyticsProvider> realtimeCalls;
    // The second half of a pair is the callback, which the tests call directly.
    QList<QPair<AnalyticsProvider, AnalyticsDone<QList<AnalyticsSite>>>> siteCalls;
    QStringList keyChecks;
    qint64 liveCount = 7;
    // When set, a key check fails with this text; when empty, the key is accepted.
    std::optional<QString> keyRejection;

    // Nothing is answered here. The fetch counts as running until the test completes it, which
    // makes overlapping requests easy to stage.
    AnalyticsCall fetchReport(AnalyticsProvider p, const AnalyticsWindow& w, const QString& site, AnalyticsDone<AnalyticsReport> done) override
    {
        reports.append({p, w, site, std::move(done)});
        return {};
    }
    // Answers before it returns, unlike the reports, so a realtime number is there as soon as the
    // store has asked for it.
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
    // An accepted key is answered with a site name, which the store is expected to save next to
    // the key.
    AnalyticsCall checkDataFastKey(const QString& key, AnalyticsDone<std::optional<QString>> done) override
    {
        keyChecks.append(key);
        if (keyRejection)
            done(std::nullopt, AnalyticsFailure::apiError(*keyRejection));
        else
            done(std::optional<QString>(QStringLiteral("example.org")), {});
        return {};
    }
};

// The smallest useful report. The value tells one report from another, and fetchedAt sets its age
// in the cache.
AnalyticsReport reportAt(const QDateTime& fetchedAt, double visitors = 1)
{
    AnalyticsReport r;
    r.metrics = {{QStringLiteral("Visitors"), visitors, std::nullopt, {}, {}, false}};
    r.fetchedAt = fetchedAt;
    return r;
}

// Common ground for the store tests: DataFast over seven days is chosen, and both DataFast and
// Google have what they need in the keyring. No Google site is chosen, so the tests that need one
// write it themselves.
class AnalyticsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnalyticsEndpoints hosts;
        hosts.googleOAuth = QUrl(QStringLiteral("http://127.0.0.1:1"));   // a sign-out's revocation goes nowhere
        AnalyticsEndpoints::setForTesting(hosts);
        write(keys::analyticsProvider, QStringLiteral("datafast"));
        write(keys::analyticsRange, QStringLiteral("7D"));
        write(keys::googleClientID, QStringLiteral("client-1"));
        // These settings are optional, and clearing them keeps a site from an earlier test out of
        // this one.
        for (const auto* key : {&keys::ga4Property, &keys::ga4PropertyName, &keys::gscSite, &keys::datafastSiteName})
            write(*key, std::optional<QString>());
        secrets.items.insert({analyticssecrets::service(), analyticssecrets::datafastKey}, QStringLiteral("df"));
        secrets.items.insert({analyticssecrets::service(), analyticssecrets::refreshToken}, QStringLiteral("rt"));
        secrets.items.insert({analyticssecrets::service(), analyticssecrets::clientSecret}, QStringLiteral("secret-1"));
    }
    // Withdraws the shared pointers while the objects they point at still exist.
    void TearDown() override
    {
        AnalyticsStore::setShared(nullptr);
        GoogleAuth::setShared(nullptr);
        AnalyticsEndpoints::resetForTesting();
    }
    // Builds the auth object and the store in the order the store needs. Calling it again gives a
    // new store with an empty request list, so indexes start at 0 again.
    AnalyticsStore& makeStore()
    {
        auth = std::make_unique<GoogleAuth>();
        GoogleAuth::setShared(auth.get());
        auto owned = std::make_unique<FakeClients>();
        // Kept before the move, because the store owns the clients from then on. The pointer is
        // valid as long as that store lives.
        clients = owned.get();
        store = std::make_unique<AnalyticsStore>(std::move(owned));
        AnalyticsStore::setShared(store.get());
        // The key arrives from the keyring after construction. Comparing with hasKey() also works
        // for a test that removed the key, where waiting for a connection would never end.
        EXPECT_TRUE(waitUntil([&] { return auth->isLoaded() && store->datafastConnected() == hasKey(); }));
        return *store;
    }
    bool hasKey() const { return secrets.items.contains({analyticssecrets::service(), analyticssecrets::datafastKey}); }
    void complete(int index, std::optional<AnalyticsReport> report, AnalyticsFailure failure = {})
    {
        // Takes a copy of the callback first. Running it can start the next fetch, which appends
        // to the list and may move the entry the callback came from.
        auto done = clients->reports[index].done;
        done(report, failure);
    }
    QDateTime now() const { return clock.wallNow(); }
    // Fetches and stores a report of `provider` over `range`.
    void fetchFor(AnalyticsProvider provider, AnalyticsRange range)
    {
        write(keys::analyticsProvider, analytics::rawValue(provider));
        write(keys::analyticsRange, analytics::rawValue(range));
        // Forced, so a fresh report in the cache does not stop it. No other fetch may be running,
        // since the line below answers the newest request.
        store->refresh(true);
        complete(int(clients->reports.size()) - 1, reportAt(now()));
    }

    // Declared first, so the clock is in place before the auth object and the store are made and
    // is still there when they are destroyed.
    VirtualScheduler::Installed clock;
    FakeSecretStore::Installed secrets;
    std::unique_ptr<GoogleAuth> auth;
    std::unique_ptr<AnalyticsStore> store;
    // Not owned; it belongs to the current store.
    FakeClients* clients = nullptr;
};

// A report is served from the cache until it is 120 seconds old, and a refresh during a running
// fetch never starts a second one beside it.
TEST_F(AnalyticsStoreTest, CacheAgeAndARunningFetch)
{
    AnalyticsStore& s = makeStore();
    s.refresh(false);
    ASSERT_EQ(clients->reports.size(), 1);
    EXPECT_TRUE(s.isLoading(AnalyticsProvider::datafast));
    // A running fetch beats force: the forced one waits for it.
    s.refresh(true);
    // The plain refresh after the forced one leaves no trace of its own: one fetch follows the
    // first, not two.
    s.refresh(false);
    EXPECT_EQ(clients->reports.size(), 1);
    complete(0, reportAt(now()));
    EXPECT_FALSE(s.report(AnalyticsProvider::datafast, AnalyticsRange::week) == std::nullopt);
    // The live number came along with the report, without a separate request from the test.
    EXPECT_EQ(s.realtime(AnalyticsProvider::datafast), std::optional<qint64>(7));
    ASSERT_EQ(clients->reports.size(), 2);   // the forced refresh, after the first
    complete(1, reportAt(now()));

    // 119 seconds are still fresh, so the count stays at 2. One more second brings it to the limit
    // and to a third fetch.
    clock.advance(119);
    s.refresh(false);
    EXPECT_EQ(clients->reports.size(), 2);
    clock.advance(1);   // exactly 120 s is old
    s.refresh(false);
    EXPECT_EQ(clients->reports.size(), 3);
    EXPECT_EQ(clients->reports[2].window.range, AnalyticsRange::week);
}

TEST_F(AnalyticsStoreTest, SetupAndSiteLists)
{
    AnalyticsStore& s = makeStore();
    EXPECT_EQ(s.setup(AnalyticsProvider::datafast), AnalyticsSetup::ready);
    // The stored Google sign-in is there, so the one thing left to choose is a property.
    EXPECT_EQ(s.setup(AnalyticsProvider::ga4), AnalyticsSetup::needsSite);
    write(keys::analyticsProvider, QStringLiteral("ga4"));
    s.refresh(false);
    s.refresh(false);
    ASSERT_EQ(clients->siteCalls.size(), 1);   // one load, however often asked
    // Without a site there is nothing to report on, so the refresh asks for the site list instead.
    EXPECT_TRUE(clients->reports.isEmpty());
    clients->siteCalls[0].second(QList<AnalyticsSite>{{"properties/9", "Only Site", "Acme"}}, {});
    // One site: chosen, and its report fetched at once.
    EXPECT_EQ(read(keys::ga4Property), std::optional<QString>(QStringLiteral("properties/9")));
    EXPECT_EQ(s.siteLabel(AnalyticsProvider::ga4), std::optional<QString>(QStringLiteral("Only Site")));
    ASSERT_EQ(clients->reports.size(), 1);
    EXPECT_EQ(clients->reports[0].site, QStringLiteral("properties/9"));

    // An empty list counts as loaded.
    write(keys::analyticsProvider, QStringLiteral("searchConsole"));
    s.refresh(false);
    ASSERT_EQ(clients->siteCalls.size(), 2);
    clients->siteCalls[1].second(QList<AnalyticsSite>{}, {});
    // The list is empty but known, so this refresh must not ask for it again.
    s.refresh(false);
    EXPECT_EQ(clients->siteCalls.size(), 2);
    // An optional that holds an empty list differs from an empty optional, which would mean that
    // no list has been loaded.
    EXPECT_EQ(s.sites(AnalyticsProvider::searchConsole), std::optional<QList<AnalyticsSite>>(QList<AnalyticsSite>{}));

    // Unknown stored texts read as DataFast and the week, and stay as they are.
    write(keys::analyticsProvider, QStringLiteral("plausible"));
    write(keys::analyticsRange, QStringLiteral("2W"));
    s.refresh(false);
    EXPECT_EQ(clients->reports.last().provider, AnalyticsProvider::datafast);
    EXPECT_EQ(clients->reports.last().window.range, AnalyticsRange::week);
    EXPECT_EQ(read(keys::analyticsProvider), QStringLiteral("plausible"));
}

TEST_F(AnalyticsStoreTest, AFailureKeepsTheReportUntilTheNextSuccess)
{
    AnalyticsStore& s = makeStore();
    s.refresh(true);
    complete(0, reportAt(now(), 10));
    // Forced, because the first report has no age yet and a plain refresh would be content with
    // it.
    s.refresh(true);
    complete(1, std::nullopt, AnalyticsFailure{AnalyticsFailure::offline, {}});
    // The old report stays next to the error text, so a page still has numbers to show while
    // offline.
    EXPECT_EQ(s.report(AnalyticsProvider::datafast, AnalyticsRange::week)->metrics[0].value, 10);
    EXPECT_EQ(s.error(AnalyticsProvider::datafast), std::optional<QString>(QStringLiteral("You're offline")));
    EXPECT_FALSE(s.isLoading(AnalyticsProvider::datafast));
    s.refresh(true);
    complete(2, reportAt(now(), 11));
    // A success clears the error and replaces the report, as the value 11 below shows.
    EXPECT_FALSE(s.error(AnalyticsProvider::datafast));
    EXPECT_EQ(s.report(AnalyticsProvider::datafast, AnalyticsRange::week)->metrics[0].value, 11);
    // A lost Google sign-in leaves no text: the page asks for the sign-in instead.
    write(keys::ga4Property, std::optional<QString>(QStringLiteral("properties/1")));
    write(keys::analyticsProvider, QStringLiteral("ga4"));
    s.refresh(true);
    complete(3, std::nullopt, AnalyticsFailure{AnalyticsFailure::signedOut, {}});
    EXPECT_FALSE(s.error(AnalyticsProvider::ga4));
}

TEST_F(AnalyticsStoreTest, PollTicksWhileViewed)
{
    // Each case gives the age of the report at the moment of the first tick and whether that tick
    // fetches a new one.
    struct Case {
        int ageAtTick;
        bool fetchesReport;
    };
    for (const Case c : {Case{200, false}, Case{301, true}}) {
        SCOPED_TRACE(c.ageAtTick);
        AnalyticsStore& s = makeStore();
        s.beginViewing();
        ASSERT_EQ(clients->reports.size(), 1);
        // The tick comes 60 seconds from now, so the stamp is set that much later. For an age of
        // 200 it is now minus 140, which is 200 seconds old at the tick.
        complete(0, reportAt(now().addSecs(60 - c.ageAtTick)));
        // Counted after the first report is in, so the number it brought along is not taken for
        // the tick's.
        const int live = int(clients->realtimeCalls.size());
        clock.advance(60);
        // 200 seconds would be too old for a plain refresh but not for a tick, so polling allows a
        // report more age than a refresh does.
        EXPECT_EQ(clients->reports.size(), c.fetchesReport ? 2 : 1);
        // With a fresh enough report the tick asks for the live number alone. Otherwise the report
        // is fetched, and no live request has been made while it is unanswered.
        EXPECT_EQ(clients->realtimeCalls.size(), c.fetchesReport ? live : live + 1);
        s.endViewing();
    }
}

// Polling runs while at least one viewer is left. Viewers are counted, so each beginViewing()
// needs its own endViewing().
TEST_F(AnalyticsStoreTest, ViewersCountAndTheTimerFollows)
{
    AnalyticsStore& s = makeStore();
    // One call too many must not take the count below zero, or the next viewer would bring it only
    // to zero and start no polling.
    s.endViewing();
    EXPECT_EQ(s.visibleCount(), 0);
    s.beginViewing();
    s.beginViewing();
    s.endViewing();
    EXPECT_TRUE(s.isPolling());
    s.endViewing();
    EXPECT_FALSE(s.isPolling());
    const int live = int(clients->realtimeCalls.size());
    // Ten times the tick's 60 seconds, so a timer left running would show.
    clock.advance(600);
    EXPECT_EQ(clients->realtimeCalls.size(), live);
}

TEST_F(AnalyticsStoreTest, ClearingGoesByKeyPrefixAndSignOutKeepsDataFast)
{
    AnalyticsStore& s = makeStore();
    write(keys::ga4Property, std::optional<QString>(QStringLiteral("properties/1")));
    write(keys::gscSite, std::optional<QString>(QStringLiteral("sc-domain:a.b")));
    // Two ranges for the same provider, to show that clearing removes them all and not just the
    // range that is chosen.
    fetchFor(AnalyticsProvider::ga4, AnalyticsRange::day);
    fetchFor(AnalyticsProvider::ga4, AnalyticsRange::week);
    fetchFor(AnalyticsProvider::datafast, AnalyticsRange::week);
    fetchFor(AnalyticsProvider::searchConsole, AnalyticsRange::week);
    EXPECT_EQ(s.reports().size(), 4);
    // Only this provider's reports go; the other two keep theirs.
    s.clearProvider(AnalyticsProvider::ga4);
    EXPECT_FALSE(s.report(AnalyticsProvider::ga4, AnalyticsRange::day));
    EXPECT_FALSE(s.report(AnalyticsProvider::ga4, AnalyticsRange::week));
    EXPECT_TRUE(s.report(AnalyticsProvider::datafast, AnalyticsRange::week));
    EXPECT_TRUE(s.report(AnalyticsProvider::searchConsole, AnalyticsRange::week));

    // Signing out drops the reports, the chosen sites and the site lists of both Google providers.
    // DataFast has its own key, so its report, live number and connection stay.
    s.signOutOfGoogle();
    EXPECT_EQ(auth->status(), GoogleAuth::Status::signedOut);
    EXPECT_FALSE(s.report(AnalyticsProvider::searchConsole, AnalyticsRange::week));
    EXPECT_TRUE(s.report(AnalyticsProvider::datafast, AnalyticsRange::week));
    EXPECT_EQ(s.realtime(AnalyticsProvider::datafast), std::optional<qint64>(7));
    EXPECT_TRUE(s.datafastConnected());
    EXPECT_FALSE(read(keys::ga4Property));
    EXPECT_FALSE(read(keys::gscSite));
    EXPECT_FALSE(s.sites(AnalyticsProvider::ga4));
    EXPECT_EQ(s.setup(AnalyticsProvider::ga4), AnalyticsSetup::needsGoogleSignIn);
}

TEST_F(AnalyticsStoreTest, TheSameClientPaddedKeepsTheSignIn)
{
    AnalyticsStore& s = makeStore();
    ASSERT_EQ(auth->status(), GoogleAuth::Status::signedIn);
    // The padding goes before the comparison, so this is the same client as the stored one.
    s.setGoogleClient(QStringLiteral("  client-1 \n"), QStringLiteral("\tsecret-1 "));
    EXPECT_EQ(auth->status(), GoogleAuth::Status::signedIn);
    write(keys::ga4Property, std::optional<QString>(QStringLiteral("properties/1")));
    // A different secret ends the sign-in, and the chosen property goes with it.
    s.setGoogleClient(QStringLiteral("client-1"), QStringLiteral("secret-2"));
    EXPECT_EQ(auth->status(), GoogleAuth::Status::signedOut);
    EXPECT_FALSE(read(keys::ga4Property));
}

TEST_F(AnalyticsStoreTest, ASiteChangeDuringAFetchStoresNothingOfTheFormerSite)
{
    AnalyticsStore& s = makeStore();
    write(keys::ga4Property, std::optional<QString>(QStringLiteral("properties/1")));
    write(keys::analyticsProvider, QStringLiteral("ga4"));
    s.refresh(false);
    ASSERT_EQ(clients->reports.size(), 1);
    // The fetch still running was made for the former property, whose numbers must not be shown
    // under the new one.
    s.selectSite(QStringLiteral("properties/2"), QStringLiteral("Second"), AnalyticsProvider::ga4);
    EXPECT_EQ(clients->reports.size(), 1);   // the forced refresh waits for the running fetch
    // The late answer is thrown away, yet its arrival is what lets the waiting refresh start, now
    // with the new site.
    complete(0, reportAt(now(), 111));
    EXPECT_FALSE(s.report(AnalyticsProvider::ga4, AnalyticsRange::week));
    ASSERT_EQ(clients->reports.size(), 2);
    EXPECT_EQ(clients->reports[1].site, QStringLiteral("properties/2"));
    complete(1, reportAt(now(), 222));
    EXPECT_EQ(s.report(AnalyticsProvider::ga4, AnalyticsRange::week)->metrics[0].value, 222);
    // Choosing a DataFast site does nothing at all.
    s.selectSite(QStringLiteral("x"), QStringLiteral("y"), AnalyticsProvider::datafast);
    EXPECT_EQ(clients->reports.size(), 2);
}

TEST_F(AnalyticsStoreTest, ConnectingAndDisconnectingDataFast)
{
    // Removed before the store is made, so the store starts out disconnected.
    secrets.items.remove({analyticssecrets::service(), analyticssecrets::datafastKey});
    AnalyticsStore& s = makeStore();
    EXPECT_EQ(s.setup(AnalyticsProvider::datafast), AnalyticsSetup::needsAPIKey);
    // The outer optional tells whether the callback has run, the inner one holds the error text. A
    // success is therefore a filled outer with an empty inner, and a plain optional could not tell
    // it from no answer.
    std::optional<std::optional<QString>> answer;
    auto connect = [&](const QString& key) {
        answer.reset();
        s.connectDataFast(key, [&](std::optional<QString> text) { answer = text; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
    };
    // Spaces and line breaks alone count as no key, and no request is made for them.
    connect(QStringLiteral("   \n"));
    EXPECT_EQ(*answer, std::optional<QString>(QStringLiteral("Paste your API key")));
    EXPECT_TRUE(clients->keyChecks.isEmpty());
    clients->keyRejection = QStringLiteral("DataFast rejected the API key");
    connect(QStringLiteral("bad"));
    EXPECT_EQ(*answer, clients->keyRejection);
    EXPECT_FALSE(hasKey());
    clients->keyRejection.reset();
    // Here the key itself passes the check and only the saving fails. The store must not call
    // itself connected, since the key would be gone at the next start.
    secrets.failWrites = true;
    connect(QStringLiteral("good"));
    EXPECT_EQ(*answer, std::optional<QString>(QStringLiteral("Couldn't save the API key to the keyring")));
    EXPECT_FALSE(s.datafastConnected());
    secrets.failWrites = false;
    // Saved without the spaces around it, as the check below shows.
    connect(QStringLiteral(" good "));
    EXPECT_EQ(*answer, std::optional<QString>());
    EXPECT_EQ(secrets.items.value({analyticssecrets::service(), analyticssecrets::datafastKey}), QStringLiteral("good"));
    EXPECT_EQ(read(keys::datafastSiteName), std::optional<QString>(QStringLiteral("example.org")));
    EXPECT_TRUE(s.datafastConnected());
    // Connecting fetched the first report by itself. The failed attempts before it started none.
    EXPECT_EQ(clients->reports.size(), 1);
    complete(0, reportAt(now()));
    s.disconnectDataFast();
    // The store is disconnected at once, while the entry leaves the keyring later and is waited
    // for at the end.
    EXPECT_FALSE(s.datafastConnected());
    EXPECT_FALSE(s.report(AnalyticsProvider::datafast, AnalyticsRange::week));
    EXPECT_FALSE(read(keys::datafastSiteName));
    EXPECT_TRUE(waitUntil([&] { return !hasKey(); }));
}

TEST_F(AnalyticsStoreTest, DashboardLinksComeFromFixedHosts)
{
    AnalyticsEndpoints::resetForTesting();
    AnalyticsStore& s = makeStore();
    EXPECT_EQ(s.dashboardURL(AnalyticsProvider::datafast), std::optional<QUrl>(QUrl(QStringLiteral("https://datafa.st/dashboard"))));
    // Without a chosen property the link leads to the start page; with one it leads to that
    // property's reports, where properties/123 becomes p123.
    EXPECT_EQ(s.dashboardURL(AnalyticsProvider::ga4), std::optional<QUrl>(QUrl(QStringLiteral("https://analytics.google.com/"))));
    write(keys::ga4Property, std::optional<QString>(QStringLiteral("properties/123")));
    EXPECT_EQ(s.dashboardURL(AnalyticsProvider::ga4)->toString(),
              QStringLiteral("https://analytics.google.com/analytics/web/#/p123/reports/intelligenthome"));
    // The space makes this something other than a plain number, so there is no link at all instead
    // of one with odd text in it.
    write(keys::ga4Property, std::optional<QString>(QStringLiteral("properties/1 2")));
    EXPECT_FALSE(s.dashboardURL(AnalyticsProvider::ga4));
    write(keys::gscSite, std::optional<QString>(QStringLiteral("sc-domain:a.b")));
    EXPECT_EQ(s.dashboardURL(AnalyticsProvider::searchConsole)->host(), QStringLiteral("search.google.com"));
    // Compares the encoded address, and only up to the first letters of the site, so the check
    // does not depend on how the colon after them is written.
    EXPECT_TRUE(s.dashboardURL(AnalyticsProvider::searchConsole)->toString(QUrl::FullyEncoded).contains(QStringLiteral("resource_id=sc")));
    write(keys::gscSite, std::optional<QString>());
    EXPECT_EQ(s.dashboardURL(AnalyticsProvider::searchConsole)->path(), QStringLiteral("/search-console"));
}

} // namespace
