#include "TestSupport.h"

#include "shell/AppIcons.h"
#include "shell/AppleScriptHelper.h"
#include "shell/ArtworkService.h"
#include "shell/ShellSettings.h"
#include "shell/SoundPlayer.h"
#include "platform/TypedSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace tindral;

namespace {

// Processes events in slices of up to 20 ms until done() holds or ms of real time have passed.
// done() is evaluated once more at the end, so a condition met by the last slice still counts.
// Moving the fixture's clock does not shorten this limit.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A tiny HTTP server on 127.0.0.1: "/art.png" answers 200, "/silent" never answers, anything
// else 404 with an HTML body.
class TinyServer : public QObject {
public:
    TinyServer()
    {
        // No port is given, so the system picks a free one and url() reads it back. Concurrent
        // test runs therefore cannot collide on a port.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the loop drains
            // them until null comes back.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++connections;
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    // Peeking leaves the bytes in the buffer. A request that arrives in pieces is
                    // then judged as a whole on the next readyRead, once its blank line is there.
                    const QByteArray request = s->peek(s->bytesAvailable());
                    if (!request.startsWith("GET ")) {   // e.g. a TLS handshake
                        s->abort();
                        return;
                    }
                    if (!request.contains("\r\n\r\n"))
                        return;
                    // Only a complete request is consumed, which keeps a later readyRead from
                    // answering it a second time.
                    s->readAll();
                    // The request line splits at spaces: "GET /art.png HTTP/1.1" gives "/art.png"
                    // at index 1.
                    const QByteArray path = request.split(' ').value(1);
                    if (path == "/silent")
                        return;
                    const bool found = path == "/art.png";
                    const QByteArray body = found ? QByteArray("PNGBYTES") : QByteArray("<html>Not Found</html>");
                    // The cookie is sent with both the 200 and the 404, so a test can check that
                    // the client keeps none.
                    s->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                             QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                             "\r\nSet-Cookie: id=1\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
                    // Unlike abort(), this closes only after the pending bytes are written, so the
                    // body is not cut off.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url(const QString& path, const QString& scheme = "http") const
    {
        return QUrl(scheme + "://127.0.0.1:" + QString::number(server.serverPort()) + path);
    }
    QTcpServer server;
    // Counts accepted TCP connections before any request is read, so a failed TLS handshake is
    // included.
    int connections = 0;
};

class UtilitiesTest : public test::ShellFixture {
protected:
    // Turns the callback into a return value. If nothing arrives within five seconds the optional
    // stays empty, which is why callers assert on it before dereferencing.
    std::optional<ImageFetchResult> fetch(ImageService& service, const QUrl& url)
    {
        std::optional<ImageFetchResult> result;
        service.fetchImage(url, &context, [&](const ImageFetchResult& r) { result = r; });
        EXPECT_FALSE(result.has_value()) << "the result never arrives inside the call";
        waitFor([&] { return result.has_value(); });
        return result;
    }
    QTemporaryDir cacheDir;
    QObject context;
};

} // namespace

TEST_F(UtilitiesTest, ArtworkDownloadsOnlyOverHttpAndTreatsErrorStatusesAsFailures)
{
    TinyServer server;
    ImageService service(ImageService::Options{cacheDir.path()});

    auto ok = fetch(service, server.url("/art.png"));
    ASSERT_TRUE(ok && ok->ok());
    EXPECT_EQ(ok->data, "PNGBYTES");

    auto missing = fetch(service, server.url("/nothing.png"));
    ASSERT_TRUE(missing && missing->error);
    EXPECT_EQ(missing->error->code, ImageFetchError::Code::badServerResponse);
    EXPECT_EQ(missing->error->httpStatus, 404);
    EXPECT_TRUE(missing->data.isEmpty());

    // Upper-case schemes are schemes too: the request goes out (TLS then fails on this server).
    const int before = service.requestCount();
    // The handshake does not begin with "GET ", so the server aborts it. The error must then be
    // something other than unsupportedURL, and the request count must still rise by one.
    auto https = fetch(service, server.url("/art.png", "HTTPS"));
    ASSERT_TRUE(https && https->error);
    EXPECT_NE(https->error->code, ImageFetchError::Code::unsupportedURL);
    EXPECT_EQ(service.requestCount(), before + 1);

    // Taken after the HTTPS attempt, so that its connection is not mistaken for one made by the
    // refused URLs below.
    const int connections = server.connections;
    for (const QUrl& url : {QUrl("file:///etc/passwd"), QUrl("data:image/png;base64,AAAA"), QUrl("ftp://127.0.0.1/a"),
                            QUrl("no-scheme")}) {
        auto refused = fetch(service, url);
        ASSERT_TRUE(refused && refused->error) << url.toString().toStdString();
        EXPECT_EQ(refused->error->code, ImageFetchError::Code::unsupportedURL);
    }
    // The four refused URLs added neither a request nor a connection: they were turned down before
    // reaching the network.
    EXPECT_EQ(service.requestCount(), before + 1);
    EXPECT_EQ(server.connections, connections);
    EXPECT_TRUE(service.network()->cookieJar()->cookiesForUrl(server.url("/")).isEmpty());
}

TEST_F(UtilitiesTest, ArtworkDownloadGivesUpAfterThirtySeconds)
{
    TinyServer server;
    ImageService service(ImageService::Options{cacheDir.path()});
    std::optional<ImageFetchResult> result;
    service.fetchImage(server.url("/silent"), &context, [&](const ImageFetchResult& r) { result = r; });
    // The request has to be under way before the clock moves, or the 30 seconds would not be
    // measured against a waiting download.
    ASSERT_TRUE(waitFor([&] { return server.connections == 1; }));
    clock.advance(29);
    // The condition never holds, so this simply runs events for 100 ms and gives a timeout that
    // fired too early the chance to show up.
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(result.has_value());
    // 29 + 1 reaches exactly 30 seconds, so the limit itself already counts as expired.
    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->code, ImageFetchError::Code::timedOut);
}

TEST_F(UtilitiesTest, LegacyUrlCacheIsClearedOnce)
{
    int clears = 0;
    ImageService::Options options{cacheDir.path()};
    options.clearLegacyCache = [&] { ++clears; };
    ImageService first(options);
    // Built from the same options, yet it must not clear again: the fact that it was done is kept
    // in the settings, not in the service object.
    ImageService second(options);
    EXPECT_EQ(clears, 1);
    EXPECT_TRUE(read(keys::didClearLegacyURLCache_v1));
}

TEST_F(UtilitiesTest, MissingSoundIsALoggedNoOp)
{
    EXPECT_TRUE(AudioPlayer::resourceUrl("no-such-sound", "m4a").isEmpty());
    // A name that climbs out of the sound directory resolves to an empty URL, just like an absent
    // one.
    EXPECT_TRUE(AudioPlayer::resourceUrl("../../etc/passwd", "").isEmpty());
    AudioPlayer::play("no-such-sound", "m4a");
    EXPECT_TRUE(diagnostics.contains("⚠️ Sound not found: no-such-sound.m4a"));
}

TEST_F(UtilitiesTest, AppIconsByDesktopEntry)
{
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    ASSERT_TRUE(QDir().mkpath(apps + "/vendor"));
    QTemporaryDir iconDir;
    const QString iconPath = iconDir.filePath("tool.png");
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(iconPath));
    auto writeEntry = [](const QString& path, const QByteArray& body) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    };
    // The localized Icon[de] and the Icon in [Other] are decoys. Only the plain Icon key inside
    // [Desktop Entry] names the image saved above.
    writeEntry(apps + "/org.example.Tool.desktop",
               "[Desktop Entry]\nName=Tool\nIcon[de]=nothing\nIcon=" + iconPath.toUtf8() + "\n[Other]\nIcon=wrong\n");
    writeEntry(apps + "/vendor/player.desktop", "[Desktop Entry]\nName=Player\nIcon=" + iconPath.toUtf8() + "\n");
    writeEntry(apps + "/gone.desktop", "[Desktop Entry]\nName=Gone\nHidden=true\n");

    EXPECT_FALSE(appIcon("org.example.Tool")->isNull());
    EXPECT_EQ(desktopEntryPath("org.example.Tool.desktop"), apps + "/org.example.Tool.desktop");
    // A dash in the id stands for a subdirectory, so "vendor-player" finds vendor/player.desktop.
    EXPECT_EQ(desktopEntryPath("vendor-player"), apps + "/vendor/player.desktop");
    // Covers an id that was never installed, an entry marked Hidden, and a path that leaves the
    // directory and comes back to a real entry.
    for (const char* missing : {"not.installed", "gone", "../applications/org.example.Tool", ""})
        EXPECT_FALSE(appIcon(missing).has_value()) << missing;
    // QIcon has no equality operator, so the generic fallback is recognized by its name.
    EXPECT_EQ(appIconImage("not.installed").name(), genericApplicationIcon().name());
}

TEST_F(UtilitiesTest, ScriptsFailWithTheScriptingErrorOnLinux)
{
    QList<ScriptOutcome> outcomes;
    AppleScriptHelper::execute("tell application \"Music\" to playpause", &context,
                               [&](const ScriptOutcome& o) { outcomes << o; });
    AppleScriptHelper::execute("return 1", &context, [&](const ScriptOutcome& o) { outcomes << o; });
    // Both calls have returned by now, so an empty list shows that even an immediate failure is
    // delivered later, from the event loop.
    EXPECT_TRUE(outcomes.isEmpty());
    ASSERT_TRUE(waitFor([&] { return outcomes.size() == 2; }));
    for (const ScriptOutcome& o : outcomes) {
        ASSERT_TRUE(o.error);
        EXPECT_EQ(o.error->domain, "AppleScriptError");
        EXPECT_EQ(o.error->code, 1);
        EXPECT_EQ(o.error->localizedDescription(), UnavailableScriptRunner::unavailableMessage);
    }
}
