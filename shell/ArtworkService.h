#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tindral {

struct ImageFetchError {
    enum class Code {
        unsupportedURL,      // not http or https: refused before any request
        badServerResponse,   // the server answered with a status outside 200–299
        timedOut,            // no data for 15 s, or the whole download took over 30 s
        network,             // any other transport failure
    };
    Code code = Code::network;
    int httpStatus = 0;
    QString localizedDescription;
};

struct ImageFetchResult {
    QByteArray data;
    std::optional<ImageFetchError> error;
    bool ok() const { return !error.has_value(); }
};

class ImageServiceProtocol {
public:
    using Completion = std::function<void(const ImageFetchResult&)>;
    virtual ~ImageServiceProtocol() = default;
    // Downloads `url`; `done` runs once on the thread of `context` (never inside the call),
    // not at all when `context` is gone first.
    virtual void fetchImage(const QUrl& url, QObject* context, Completion done) = 0;
};

// The artwork download service: plain GETs over http and https through a session of its
// own, with its own disk cache "artwork_cache" among the application's caches (reused by
// the responses' HTTP caching headers), no cookies stored, 15 s without data or 30 s in
// all before a download gives up. An error status (404, 500 …) is a failure, not image data.
class ImageService : public QObject, public ImageServiceProtocol {
    Q_OBJECT
public:
    struct Options {
        QString cacheDirectory;              // empty: paths::cache("artwork_cache")
        qint64 diskCapacity = 104'857'600;   // 100 MiB
        int requestTimeoutMs = 15'000;
        double resourceTimeout = 30;          // seconds, on the shared scheduler
        // The one-time clearing of the general URL cache of earlier versions.
        std::function<void()> clearLegacyCache;
    };

    explicit ImageService(QObject* parent = nullptr);
    explicit ImageService(Options options, QObject* parent = nullptr);
    ~ImageService() override;

    // Made on first use, on the main thread.
    static ImageService& shared();

    void fetchImage(const QUrl& url, QObject* context, Completion done) override;

    // Requests handed to the network so far.
    int requestCount() const { return m_requestCount; }
    QNetworkAccessManager* network() const { return m_network; }

    // Tindral has never kept a general HTTP cache of its own, so on Linux there is nothing
    // of earlier versions to remove; the flag still records that the clearing ran.
    static void clearSharedURLCache() {}

private:
    void start(const QUrl& url, QObject* context, Completion done);

    Options m_options;
    QNetworkAccessManager* m_network = nullptr;
    int m_requestCount = 0;
};

} // namespace tindral
