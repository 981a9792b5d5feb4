#include "support/FakeSecretStore.h"
#include "support/HttpStandIn.h"
#include "support/PrivateServices.h"
#include "support/VirtualScheduler.h"
#include "tools/analytics/AnalyticsSettings.h"
#include "tools/analytics/GoogleAuth.h"
#include "tools/analytics/OAuthLoopback.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace tindral;
using tindral::test::HttpStandIn;
using tindral::test::StandInReply;
using tindral::test::StandInRequest;
using tindral::test::waitUntil;

namespace {

// The browser: remembers the address it was asked to open.
class ScriptedBrowser : public QObject {
    Q_OBJECT
public:
    // Oldest first. The fixture's helpers read entry 0, so a test that signs in more than once has
    // to clear the list between rounds.
    QList<QUrl> opened;
public slots:
    // Found by its name at run time through setUrlHandler(), which is why it must stay a slot
    // named open that takes one QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

// What a browser gets back from the listener for one request sent in `chunks`.
QByteArray browserRequest(quint16 port, const QList<QByteArray>& chunks)
{
    // The socket and the listener live in the same process, so each step waits through waitUntil()
    // instead of a blocking socket call that would keep the listener from running.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // An empty result means that no connection came about. No answered request gives that, so the
    // callers' checks on the page fail.
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return {};
    for (const QByteArray& chunk : chunks) {
        socket.write(chunk);
        socket.flush();
        waitUntil([&] { return socket.bytesToWrite() == 0; });
        // Let the listener read this piece on its own before the next one comes.
        waitUntil([] { return false; }, 0.1);
    }
    QByteArray reply;
    // Reads until the other side hangs up rather than by Content-Length, so this relies on the
    // listener closing the connection after its reply.
    waitUntil([&] {
        reply += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    // Picks up bytes that came in after the last readAll() inside the wait.
    reply += socket.readAll();
    return reply;
}

// Builds a token of three pieces joined by dots. Only the middle one varies: the payload as
// compact JSON in base64url. The outer two are fixed text, so this suits code that reads the
// payload without verifying a signature.
QString idToken(const QJsonObject& payload)
{
    return QStringLiteral("eyJhbGciOiJub25lIn0.") + GoogleAuth::base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact))
           + QStringLiteral(".c2ln");
}

// Common ground for the sign-in tests: the browser, the token server, the keyring and the settings
// are in place after SetUp(), but no auth object exists yet. Each test calls makeAuth() once its
// own keyring entries and answers are ready.
class GoogleSignInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // From here on https addresses go to the recording object instead of the desktop's
        // browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        AnalyticsEndpoints hosts;
        hosts.googleAccounts = QUrl(QStringLiteral("https://accounts.example"));
        hosts.googleOAuth = tokens.base();
        AnalyticsEndpoints::setForTesting(hosts);
        write(keys::googleClientID, QStringLiteral("client-1.apps"));
        // Clears the account address, so that a value read later can come only from the test
        // itself.
        write(keys::googleAccountEmail, std::optional<QString>());
        secrets.items.insert({analyticssecrets::service(), analyticssecrets::clientSecret}, QStringLiteral("secret-1"));
        // The handler goes through tokenAnswer() on each request, so a test may replace
        // refreshAnswer at any time after SetUp().
        tokens.setHandler([this](const StandInRequest& r) { return tokenAnswer(r); });
    }
    // The URL handler and the shared pointer refer to members of this fixture, so both are
    // withdrawn before those members are destroyed.
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        AnalyticsEndpoints::resetForTesting();
        GoogleAuth::setShared(nullptr);
    }
    // Made after the keyring holds what the test put there, as at start-up.
    GoogleAuth& makeAuth()
    {
        // Calling this again replaces the earlier object, and references returned before then
        // dangle.
        auth = std::make_unique<GoogleAuth>();
        GoogleAuth::setShared(auth.get());
        // Loading finishes some time after construction. Waiting here lets a test check status()
        // on its very next line.
        EXPECT_TRUE(waitUntil([&] { return auth->isLoaded(); }));
        return *auth;
    }
    // Splits the form body of a token request into its fields. For a repeated name the last value
    // wins, because insert() replaces the earlier one.
    QMap<QString, QString> form(const StandInRequest& r) const
    {
        QMap<QString, QString> out;
        for (const auto& [k, v] : QUrlQuery(QString::fromLatin1(r.body)).queryItems(QUrl::FullyDecoded))
            out.insert(k, v);
        return out;
    }
    // Plays the token host. A code exchange is checked strictly and gives the full set of tokens;
    // a request with another grant type is passed to refreshAnswer.
    StandInReply tokenAnswer(const StandInRequest& r)
    {
        const QMap<QString, QString> f = form(r);
        if (f.value(QStringLiteral("grant_type")) == QLatin1String("authorization_code")) {
            // The challenge is taken from the address the browser was given. If nothing was
            // opened, value(0) yields an empty address and so an empty challenge, which no
            // verifier hashes to.
            const QString challenge = QUrlQuery(browser.opened.value(0)).queryItemValue(QStringLiteral("code_challenge"), QUrl::FullyDecoded);
            // The proof-key check as a server does it: hash the verifier sent now and compare it
            // with the challenge sent earlier. A verifier from another sign-in would fail here
            // with a 400.
            if (GoogleAuth::codeChallenge(f.value(QStringLiteral("code_verifier"))) != challenge
                || f.value(QStringLiteral("code")) != QLatin1String("code-42")
                || f.value(QStringLiteral("client_secret")) != QLatin1String("secret-1"))
                return HttpStandIn::json(400, R"({"error":"invalid_request","error_description":"bad exchange"})");
            return HttpStandIn::json(200, QJsonDocument(QJsonObject{
                                                            {QStringLiteral("access_token"), QStringLiteral("at-1")},
                                                            {QStringLiteral("expires_in"), 3599},
                                                            {QStringLiteral("refresh_token"), QStringLiteral("rt-1")},
                                                            {QStringLiteral("id_token"),
                                                             idToken({{QStringLiteral("email"), QStringLiteral("me@example.org")}})},
                                                        })
                                                  .toJson());
        }
        return refreshAnswer(r);
    }
    // Answer to a refresh, replaceable per test. The lifetime of 121 seconds is what the token
    // lifetime test counts down from.
    std::function<StandInReply(const StandInRequest&)> refreshAnswer = [](const StandInRequest&) {
        return HttpStandIn::json(200, R"({"access_token":"at-fresh","expires_in":121})");
    };
    // The port the listener waits on, read from the redirect address inside the opened address.
    // Without an opened address there is no port, QUrl gives -1 and this returns 65535, so tests
    // first assert that one address was opened.
    quint16 redirectPort() const
    {
        return QUrl(QUrlQuery(browser.opened.value(0)).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)).port();
    }
    // The state value has to come back unchanged in the redirect for the sign-in to be accepted.
    QString sentState() const { return QUrlQuery(browser.opened.value(0)).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded); }
    int tokenRequests() const { return int(tokens.requestsTo(QStringLiteral("/token")).size()); }

    // Members are destroyed from the bottom up, so auth goes before the token server, the browser
    // and the keyring it works with.
    FakeSecretStore::Installed secrets;
    ScriptedBrowser browser;
    HttpStandIn tokens;
    std::unique_ptr<GoogleAuth> auth;
};

// Follows one whole sign-in: the address that is opened, the redirect, the exchange, and what is
// stored afterwards. Everything logged on the way is collected and searched for secrets at the
// end.
TEST_F(GoogleSignInTest, BrowserGetsTheNineItemsThenTheRedirectSignsIn)
{
    QStringList logged;
    // qInstallMessageHandler() takes a plain function pointer, so the lambda cannot capture the
    // list. A static pointer can be used without a capture.
    static QStringList* sink = nullptr;
    sink = &logged;
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { sink->append(m); });

    GoogleAuth& a = makeAuth();
    ASSERT_EQ(a.status(), GoogleAuth::Status::signedOut);
    a.signIn();
    a.signIn();   // a second press while one runs starts nothing
    EXPECT_EQ(a.status(), GoogleAuth::Status::signingIn);
    ASSERT_EQ(browser.opened.size(), 1);

    const QUrl url = browser.opened.first();
    EXPECT_EQ(url.host(), QStringLiteral("accounts.example"));
    EXPECT_EQ(url.path(), QStringLiteral("/o/oauth2/v2/auth"));
    // Compared as a list, so the order of the items is pinned as well as their names, and the
    // indexes used below rely on it.
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    QStringList names;
    for (const auto& item : items)
        names.append(item.first);
    EXPECT_EQ(names, (QStringList{"client_id", "redirect_uri", "response_type", "scope", "code_challenge", "code_challenge_method",
                                  "state", "access_type", "prompt"}));
    EXPECT_EQ(items[0].second, QStringLiteral("client-1.apps"));
    // Just the start is compared, since the port follows it and is read by redirectPort().
    EXPECT_TRUE(items[1].second.startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_EQ(items[2].second, QStringLiteral("code"));
    EXPECT_EQ(items[3].second, QStringLiteral("openid email https://www.googleapis.com/auth/analytics.readonly "
                                              "https://www.googleapis.com/auth/webmasters.readonly"));
    // A SHA-256 hash has 32 bytes, or 256 bits. At 6 bits a character, base64url without padding
    // needs 43 characters.
    EXPECT_EQ(items[4].second.size(), 43);
    EXPECT_EQ(items[5].second, QStringLiteral("S256"));
    EXPECT_EQ(items[6].second.size(), 22);
    // Google hands out a refresh token for offline access, and asking for consent makes it do so
    // again for an account that has agreed before. The sign-in needs one to outlive its first
    // access token.
    EXPECT_EQ(items[7].second, QStringLiteral("offline"));
    EXPECT_EQ(items[8].second, QStringLiteral("consent"));

    const QByteArray page = browserRequest(redirectPort(), {"GET /?state=" + sentState().toUtf8() + "&code=code-42 HTTP/1.1\r\n"
                                                            "Host: 127.0.0.1\r\n\r\n"});
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "));
    EXPECT_TRUE(page.contains("Signed in"));
    EXPECT_FALSE(page.contains("code-42"));   // the page never repeats the request
    // The browser's page and the token exchange are separate steps, so having the page does not
    // yet mean being signed in.
    ASSERT_TRUE(waitUntil([&] { return a.status() == GoogleAuth::Status::signedIn; }));
    EXPECT_EQ(secrets.items.value({analyticssecrets::service(), analyticssecrets::refreshToken}), QStringLiteral("rt-1"));
    EXPECT_EQ(read(keys::googleAccountEmail), std::optional<QString>(QStringLiteral("me@example.org")));
    EXPECT_FALSE(a.lastError());
    // One exchange in all, although signIn() was called twice.
    EXPECT_EQ(tokenRequests(), 1);

    // The token is in memory now: no further call for the next request.
    std::optional<QString> token;
    // There is no wait before the check, so this also requires the callback to run before
    // validAccessToken() returns when a token is at hand.
    a.validAccessToken(false, [&](std::optional<QString> t, AnalyticsFailure) { token = t; });
    EXPECT_EQ(token, std::optional<QString>(QStringLiteral("at-1")));

    // Hands messages back to the former handler, so the list no longer grows while the loop below
    // walks through it.
    qInstallMessageHandler(previous);
    for (const QString& line : logged)
        for (const char* secret : {"rt-1", "at-1", "code-42", "secret-1"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
}

// Each case ends signed out with its own error text and without a token request. An error item is
// reported even though the state is missing in the first case and wrong in the second, so it
// counts before the state does.
TEST_F(GoogleSignInTest, RedirectOutcomesBeforeAnyTokenRequest)
{
    struct Case {
        const char* name;
        // A function rather than a fixed text, because the state is known only once the sign-in
        // has opened its address.
        std::function<QByteArray(const QString& state)> query;
        const char* lastError;
        const char* pageTitle;
    };
    const Case cases[] = {
        {"refused", [](const QString&) { return QByteArray("error=access_denied"); }, "Sign-in was cancelled", "Sign-in cancelled"},
        {"other error", [](const QString&) { return QByteArray("error=server_error&state=x"); }, "Google said: server_error",
         "Sign-in cancelled"},
        {"wrong state", [](const QString&) { return QByteArray("code=code-42&state=forged"); },
         "Sign-in response didn't match. Try again.", "Signed in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // redirectPort() and sentState() read the first opened address. Left over from the round
        // before, it would point at the former listener.
        browser.opened.clear();
        tokens.clear();
        GoogleAuth& a = makeAuth();
        a.signIn();
        ASSERT_EQ(browser.opened.size(), 1);
        const QByteArray page = browserRequest(redirectPort(), {"GET /?" + c.query(sentState()) + " HTTP/1.1\r\n\r\n"});
        EXPECT_TRUE(page.contains(c.pageTitle));
        // Waits for any end of the sign-in, not for the expected one, so a wrong outcome shows up
        // in the checks below instead of as a timeout.
        ASSERT_TRUE(waitUntil([&] { return a.status() != GoogleAuth::Status::signingIn; }));
        EXPECT_EQ(a.status(), GoogleAuth::Status::signedOut);
        EXPECT_EQ(a.lastErrorText(), QLatin1String(c.lastError));
        EXPECT_EQ(tokenRequests(), 0);
    }
}

// The listener must outlast requests that are not the redirect, and must not judge a request line
// before it is complete.
TEST_F(GoogleSignInTest, SideRequestsAndSplitRequestLinesWait)
{
    GoogleAuth& a = makeAuth();
    a.signIn();
    ASSERT_EQ(browser.opened.size(), 1);
    // Browsers ask for an icon on their own. Such a request gets an empty 404, and the sign-in
    // stays open for the real redirect.
    const QByteArray icon = browserRequest(redirectPort(), {"GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"});
    EXPECT_TRUE(icon.startsWith("HTTP/1.1 404 Not Found\r\n"));
    EXPECT_TRUE(icon.contains("Content-Length: 0\r\n"));
    EXPECT_EQ(a.status(), GoogleAuth::Status::signingIn);
    // The redirect's request line in two pieces.
    const QByteArray first = "GET /?code=code-42&sta";
    // The cut falls inside the word state. A listener that parsed the first piece alone would find
    // a code with no matching state and reject the sign-in.
    const QByteArray rest = "te=" + sentState().toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const QByteArray page = browserRequest(redirectPort(), {first, rest});
    EXPECT_TRUE(page.contains("Signed in"));
    ASSERT_TRUE(waitUntil([&] { return a.status() == GoogleAuth::Status::signedIn; }));
}

TEST(GoogleSignInPieces, ChallengeOfTheStandardsExample)
{
    EXPECT_EQ(GoogleAuth::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    // Goes through the payload built by idToken(). The two checks after it cover a readable
    // payload without an address and a text without any dots; both give no address.
    EXPECT_EQ(GoogleAuth::emailFromIDToken(idToken({{QStringLiteral("email"), QStringLiteral("a@b.c")}})),
              std::optional<QString>(QStringLiteral("a@b.c")));
    EXPECT_FALSE(GoogleAuth::emailFromIDToken(idToken({{QStringLiteral("sub"), QStringLiteral("1")}})));
    EXPECT_FALSE(GoogleAuth::emailFromIDToken(QStringLiteral("only-one-piece")));
}

TEST(GoogleSignInPieces, ListenerPagesAndQueryItems)
{
    const QByteArray response = OAuthLoopback::httpResponse("200 OK", OAuthLoopback::responsePage(true));
    const QByteArray body = OAuthLoopback::responsePage(true);
    // The length must count the bytes of the body, not its characters. The body comes from a
    // second responsePage() call, so the page has to be the same each time.
    EXPECT_TRUE(response.contains("Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"));
    EXPECT_TRUE(OAuthLoopback::responsePage(false).contains("You can close this tab and try again from the notch."));
    const auto items = OAuthLoopback::queryItems("GET /?a=1&a=2&flag HTTP/1.1\r\n");
    EXPECT_EQ(items.value(QStringLiteral("a")), QStringLiteral("2"));
    // value() is empty for a missing name too, so contains() is what shows that a name without an
    // equals sign is kept.
    EXPECT_TRUE(items.contains(QStringLiteral("flag")));
    EXPECT_EQ(items.value(QStringLiteral("flag")), QString());
    EXPECT_TRUE(OAuthLoopback::queryItems("").isEmpty());
}

// The same surroundings with a refresh token already in the keyring, so makeAuth() yields a
// signed-in object and the tests can go straight to refreshing.
class GoogleTokenTest : public GoogleSignInTest {
protected:
    void SetUp() override
    {
        GoogleSignInTest::SetUp();
        secrets.items.insert({analyticssecrets::service(), analyticssecrets::refreshToken}, QStringLiteral("rt-stored"));
    }
    // Turns the callback of validAccessToken() into a plain return value. It works whether the
    // callback runs at once or later, and it hands out the failure when the caller passes a place
    // for it.
    std::optional<QString> token(GoogleAuth& a, bool force = false, AnalyticsFailure* failure = nullptr)
    {
        bool done = false;
        std::optional<QString> out;
        a.validAccessToken(force, [&](std::optional<QString> t, AnalyticsFailure f) {
            out = t;
            if (failure)
                *failure = f;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return out;
    }
};

TEST_F(GoogleTokenTest, StoredSignInAndTokenLifetime)
{
    // Installed before the auth object, so the token's age can be moved by hand from the start.
    VirtualScheduler::Installed clock;
    GoogleAuth& a = makeAuth();
    EXPECT_EQ(a.status(), GoogleAuth::Status::signedIn);   // from the keyring alone
    // A stored refresh token is enough to count as signed in. The first request waits until
    // someone asks for an access token.
    EXPECT_EQ(tokenRequests(), 0);
    EXPECT_EQ(token(a), std::optional<QString>(QStringLiteral("at-fresh")));
    const auto sent = form(tokens.requestsTo(QStringLiteral("/token")).first());
    EXPECT_EQ(sent.value(QStringLiteral("refresh_token")), QStringLiteral("rt-stored"));
    EXPECT_EQ(sent.value(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    // 121 s of life: with 61 s left it is used as it is, with 59 s left it is refreshed.
    clock.advance(60);
    token(a);
    EXPECT_EQ(tokenRequests(), 1);
    clock.advance(2);
    token(a);
    EXPECT_EQ(tokenRequests(), 2);
}

TEST_F(GoogleTokenTest, TwoCallersShareOneRefresh)
{
    GoogleAuth& a = makeAuth();
    int answered = 0;
    QStringList got;
    // Both calls are made before anything waits, so the second arrives while the first one's
    // refresh is still under way and has to join it.
    for (int i = 0; i < 2; ++i)
        a.validAccessToken(false, [&](std::optional<QString> t, AnalyticsFailure) {
            // A failure becomes an empty text, which then differs from the expected token in the
            // comparison below.
            got.append(t.value_or(QString()));
            ++answered;
        });
    ASSERT_TRUE(waitUntil([&] { return answered == 2; }));
    EXPECT_EQ(got, (QStringList{"at-fresh", "at-fresh"}));
    EXPECT_EQ(tokenRequests(), 1);
}

// An invalid grant means the stored refresh token is of no more use, so the object signs itself
// out and drops it.
TEST_F(GoogleTokenTest, RevokedGrantSignsOut)
{
    refreshAnswer = [](const StandInRequest&) { return HttpStandIn::json(400, R"({"error":"invalid_grant"})"); };
    GoogleAuth& a = makeAuth();
    AnalyticsFailure failure;
    EXPECT_FALSE(token(a, false, &failure));
    EXPECT_EQ(failure.kind, AnalyticsFailure::signedOut);
    EXPECT_EQ(userMessage(failure), QStringLiteral("Not signed in to Google"));
    EXPECT_EQ(a.status(), GoogleAuth::Status::signedOut);
    EXPECT_EQ(a.lastErrorText(), QStringLiteral("Google sign-in expired. Sign in again."));
    // The entry leaves the keyring some time after the status changes, hence the wait here and
    // none above.
    ASSERT_TRUE(waitUntil([&] { return !secrets.items.contains({analyticssecrets::service(), analyticssecrets::refreshToken}); }));
}

// A rejected client says nothing about the grant, so the sign-in is kept and works again once the
// credentials are right.
TEST_F(GoogleTokenTest, OtherRefreshFailuresKeepTheSignIn)
{
    refreshAnswer = [](const StandInRequest&) { return HttpStandIn::json(401, R"({"error":"invalid_client"})"); };
    GoogleAuth& a = makeAuth();
    AnalyticsFailure failure;
    EXPECT_FALSE(token(a, false, &failure));
    EXPECT_EQ(userMessage(failure), QStringLiteral("Google rejected the client ID or secret"));
    EXPECT_EQ(a.status(), GoogleAuth::Status::signedIn);
}

TEST_F(GoogleTokenTest, SignOutWhileOfflineStillSignsOut)
{
    // Starts from the current hosts, so that only the token host changes.
    AnalyticsEndpoints hosts = AnalyticsEndpoints::current();
    hosts.googleOAuth = QUrl(QStringLiteral("http://127.0.0.1:1"));   // nothing listens
    AnalyticsEndpoints::setForTesting(hosts);
    write(keys::googleAccountEmail, std::optional<QString>(QStringLiteral("me@example.org")));
    GoogleAuth& a = makeAuth();
    // The status and the stored address are checked right after the call, so signing out locally
    // must not wait for the network.
    a.signOut();
    EXPECT_EQ(a.status(), GoogleAuth::Status::signedOut);
    EXPECT_FALSE(read(keys::googleAccountEmail));
    ASSERT_TRUE(waitUntil([&] { return !secrets.items.contains({analyticssecrets::service(), analyticssecrets::refreshToken}); }));
}

// The limit is 300 seconds: still signing in after 299, over one second later.
TEST_F(GoogleSignInTest, TimeoutAndCancel)
{
    VirtualScheduler::Installed clock;
    GoogleAuth& a = makeAuth();
    a.signIn();
    clock.advance(299);
    EXPECT_EQ(a.status(), GoogleAuth::Status::signingIn);
    clock.advance(1);
    EXPECT_EQ(a.status(), GoogleAuth::Status::signedOut);
    EXPECT_EQ(a.lastErrorText(), QStringLiteral("Sign-in timed out"));

    // Starting again clears the timeout's error, so the check after the cancel cannot be met by an
    // old text.
    a.signIn();
    EXPECT_FALSE(a.lastError());
    a.cancelSignIn();
    EXPECT_EQ(a.status(), GoogleAuth::Status::signedOut);
    EXPECT_FALSE(a.lastError());   // a cancel is silent
    EXPECT_EQ(tokenRequests(), 0);
}

TEST_F(GoogleSignInTest, CredentialsAreTrimmedAndAChangeSignsOut)
{
    secrets.items.insert({analyticssecrets::service(), analyticssecrets::refreshToken}, QStringLiteral("rt-stored"));
    GoogleAuth& a = makeAuth();
    ASSERT_EQ(a.status(), GoogleAuth::Status::signedIn);
    // After trimming, both values equal what SetUp() stored, so nothing has changed and the
    // sign-in stays.
    a.setCredentials(QStringLiteral("  client-1.apps\n"), QStringLiteral("secret-1 "));
    EXPECT_EQ(a.status(), GoogleAuth::Status::signedIn);
    // The secret alone differs, and that is enough to end the sign-in.
    a.setCredentials(QStringLiteral("client-1.apps"), QStringLiteral("secret-2"));
    EXPECT_EQ(a.status(), GoogleAuth::Status::signedOut);
    // An empty client ID also removes the stored secret, even though a secret is passed along with
    // it.
    a.setCredentials(QString(), QStringLiteral("secret-2"));
    EXPECT_EQ(read(keys::googleClientID), QString());
    ASSERT_TRUE(waitUntil([&] { return !secrets.items.contains({analyticssecrets::service(), analyticssecrets::clientSecret}); }));
    a.signIn();
    EXPECT_EQ(a.status(), GoogleAuth::Status::signedOut);   // no client: nothing starts
    EXPECT_TRUE(browser.opened.isEmpty());
}

} // namespace

#include "analytics_signin_test.moc"
