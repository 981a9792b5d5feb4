#include "ArtworkLoader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tindral::artwork {

namespace {

// Covers are read on threads of their own, not on Qt's shared pool: the toolkit gives that pool
// the parts of a smooth scale the main thread waits for while it draws. (The now-playing
// adapter, a program of its own, builds this file without the application's scheduler.)
QThreadPool& readers()
{
    static QThreadPool pool;
    return pool;
}

void deliver(const QPointer<QObject>& context, const Done& done, std::optional<QByteArray> bytes)
{
    if (!context || !done)
        return;
    QMetaObject::invokeMethod(
        context.data(), [context, done, bytes = std::move(bytes)] {
            if (context)
                done(bytes);
        },
        Qt::QueuedConnection);
}

void download(const QUrl& url, const LoadOptions& options, QObject* context, Done done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(options.stallTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = options.network->get(request);
    // The network thread stops reading from the server while this much waits unread.
    reply->setReadBufferSize(std::min<qint64>(options.maxBytes + 1, 1024 * 1024));
    // Only what has been checked is kept: the body is taken from the reply as it comes, so
    // the reply's own buffer never holds more than one read's worth.
    struct Body {
        QByteArray bytes;
        bool refused = false;
        QDeadlineTimer deadline;
    };
    auto body = std::make_shared<Body>();
    body->deadline = QDeadlineTimer(options.totalTimeoutMs);
    const qint64 limit = options.maxBytes;
    auto refuse = [reply, body] {
        if (body->refused)
            return;
        body->refused = true;
        body->bytes.clear();
        body->bytes.squeeze();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, refuse] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, limit, refuse] {
        if (body->refused)
            return;
        body->bytes.append(reply->read(limit + 1 - body->bytes.size()));
        // A server that keeps sending slowly is stopped by the overall deadline, one that
        // goes quiet by the transfer time-out.
        if (body->bytes.size() > limit || body->deadline.hasExpired())
            refuse();
    });
    const QPointer<QObject> ctx(context);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, body, limit, ctx, done = std::move(done)] {
        reply->deleteLater();
        if (!body->refused && reply->isOpen())
            body->bytes.append(reply->read(limit + 1 - body->bytes.size()));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        std::optional<QByteArray> result;
        if (!body->refused && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 &&
            body->bytes.size() <= limit && !body->bytes.isEmpty())
            result = std::move(body->bytes);
        deliver(ctx, done, std::move(result));
    });
}

} // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, QString* why)
{
    const auto refuse = [why](const QString& reason) -> std::optional<QByteArray> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    if (native.isEmpty() || ::stat(native.constData(), &before) != 0)
        return refuse(QStringLiteral("no such file"));
    if (!S_ISREG(before.st_mode))
        return refuse(QStringLiteral("not a regular file"));
    if (before.st_size > limit)
        return refuse(QStringLiteral("larger than %1 bytes").arg(limit));
    // Opened without blocking: the path may have been replaced by a pipe since it was looked at.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refuse(QStringLiteral("cannot be opened"));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size > limit) {
        ::close(fd);
        return refuse(QStringLiteral("not a regular file of at most %1 bytes").arg(limit));
    }
    QByteArray bytes;
    bytes.resize(qsizetype(opened.st_size) + 1);   // one more, to notice a file that grew
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return refuse(QStringLiteral("read failed"));
        }
        if (n == 0)
            break;
        filled += n;
    }
    ::close(fd);
    if (filled > limit || filled > opened.st_size)
        return refuse(QStringLiteral("grew while it was read"));
    bytes.truncate(filled);
    return bytes;
}

void load(const QUrl& url, const LoadOptions& options, QObject* context, Done done)
{
    const QPointer<QObject> ctx(context);
    const QString scheme = url.scheme().toLower();
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        const qint64 limit = options.maxBytes;
        // The answer goes through the application object, which outlives the read; `context`
        // is looked at only on the main thread, where it lives.
        QObject* home = QCoreApplication::instance();
        readers().start([path, limit, ctx, home, done = std::move(done)] {
            std::optional<QByteArray> bytes = readRegularFile(path, limit);
            if (bytes && bytes->isEmpty())
                bytes.reset();
            QMetaObject::invokeMethod(
                home, [ctx, done, bytes = std::move(bytes)] {
                    if (ctx && done)
                        done(bytes);
                },
                Qt::QueuedConnection);
        });
        return;
    }
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && options.network && url.isValid() &&
        !url.host().isEmpty()) {
        download(url, options, context, std::move(done));
        return;
    }
    deliver(ctx, done, std::nullopt);
}

} // namespace tindral::artwork
