// The libsecret back end against a real keyring on a private bus (keyring-session.sh), and
// against a bus without any Secret Service. Elsewhere these tests skip themselves.

#include "platform/SecretStore.h"
#include "support/PrivateServices.h"
#include "tools/analytics/GoogleAuth.h"

#include <QDirIterator>
#include <gtest/gtest.h>

using namespace tindral;
using tindral::test::waitUntil;

namespace {

// The sign-in test writes its token under this name and expects GoogleAuth to find it, so it has
// to be the service GoogleAuth reads from.
const QString service = QStringLiteral("com.tindral.Tindral.analytics");
// A read that answered: no item.
const std::optional<std::optional<QString>> absent{std::in_place, std::nullopt};

// An unset variable reads as empty and matches neither mode, which is what makes the tests skip in
// an ordinary run.
bool inSession(const char* mode)
{
    return qgetenv("TINDRAL_KEYRING_SESSION") == mode;
}

// The write answers through a callback, so this waits for it. An empty result means no answer came
// within the wait, which keeps a timeout apart from a write that reported false.
std::optional<bool> writeAndWait(SecretStore& store, const QString& account, const QString& value)
{
    std::optional<bool> ok;
    store.write(service, account, value, [&](bool result) { ok = result; });
    waitUntil([&] { return ok.has_value(); }, 30);
    return ok;
}

// The outer optional says whether an answer came, the inner one whether the item exists.
std::optional<std::optional<QString>> readAndWait(SecretStore& store, const QString& account)
{
    std::optional<std::optional<QString>> out;
    store.read(service, account, [&](std::optional<QString> v) { out = v; });
    waitUntil([&] { return out.has_value(); }, 30);
    return out;
}

// Asks the keyring through a separate program, so a value held just in the store's own memory
// cannot pass for a stored one.
QString secretTool(const QStringList& args)
{
    return tindral::test::run(QStringLiteral("secret-tool"), args);
}

TEST(SecretsKeyring, WrittenItemsAreTheKeyringsOwn)
{
    if (!inSession("with"))
        GTEST_SKIP() << "runs under keyring-session.sh with";
    LibsecretStore store;
    ASSERT_EQ(writeAndWait(store, QStringLiteral("google.refreshToken"), QStringLiteral("rt-first")), std::optional<bool>(true));
    EXPECT_EQ(secretTool({"lookup", "service", service, "account", "google.refreshToken"}), QStringLiteral("rt-first"));
    // A rewrite replaces the item in place: one item, the new value.
    ASSERT_EQ(writeAndWait(store, QStringLiteral("google.refreshToken"), QStringLiteral("rt-second")), std::optional<bool>(true));
    EXPECT_EQ(secretTool({"lookup", "service", service, "account", "google.refreshToken"}), QStringLiteral("rt-second"));
    const QString found = secretTool({"search", "--all", "service", service, "account", "google.refreshToken"});
    // The search prints one such line per matching item, so a count of 1 rules out a second item
    // left by the rewrite.
    EXPECT_EQ(found.count(QStringLiteral("secret = ")), 1) << found.toStdString();

    // A store made afresh (a restart) reads it from the keyring.
    LibsecretStore again;
    // Nothing is cached yet, so the following read has to fetch the value from the keyring.
    EXPECT_FALSE(again.cached(service, QStringLiteral("google.refreshToken")));
    EXPECT_EQ(readAndWait(again, QStringLiteral("google.refreshToken")), std::optional<std::optional<QString>>(QStringLiteral("rt-second")));
    EXPECT_EQ(readAndWait(again, QStringLiteral("never.written")), absent);

    // An empty write deletes, and deleting what is not there succeeds.
    ASSERT_EQ(writeAndWait(again, QStringLiteral("google.refreshToken"), QString()), std::optional<bool>(true));
    EXPECT_EQ(secretTool({"lookup", "service", service, "account", "google.refreshToken"}), QString());
    EXPECT_EQ(writeAndWait(again, QStringLiteral("google.refreshToken"), QString()), std::optional<bool>(true));
    // Another fresh store, since the one that did the deleting could answer from its own memory.
    LibsecretStore third;
    EXPECT_EQ(readAndWait(third, QStringLiteral("google.refreshToken")), absent);
}

TEST(SecretsKeyring, ARestartKeepsTheGoogleSignIn)
{
    if (!inSession("with"))
        GTEST_SKIP() << "runs under keyring-session.sh with";
    auto store = std::make_unique<LibsecretStore>();
    SecretStore::setShared(store.get());
    ASSERT_EQ(writeAndWait(*store, analyticssecrets::refreshToken, QStringLiteral("rt-kept")), std::optional<bool>(true));
    // The next run: a new store and sign-in that know nothing but the keyring.
    store = std::make_unique<LibsecretStore>();
    SecretStore::setShared(store.get());
    GoogleAuth auth;
    // The token is read asynchronously, and until it arrives the status is signed out.
    EXPECT_TRUE(waitUntil([&] { return auth.isLoaded(); }, 30));
    EXPECT_EQ(auth.status(), GoogleAuth::Status::signedIn);
    // Cleared before the store goes out of scope, so that no dangling pointer stays behind.
    SecretStore::setShared(nullptr);
}

TEST(SecretsNoService, WritesFailAndNothingLandsInAFile)
{
    if (!inSession("without"))
        GTEST_SKIP() << "runs under keyring-session.sh without";
    LibsecretStore store;
    const QString secret = QStringLiteral("df-secret-7c1e");
    // The expected answer is a definite false, so a write that merely hangs fails the test too.
    EXPECT_EQ(writeAndWait(store, QStringLiteral("datafast.apiKey"), secret), std::optional<bool>(false));
    // A refused write must not linger in memory either, or the key would seem saved until the next
    // start.
    EXPECT_FALSE(store.cached(service, QStringLiteral("datafast.apiKey")));
    EXPECT_EQ(readAndWait(store, QStringLiteral("datafast.apiKey")), absent);
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        // Hidden files are included because settings and caches often live under dotted names.
        QDirIterator it(qEnvironmentVariable(var), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                EXPECT_FALSE(f.readAll().contains(secret.toUtf8())) << f.fileName().toStdString();
        }
    }
}

} // namespace
