/*
 * Tests the analytics page as its view sees it: which content is shown, the chip, the menu, the
 * site picker and the haptics. The fixture wires a real sign-in object, store and page model to
 * fake clients, secrets, clock and haptics. Fetches stay open until a test completes them through
 * a recorded callback, so the states in between can be inspected. Provider, range and chosen sites
 * travel through shared settings, and the page follows a setting written directly as well as one
 * picked through its own methods. Secrets and starting settings have to be in place before the
 * page is made.
 */
#include "FakeAnalyticsClients.h"
#include "support/FakeHaptics.h"
#include "support/FakeSecretStore.h"
#include "support/PrivateServices.h"
#include "support/VirtualScheduler.h"
#include "shell/ShellServices.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "tools/analytics/AnalyticsPageModel.h"
#include "tools/analytics/AnalyticsSettings.h"
#include "tools/analytics/AnalyticsStore.h"
#include "tools/analytics/GoogleAuth.h"

#include <gtest/gtest.h>

using namespace tindral;
using tindral::test::waitUntil;

namespace {

// The values serve the expectations below: 1200 against 1000 gives a 20% badge, the fifth row is
// larger than the four that are shown, and the third list is one more than the page displays.
AnalyticsReport reportAt(const QDateTime& at)
{
    AnalyticsReport r;
    r.metrics = {{QStringLiteral("Visitors"), 1200, 1000.0, {MetricFormat::count, {}}, QStringLiteral("300 new"), false}};
    r.lists = {{QStringLiteral("Top pages"), QStringLiteral("visitors"),
                {{QStringLiteral("/"), 100, {}}, {QStringLiteral("/a"), 50, {}}, {QStringLiteral("/b"), 25, {}}, {QStringLiteral("/c"), 1, {}},
                 {QStringLiteral("/d"), 500, {}}, {QStringLiteral("/e"), 9, {}}, {QStringLiteral("/f"), 8, {}}}},
               {QStringLiteral("Referrers"), QStringLiteral("visitors"), {}},
               {QStringLiteral("Third"), QStringLiteral("visitors"), {}}};
    r.fetchedAt = at;
    return r;
}

class AnalyticsPageModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnalyticsEndpoints hosts;
        // Points sign-in traffic at the local machine, so a test cannot reach Google.
        hosts.googleOAuth = QUrl(QStringLiteral("http://127.0.0.1:1"));
        AnalyticsEndpoints::setForTesting(hosts);
        // Settings are shared between tests, so each test starts by writing the ones it depends
        // on, including clearing the site choices.
        write(keys::analyticsProvider, QStringLiteral("datafast"));
        write(keys::analyticsRange, QStringLiteral("7D"));
        write(keys::googleClientID, QStringLiteral("client-1"));
        write(keys::enableHaptics, true);
        for (const auto* key : {&keys::ga4Property, &keys::ga4PropertyName, &keys::gscSite, &keys::datafastSiteName, &keys::googleAccountEmail})
            write(*key, std::optional<QString>());
        secrets.items.insert({analyticssecrets::service(), analyticssecrets::datafastKey}, QStringLiteral("df"));
        secrets.items.insert({analyticssecrets::service(), analyticssecrets::refreshToken}, QStringLiteral("rt"));
        // Records the requested settings tab instead of opening a window; no pane is recorded as
        // an empty string.
        ShellServices::shared().showSettings = [this](std::optional<SettingsPane> pane) { settingsTabs.append(pane ? settingsPaneTag(*pane) : QString()); };
    }
    void TearDown() override
    {
        // The page goes first, while the store and the sign-in it works with are still alive and
        // shared. The settings callback is replaced because it captures this fixture.
        page.reset();
        ShellServices::shared().showSettings = [](std::optional<SettingsPane>) {};
        AnalyticsStore::setShared(nullptr);
        GoogleAuth::setShared(nullptr);
        AnalyticsEndpoints::resetForTesting();
    }
    // Builds in dependency order: sign-in, then store, then page, with the first two shared before
    // the page exists. With settle the page starts after the stored secrets have been read;
    // without it, a test can watch them arrive later.
    AnalyticsPageModel& make(bool settle = true)
    {
        auth = std::make_unique<GoogleAuth>();
        GoogleAuth::setShared(auth.get());
        auto owned = std::make_unique<FakeClients>();
        // A borrowed pointer: the store takes ownership of the clients on the next line, so this
        // is valid as long as the store is.
        clients = owned.get();
        store = std::make_unique<AnalyticsStore>(std::move(owned));
        AnalyticsStore::setShared(store.get());
        if (settle)
            EXPECT_TRUE(waitUntil([&] { return auth->isLoaded() && store->datafastConnected() == hasKey(); }));
        page = std::make_unique<AnalyticsPageModel>();
        return *page;
    }
    // Taken from the fake store, so waiting also works in tests that remove the key before calling
    // make.
    bool hasKey() const { return secrets.items.contains({analyticssecrets::service(), analyticssecrets::datafastKey}); }
    void finishLast(std::optional<AnalyticsReport> report, AnalyticsFailure failure = {})
    {
        // The callback is copied out before it runs, because a fetch started from inside it could
        // append to the list and move the entry.
        auto done = clients->reports.last().done;
        done(report, failure);
    }
    QStringList menuTitles() const
    {
        QStringList out;
        for (const QVariant& v : page->menu()) {
            const QVariantMap m = v.toMap();
            // Dividers become a dash, so a test can compare the order and grouping of the menu as
            // one list.
            out.append(m.value(QStringLiteral("kind")).toString() == QLatin1String("divider") ? QStringLiteral("—")
                                                                                              : m.value(QStringLiteral("title")).toString());
        }
        return out;
    }

    // Declared first so that the fakes are destroyed last, after the page, store and sign-in that
    // use them.
    VirtualScheduler::Installed clock;
    FakeSecretStore::Installed secrets;
    FakeHaptics::Installed haptics;
    std::unique_ptr<GoogleAuth> auth;
    std::unique_ptr<AnalyticsStore> store;
    std::unique_ptr<AnalyticsPageModel> page;
    FakeClients* clients = nullptr;
    QStringList settingsTabs;
};

TEST_F(AnalyticsPageModelTest, ContentByState)
{
    secrets.items.remove({analyticssecrets::service(), analyticssecrets::datafastKey});
    secrets.items.remove({analyticssecrets::service(), analyticssecrets::refreshToken});
    AnalyticsPageModel& p = make();
    EXPECT_EQ(p.content(), QStringLiteral("connect"));
    EXPECT_EQ(p.contentKey(), QStringLiteral("datafast-needsAPIKey-false"));
    // Writing the setting is enough to switch the page; no method of the page is called.
    write(keys::analyticsProvider, QStringLiteral("ga4"));
    EXPECT_EQ(p.content(), QStringLiteral("signIn"));
    // Signed out there is nothing to fetch, so the refresh button is off and no chip is shown.
    EXPECT_FALSE(p.refreshEnabled());
    EXPECT_EQ(p.chip(), QString());
    // Without a client: one button to the settings.
    write(keys::googleClientID, QString());
    EXPECT_EQ(p.signInCard().value(QStringLiteral("title")).toString(), QStringLiteral("Set up Google"));
    EXPECT_EQ(p.signInCard().value(QStringLiteral("state")).toString(), QStringLiteral("setup"));
}

TEST_F(AnalyticsPageModelTest, ReportErrorAndSkeleton)
{
    AnalyticsPageModel& p = make();
    EXPECT_TRUE(clients->reports.isEmpty());   // nothing runs on first build
    p.appear();
    ASSERT_EQ(clients->reports.size(), 1);
    EXPECT_EQ(p.content(), QStringLiteral("skeleton"));
    EXPECT_TRUE(p.refreshSpinning());
    // With no earlier report to keep, a failure takes over the whole content. Over a kept report
    // it would just mark the chip as stale.
    finishLast(std::nullopt, AnalyticsFailure::apiError(QStringLiteral("DataFast rejected the API key")));
    EXPECT_EQ(p.content(), QStringLiteral("error"));
    EXPECT_EQ(p.errorTitle(), QStringLiteral("Couldn't load DataFast"));
    EXPECT_EQ(p.errorText(), QStringLiteral("DataFast rejected the API key"));
    // Starts a new fetch, which is why the next finishLast completes this one and not the failed
    // one.
    p.tryAgain();
    finishLast(reportAt(clock.wallNow()));
    EXPECT_EQ(p.content(), QStringLiteral("report"));
    // Lists: the first two; rows: the first four, scaled to the largest shown.
    const QVariantList lists = p.lists();
    ASSERT_EQ(lists.size(), 2);
    const QVariantList rows = lists[0].toMap().value(QStringLiteral("rows")).toList();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("fraction")).toDouble(), 1.0);
    // The last shown row is 1 / 100. If the hidden row of 500 were counted, the first row would
    // shrink to 0.2.
    EXPECT_EQ(rows[3].toMap().value(QStringLiteral("fraction")).toDouble(), 0.01);
    const QVariantMap cell = p.metrics().first().toMap();
    EXPECT_EQ(cell.value(QStringLiteral("label")).toString(), QStringLiteral("VISITORS"));
    EXPECT_EQ(cell.value(QStringLiteral("badge")).toMap().value(QStringLiteral("text")).toString(), QStringLiteral("20%"));
    EXPECT_TRUE(cell.value(QStringLiteral("caption")).toString().endsWith(QStringLiteral(" prev. 7 days")));
}

TEST_F(AnalyticsPageModelTest, ChipPrecedenceAndCaptions)
{
    // GA4 and Search Console need a chosen site; without one the page would offer the picker
    // instead of a report.
    write(keys::ga4Property, std::optional<QString>(QStringLiteral("properties/1")));
    write(keys::gscSite, std::optional<QString>(QStringLiteral("sc-domain:a.b")));
    AnalyticsPageModel& p = make();
    struct Case {
        const char* provider;
        const char* chip;
        const char* help;
    };
    // Search Console has no live count, so its chip is empty after a good fetch. It can still turn
    // stale like the others.
    const Case cases[] = {{"datafast", "live", "Visitors in the last 10 minutes"},
                          {"ga4", "live", "Active users in the last 30 minutes"},
                          {"searchConsole", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        write(keys::analyticsProvider, QString::fromLatin1(c.provider));
        store->refresh(true);
        finishLast(reportAt(clock.wallNow()));
        EXPECT_EQ(p.chip(), QLatin1String(c.chip));
        EXPECT_EQ(p.chipHelp(), QLatin1String(c.help));
        if (*c.chip)
            EXPECT_EQ(p.chipText(), QStringLiteral("7 live"));
        // A failed refresh over a kept report: "Stale", with the error as its help.
        store->refresh(true);
        // The failure carries no text of its own, so the wording in the chip's help comes from its
        // kind.
        finishLast(std::nullopt, AnalyticsFailure{AnalyticsFailure::offline, {}});
        EXPECT_EQ(p.chip(), QStringLiteral("stale"));
        EXPECT_EQ(p.chipText(), QStringLiteral("Stale"));
        EXPECT_EQ(p.chipHelp(), QStringLiteral("You're offline"));
    }
    clients->liveCount = 0;
    write(keys::analyticsProvider, QStringLiteral("datafast"));
    store->refresh(true);
    finishLast(reportAt(clock.wallNow()));
    // A count of 0 still shows the chip; it just stops being active.
    EXPECT_EQ(p.chipText(), QStringLiteral("0 live"));
    EXPECT_FALSE(p.liveActive());
}

TEST_F(AnalyticsPageModelTest, MenuPerProviderAndState)
{
    write(keys::googleAccountEmail, std::optional<QString>(QStringLiteral("me@example.org")));
    write(keys::ga4Property, std::optional<QString>(QStringLiteral("properties/1")));
    AnalyticsPageModel& p = make();
    EXPECT_EQ(menuTitles(), (QStringList{"Open DataFast", "Analytics Settings…", "—", "Disconnect DataFast"}));
    write(keys::analyticsProvider, QStringLiteral("ga4"));
    EXPECT_EQ(menuTitles(),
              (QStringList{"Open Google Analytics", "Change Property…", "Analytics Settings…", "—", "me@example.org", "Sign Out of Google"}));
    write(keys::analyticsProvider, QStringLiteral("searchConsole"));
    // The entry is there although no Search Console site has been chosen yet; being signed in is
    // enough.
    EXPECT_TRUE(menuTitles().contains(QStringLiteral("Change Site…")));
    // Entries are triggered by id, not by title. Signing out drops the site change, the account
    // and the sign-out entry but leaves the divider.
    p.triggerMenu(QStringLiteral("signOut"));
    EXPECT_EQ(menuTitles(), (QStringList{"Open Search Console", "Analytics Settings…", "—"}));
    p.triggerMenu(QStringLiteral("settings"));
    EXPECT_EQ(settingsTabs, QStringList{QStringLiteral("Analytics")});
    write(keys::analyticsProvider, QStringLiteral("datafast"));
    p.triggerMenu(QStringLiteral("disconnect"));
    EXPECT_EQ(menuTitles(), (QStringList{"Open DataFast", "Analytics Settings…", "—"}));
}

TEST_F(AnalyticsPageModelTest, PicksChangesAndTheRefreshButton)
{
    write(keys::ga4Property, std::optional<QString>(QStringLiteral("properties/1")));
    AnalyticsPageModel& p = make();
    p.appear();
    const int fetches = int(clients->reports.size());
    // The same value: no haptic, nothing written, nothing fetched.
    p.selectProvider(QStringLiteral("datafast"));
    p.selectRange(QStringLiteral("7D"));
    EXPECT_EQ(haptics.totalCount(), 0);
    EXPECT_EQ(clients->reports.size(), fetches);
    const int turns = p.refreshTurns();
    // Completes the fetch begun by appear, so the tap starts one of its own.
    finishLast(reportAt(clock.wallNow()));
    p.refreshTapped();
    // The counter rises once for the tap and once for the fetch, so an ignored tap or a missing
    // fetch would show.
    EXPECT_EQ(p.refreshTurns(), turns + 2);   // the tap, and the fetch it started
    finishLast(reportAt(clock.wallNow()));

    write(keys::analyticsProvider, QStringLiteral("ga4"));
    p.triggerMenu(QStringLiteral("changeSite"));
    EXPECT_TRUE(p.pickingSite());
    EXPECT_EQ(p.content(), QStringLiteral("picker"));
    // A site is already chosen, so there is a report to go back to. In the SitePicker test none is
    // chosen and the picker cannot be dismissed.
    EXPECT_TRUE(p.picker().value(QStringLiteral("canDismiss")).toBool());
    p.selectProvider(QStringLiteral("searchConsole"));
    // The count is exactly 1: writing the setting directly and opening the picker gave no haptic,
    // while picking a provider did.
    EXPECT_EQ(haptics.count(Haptics::Pattern::alignment), 1);
    EXPECT_EQ(read(keys::analyticsProvider), QStringLiteral("searchConsole"));
    EXPECT_FALSE(p.pickingSite());   // a provider change closes the picker
    p.selectRange(QStringLiteral("28D"));
    EXPECT_EQ(read(keys::analyticsRange), QStringLiteral("28D"));
    EXPECT_EQ(haptics.count(Haptics::Pattern::alignment), 2);
    write(keys::enableHaptics, false);
    p.selectRange(QStringLiteral("3M"));
    // The haptic stays away because the setting is off, not because the range is unchanged: 28D to
    // 3M is a real change.
    EXPECT_EQ(haptics.count(Haptics::Pattern::alignment), 2);
}

TEST_F(AnalyticsPageModelTest, ASignInRefreshesAndHoldsThePanelFirst)
{
    write(keys::ga4Property, std::optional<QString>(QStringLiteral("properties/1")));
    write(keys::analyticsProvider, QStringLiteral("ga4"));
    AnalyticsPageModel& p = make(false);   // the keyring answers after the page is built
    EXPECT_EQ(auth->status(), GoogleAuth::Status::signedOut);
    EXPECT_TRUE(clients->reports.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return auth->status() == GoogleAuth::Status::signedIn; }));
    // No appear call has been made, so this one fetch comes from the sign-in itself.
    ASSERT_EQ(clients->reports.size(), 1);
    EXPECT_EQ(clients->reports[0].provider, AnalyticsProvider::ga4);

    // Starting a sign-in holds the panel open for 30 s before the browser opens.
    QDateTime heldUntil;
    // Samples the hold at the moment the status changes. If the page set the hold after starting
    // the sign-in, the sampled time would not be 30 s ahead.
    QObject::connect(auth.get(), &GoogleAuth::statusChanged, [&] { heldUntil = VessaViewCoordinator::shared().suppressAutoCloseUntil(); });
    p.startSignIn();
    EXPECT_EQ(auth->status(), GoogleAuth::Status::signingIn);
    EXPECT_EQ(heldUntil, clock.wallNow().addSecs(30));
    // Ends the pending sign-in before the fixture is taken down.
    p.cancelSignIn();
}

TEST_F(AnalyticsPageModelTest, SitePicker)
{
    write(keys::analyticsProvider, QStringLiteral("ga4"));
    AnalyticsPageModel& p = make();
    p.appear();
    // With no property chosen, appearing loads the site list, and the picker shows a skeleton
    // until it is answered.
    ASSERT_EQ(clients->siteCalls.size(), 1);
    EXPECT_EQ(p.picker().value(QStringLiteral("body")).toString(), QStringLiteral("skeleton"));
    EXPECT_FALSE(p.picker().value(QStringLiteral("canDismiss")).toBool());
    QList<AnalyticsSite> sites;
    for (int i = 0; i < 6; ++i)
        sites.append({QStringLiteral("properties/%1").arg(i), QStringLiteral("Site %1").arg(i), QStringLiteral("Acme Corp")});
    clients->siteCalls[0].second(sites, {});
    // Six sites are shown without a filter field; the seventh, added below, brings it up.
    EXPECT_FALSE(p.picker().value(QStringLiteral("showFilter")).toBool());
    EXPECT_EQ(p.picker().value(QStringLiteral("rows")).toList().size(), 6);
    // The name looks like markup on purpose: the row must hand it on character for character.
    sites.append({QStringLiteral("properties/9"), QStringLiteral("<font color=#00ff00>X"), QStringLiteral("Globex Shop")});
    store->loadSites(AnalyticsProvider::ga4);
    clients->siteCalls[1].second(sites, {});
    EXPECT_TRUE(p.picker().value(QStringLiteral("showFilter")).toBool());
    p.setFilter(QStringLiteral("globex"));   // lower case finds a capitalised detail
    const QVariantList rows = p.picker().value(QStringLiteral("rows")).toList();
    // The filter matches the detail "Globex Shop", not the name, and ignores case.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("<font color=#00ff00>X"));
    p.setFilter(QStringLiteral("nothing like it"));
    EXPECT_EQ(p.picker().value(QStringLiteral("body")).toString(), QStringLiteral("noMatch"));
    EXPECT_TRUE(p.picker().value(QStringLiteral("showFilter")).toBool());   // the field stays
    p.pickSite(QStringLiteral("properties/9"), QStringLiteral("<font color=#00ff00>X"));
    // Picking stores the id, and the content becomes a skeleton because the new property has no
    // report yet. The haptic pattern differs from the one for switching provider or range.
    EXPECT_EQ(read(keys::ga4Property), std::optional<QString>(QStringLiteral("properties/9")));
    EXPECT_EQ(haptics.count(Haptics::Pattern::levelChange), 1);
    EXPECT_EQ(p.content(), QStringLiteral("skeleton"));
}

} // namespace
