#include "FakeMprisPlayer.h"
#include "PrivateSessionBus.h"
#include "TestSupport.h"

#include "media/ArtworkDecoding.h"
#include "media/ArtworkLoader.h"
#include "media/MprisSourceController.h"
#include "media/MusicManager.h"
#include "media/NowPlayingController.h"
#include "platform/MediaPlayerBus.h"
#include "shell/VessaViewCoordinator.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <sys/stat.h>

using namespace tindral;

namespace {

QByteArray png(const QColor& color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Kilobytes of a /proc/self/status field ("VmRSS", "VmHWM").
qint64 statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// An HTTP server on the loopback, on a thread of its own, whose replies never end: a 200
// header without a length, then 256 KiB at a time for as long as the client reads.
class EndlessServer : public QThread {
public:
    ~EndlessServer() override
    {
        quit();
        wait();
    }
    quint16 startServing()
    {
        start();
        m_ready.acquire();
        return m_port;
    }
    std::atomic<qint64> bytesSent{0};
    std::atomic<int> connections{0};
    std::atomic<int> closedByClient{0};

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        const QByteArray chunk(256 * 1024, 'x');
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                auto started = std::make_shared<bool>(false);
                const auto feed = [this, socket, chunk] {
                    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1024 * 1024) {
                        socket->write(chunk);
                        bytesSent += chunk.size();
                    }
                };
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, started, feed] {
                    socket->readAll();
                    if (*started)
                        return;
                    *started = true;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
                    feed();
                });
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [started, feed] {
                    if (*started)
                        feed();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    ++closedByClient;
                    socket->deleteLater();
                });
            }
        });
        m_ready.release();
        exec();
    }

private:
    QSemaphore m_ready;
    quint16 m_port = 0;
};

// Nanoseconds this thread has spent ready to run but waiting for a processor (0 where the
// kernel does not say).
qint64 runQueueWaitNs()
{
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLongLong();
}

// A timer on the main thread that notes how late it runs: a blocked or busy main thread
// shows as one long wait. The time the thread stood ready while other programs had the
// processors is taken off, so a loaded machine alone does not count as lateness.
class MainThreadProbe {
public:
    MainThreadProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(m_intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 waited = runQueueWaitNs();
            const qint64 late = m_clock.restart() - m_intervalMs - (waited - m_lastWait) / 1'000'000;
            m_lastWait = waited;
            m_worst = std::max(m_worst, late);
        });
        m_lastWait = runQueueWaitNs();
        m_clock.start();
        m_timer.start();
    }
    qint64 worstLatenessMs() const { return m_worst; }

private:
    const int m_intervalMs = 10;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastWait = 0;
    qint64 m_worst = 0;
};

} // namespace

// Covers a player names that must neither stop nor sink the application: a device without
// end, a named pipe nobody writes, a folder, a file far over the limit and a web reply that
// never ends. Both routes by which a player's cover arrives are tried, each from a player
// on a private session bus: the pinned player (the cover read in the application) and the
// system route (the cover read by the adapter program).
class HostileArtworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!privateBus.isRunning())
            GTEST_SKIP() << "no private session bus";
        store = std::make_unique<SettingsStore>();
        SettingsStore::setShared(store.get());
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
        bus = std::make_unique<DBusMediaPlayerBus>(privateBus.connection(QStringLiteral("hostile-artwork-test")));
        ASSERT_TRUE(dir.isValid());

        fifo = dir.filePath(QStringLiteral("cover.fifo"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        folder = dir.filePath(QStringLiteral("cover.d"));
        ASSERT_TRUE(QDir().mkpath(folder));
        large = dir.filePath(QStringLiteral("large.png"));
        {
            QFile f(large);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray bytes = png(Qt::blue);
            bytes.append(QByteArray(20 * 1024 * 1024, '\0'));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        good = dir.filePath(QStringLiteral("good.png"));
        {
            QFile f(good);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(png(QColor(220, 0, 0)));
        }
        endless = QStringLiteral("http://127.0.0.1:%1/cover.png").arg(server.startServing());
    }
    void TearDown() override
    {
        music.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("hostile-artwork-test"));
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        SettingsStore::setShared(nullptr);
        store.reset();
    }

    void makeMusic(std::function<std::unique_ptr<MediaControllerProtocol>()> make)
    {
        MusicManager::Options o;
        o.makeController = [make](MediaControllerType) { return make(); };
        o.checkDeprecation = [](QObject* context, std::function<void(MediaChecker::Result)> done) {
            QMetaObject::invokeMethod(context, [done] { done(false); }, Qt::QueuedConnection);
        };
        o.appIcon = [](const QString&) -> std::optional<QImage> {
            QImage icon(16, 16, QImage::Format_ARGB32);
            icon.fill(QColor(0, 200, 0));
            return icon;
        };
        music = std::make_unique<MusicManager>(o);
    }

    bool showsAppIcon() const
    {
        return music->usingAppIconForArtwork() && music->albumArt().pixelColor(0, 0) == QColor(0, 200, 0);
    }

    // Each hostile cover on a new track: the track shows with the player's icon, the main
    // thread never waits, the memory stays near its resting figure. Then a good cover
    // shows, so the loader neither died nor wedged on the way.
    void runCovers(test::FakeMprisPlayer& player)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return music->songTitle() == QLatin1String("Opening"); }, 20000))
            << music->songTitle().toStdString();
        QTest::qWait(300);
        const qint64 restingKb = statusKb("VmRSS");
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        const bool peakReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        qint64 sampledPeakKb = restingKb;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] { sampledPeakKb = std::max(sampledPeakKb, statusKb("VmRSS")); });
        sampler.start(20);
        MainThreadProbe probe;

        struct Cover {
            const char* name;
            QString url;
        };
        const QList<Cover> covers{{"a device without end", QStringLiteral("file:///dev/zero")},
                                  {"a named pipe", QUrl::fromLocalFile(fifo).toString()},
                                  {"a folder", QUrl::fromLocalFile(folder).toString()},
                                  {"a 20 MB file", QUrl::fromLocalFile(large).toString()},
                                  {"an endless web reply", endless}};
        int n = 0;
        for (const Cover& c : covers) {
            const QString title = QStringLiteral("Track %1").arg(++n);
            player.setMetadataValue(QStringLiteral("mpris:artUrl"), c.url);
            player.setTitle(title);
            EXPECT_TRUE(QTest::qWaitFor([&] { return music->songTitle() == title && showsAppIcon(); }, 20000))
                << c.name << ": " << music->songTitle().toStdString();
        }
        // The endless reply was asked for and given up by the client.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.connections > 0 && server.closedByClient == server.connections; },
                                    60000))
            << server.connections << " connections, " << server.closedByClient << " closed";
        EXPECT_LT(server.bytesSent.load(), 64LL * 1024 * 1024);

        player.setMetadataValue(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(good).toString());
        player.setTitle(QStringLiteral("Good"));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return music->songTitle() == QLatin1String("Good") && !music->usingAppIconForArtwork() &&
                   music->albumArt().pixelColor(0, 0) == QColor(220, 0, 0);
        }, 20000));

        // The main thread never waited on a cover: a read of the pipe or of the endless reply
        // would hold it for seconds. (A busy machine alone may delay a turn by tens of
        // milliseconds; how quick a turn is belongs to the benchmarks.)
        EXPECT_LE(probe.worstLatenessMs(), 1000);
        const qint64 peakKb = peakReset ? std::max(statusKb("VmHWM"), sampledPeakKb) : sampledPeakKb;
        EXPECT_LT(peakKb, restingKb + 64 * 1024) << "resting " << restingKb << " kB, peak " << peakKb << " kB";
    }

    test::PrivateSessionBus privateBus;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<VessaViewCoordinator> coordinator;
    std::unique_ptr<DBusMediaPlayerBus> bus;
    std::unique_ptr<MusicManager> music;
    QTemporaryDir dir;
    EndlessServer server;
    QString fifo, folder, large, good, endless;
};

TEST_F(HostileArtworkTest, ThePinnedPlayersCoverNeverStopsOrSinksTheApplication)
{
    test::FakeMprisPlayer player(privateBus.address(), QStringLiteral("hostileplayer"), QStringLiteral("Opening"), true);
    ASSERT_TRUE(player.registered());
    makeMusic([this]() -> std::unique_ptr<MediaControllerProtocol> {
        MprisSourceController::Options options;
        options.bus = bus.get();
        return std::make_unique<MprisSourceController>(MprisSourceController::libraryPlayer(QStringLiteral("hostileplayer")),
                                                       options);
    });
    music->start();
    runCovers(player);
}

TEST_F(HostileArtworkTest, TheSystemRoutesCoverNeverStopsOrSinksTheApplication)
{
    if (!QFileInfo(nowPlayingAdapterPath()).isExecutable())
        GTEST_SKIP() << "no adapter program";
    test::FakeMprisPlayer player(privateBus.address(), QStringLiteral("hostilesystem"), QStringLiteral("Opening"), true);
    ASSERT_TRUE(player.registered());
    makeMusic([this]() -> std::unique_ptr<MediaControllerProtocol> {
        NowPlayingController::Options c;
        c.bus = bus.get();
        return NowPlayingController::create(c);
    });
    music->start();
    runCovers(player);
}

// The loader itself, for every kind of file: only a regular file within the limit is read.
TEST(ArtworkLoader, OnlyRegularFilesWithinTheLimitAreRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString exact = dir.filePath(QStringLiteral("exact"));
    const QString over = dir.filePath(QStringLiteral("over"));
    for (const auto& [path, size] : {std::pair{exact, artwork::maxBytes}, std::pair{over, artwork::maxBytes + 1}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    }
    const QString link = dir.filePath(QStringLiteral("link-to-pipe"));
    ASSERT_TRUE(QFile::link(fifo, link));
    struct Case {
        const char* name;
        QString path;
        bool read;
    };
    for (const Case& c : {Case{"a device", QStringLiteral("/dev/zero"), false}, Case{"a named pipe", fifo, false},
                          Case{"a link to a named pipe", link, false}, Case{"a folder", dir.path(), false},
                          Case{"a missing file", dir.filePath(QStringLiteral("none")), false},
                          Case{"exactly the limit", exact, true}, Case{"one byte over", over, false}}) {
        QString why;
        const auto bytes = artwork::readRegularFile(c.path, artwork::maxBytes, &why);
        EXPECT_EQ(bytes.has_value(), c.read) << c.name << ": " << why.toStdString();
        if (bytes)
            EXPECT_EQ(bytes->size(), artwork::maxBytes) << c.name;
    }

    // Through the loader, which answers later and on the caller's thread.
    QObject context;
    std::optional<std::optional<QByteArray>> answer;
    artwork::load(QUrl::fromLocalFile(fifo), {}, &context, [&](std::optional<QByteArray> b) { answer = b; });
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_FALSE(answer->has_value());
}

// A cover is read on the scheduler's workers, not on Qt's shared pool: the toolkit gives that
// pool the parts of a smooth scale the main thread waits for while it draws, which must not
// queue behind reads of covers (nor a cover behind them).
TEST(ArtworkLoader, ACoverIsReadWhileQtsSharedPoolIsBusy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    QImage(8, 8, QImage::Format_RGB32).save(path);
    QThreadPool* shared = QThreadPool::globalInstance();
    QSemaphore release;
    const int busy = shared->maxThreadCount();
    for (int i = 0; i < busy; ++i)
        shared->start([&release] { release.acquire(); });
    QObject context;
    std::optional<std::optional<QByteArray>> answer;
    artwork::load(QUrl::fromLocalFile(path), {}, &context, [&](std::optional<QByteArray> b) { answer = b; });
    const bool answered = QTest::qWaitFor([&] { return answer.has_value(); }, 10000);
    release.release(busy);
    shared->waitForDone();
    ASSERT_TRUE(answered) << "the read waited for Qt's shared pool";
    EXPECT_TRUE(answer->has_value());
}

// A download is given up past the limit, whatever the server announces.
TEST(ArtworkLoader, DownloadsStopAtTheLimit)
{
    EndlessServer server;
    const quint16 port = server.startServing();
    QNetworkAccessManager network;
    artwork::LoadOptions options;
    options.network = &network;
    options.maxBytes = 1024 * 1024;
    QObject context;
    std::optional<std::optional<QByteArray>> answer;
    artwork::load(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), options, &context,
                  [&](std::optional<QByteArray> b) { answer = b; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    EXPECT_FALSE(answer->has_value());
    EXPECT_LT(server.bytesSent.load(), 16LL * 1024 * 1024);
}

// A cover is decoded to at most 1024 pixels a side, and one whose header declares more than
// 4096 by 4096 pixels is not decoded at all (a small file may declare gigabytes of pixels).
TEST(ArtworkDecoding, LargePicturesAreBoundedBeforeDecoding)
{
    QImage wide(3000, 1500, QImage::Format_RGB32);
    wide.fill(QColor(0, 0, 200));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(wide.save(&buffer, "JPEG", 50));
    }
    const artwork::Decoded decoded = artwork::decode(jpeg);
    ASSERT_FALSE(decoded.image.isNull());
    EXPECT_EQ(decoded.image.size(), QSize(1024, 512));
    ASSERT_TRUE(decoded.averageColor.has_value());
    EXPECT_GT(decoded.averageColor->blue(), 150);

    // A PNG whose header claims 20000 by 20000 pixels: refused from its header.
    QByteArray bomb = png(Qt::red);
    ASSERT_GT(bomb.size(), 24);
    const auto putBigEndian = [&bomb](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bomb[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    putBigEndian(16, 20000);   // IHDR width
    putBigEndian(20, 20000);   // IHDR height
    quint32 crc = 0xFFFFFFFFu;   // the chunk's CRC over its type and data, so the header is valid
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bomb[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    putBigEndian(29, ~crc);
    {
        QBuffer buffer(&bomb);
        buffer.open(QIODevice::ReadOnly);
        ASSERT_EQ(QImageReader(&buffer).size(), QSize(20000, 20000));
    }
    EXPECT_TRUE(artwork::decode(bomb).image.isNull());
    EXPECT_TRUE(artwork::decode(QByteArray("not a picture")).image.isNull());
    EXPECT_TRUE(artwork::decode(QByteArray()).image.isNull());
}
