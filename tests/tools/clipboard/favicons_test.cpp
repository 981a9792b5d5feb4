/*
 * Tests ClipFavicons at two levels: its static rules on fixed inputs, and whole fetches against a
 * small HTTP server on the loopback. The server logs each request path, so tests can assert the
 * order of attempts and also that nothing was asked. Fetching is asynchronous: icon() returns a
 * null image at first, and the tests run the event loop until an icon appears or the server falls
 * quiet. Since the real filters refuse the loopback, make() swaps in filters that admit it.
 */
#include "TestSupport.h"

#include "tools/clipboard/ClipFavicons.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest/QTest>

namespace tindral::test {

namespace {

QByteArray encodedImage(int w, const char* format, QColor color = Qt::green)
{
    QImage image(w, w, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return bytes;
}

// An ICO file holding one frame per width, joined from Qt's single-frame files.
QByteArray icoWithFrames(const QList<int>& widths)
{
    QList<QByteArray> singles;
    for (int w : widths)
        singles << encodedImage(w, "ICO");
    // The header is six bytes: a zero word, type 1 for icons, and the number of frames.
    QByteArray header(6, '\0');
    qToLittleEndian<quint16>(1, header.data() + 2);
    qToLittleEndian<quint16>(quint16(singles.size()), header.data() + 4);
    QByteArray directory, data;
    // Frame data starts after the header and one 16-byte entry per frame. Three frames give 6 +
    // 48, so the first one begins at byte 54.
    quint32 offset = 6 + 16 * quint32(singles.size());
    for (const QByteArray& one : singles) {
        QByteArray entry = one.mid(6, 16);
        // Bytes 12 to 15 of an entry say where its frame starts. That value locates the frame in
        // the single file, and is then replaced by the frame's place in the joined one; the rest
        // of the entry stays valid.
        const QByteArray body = one.mid(qFromLittleEndian<quint32>(one.constData() + 6 + 12));
        qToLittleEndian<quint32>(offset, entry.data() + 12);
        directory += entry;
        data += body;
        offset += quint32(body.size());
    }
    return header + directory + data;
}

struct Route {
    QByteArray status = "200 OK";
    QByteArray body;
    // Pasted into the response as it stands, so every header given here must end in CRLF.
    QByteArray extraHeaders;
};

// An HTTP server on the loopback: routes by path, everything else 404; logs request paths.
class IconServer : public QObject {
public:
    IconServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // Without a port given, the system picks a free one, which url() then reports.
        m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    quint16 port() const { return m_server.serverPort(); }
    QHash<QString, Route> routes;
    QStringList log;
    QStringList hosts;   // the Host header of each request

private:
    void serve(QTcpSocket* socket)
    {
        // Held by the readyRead handler, so the buffer lives as long as the socket's connection
        // does.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A request may arrive in pieces; nothing is answered until the blank line that ends
            // its headers.
            if (!buffer->contains("\r\n\r\n"))
                return;
            // The request line reads like "GET /touch.png HTTP/1.1", so the second piece between
            // spaces is the path, with any query.
            const QString path = QString::fromLatin1(buffer->split(' ').value(1));
            log << path;
            for (const QByteArray& line : buffer->split('\n')) {
                if (line.toLower().startsWith("host:"))
                    hosts << QString::fromLatin1(line.mid(5).trimmed());
            }
            Route route = routes.value(path, Route{"404 Not Found", "missing", {}});
            // The length comes from the body itself, and the connection is closed after each
            // answer, so every request arrives on a socket of its own.
            socket->write("HTTP/1.1 " + route.status + "\r\nContent-Length: " + QByteArray::number(route.body.size()) +
                          "\r\n" + route.extraHeaders + "Connection: close\r\n\r\n" + route.body);
            // Closes only after the written bytes have been sent.
            socket->disconnectFromHost();
        });
    }
    QTcpServer m_server;
};

} // namespace

class ClipFaviconsTest : public ::testing::Test {
protected:
    // All instances made in one test share the same icon folder, so a second one stands for a
    // later run of the program.
    std::unique_ptr<ClipFavicons> make()
    {
        auto f = std::make_unique<ClipFavicons>(dir.filePath(QStringLiteral("Favicons")));
        f->setHostFilter([](const QString& host) { return host == QLatin1String("127.0.0.1"); });
        f->setAddressFilter([](const QHostAddress& address) { return address.isLoopback(); });
        return f;
    }
    bool waitForIcon(ClipFavicons& f, const QUrl& url)
    {
        // The polling call to icon() is also what starts the fetch, so a test need not ask
        // beforehand.
        return QTest::qWaitFor([&] { return !f.icon(url).isNull(); }, 10000);
    }
    // Waits until the server has been quiet for a moment after the fetch ends.
    void settle(int requests)
    {
        QTest::qWaitFor([&] { return server.log.size() >= requests; }, 10000);
        // The extra wait gives a surplus request time to reach the log, so a later check of the
        // log catches too many requests as well as too few.
        QTest::qWait(200);
    }
    QTemporaryDir dir;
    IconServer server;
};

TEST(ClipFaviconsScan, ScoresFromAPage)
{
    const QByteArray page = R"(<html><head>
        <link rel="apple-touch-icon" href="/touch.png">
        <link rel="apple-touch-icon" sizes="152x152" href="/touch152.png">
        <LINK REL="icon" sizes="16x16 32x32" href="/small.ico">
        <link rel="icon" sizes="any" href="/any.png">
        <link rel="icon" href="/logo.svg">
        <link rel="icon" type="image/svg+xml" href="/vector">
        <link rel="mask-icon" href="/mask.svg">
        <link rel='Shortcut Icon' href='fav.gif'>
        <link rel="stylesheet" href="/s.css">
        <link href="/norel.png">
        </head></html>)";
    const QUrl base(QStringLiteral("https://example.org/dir/"));
    // Results follow the page's order. An apple-touch icon without sizes counts as 180, a list of
    // sizes counts by its first entry (16x16 32x32 gives 16), and "any" or no size gives 16. An
    // SVG, known by suffix or by type, gives 48. Mask icons, stylesheets and links without a rel
    // are left out, and fav.gif is resolved against /dir/.
    const QList<ClipFavicons::Candidate> expected{
        {QUrl("https://example.org/touch.png"), 180},   {QUrl("https://example.org/touch152.png"), 152},
        {QUrl("https://example.org/small.ico"), 16},    {QUrl("https://example.org/any.png"), 16},
        {QUrl("https://example.org/logo.svg"), 48},     {QUrl("https://example.org/vector"), 48},
        {QUrl("https://example.org/dir/fav.gif"), 16},
    };
    EXPECT_EQ(ClipFavicons::parseIconLinks(page, base), expected);
}

TEST(ClipFaviconsScan, LinksBeyondTheFirst256KiBAreNotSeen)
{
    // The spaces use up the whole allowance, so the link begins at the first byte past it.
    QByteArray page(ClipFavicons::maxPageBytes, ' ');
    page += "<link rel=\"icon\" href=\"/late.png\">";
    EXPECT_TRUE(ClipFavicons::parseIconLinks(page, QUrl("https://a.b/")).isEmpty());
}

TEST(ClipFaviconsScan, OrderWithTheFixedPaths)
{
    const QUrl page(QStringLiteral("https://example.org/"));
    const QList<ClipFavicons::Candidate> fromPage{{QUrl("https://example.org/apple-touch-icon.png"), 180},
                                                  {QUrl("https://example.org/i32.png"), 32}};
    // The two fixed paths join the page's links. The apple-touch path is already there and is not
    // repeated, and at the equal score of 32 the page's own icon stays ahead of /favicon.ico.
    const QList<ClipFavicons::Candidate> expected{{QUrl("https://example.org/apple-touch-icon.png"), 180},
                                                  {QUrl("https://example.org/i32.png"), 32},
                                                  {QUrl("https://example.org/favicon.ico"), 32}};
    EXPECT_EQ(ClipFavicons::orderedCandidates(fromPage, page), expected);
}

TEST(ClipFaviconsScan, OnlyPublicWebHosts)
{
    struct Case {
        const char* host;
        bool allowed;
    };
    // Address literals, names without a dot and .local names are all refused, whether or not they
    // would resolve.
    for (const Case& c : {Case{"example.org", true}, Case{"sub.example.co.uk", true}, Case{"127.0.0.1", false},
                          Case{"10.0.0.1", false}, Case{"192.168.1.2", false}, Case{"169.254.1.1", false},
                          Case{"::1", false}, Case{"fe80::1", false}, Case{"localhost", false},
                          Case{"printer.local", false}, Case{"intranet", false}, Case{"", false}})
        EXPECT_EQ(ClipFavicons::isPublicWebHost(QString::fromLatin1(c.host)), c.allowed) << c.host;
    // This instance keeps its default filters. The first three addresses are refused for their
    // scheme, as only the last is a web address.
    ClipFavicons f(QDir::tempPath() + QStringLiteral("/tindral-favicons-check"));
    EXPECT_FALSE(f.mayFetch(QUrl("file:///etc/hostname")));
    EXPECT_FALSE(f.mayFetch(QUrl("qrc:/x.png")));
    EXPECT_FALSE(f.mayFetch(QUrl("data:image/png;base64,AAAA")));
    EXPECT_TRUE(f.mayFetch(QUrl("https://example.org/x.png")));
}

TEST(ClipFaviconsScan, OnlyPublicAddresses)
{
    struct Case {
        const char* address;
        bool allowed;
    };
    for (const Case& c : {Case{"93.184.216.34", true}, Case{"8.8.8.8", true}, Case{"2606:2800:220:1::1", true},
                          Case{"127.0.0.1", false}, Case{"127.8.9.10", false}, Case{"10.0.0.1", false},
                          Case{"172.16.5.4", false}, Case{"172.31.255.255", false}, Case{"172.32.0.1", true},
                          Case{"192.168.1.1", false}, Case{"100.64.0.1", false}, Case{"169.254.169.254", false},
                          Case{"0.0.0.0", false}, Case{"224.0.0.1", false}, Case{"255.255.255.255", false},
                          Case{"::", false}, Case{"::1", false}, Case{"fe80::1", false}, Case{"fd00::1", false},
                          Case{"fc00::1", false}, Case{"fec0::1", false}, Case{"ff02::1", false},
                          Case{"::ffff:127.0.0.1", false}, Case{"::ffff:10.0.0.1", false},
                          Case{"::ffff:93.184.216.34", true}, Case{"::127.0.0.1", false},
                          Case{"64:ff9b::a00:1", false}, Case{"2002:a00:1::1", false}}) {
        const QHostAddress address(QString::fromLatin1(c.address));
        // A mistyped entry would parse to a null address, which is refused anyway, and so would
        // pass as a false case unnoticed.
        ASSERT_FALSE(address.isNull()) << c.address;
        EXPECT_EQ(ClipFavicons::isPublicAddress(address), c.allowed) << c.address;
    }
    EXPECT_FALSE(ClipFavicons::isPublicAddress(QHostAddress()));
}

// A public name that resolves to this machine or the local network is never asked; the
// check is on the address the connection then goes to.
TEST_F(ClipFaviconsTest, NamesResolvingToPrivateAddressesAreNeverAsked)
{
    auto f = std::make_unique<ClipFavicons>(dir.filePath(QStringLiteral("Favicons")));   // the real filters
    QString answer;
    QStringList asked;
    f->setResolver([&](const QString& host, QObject* context, std::function<void(QList<QHostAddress>)> done) {
        asked << host;
        // The answer is copied now and delivered through the event loop, like a real lookup, so
        // the callback never runs inside the call that asked. Nothing is delivered if the context
        // object is gone by then.
        QMetaObject::invokeMethod(context, [done, answer] { done({QHostAddress(answer)}); }, Qt::QueuedConnection);
    });
    for (const char* refused : {"127.0.0.1", "10.0.0.1", "::ffff:192.168.0.7"}) {
        answer = QString::fromLatin1(refused);
        // The outer optional tells whether the callback has run, the inner one whether an address
        // was permitted.
        std::optional<std::optional<QHostAddress>> permitted;
        f->resolvePermittedAddress(QStringLiteral("icons.example.org"), [&](std::optional<QHostAddress> a) { permitted = a; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return permitted.has_value(); }, 5000)) << refused;
        EXPECT_FALSE(permitted->has_value()) << refused;
    }
    answer = QStringLiteral("93.184.216.34");
    std::optional<std::optional<QHostAddress>> permitted;
    f->resolvePermittedAddress(QStringLiteral("icons.example.org"), [&](std::optional<QHostAddress> a) { permitted = a; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return permitted.has_value(); }, 5000));
    EXPECT_EQ(permitted->value_or(QHostAddress()), QHostAddress(answer));

    // A link whose name answers with the loopback: the page and both fixed icon paths are
    // each resolved, none fetched.
    answer = QStringLiteral("127.0.0.1");
    asked.clear();
    // The link carries the test server's port, so a connection made in spite of the refusal would
    // show up in its log.
    f->icon(QUrl(QStringLiteral("http://icons.example.org:%1/page").arg(server.port())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() >= 3; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(asked, QStringList(3, QStringLiteral("icons.example.org")));
    EXPECT_EQ(f->requestCount(), 0);
    EXPECT_TRUE(server.log.isEmpty());
}

// The connection goes to the address that was checked, the name travels in the Host header.
TEST_F(ClipFaviconsTest, ConnectsToTheCheckedAddressUnderTheName)
{
    server.routes["/favicon.ico"] = Route{"200 OK", encodedImage(16, "PNG"), {}};
    auto f = make();
    // The name must pass the real host rule here, while the address filter from make() still
    // admits the loopback alone.
    f->setHostFilter(&ClipFavicons::isPublicWebHost);
    f->setResolver([](const QString&, QObject* context, std::function<void(QList<QHostAddress>)> done) {
        // The first address is refused by the filter and the second admitted, so an icon can
        // arrive only if the connection uses the permitted address and not simply the first.
        QMetaObject::invokeMethod(context, [done] { done({QHostAddress(QStringLiteral("10.1.2.3")), QHostAddress::LocalHost}); },
                                  Qt::QueuedConnection);
    });
    const QUrl link(QStringLiteral("http://icons.example.org:%1/").arg(server.port()));
    ASSERT_TRUE(waitForIcon(*f, link));
    EXPECT_EQ(f->icon(link).width(), 16);
    ASSERT_FALSE(server.hosts.isEmpty());
    for (const QString& host : server.hosts)
        EXPECT_EQ(host, QStringLiteral("icons.example.org:%1").arg(server.port()));
}

TEST(ClipFaviconsScan, WidestIcoFrameAndSvg)
{
    // The widest frame sits in the middle, so taking the first or the last would fail.
    const QImage widest = ClipFavicons::widestFrame(icoWithFrames({16, 48, 32}));
    EXPECT_EQ(widest.width(), 48);
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="red"/></svg>)";
    EXPECT_FALSE(ClipFavicons::widestFrame(svg).isNull());
    EXPECT_TRUE(ClipFavicons::widestFrame("not a picture").isNull());
}

TEST_F(ClipFaviconsTest, FetchesBestFirstOncePerHostAndKeepsADiskCopy)
{
    // The touch icon is linked but has no route, so it answers 404 and the search has to move on.
    server.routes["/"] = Route{"200 OK",
                               "<link rel=\"apple-touch-icon\" href=\"/touch.png\"><link rel=\"icon\" "
                               "sizes=\"32x32\" href=\"/i32.png\"><link rel=\"icon\" href=\"file:///etc/passwd\">",
                               {}};
    server.routes["/i32.png"] = Route{"200 OK", encodedImage(32, "PNG"), {}};
    auto f = make();
    // The link has a deeper path and a query, yet the first request logged is "/": the page read
    // for icons is the host's root.
    const QUrl link = server.url(QStringLiteral("/some/page?q=1"));
    EXPECT_TRUE(f->icon(link).isNull());
    EXPECT_TRUE(f->icon(link).isNull());   // a second ask starts nothing
    ASSERT_TRUE(waitForIcon(*f, link));
    // The page's apple-touch link and the fixed one (both 180), then the 32 by 32 icon.
    EXPECT_EQ(server.log, (QStringList{"/", "/touch.png", "/apple-touch-icon.png", "/i32.png"}));
    EXPECT_EQ(f->icon(link).width(), 32);
    EXPECT_TRUE(QFile::exists(f->filePath(QStringLiteral("127.0.0.1"))));

    // A new instance (a later run) reads the disk copy and asks nothing.
    server.log.clear();
    auto again = make();
    // No event loop runs between the two calls, so the icon must have been read from disk by the
    // time the second one returns.
    again->icon(link);
    EXPECT_FALSE(again->icon(link).isNull());
    QTest::qWait(100);
    EXPECT_TRUE(server.log.isEmpty());
}

TEST_F(ClipFaviconsTest, A404PageTriesTheFixedPathsAndFailsOnce)
{
    auto f = make();
    const QUrl link = server.url();
    f->icon(link);
    settle(3);
    EXPECT_EQ(server.log, (QStringList{"/", "/apple-touch-icon.png", "/favicon.ico"}));
    // Everything failed: no icon and no second try this run.
    server.routes["/favicon.ico"] = Route{"200 OK", icoWithFrames({16, 64}), {}};
    EXPECT_TRUE(f->icon(link).isNull());
    QTest::qWait(100);
    EXPECT_EQ(server.log.size(), 3);
}

TEST_F(ClipFaviconsTest, WidestFrameOfAFetchedIco)
{
    server.routes["/favicon.ico"] = Route{"200 OK", icoWithFrames({16, 64, 32}), {}};
    auto f = make();
    const QUrl link = server.url();
    ASSERT_TRUE(waitForIcon(*f, link));
    EXPECT_EQ(f->icon(link).width(), 64);
}

TEST_F(ClipFaviconsTest, RedirectElsewhereIsRefused)
{
    server.routes["/apple-touch-icon.png"] =
        Route{"302 Found", {}, "Location: http://localhost:1/evil.png\r\n"};
    server.routes["/favicon.ico"] = Route{"200 OK", encodedImage(16, "PNG"), {}};
    auto f = make();
    const QUrl link = server.url();
    ASSERT_TRUE(waitForIcon(*f, link));
    EXPECT_EQ(f->icon(link).width(), 16);
}

TEST_F(ClipFaviconsTest, OversizedIconIsNotTaken)
{
    QByteArray huge = encodedImage(16, "PNG");
    // The picture is valid at its start, but the padding takes the body over the limit. The widths
    // differ, 16 against 24, so the result shows which of the two was taken.
    huge.append(QByteArray(ClipFavicons::maxIconBytes, '\0'));
    server.routes["/apple-touch-icon.png"] = Route{"200 OK", huge, {}};
    server.routes["/favicon.ico"] = Route{"200 OK", encodedImage(24, "PNG"), {}};
    auto f = make();
    const QUrl link = server.url();
    ASSERT_TRUE(waitForIcon(*f, link));
    EXPECT_EQ(f->icon(link).width(), 24);
}

TEST_F(ClipFaviconsTest, PrivateHostsAreNeverAsked)
{
    auto f = std::make_unique<ClipFavicons>(dir.filePath(QStringLiteral("Favicons")));   // the real filter
    // The server's address is a loopback literal, which the default filters refuse. Both the
    // server's log and the instance's own count must show that no request was made.
    f->icon(server.url());
    QTest::qWait(200);
    EXPECT_TRUE(server.log.isEmpty());
    EXPECT_EQ(f->requestCount(), 0);
}

} // namespace tindral::test
