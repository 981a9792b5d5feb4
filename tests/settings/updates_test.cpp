/*
 * Runs the update checker against a TLS server inside the test process and against addresses that
 * give no usable answer. FeedServer makes a certificate, listens, and answers a request with
 * either the body or the redirect a test has set. The helper check() starts one check and runs the
 * event loop until one of the updater's signals fills an Outcome. Server and updater share one
 * thread, so a wait has to keep events flowing or neither side moves. The automatic checks mix two
 * times: the schedule follows the fixture's clock, while the network traffic takes real time.
 */
#include "TestSupport.h"
#include "settings/CheckForUpdatesViewModel.h"
#include "settings/UpdateController.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include "support/QtWaits.h"

using namespace tindral;

namespace {

// A release feed on the loopback interface over TLS, with a certificate made for the test.
class FeedServer : public QObject {
public:
    // Has to succeed before url() is used, because the port is known only once the server listens.
    // It returns false when the tool or TLS is missing, when making the certificate fails, or when
    // listening fails; callers then skip their test instead of failing it.
    bool start()
    {
        if (QStandardPaths::findExecutable("openssl").isEmpty() || !QSslSocket::supportsSsl())
            return false;
        QProcess openssl;
        // The alternative name covers localhost, the host that url() uses, so host name
        // verification can pass. With -nodes the key is written without a passphrase, which lets
        // QSslKey below read it as it is.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                  "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                                  "-keyout", dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
        // A program that never started or ran past the minute gives false here, and one that ran
        // but reported an error is caught by its exit code.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return false;
        const auto certs = QSslCertificate::fromPath(dir.filePath("cert.pem"));
        QFile keyFile(dir.filePath("key.pem"));
        if (certs.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
            return false;
        // Kept because the certificate is self-signed: a test has to hand this very certificate to
        // its updater before the updater can accept the server.
        certificate = certs.first();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate);
        config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        // Set before listening, so that even the first connection finds the certificate and the
        // key.
        server.setSslConfiguration(config);
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Takes connections until the queue is empty, when nextPendingConnection() returns
            // null and the loop ends.
            while (auto* socket = qobject_cast<QSslSocket*>(server.nextPendingConnection())) {
                // The socket is also the context object, so the handler goes away together with
                // the socket it captured.
                connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces. They are gathered until the blank line that
                    // ends the headers; "GET /feed.json HTTP/1.1\r\n" alone is not answered yet.
                    // The buffer belongs to the server and not to a socket, so requests are
                    // expected one after another.
                    request += socket->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    // Counted before the answer is written, so a test that has seen the updater's
                    // result reads a count that includes this request.
                    ++requests;
                    request.clear();
                    if (!redirectTo.isEmpty()) {
                        socket->write("HTTP/1.1 302 Found\r\nLocation: " + redirectTo +
                                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        // Closing waits until the written bytes are sent, so the answer is not cut
                        // short.
                        socket->disconnectFromHost();
                        return;
                    }
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n");
                    // Without a length the client learns the size only by receiving the body until
                    // the connection closes, so a size limit has to be applied to the bytes as
                    // they come in.
                    if (!withoutLength)
                        socket->write("Content-Length: " + QByteArray::number(body.size()) + "\r\n");
                    socket->write("\r\n");
                    socket->write(body);
                    socket->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one and url() reads it back. Test runs side
        // by side do not compete for a fixed port.
        return server.listen(QHostAddress::LocalHost);
    }
    // Uses the name localhost, one of the names written into the certificate.
    QString url() const { return QStringLiteral("https://localhost:%1/feed.json").arg(server.serverPort()); }

    // Holds the key and the certificate, and is removed from disk together with this object.
    QTemporaryDir dir;
    QSslServer server;
    QSslCertificate certificate;
    QByteArray body;
    QByteArray request;
    // Leaves out the Content-Length header in the answers that follow.
    bool withoutLength = false;
    // While this is not empty, each request is answered with a redirect there and the body is not
    // sent.
    QByteArray redirectTo;
    int requests = 0;
};

// An empty kind means that no signal has come yet; check() waits on exactly that.
struct Outcome {
    QString kind;   // "found", "current", "failed"
    QString version;
};

// Turns the updater's signals into one value. The handlers are connected before the check starts,
// so an answer given during the call itself is not missed.
Outcome check(UpdateController& updater)
{
    Outcome out;
    QObject::connect(&updater, &UpdateController::updateFound, [&](const QString& v, const QUrl&) {
        out = {"found", v};
    });
    QObject::connect(&updater, &UpdateController::upToDate, [&] { out = {"current", {}}; });
    QObject::connect(&updater, &UpdateController::checkFailed, [&](const QString&) { out = {"failed", {}}; });
    updater.checkForUpdates();
    QElapsedTimer t;
    t.start();
    // Waits by processing events, since the server answers on this same thread. After 30 seconds
    // it gives up.
    while (out.kind.isEmpty() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A check that timed out gets a kind no test expects, so the comparison fails with a readable
    // word instead of an empty one.
    if (out.kind.isEmpty())
        out.kind = "no answer";
    return out;
}

class UpdatesTest : public test::ShellFixture {};

} // namespace

TEST_F(UpdatesTest, FeedAnswersAreComparedAndNothingElseIsFetched)
{
    FeedServer feed;
    if (!feed.start())
        GTEST_SKIP() << "needs openssl and TLS support";
    struct Case {
        const char* what;
        QByteArray body;
        bool withoutLength;
        const char* kind;
    };
    // Well-formed and newer than 1.2.0, so without the size limit it would count as "found". The
    // padding alone is 10 bytes over the limit, which leaves size as the reason for "failed".
    const QByteArray huge = "{\"version\": \"9.0\", \"url\": \"https://example.org/\", \"pad\": \"" +
                            QByteArray(UpdateController::kMaxFeedBytes + 10, 'x') + "\"}";
    // The first entry has to stay one that gives "found", because the untrusted-certificate check
    // at the end reuses its body. The rejected entries with a version carry a higher one than
    // 1.2.0, so a "current" result cannot hide a missing rejection.
    const std::vector<Case> cases{
        {"newer", R"({"version": "1.3.0", "url": "https://example.org/releases/1.3.0"})", false, "found"},
        {"same", R"({"version": "1.2.0", "url": "https://example.org/releases/1.2.0"})", false, "current"},
        {"older", R"({"version": "1.1.9", "url": "https://example.org/releases/1.1.9"})", false, "current"},
        {"garbage", "<html>not a feed</html>", false, "failed"},
        {"version that does not parse", R"({"version": "2.0-beta; rm -rf", "url": "https://example.org/"})", false,
         "failed"},
        {"page that is not https", R"({"version": "3.0", "url": "http://example.org/"})", false, "failed"},
        {"oversized", huge, false, "failed"},
        {"oversized without a length", huge, true, "failed"},
    };
    for (const Case& c : cases) {
        feed.body = c.body;
        feed.withoutLength = c.withoutLength;
        // A new updater for each case, so a version found by the case before cannot show up in
        // availableVersion().
        UpdateController updater(feed.url(), "1.2.0");
        // Without this the handshake would be refused, and the cases that expect "failed" would
        // pass without their body being read.
        updater.addTrustedCertificates({feed.certificate});
        ASSERT_TRUE(updater.canCheckForUpdates()) << c.what;
        const Outcome out = check(updater);
        EXPECT_EQ(out.kind, c.kind) << c.what << ": " << updater.statusText().toStdString();
        EXPECT_TRUE(updater.canCheckForUpdates()) << c.what;   // ready for the next check
        if (out.kind == "found") {
            EXPECT_EQ(out.version, "1.3.0");
            EXPECT_EQ(updater.availableVersion(), "1.3.0");
            EXPECT_EQ(updater.releasePage(), QUrl("https://example.org/releases/1.3.0"));
        } else {
            EXPECT_TRUE(updater.availableVersion().isEmpty()) << c.what;
        }
    }

    // A redirect to a less safe scheme is not followed.
    feed.redirectTo = "http://127.0.0.1:" + QByteArray::number(feed.server.serverPort()) + "/feed.json";
    {
        UpdateController updater(feed.url(), "1.2.0");
        updater.addTrustedCertificates({feed.certificate});
        const int before = feed.requests;
        EXPECT_EQ(check(updater).kind, "failed");
        // The one extra request shows that the updater did reach the server, so the failure comes
        // from the redirect and not from the connection.
        EXPECT_EQ(feed.requests, before + 1);
    }
    // Back to ordinary answers; otherwise the next check would fail because of the redirect and
    // say nothing about certificates.
    feed.redirectTo.clear();

    // A certificate nobody vouches for is refused.
    feed.body = cases.front().body;
    // Differs from the first case only in the missing addTrustedCertificates() call. That case
    // gave "found", so the certificate is what makes this one fail.
    UpdateController untrusting(feed.url(), "1.2.0");
    EXPECT_EQ(check(untrusting).kind, "failed");
}

TEST_F(UpdatesTest, TheCheckButtonFollowsTheUpdater)
{
    UpdateController unstarted(QString(), "1.0");
    EXPECT_FALSE(CheckForUpdatesViewModel(&unstarted).canCheckForUpdates());

    // Nothing listens on the discard port: the check fails at once.
    UpdateController updater("https://127.0.0.1:9/feed.json", "1.0");
    CheckForUpdatesViewModel button(&updater);
    EXPECT_TRUE(button.canCheckForUpdates());   // the updater's value from the start
    // Attached after the first value was read, so it counts just the changes the check causes.
    QSignalSpy changes(&button, &CheckForUpdatesViewModel::canCheckForUpdatesChanged);
    updater.checkForUpdates();
    // Read before the event loop runs again, while the failure has not been delivered yet.
    EXPECT_FALSE(button.canCheckForUpdates());   // while the check runs
    QTRY_VERIFY_WITH_TIMEOUT(button.canCheckForUpdates(), 30000);
    // One change when the check begins and one when it ends; a repeated signal for an unchanged
    // value would make the count higher.
    EXPECT_EQ(changes.count(), 2);

    // As a view makes it: no updater until one is set; any other object counts as none.
    CheckForUpdatesViewModel later;
    EXPECT_FALSE(later.canCheckForUpdates());
    later.setUpdater(&updater);
    EXPECT_TRUE(later.canCheckForUpdates());
    QObject other;
    // The setter accepts a plain QObject. One of another type replaces the updater set before with
    // null; it does not leave the old one in place.
    later.setUpdater(&other);
    EXPECT_EQ(later.updater(), nullptr);
    EXPECT_FALSE(later.canCheckForUpdates());
}

TEST_F(UpdatesTest, TheAboutPanesCheckButtonFollowsTheUpdater)
{
    UpdateController updater("https://127.0.0.1:9/feed.json", "1.0");
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Settings/AboutPane.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The updater is handed over as an initial property, so the pane's bindings see it from their
    // first evaluation. The pane is declared after the engine and the updater and is therefore
    // destroyed before both.
    std::unique_ptr<QObject> pane(
        component.createWithInitialProperties({{"updater", QVariant::fromValue<QObject*>(&updater)}}));
    ASSERT_TRUE(pane) << component.errorString().toStdString();
    auto* button = pane->findChild<QQuickItem*>("checkForUpdates");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    updater.checkForUpdates();
    EXPECT_FALSE(button->isEnabled());   // while the check runs
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 30000);
}

TEST_F(UpdatesTest, OnlyAnHttpsFeedIsUsed)
{
    // Each address breaks the rule in its own way: a plain http, ftp or file scheme, https without
    // a host, and text that is no address at all.
    for (const char* feed : {"http://127.0.0.1:9/feed.json", "ftp://example.org/feed", "file:///etc/passwd",
                             "https://", "not a url"}) {
        UpdateController updater(QString::fromUtf8(feed), "1.0");
        EXPECT_FALSE(updater.isStarted()) << feed;
        EXPECT_FALSE(updater.canCheckForUpdates()) << feed;
        EXPECT_FALSE(updater.unavailableReason().isEmpty()) << feed;
        updater.checkForUpdates();   // does nothing
        // An empty status shows that the call did not even begin a check, since no failure was
        // reported either.
        EXPECT_TRUE(updater.statusText().isEmpty()) << feed;
    }
    // An empty address gets a reason of its own, saying that there is no feed.
    UpdateController none(QString(), "1.0");
    EXPECT_TRUE(none.unavailableReason().contains("no release feed"));
}

TEST_F(UpdatesTest, VersionsAndSwitches)
{
    for (const char* v : {"1", "1.2", "1.2.3", "10.0.1"})
        EXPECT_TRUE(UpdateController::isVersion(v)) << v;
    // Each of these breaks the form of digit groups joined by single dots, for example with a
    // prefix, a suffix, an empty group as in "1..2", or a leading space.
    for (const char* v : {"", "v1.2", "1.2-beta", "1..2", "1.2.", " 1.2", "abc"})
        EXPECT_FALSE(UpdateController::isVersion(v)) << v;

    UpdateController updater(QString(), "1.0");
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_FALSE(updater.automaticallyDownloadsUpdates());
    // Both switches are moved away from their defaults, so the second controller cannot pass by
    // merely returning defaults.
    updater.setAutomaticallyDownloadsUpdates(true);
    updater.setAutomaticallyChecksForUpdates(false);
    // Stored, and read back by another controller.
    UpdateController other(QString(), "1.0");
    EXPECT_FALSE(other.automaticallyChecksForUpdates());
    EXPECT_TRUE(other.automaticallyDownloadsUpdates());
}

TEST_F(UpdatesTest, AutomaticChecksRunAMinuteAfterStartThenDailyWhileTheSwitchIsOn)
{
    FeedServer feed;
    if (!feed.start())
        GTEST_SKIP() << "needs openssl and TLS support";
    feed.body = R"({"version": "1.3.0", "url": "https://example.org/releases/1.3.0"})";
    UpdateController updater(feed.url(), "1.2.0");
    updater.addTrustedCertificates({feed.certificate});
    ASSERT_TRUE(updater.automaticallyChecksForUpdates());
    QSignalSpy found(&updater, &UpdateController::updateFound);
    // The fixture's clock only makes a check due; the answer still travels over a real socket.
    // This runs the event loop until the n-th answer is in, for at most 20 seconds.
    auto answered = [&](int n) { return QTest::qWaitFor([&] { return found.count() == n; }, 20000); };

    // Stops one step short of the delay; the single step that follows makes the check due.
    clock.advance(UpdateController::kFirstAutomaticCheckDelay - 1);
    EXPECT_EQ(feed.requests, 0);
    clock.advance(1);
    ASSERT_TRUE(answered(1)) << updater.statusText().toStdString();
    EXPECT_EQ(feed.requests, 1);
    EXPECT_EQ(updater.availableVersion(), "1.3.0");

    clock.advance(UpdateController::kAutomaticCheckInterval - 1);
    EXPECT_EQ(feed.requests, 1);
    // Together with the step before, this ends 60 past the full interval, so the second check may
    // come slightly later than the interval itself.
    clock.advance(61);
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(feed.requests, 2);

    // Turned off (from any controller: the stored preference), nothing more is asked for.
    UpdateController(QString(), "1.2.0").setAutomaticallyChecksForUpdates(false);
    // Three whole intervals pass, so a daily timer that ignored the switch would have sent further
    // requests.
    clock.advance(UpdateController::kAutomaticCheckInterval * 3);
    EXPECT_EQ(feed.requests, 2);
    // On again: a minute later, then daily.
    updater.setAutomaticallyChecksForUpdates(true);
    clock.advance(UpdateController::kFirstAutomaticCheckDelay);
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(feed.requests, 3);

    // Without a feed nothing is ever asked for.
    UpdateController none(QString(), "1.2.0");
    QSignalSpy noneStatus(&none, &UpdateController::statusChanged);
    clock.advance(UpdateController::kAutomaticCheckInterval * 2);
    // A check that was attempted and failed would have changed the status, so a count of zero
    // shows that none was begun.
    EXPECT_EQ(noneStatus.count(), 0);
}
