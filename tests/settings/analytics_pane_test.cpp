// The Analytics pane's rules over a keyring in memory, and its client against a real keyring
// on a private bus (keyring-session.sh): there the AnalyticsKeyring cases run, elsewhere they
// skip themselves.

#include "TestSupport.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"
#include "settings/AnalyticsPaneModel.h"
#include "shell/SettingsServices.h"
#include "support/FakeSecretStore.h"
#include "support/PrivateServices.h"

using namespace tindral;
using tindral::test::waitUntil;

namespace {

const QString kService = QStringLiteral("com.tindral.Tindral.analytics");
const QString kClient = QStringLiteral("123-abc.apps.googleusercontent.com");

class AnalyticsPaneTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        saved = SettingsServices::shared();
    }
    void TearDown() override
    {
        SettingsServices::shared() = saved;
        ShellFixture::TearDown();
    }
    QVariant get(const QString& key) const { return PaneModel(QStringList()).value(key); }
    void set(const QString& key, const QVariant& v) { ASSERT_TRUE(PaneModel(QStringList()).setValue(key, v)); }
    SettingsServices saved;
};

// Whether any stored setting holds `text`.
bool settingsHold(const QString& text)
{
    for (const KeyInfo& k : KeyRegistry::shared().all())
        if (SettingsStore::shared().hasStored(k.name) &&
            SettingsStore::shared().storedObject(k.name).toString().contains(text))
            return true;
    return false;
}

// A pane shown, with its secret read.
void show(AnalyticsPaneModel& pane)
{
    pane.setShown(true);
    ASSERT_TRUE(waitUntil([&] { return pane.secretLoaded(); }, 30));
}

} // namespace

TEST_F(AnalyticsPaneTest, ClientValidationUsesTheTrimmedSecret)
{
    FakeSecretStore::Installed keyring;
    int stores = 0;
    SettingsServices::shared().setGoogleClient = [&](const QString&, const QString&) { ++stores; };
    AnalyticsPaneModel pane;
    show(pane);
    struct Case {
        const char* id;
        const char* secret;
        bool valid;
    };
    for (const Case& c : {Case{"", "", true}, Case{"", "anything", true}, Case{"123-abc.apps.googleusercontent.com", "s", true},
                          Case{" 123-abc.apps.googleusercontent.com\n", " s ", true},
                          Case{"123-abc.apps.googleusercontent.com", "", false},
                          Case{"123-abc.apps.googleusercontent.com", "   ", false},
                          Case{"123-abc.apps.googleusercontent.com", " \n\t", false},
                          Case{"123-abc.example.com", "s", false}}) {
        pane.setClientID(QLatin1String(c.id));
        pane.setClientSecret(QLatin1String(c.secret));
        EXPECT_EQ(pane.clientValid(), c.valid) << c.id << " / [" << c.secret << "]";
    }
    // A secret of spaces cannot be saved: nothing is written or stored.
    pane.setClientID(kClient);
    pane.setClientSecret("     ");
    EXPECT_FALSE(pane.canSaveClient());
    pane.saveClient();
    QCoreApplication::processEvents();
    EXPECT_EQ(keyring.writes, 0);
    EXPECT_EQ(stores, 0);
    EXPECT_EQ(pane.saveClientText(), "Save");
}

TEST_F(AnalyticsPaneTest, RefusedKeyringWriteKeepsTheOldClientAndSaysSo)
{
    FakeSecretStore::Installed keyring;
    keyring.items.insert({kService, "google.clientSecret"}, "old-secret");
    set("googleClientID", kClient);
    QStringList stored;
    SettingsServices::shared().analyticsSecretService = [] { return kService; };
    SettingsServices::shared().setGoogleClient = [&](const QString& id, const QString& secret) { stored << id + "|" + secret; };

    AnalyticsPaneModel pane;
    show(pane);
    EXPECT_EQ(pane.clientSecret(), "old-secret");
    EXPECT_FALSE(pane.canSaveClient());   // the fields are the stored client

    keyring.failWrites = true;
    pane.setClientSecret("new-secret");
    ASSERT_TRUE(pane.canSaveClient());
    pane.saveClient();
    ASSERT_TRUE(waitUntil([&] { return !pane.clientError().isEmpty(); }));
    EXPECT_EQ(pane.clientError(), "Couldn't save the client secret to the keyring");
    EXPECT_EQ(pane.saveClientText(), "Save");
    EXPECT_TRUE(pane.canSaveClient());   // can be tried again
    EXPECT_TRUE(stored.isEmpty());      // the client was not touched
    EXPECT_EQ(keyring.items.value({kService, "google.clientSecret"}), "old-secret");

    // Accepted: written first, then the client stored; "Saved" for 1.5 s.
    keyring.failWrites = false;
    pane.setClientSecret("  new-secret ");
    pane.saveClient();
    ASSERT_TRUE(waitUntil([&] { return pane.saveClientText() == QLatin1String("Saved"); }));
    EXPECT_EQ(keyring.items.value({kService, "google.clientSecret"}), "new-secret");
    EXPECT_EQ(stored, QStringList{kClient + "|  new-secret "});
    EXPECT_TRUE(pane.clientError().isEmpty());
    clock.advance(AnalyticsPaneModel::kSavedFor - 0.1);
    EXPECT_EQ(pane.saveClientText(), "Saved");
    clock.advance(0.2);
    EXPECT_EQ(pane.saveClientText(), "Save");

    // "Use Built-in Client" empties both fields and removes the stored client; nothing is built in.
    pane.useBuiltInClient();
    EXPECT_EQ(stored.last(), "|");
    EXPECT_EQ(pane.clientID(), "");
    EXPECT_EQ(pane.clientSecret(), "");
}

TEST_F(AnalyticsPaneTest, SitePickersAndSignInRows)
{
    FakeSecretStore::Installed keyring;
    int status = 0;
    QHash<QString, std::optional<QList<SettingsAnalyticsSite>>> sites;
    QSet<QString> loading;
    QHash<QString, QString> errors;
    QStringList loads;
    QStringList selected;
    std::function<void()> announce;
    SettingsServices& s = SettingsServices::shared();
    s.googleStatus = [&] { return status; };
    s.analyticsSites = [&](const QString& p) { return sites.value(p); };
    s.analyticsLoadingSites = [&](const QString& p) { return loading.contains(p); };
    s.analyticsError = [&](const QString& p) { return errors.contains(p) ? std::optional<QString>(errors.value(p)) : std::nullopt; };
    s.loadAnalyticsSites = [&](const QString& p) { loads << p; };
    s.selectAnalyticsSite = [&](const QString& p, const QString& id, const QString& name) { selected << p + "|" + id + "|" + name; };
    s.observeAnalytics = [&](QObject*, std::function<void()> changed) {
        announce = std::move(changed);
        return QMetaObject::Connection();
    };
    s.googleClientIDInUse = [] { return QString(); };

    AnalyticsPaneModel pane;
    // Signed out, no client: sign-in impossible, the prompt names the suffix.
    EXPECT_FALSE(pane.canSignIn());
    EXPECT_EQ(pane.clientIDPrompt(), "\u2026.apps.googleusercontent.com");
    show(pane);
    EXPECT_TRUE(loads.isEmpty());   // signed out: nothing to load

    // Signing in while shown loads both lists once.
    status = 2;
    announce();
    EXPECT_EQ(loads, QStringList({"ga4", "searchConsole"}));
    announce();
    EXPECT_EQ(loads.size(), 2);

    // Loading, an error, an empty list.
    loading = {"ga4"};
    errors.insert("searchConsole", "Search Console API is disabled");
    EXPECT_EQ(pane.ga4Picker().value("state").toString(), "loading");
    EXPECT_EQ(pane.searchConsolePicker().value("state").toString(), "message");
    EXPECT_EQ(pane.searchConsolePicker().value("message").toString(), "Search Console API is disabled");
    errors.clear();
    sites.insert("searchConsole", QList<SettingsAnalyticsSite>{});
    EXPECT_EQ(pane.searchConsolePicker().value("message").toString(), "None found for this account");

    // A list: "Choose…" first while nothing is stored; details after a dash.
    loading.clear();
    sites.insert("ga4", QList<SettingsAnalyticsSite>{{"properties/1", "Blog", ""}, {"properties/2", "Shop", "shop.example"}});
    QVariantMap ga4 = pane.ga4Picker();
    EXPECT_EQ(ga4.value("state").toString(), "picker");
    QStringList texts;
    for (const QVariant& e : ga4.value("entries").toList())
        texts << e.toMap().value("text").toString();
    EXPECT_EQ(texts, QStringList({"Choose\u2026", "Blog", "Shop \u2014 shop.example"}));
    EXPECT_EQ(ga4.value("index").toInt(), 0);
    pane.chooseSite("ga4", 0);   // "Choose…": nothing
    EXPECT_TRUE(selected.isEmpty());
    pane.chooseSite("ga4", 2);
    EXPECT_EQ(selected, QStringList{"ga4|properties/2|Shop"});
    // A stored id that is no longer listed: no row chosen and no "Choose…".
    set("ga4Property", "properties/9");
    ga4 = pane.ga4Picker();
    EXPECT_EQ(ga4.value("entries").toList().size(), 2);
    EXPECT_EQ(ga4.value("index").toInt(), -1);

    // Shown again while signed in: only the list the store does not hold is loaded.
    pane.setShown(false);
    loads.clear();
    sites.remove("ga4");
    show(pane);
    EXPECT_EQ(loads, QStringList{"ga4"});

    // The sign-in's error is hidden while a sign-in runs.
    s.googleLastError = [] { return std::optional<QString>(QStringLiteral("Access was denied")); };
    status = 0;
    EXPECT_EQ(pane.signInError(), "Access was denied");
    status = 1;
    EXPECT_EQ(pane.signInError(), "");
    set("googleAccountEmail", "me@example.com");
    EXPECT_EQ(pane.accountText(), "me@example.com");
}

TEST_F(AnalyticsPaneTest, DataFastConnectClearsTheFieldOnSuccessOnly)
{
    FakeSecretStore::Installed keyring;
    std::function<void(std::optional<QString>)> pending;
    SettingsServices::shared().connectDataFast = [&](const QString&, std::function<void(std::optional<QString>)> done) {
        pending = std::move(done);
    };
    AnalyticsPaneModel pane;
    EXPECT_FALSE(pane.canConnect());   // an empty field
    pane.setDataFastKey("   ");
    EXPECT_TRUE(pane.canConnect());   // spaces: the store answers with its own message
    pane.connectKey();
    EXPECT_TRUE(pane.isConnecting());
    EXPECT_FALSE(pane.canConnect());
    pending(QStringLiteral("Paste your API key"));
    EXPECT_FALSE(pane.isConnecting());
    EXPECT_EQ(pane.dataFastError(), "Paste your API key");
    EXPECT_EQ(pane.dataFastKey(), "   ");
    pane.setDataFastKey("df-key");
    pane.connectKey();
    EXPECT_EQ(pane.dataFastError(), "");   // cleared as the next attempt starts
    pending(std::nullopt);
    EXPECT_EQ(pane.dataFastKey(), "");
}

// ---- against the real keyring ----------------------------------------------------------------

namespace {
bool inSession(const char* mode)
{
    return qgetenv("TINDRAL_KEYRING_SESSION") == mode;
}
} // namespace

TEST_F(AnalyticsPaneTest, KeyringSavedClientSurvivesARestartOfThePane)
{
    if (!inSession("with"))
        GTEST_SKIP() << "runs under keyring-session.sh with";
    auto keyring = std::make_unique<LibsecretStore>();
    SecretStore::setShared(keyring.get());
    {
        AnalyticsPaneModel pane;
        show(pane);
        pane.setClientID(kClient);
        pane.setClientSecret("  GOCSPX-kept  ");
        ASSERT_TRUE(pane.canSaveClient());
        pane.saveClient();
        ASSERT_TRUE(waitUntil([&] { return pane.saveClientText() == QLatin1String("Saved"); }, 30));
        // The stored client's secret is the keyring's, after the store's own write too.
        EXPECT_TRUE(waitUntil([] {
            return test::run("secret-tool", {"lookup", "service", kService, "account", "google.clientSecret"}) ==
                   QLatin1String("GOCSPX-kept");
        }, 30));
        pane.setClientSecret("    ");   // spaces: refused
        EXPECT_FALSE(pane.canSaveClient());
    }
    EXPECT_EQ(get("googleClientID").toString(), kClient);
    EXPECT_FALSE(settingsHold("GOCSPX-kept"));   // never in the settings
    // A new run: a keyring client that knows nothing yet.
    keyring = std::make_unique<LibsecretStore>();
    SecretStore::setShared(keyring.get());
    AnalyticsPaneModel again;
    show(again);
    EXPECT_EQ(again.clientID(), kClient);
    EXPECT_EQ(again.clientSecret(), "GOCSPX-kept");
    EXPECT_FALSE(again.canSaveClient());
    again.setShown(false);
    SecretStore::setShared(nullptr);
}

TEST_F(AnalyticsPaneTest, KeyringAbsentKeepsTheOldClientAndShowsTheFailure)
{
    if (!inSession("without"))
        GTEST_SKIP() << "runs under keyring-session.sh without";
    LibsecretStore keyring;
    SecretStore::setShared(&keyring);
    set("googleClientID", "old.apps.googleusercontent.com");
    AnalyticsPaneModel pane;
    show(pane);
    pane.setClientID(kClient);
    pane.setClientSecret("GOCSPX-new");
    pane.saveClient();
    ASSERT_TRUE(waitUntil([&] { return !pane.clientError().isEmpty(); }, 30));
    EXPECT_EQ(pane.clientError(), "Couldn't save the client secret to the keyring");
    EXPECT_EQ(pane.saveClientText(), "Save");
    EXPECT_TRUE(pane.canSaveClient());
    EXPECT_EQ(get("googleClientID").toString(), "old.apps.googleusercontent.com");
    EXPECT_FALSE(settingsHold("GOCSPX-new"));
    pane.setShown(false);
    SecretStore::setShared(nullptr);
}
