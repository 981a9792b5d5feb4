#include "shelf/ShelfFixture.h"

#include "platform/ThumbnailGenerator.h"
#include "platform/ImageHeif.h"
#include "shelf/ThumbnailService.h"

#include <QDBusMessage>
#include <QDateTime>
#include <QDirIterator>
#include <QBuffer>
#include <QSemaphore>
#include <QTest>
#include <atomic>

using namespace tindral;
using tindral::test::ShelfFixture;

namespace {

// Holds every generation until released; counts them; fails the first `failures`.
class GateGenerator : public ThumbnailGenerator {
public:
    QImage generate(const QString&, QSize pixels) override
    {
        gate.acquire();
        lastPixels = pixels;
        const int n = ++calls;
        if (n <= failures)
            return {};
        QImage image(pixels, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    }
    QSemaphore gate;
    std::atomic<int> calls{0};
    std::atomic<int> failures{0};
    QSize lastPixels;
};

quint32 crc32(const QByteArray& bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG of `image` with "tEXt" chunks, as thumbnailers write them (Qt's own writer cannot
// write keys that hold "::").
QByteArray withText(const QImage& image, const std::vector<std::pair<QByteArray, QByteArray>>& texts)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    QByteArray chunks;
    for (const auto& [key, value] : texts) {
        const QByteArray body = "tEXt" + key + '\0' + value;
        QByteArray chunk(4, '\0');
        const quint32 length = quint32(body.size() - 4);
        chunk[0] = char(length >> 24), chunk[1] = char(length >> 16), chunk[2] = char(length >> 8), chunk[3] = char(length);
        chunk += body;
        const quint32 crc = crc32(body);
        chunk += char(crc >> 24), chunk += char(crc >> 16), chunk += char(crc >> 8), chunk += char(crc);
        chunks += chunk;
    }
    return png.left(33) + chunks + png.mid(33);   // after the signature and IHDR
}

class ThumbnailTest : public ShelfFixture {
protected:
    // Asks and waits for the answer (the service answers on this thread's event loop).
    QImage ask(ThumbnailService& service, const QString& file, QSizeF points)
    {
        std::optional<QImage> got;
        service.thumbnail(file, points, [&](const QImage& image) { got = image; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 15000));
        return got.value_or(QImage());
    }
};

} // namespace

TEST(ThumbnailKeys, PathAndSizeWithAFraction)
{
    EXPECT_EQ(ThumbnailService::cacheKey(QStringLiteral("/Users/a/b.png"), QSizeF(56, 56)),
              QStringLiteral("/Users/a/b.png_56.0x56.0"));
    EXPECT_EQ(ThumbnailService::cacheKey(QStringLiteral("/a"), QSizeF(64, 12.5)), QStringLiteral("/a_64.0x12.5"));
    EXPECT_EQ(DesktopThumbnailGenerator::flavorFor(QSize(112, 112)), QStringLiteral("normal"));
    EXPECT_EQ(DesktopThumbnailGenerator::flavorFor(QSize(200, 100)), QStringLiteral("large"));
}

TEST_F(ThumbnailTest, TwoRequestsTogetherShareOneGeneration)
{
    auto generator = std::make_shared<GateGenerator>();
    ThumbnailService service(generator, 2.0);
    std::vector<QImage> answers;
    service.thumbnail(path(QStringLiteral("a.png")), QSizeF(56, 56), [&](const QImage& i) { answers.push_back(i); });
    service.thumbnail(path(QStringLiteral("a.png")), QSizeF(56, 56), [&](const QImage& i) { answers.push_back(i); });
    // Both requests reach the service's thread, in order, before the held generation ends.
    generator->gate.release(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 5000));
    EXPECT_EQ(generator->calls.load(), 1);
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(answers[0].size(), QSize(112, 112));   // 56 points at scale 2
    EXPECT_EQ(generator->lastPixels, QSize(112, 112));

    // Served from memory afterwards; another size is another entry.
    EXPECT_FALSE(ask(service, path(QStringLiteral("a.png")), QSizeF(56, 56)).isNull());
    EXPECT_EQ(generator->calls.load(), 1);
    EXPECT_EQ(ask(service, path(QStringLiteral("a.png")), QSizeF(64, 64)).size(), QSize(128, 128));
    EXPECT_EQ(generator->calls.load(), 2);
}

TEST_F(ThumbnailTest, AFailureIsTriedAgain)
{
    auto generator = std::make_shared<GateGenerator>();
    generator->failures = 1;
    generator->gate.release(10);
    ThumbnailService service(generator, 1.0);
    EXPECT_TRUE(ask(service, path(QStringLiteral("b.png")), QSizeF(56, 56)).isNull());
    EXPECT_FALSE(ask(service, path(QStringLiteral("b.png")), QSizeF(56, 56)).isNull());
    EXPECT_EQ(generator->calls.load(), 2);
}

TEST_F(ThumbnailTest, TheDesktopWayImagesPdfsAndTheCache)
{
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    const QString photo = path(QStringLiteral("photo.png"));
    ASSERT_TRUE(big.save(photo));
    EXPECT_EQ(DesktopThumbnailGenerator::fromImageReader(photo, QSize(112, 112)).size(), QSize(112, 84));

    // A cache entry made for this file as it is now is used; one with another MTime is not.
    const QString cached = DesktopThumbnailGenerator::cachePath(QStringLiteral("normal"), photo);
    QDir().mkpath(QFileInfo(cached).absolutePath());
    QImage red(128, 96, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto writeEntry = [&](qint64 mtime) {
        QFile f(cached);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(withText(red, {{"Thumb::URI", QUrl::fromLocalFile(photo).toEncoded()},
                               {"Thumb::MTime", QByteArray::number(mtime)}}));
    };
    const qint64 mtime = QFileInfo(photo).lastModified().toSecsSinceEpoch();
    writeEntry(mtime);
    EXPECT_EQ(DesktopThumbnailGenerator::fromCache(photo, QSize(112, 112)).pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(DesktopThumbnailGenerator().generate(photo, QSize(112, 112)).pixelColor(5, 5), QColor(Qt::red));
    writeEntry(mtime - 60);
    EXPECT_TRUE(DesktopThumbnailGenerator::fromCache(photo, QSize(112, 112)).isNull());
    EXPECT_EQ(DesktopThumbnailGenerator().generate(photo, QSize(112, 112)).pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(ThumbnailTest, TheRealThumbnailerMakesAFontPictureAndFillsTheCache)
{
    QString font;
    QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf")}, QDir::Files, QDirIterator::Subdirectories);
    if (it.hasNext())
        font = it.next();
    if (font.isEmpty() || !QFileInfo::exists(QStringLiteral("/usr/share/dbus-1/services/org.xfce.Tumbler.Thumbnailer1.service")))
        GTEST_SKIP() << "no TrueType font or no thumbnailer installed";

    // A bus of the test's own, whose activated thumbnailer writes into the test's cache
    // folder; stopping the bus (by its process) ends the thumbnailer too.
    // The thumbnailer builds its plugin registry when it first starts in a fresh cache folder,
    // which on a busy machine can outlast the bus's usual 25 s for starting a service.
    const QString config = path(QStringLiteral("bus.conf"));
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n  <include>/usr/share/dbus-1/session.conf</include>\n"
                "  <limit name=\"service_start_timeout\">300000</limit>\n</busconfig>\n");
    }
    QProcess daemon;
    daemon.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(daemon.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    const QString name = QStringLiteral("thumbnail-test");
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        ASSERT_TRUE(bus.isConnected());
        // Started and answering before the request (whose own waits are for the picture).
        const QDBusMessage started = bus.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.thumbnails.Thumbnailer1"),
                                           QStringLiteral("/org/freedesktop/thumbnails/Thumbnailer1"),
                                           QStringLiteral("org.freedesktop.thumbnails.Thumbnailer1"),
                                           QStringLiteral("GetSupported")),
            QDBus::Block, 300000);
        ASSERT_EQ(started.type(), QDBusMessage::ReplyMessage) << qPrintable(started.errorMessage());
        const QString copy = path(QStringLiteral("face.ttf"));
        ASSERT_TRUE(QFile::copy(font, copy));

        // The thumbnailer is started by the bus on this first call: allow for a busy machine.
        ASSERT_TRUE(DesktopThumbnailGenerator::requestFromThumbnailer(copy, QSize(112, 112), 60000, bus));
        const QImage made = DesktopThumbnailGenerator::fromCache(copy, QSize(112, 112));
        ASSERT_FALSE(made.isNull());
        // A new service reads the entry from the cache, without asking the thumbnailer.
        ThumbnailService fresh(std::make_shared<DesktopThumbnailGenerator>(), 2.0);
        EXPECT_EQ(ask(fresh, copy, QSizeF(56, 56)), made);
    }
    QDBusConnection::disconnectFromBus(name);
    daemon.terminate();
    EXPECT_TRUE(daemon.waitForFinished(10000));
}

TEST_F(ThumbnailTest, HeifPicturesAreDecodedByLibheif)
{
    if (!heif::canEncode())
        GTEST_SKIP() << "this libheif has no HEVC encoder";
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // Named like a JPEG: the content decides.
    const QString photo = writeFile(QStringLiteral("IMG_0001.jpg"), heif::encode(picture, 0.8));
    struct Recorder : ThumbnailGenerator {
        QImage generate(const QString& p, QSize) override
        {
            asked.append(p);
            return {};
        }
        QStringList asked;
    };
    auto inner = std::make_shared<Recorder>();
    HeifThumbnailGenerator heifFirst(inner);
    const QImage thumb = heifFirst.generate(photo, QSize(112, 112));
    EXPECT_EQ(thumb.size(), QSize(112, 84));
    EXPECT_LT(std::abs(qGreen(thumb.pixel(50, 40)) - 128), 16);
    EXPECT_TRUE(inner->asked.isEmpty());

    // Anything else passes through.
    heifFirst.generate(writeFile(QStringLiteral("notes.txt"), "hello"), QSize(112, 112));
    EXPECT_EQ(inner->asked.size(), 1);

    // The service's own generator reads it too.
    ThumbnailService service({}, 2.0);
    QImage made;
    bool answered = false;
    service.thumbnail(photo, QSizeF(56, 56), [&](const QImage& image) {
        made = image;
        answered = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    EXPECT_EQ(made.size(), QSize(112, 84));
}
