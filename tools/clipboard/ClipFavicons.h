#pragma once

#include "platform/SharedInstance.h"

#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tindral {

// Site icons of copied links: held in memory by host, kept on disk as "<host>.png" in the
// Favicons folder, fetched at most once per host per run. A fetch reads the site's home
// page, scores the icon links it declares, adds "apple-touch-icon.png" and "favicon.ico",
// and downloads from the best score down until one is a picture.
//
// A copied link makes us contact its host, so only public web hosts are asked: http and
// https only, no IP literals, no "localhost", ".local" or single-label names. The name is
// then resolved and the connection made to the address that was checked (the request keeps
// the name for its Host header and the certificate): a name that resolves only to a
// loopback, private, link-local, unique-local, unspecified or multicast address is not
// asked. Redirects are followed here, each held to the same rules; a page is read up to
// 256 KiB and an icon up to 1 MiB.
class ClipFavicons : public QObject, public SharedInstance<ClipFavicons> {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY iconsChanged)
public:
    struct Candidate {
        QUrl url;
        int score = 0;
        bool operator==(const Candidate&) const = default;
    };

    static constexpr qint64 maxPageBytes = 262144;
    static constexpr qint64 maxIconBytes = 1048576;
    static constexpr int timeoutMs = 8000;
    static const QByteArray userAgent;

    explicit ClipFavicons(QObject* parent = nullptr);
    explicit ClipFavicons(const QString& folder, QObject* parent = nullptr);
    ~ClipFavicons() override;

    // The host's icon; when there is none yet, starts its one fetch of the run and returns
    // a null image (iconsChanged follows when it arrives).
    QImage icon(const QUrl& url);
    Q_INVOKABLE QImage icon(const QString& url) { return icon(QUrl(url)); }
    void request(const QString& host, const QString& scheme, int port = -1);
    int revision() const { return m_revision; }
    QString folder() const { return m_folder; }
    // The disk copy of a host's icon ("<host>.png", the host's IDNA form in [a-z0-9.-]).
    QString filePath(const QString& host) const;

    // Which hosts may be contacted; tests let the loopback through.
    void setHostFilter(std::function<bool(const QString& host)> filter) { m_hostFilter = std::move(filter); }
    static bool isPublicWebHost(const QString& host);
    bool mayFetch(const QUrl& url) const;

    // The names' addresses: the system's resolver, or the tests' own.
    using Resolver = std::function<void(const QString& host, QObject* context, std::function<void(QList<QHostAddress>)> done)>;
    void setResolver(Resolver resolver) { m_resolver = std::move(resolver); }
    // Which addresses may be connected to; tests let the loopback through.
    void setAddressFilter(std::function<bool(const QHostAddress&)> filter) { m_addressFilter = std::move(filter); }
    // Not loopback, private, shared (100.64/10), link-local, unique-local, site-local,
    // unspecified, multicast, reserved or documentation space, in IPv4 or IPv6 (an IPv4
    // address mapped into IPv6 is judged as IPv4).
    static bool isPublicAddress(const QHostAddress& address);
    // Resolves `host` and answers the first address the filter lets through; none when
    // there is none. `done` runs later, on this object's thread.
    void resolvePermittedAddress(const QString& host, std::function<void(std::optional<QHostAddress>)> done);

    // The icon links of a page, scored, in page order.
    static QList<Candidate> parseIconLinks(const QByteArray& page, const QUrl& base);
    // The page's candidates with the two fixed paths added, best first (stable).
    static QList<Candidate> orderedCandidates(QList<Candidate> fromPage, const QUrl& page);
    // The widest frame of a picture (an ICO holds several); null when it does not decode.
    static QImage widestFrame(const QByteArray& bytes);

    // Network requests made so far (pages and icons), for checks.
    int requestCount() const { return m_requestCount; }

signals:
    void iconsChanged();

private:
    struct Fetch;
    void fetchPage(const std::shared_ptr<Fetch>& fetch);
    void tryNext(const std::shared_ptr<Fetch>& fetch);
    void finish(const std::shared_ptr<Fetch>& fetch, const QImage& icon);
    using GetDone = std::function<void(bool ok, const QByteArray& body, const QUrl& finalUrl)>;
    void get(const QUrl& url, qint64 limit, GetDone done, int redirectsLeft = maxRedirects);
    void getFrom(const QUrl& url, const QHostAddress& address, qint64 limit, GetDone done, int redirectsLeft);
    static constexpr int maxRedirects = 5;

    QString m_folder;
    QHash<QString, QImage> m_icons;
    QSet<QString> m_attempted;
    int m_revision = 0;
    int m_requestCount = 0;
    std::function<bool(const QString&)> m_hostFilter;
    std::function<bool(const QHostAddress&)> m_addressFilter;
    Resolver m_resolver;
    QNetworkAccessManager* m_network = nullptr;
};

} // namespace tindral
