/*
 * Downloads images over HTTP and reports each outcome as data or a classified error. A fetch first
 * checks the scheme, moves to the service's thread if needed and starts a GET guarded by two time
 * limits. Success, failure and abort all end in the reply's finished handler, which picks the
 * error and passes the result on. Results go through one helper that queues the callback on the
 * thread of the caller's context object.
 */
#include "ArtworkService.h"

#include "shell/ShellSettings.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/TypedSettings.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include "platform/NoCookieJar.h"

namespace tindral {

namespace {


// Queued even when the context lives on the current thread, so the callback never runs inside
// fetchImage. The context is checked now and again on arrival, since it may be destroyed in
// between.
void deliver(const QPointer<QObject>& context, const ImageServiceProtocol::Completion& done, ImageFetchResult result)
{
    if (!context || !done)
        return;
    QMetaObject::invokeMethod(
        context.data(), [context, done, result = std::move(result)] {
            if (context)
                done(result);
        },
        Qt::QueuedConnection);
}

} // namespace

ImageService::ImageService(QObject* parent) : ImageService(Options(), parent) {}

ImageService::ImageService(Options options, QObject* parent) : QObject(parent), m_options(std::move(options))
{
    m_network = new QNetworkAccessManager(this);
    auto* cache = new QNetworkDiskCache(m_network);
    cache->setCacheDirectory(m_options.cacheDirectory.isEmpty() ? paths::cache(QStringLiteral("artwork_cache"))
                                                                : m_options.cacheDirectory);
    cache->setMaximumCacheSize(m_options.diskCapacity);
    m_network->setCache(cache);
    m_network->setCookieJar(new NoCookieJar(m_network));

    // The flag is written after the clearing, so a run that ends in between tries again next time.
    if (!read(keys::didClearLegacyURLCache_v1)) {
        if (m_options.clearLegacyCache)
            m_options.clearLegacyCache();
        else
            clearSharedURLCache();
        write(keys::didClearLegacyURLCache_v1, true);
    }
}

ImageService::~ImageService() = default;

ImageService& ImageService::shared()
{
    // The initialiser runs once even if several threads arrive together. An instance made on
    // another thread is moved to the application's, and its child objects, the network manager
    // among them, move with it.
    static ImageService* service = [] {
        auto* s = new ImageService();
        if (QCoreApplication::instance() && s->thread() != QCoreApplication::instance()->thread())
            s->moveToThread(QCoreApplication::instance()->thread());
        return s;
    }();
    return *service;
}

void ImageService::fetchImage(const QUrl& url, QObject* context, Completion done)
{
    const QPointer<QObject> ctx(context);
    const QString scheme = url.scheme().toLower();
    // Refused before the request counter or the network is touched. A relative "cover.png" has no
    // scheme and is reported as "(none)".
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        deliver(ctx, done,
                {{},
                 ImageFetchError{ImageFetchError::Code::unsupportedURL, 0,
                                 QStringLiteral("Unsupported URL scheme: ") + (scheme.isEmpty() ? QStringLiteral("(none)") : scheme)}});
        return;
    }
    // The network manager may only be used on its own thread. If the context is gone by the time
    // the queued call runs, the download still starts but its result is dropped.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, url, ctx, done] { start(url, ctx.data(), done); }, Qt::QueuedConnection);
        return;
    }
    start(url, context, std::move(done));
}

void ImageService::start(const QUrl& url, QObject* context, Completion done)
{
    const QPointer<QObject> ctx(context);
    QNetworkRequest request(url);
    // This limit starts over whenever data moves, so a slow but steady download never reaches it;
    // the deadline below caps the whole time.
    request.setTransferTimeout(m_options.requestTimeoutMs);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    ++m_requestCount;
    QNetworkReply* reply = m_network->get(request);

    // Shared by both lambdas, which outlive this call; it tells the deadline's abort from other
    // failures.
    auto timedOut = std::make_shared<bool>(false);
    ScheduledWork deadline = Scheduler::shared().after(m_options.resourceTimeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });

    // abort() also emits finished, so a timed-out download is cleaned up and reported here too.
    connect(reply, &QNetworkReply::finished, this, [reply, ctx, done, deadline, timedOut]() mutable {
        deadline.cancel();
        // Deleted later because the reply is still emitting the signal being handled.
        reply->deleteLater();
        // Zero when no HTTP status arrived, as after a failed connection.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An aborted reply is closed and can no longer be read.
        const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
        ImageFetchResult result;
        // Timeouts are tested first because an abort shows up as a cancelled operation, which
        // would otherwise pass for a network error.
        if (*timedOut || reply->error() == QNetworkReply::TimeoutError ||
            (reply->error() == QNetworkReply::OperationCanceledError && status == 0)) {
            // The status is tested before the general error because Qt reports a 404 as an error
            // too; in this order it stays a badServerResponse carrying 404.
            result.error = ImageFetchError{ImageFetchError::Code::timedOut, status, QStringLiteral("The request timed out")};
        } else if (status != 0 && (status < 200 || status > 299)) {
            result.error = ImageFetchError{ImageFetchError::Code::badServerResponse, status,
                                           QStringLiteral("The server answered with status ") + QString::number(status)};
        } else if (reply->error() != QNetworkReply::NoError) {
            result.error = ImageFetchError{ImageFetchError::Code::network, status, reply->errorString()};
        } else {
            result.data = body;
        }
        deliver(ctx, done, std::move(result));
    });
}

} // namespace tindral
