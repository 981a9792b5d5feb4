#include "ThumbnailGenerator.h"

#include "IconPixmap.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <mutex>

namespace tindral {

namespace {

const QString kService = QStringLiteral("org.freedesktop.thumbnails.Thumbnailer1");
const QString kPath = QStringLiteral("/org/freedesktop/thumbnails/Thumbnailer1");

struct Flavor {
    const char* name;
    int side;
};
constexpr Flavor kFlavors[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

QString uriOf(const QString& path)
{
    return QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}

QImage fitted(const QImage& image, QSize pixels)
{
    if (image.isNull() || (image.width() <= pixels.width() && image.height() <= pixels.height()))
        return image;
    return image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Waits for the thumbnailer's answer to one request.
class ThumbnailerWaiter : public QObject {
    Q_OBJECT
public:
    quint32 handle = 0;
    bool ready = false;
    bool done = false;
    QEventLoop loop;

public slots:
    void onReady(uint h, const QStringList&)
    {
        if (h == handle)
            ready = true;
    }
    void onError(uint h, const QStringList&, int, const QString&)
    {

        if (h == handle)
            finish();
    }
    void onFinished(uint h)
    {
        if (h == handle)
            finish();
    }

private:
    void finish()
    {
        done = true;
        loop.quit();
    }
};

constexpr qint64 kMaxCacheEntryBytes = 16 * 1024 * 1024;

// A zlib stream of a text chunk (small: a URI, a number).
QByteArray inflate(const QByteArray& zlib)
{
    QByteArray sized(4, '\0');
    const quint32 expected = 64 * 1024;
    sized[0] = char(expected >> 24);
    sized[1] = char(expected >> 16);
    sized[2] = char(expected >> 8);
    sized[3] = char(expected);
    return qUncompress(sized + zlib);
}

// The text chunks of a PNG ("tEXt", and "iTXt" without compression). Qt's own
// text keys cannot hold the "::" of the thumbnail keys, so the chunks are read here.
QHash<QString, QString> pngText(const QByteArray& png)
{
    QHash<QString, QString> out;
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(signature))
        return out;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = (quint32(uchar(png[at])) << 24) | (quint32(uchar(png[at + 1])) << 16) |
                               (quint32(uchar(png[at + 2])) << 8) | quint32(uchar(png[at + 3]));
        const QByteArray type = png.mid(at + 4, 4);
        if (length > quint32(png.size()) || at + 12 + qsizetype(length) > png.size())
            break;
        const QByteArray data = png.mid(at + 8, length);
        if (type == "tEXt") {
            const qsizetype nul = data.indexOf('\0');
            if (nul > 0)
                out.insert(QString::fromLatin1(data.left(nul)), QString::fromLatin1(data.mid(nul + 1)));
        } else if (type == "zTXt") {
            const qsizetype nul = data.indexOf('\0');
            if (nul > 0 && nul + 1 < data.size() && data[nul + 1] == 0)
                out.insert(QString::fromLatin1(data.left(nul)), QString::fromLatin1(inflate(data.mid(nul + 2))));
        } else if (type == "iTXt") {
            const qsizetype nul = data.indexOf('\0');
            if (nul > 0 && nul + 2 < data.size()) {
                const bool compressed = data[nul + 1] == 1;
                const qsizetype language = data.indexOf('\0', nul + 3);
                const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
                if (translated > 0) {
                    const QByteArray value = data.mid(translated + 1);
                    out.insert(QString::fromLatin1(data.left(nul)),
                               QString::fromUtf8(compressed ? inflate(value) : value));
                }
            }
        } else if (type == "IEND") {
            break;
        }
        at += 12 + qsizetype(length);
    }
    return out;
}

// "Thumb::MTime" is whole seconds, though some thumbnailers add a fraction.
bool sameSecond(const QString& recorded, qint64 seconds)
{
    bool ok = false;
    const double value = recorded.toDouble(&ok);
    return ok && qint64(std::floor(value)) == seconds;
}

// The name under which the thumbnailer knows the file's type: the type's own name, else one
// of its aliases (the thumbnailer may know "font/ttf" only as "application/x-font-ttf").
QString thumbnailerType(QDBusConnection& bus, const QString& path)
{
    static std::mutex mutex;
    static QStringList supported;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    {
        std::lock_guard lock(mutex);
        if (supported.isEmpty()) {
            const QDBusMessage reply = bus.call(
                QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetSupported")), QDBus::Block,
                10000);
            if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
                supported = reply.arguments().at(1).toStringList();
        }
        for (const QString& name : QStringList{mime.name()} + mime.aliases())
            if (supported.contains(name))
                return name;
    }
    return mime.name();
}

} // namespace

QString DesktopThumbnailGenerator::cacheRoot()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !base.startsWith(QLatin1Char('/')))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

QString DesktopThumbnailGenerator::flavorFor(QSize pixels)
{
    const int side = std::max(pixels.width(), pixels.height());
    for (const Flavor& f : kFlavors)
        if (side <= f.side)
            return QString::fromLatin1(f.name);
    return QStringLiteral("xx-large");
}

QString DesktopThumbnailGenerator::cachePath(const QString& flavor, const QString& path)
{
    const QByteArray md5 = QCryptographicHash::hash(uriOf(path).toUtf8(), QCryptographicHash::Md5).toHex();
    return cacheRoot() + QLatin1Char('/') + flavor + QLatin1Char('/') + QString::fromLatin1(md5) +
           QStringLiteral(".png");
}

QImage DesktopThumbnailGenerator::fromCache(const QString& path, QSize pixels)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    const QString uri = uriOf(path);
    const qint64 mtime = info.lastModified().toSecsSinceEpoch();
    const int side = std::max(pixels.width(), pixels.height());
    for (const Flavor& f : kFlavors) {
        if (f.side < side && f.side != 1024)
            continue;
        const QString entry = cachePath(QString::fromLatin1(f.name), path);
        QFile file(entry);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCacheEntryBytes)
            continue;
        const QByteArray bytes = file.readAll();
        // Only an entry made for this very file as it is now.
        const QHash<QString, QString> text = pngText(bytes);
        if (text.value(QStringLiteral("Thumb::URI")) != uri || !sameSecond(text.value(QStringLiteral("Thumb::MTime")), mtime))
            continue;
        const QImage image = QImage::fromData(bytes, "png");
        if (!image.isNull())
            return fitted(image, pixels);
    }
    return {};
}

QImage DesktopThumbnailGenerator::fromImageReader(const QString& path, QSize pixels)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > pixels.width() || full.height() > pixels.height()))
        reader.setScaledSize(full.scaled(pixels, Qt::KeepAspectRatio));   // decoded small
    return fitted(reader.read(), pixels);
}

QImage DesktopThumbnailGenerator::fromPdf(const QString& path, QSize pixels)
{
    if (QMimeDatabase().mimeTypeForFile(path).name() != QLatin1String("application/pdf"))
        return {};
    QPdfDocument doc;
    if (doc.load(path) != QPdfDocument::Error::None || doc.pageCount() < 1)
        return {};
    const QSize target = doc.pagePointSize(0).scaled(QSizeF(pixels), Qt::KeepAspectRatio).toSize();
    const QImage page = doc.render(0, target);
    QImage paper(page.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, page);
    return paper;
}

bool DesktopThumbnailGenerator::requestFromThumbnailer(const QString& path, QSize pixels, int timeoutMs,
                                                       const std::optional<QDBusConnection>& on)
{
    QDBusConnection bus = on ? *on : QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    ThumbnailerWaiter waiter;
    bus.connect(kService, kPath, kService, QStringLiteral("Ready"), &waiter, SLOT(onReady(uint, QStringList)));
    bus.connect(kService, kPath, kService, QStringLiteral("Error"), &waiter,
                SLOT(onError(uint, QStringList, int, QString)));
    bus.connect(kService, kPath, kService, QStringLiteral("Finished"), &waiter, SLOT(onFinished(uint)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Queue"));
    call << QStringList{uriOf(path)} << QStringList{thumbnailerType(bus, path)}
         << flavorFor(pixels) << QStringLiteral("foreground") << quint32(0);
    const QDBusReply<quint32> reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.isValid()) {
        waiter.handle = reply.value();
        QTimer::singleShot(timeoutMs, &waiter.loop, &QEventLoop::quit);
        if (!waiter.done)
            waiter.loop.exec();
    }
    bus.disconnect(kService, kPath, kService, QStringLiteral("Ready"), &waiter, SLOT(onReady(uint, QStringList)));
    bus.disconnect(kService, kPath, kService, QStringLiteral("Error"), &waiter,
                   SLOT(onError(uint, QStringList, int, QString)));
    bus.disconnect(kService, kPath, kService, QStringLiteral("Finished"), &waiter, SLOT(onFinished(uint)));
    return waiter.ready;
}

QImage DesktopThumbnailGenerator::typeIcon(const QString& path, QSize pixels)
{
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    QIcon icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    if (icon.isNull())
        return {};
    return iconPixmap(icon, pixels).toImage();
}

QImage DesktopThumbnailGenerator::generate(const QString& path, QSize pixels)
{
    if (QImage image = fromCache(path, pixels); !image.isNull())
        return image;
    if (QImage image = fromImageReader(path, pixels); !image.isNull())
        return image;
    if (QImage image = fromPdf(path, pixels); !image.isNull())
        return image;
    if (requestFromThumbnailer(path, pixels))
        if (QImage image = fromCache(path, pixels); !image.isNull())
            return image;
    return typeIcon(path, pixels);
}

} // namespace tindral

#include "ThumbnailGenerator.moc"
