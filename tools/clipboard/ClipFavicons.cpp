/*
 * Finds, keeps and serves the icon of a web host. icon() answers from memory; on a miss request()
 * tries the disk, then reads the host's home page, and tryNext() works through the candidates by
 * score until one decodes and finish() stores it. Each download passes through get(), which picks
 * a permitted address, and getFrom(), which connects to it and sends redirects back to get(). The
 * steps are joined by callbacks that share one Fetch. A failure is not reported: the host just
 * stays without an icon for the run.
 */
#include "ClipFavicons.h"

#include "platform/NoCookieJar.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>

namespace tindral {

const QByteArray ClipFavicons::userAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 "
    "Safari/605.1.15";

// The state of one host's search, kept alive by the callbacks that hold it and gone with the last
// of them.
struct ClipFavicons::Fetch {
    QString host;
    QUrl page;
    QList<Candidate> candidates;
    // The next candidate to try; it only moves forward, so none is tried twice.
    qsizetype next = 0;
};

ClipFavicons::ClipFavicons(QObject* parent)
    : ClipFavicons(paths::feature(QStringLiteral("Clipboard")) + QStringLiteral("/Favicons"), parent)
{
}

ClipFavicons::ClipFavicons(const QString& folder, QObject* parent) : QObject(parent), m_folder(folder)
{
    QDir().mkpath(m_folder);
    // Only the owner can list or open the folder, as its file names tell which sites were copied.
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_hostFilter = &ClipFavicons::isPublicWebHost;
    m_addressFilter = &ClipFavicons::isPublicAddress;
    // A failed lookup becomes an empty list, which resolvePermittedAddress() answers in the same
    // way as a list with no permitted address.
    m_resolver = [](const QString& host, QObject* context, std::function<void(QList<QHostAddress>)> done) {
        QHostInfo::lookupHost(host, context, [done = std::move(done)](const QHostInfo& info) {
            done(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
        });
    };
}

ClipFavicons::~ClipFavicons() = default;

// "Bücher.example" becomes "xn--bcher-kva.example.png". Characters outside the set are dropped,
// path separators among them, so the file stays inside the folder.
QString ClipFavicons::filePath(const QString& host) const
{
    const QString ace = QString::fromLatin1(QUrl::toAce(host)).toLower();
    QString name;
    for (const QChar c : ace) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            c == QLatin1Char('.') || c == QLatin1Char('-'))
            name += c;
    }
    // A leading dot would make a hidden file. If nothing is left, the empty path tells callers
    // that there is no disk copy.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        return {};
    return m_folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

bool ClipFavicons::isPublicWebHost(const QString& host)
{
    const QString h = host.toLower();
    // QHostAddress parses literals only, so a name leaves the protocol unknown.
    if (h.isEmpty() || QHostAddress(h).protocol() != QAbstractSocket::UnknownNetworkLayerProtocol)
        return false;   // an address, not a name
    if (h.startsWith(QLatin1Char('[')))
        return false;
    if (!h.contains(QLatin1Char('.')) || h.endsWith(QLatin1Char('.')))
        return false;   // single label ("intranet", "localhost")
    // Only endings count: "printer.local" is refused, "local.example.com" is not.
    for (const char* local : {".local", ".localhost", ".internal", ".lan", ".home.arpa"}) {
        if (h.endsWith(QLatin1String(local)))
            return false;
    }
    return true;
}

bool ClipFavicons::isPublicAddress(const QHostAddress& address)
{
    if (address.isNull())
        return false;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    // The scope is cut off: "fe80::1%en0" is compared as "fe80::1".
    const QHostAddress a = mapped ? QHostAddress(v4) : QHostAddress(address.toString().section(QLatin1Char('%'), 0, 0));
    // Parsed once, on the first call.
    static const QList<QPair<QHostAddress, int>> refused = [] {
        QList<QPair<QHostAddress, int>> out;
        for (const char* net :
             {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16", "172.16.0.0/12",
              "192.0.0.0/24", "192.0.2.0/24", "192.88.99.0/24", "192.168.0.0/16", "198.18.0.0/15",
              "198.51.100.0/24", "203.0.113.0/24", "224.0.0.0/4", "240.0.0.0/4",
              // IPv6: unspecified and loopback, IPv4-compatible and translated, discard,
              // documentation, 6to4, unique-local, link-local, site-local, multicast.
              "::/127", "::/96", "64:ff9b::/96", "64:ff9b:1::/48", "100::/64", "2001:db8::/32", "2002::/16",
              "fc00::/7", "fe80::/10", "fec0::/10", "ff00::/8"})
            out << QHostAddress::parseSubnet(QString::fromLatin1(net));
        return out;
    }();
    if (a.protocol() != QAbstractSocket::IPv4Protocol && a.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    for (const auto& net : refused) {
        if (net.first.protocol() == a.protocol() && a.isInSubnet(net))
            return false;
    }
    return true;
}

void ClipFavicons::resolvePermittedAddress(const QString& host, std::function<void(std::optional<QHostAddress>)> done)
{
    // The answer may come after this object is gone; `done` is then not called at all.
    QPointer<ClipFavicons> self(this);
    const auto answer = [self, done = std::move(done)](const QList<QHostAddress>& addresses) {
        if (!self)
            return;
        for (const QHostAddress& address : addresses) {
            // The first permitted address wins, so a private one listed before a public one is
            // passed over. With no filter set, none is permitted.
            if (self->m_addressFilter && self->m_addressFilter(address)) {
                done(address);
                return;
            }
        }
        done(std::nullopt);
    };
    // A literal needs no lookup but still goes through the address filter. The queued call keeps
    // `done` from running inside the caller.
    const QHostAddress literal(host);
    if (!literal.isNull() || !m_resolver) {
        QMetaObject::invokeMethod(
            this, [answer, literal] { answer(literal.isNull() ? QList<QHostAddress>() : QList<QHostAddress>{literal}); },
            Qt::QueuedConnection);
        return;
    }
    m_resolver(host, this, answer);
}

// Checks the scheme and the name only; the address is checked in get(), once it is known. Without
// a host filter the answer is no.
bool ClipFavicons::mayFetch(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return m_hostFilter && m_hostFilter(url.host());
}

QImage ClipFavicons::icon(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // The encoded lower-case form is the key in memory, so "Example.COM" and "example.com" share
    // one icon.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    const auto it = m_icons.constFind(host);
    if (it != m_icons.constEnd())
        return *it;
    request(host, url.scheme().isEmpty() ? QStringLiteral("https") : url.scheme().toLower(), url.port());
    return {};
}

void ClipFavicons::request(const QString& host, const QString& scheme, int port)
{
    // Marked before any work, so neither a failure nor a repeated icon() call during the fetch
    // starts another. The key is the host alone: the scheme and port of the first link asked about
    // are the ones used.
    if (m_attempted.contains(host))
        return;
    m_attempted.insert(host);

    const QString file = filePath(host);
    if (!file.isEmpty()) {
        QImage cached(file);
        if (!cached.isNull()) {
            // When reached from icon(), the signal is emitted before that call returns its null
            // image; the picture is there at the next call.
            m_icons.insert(host, cached);
            ++m_revision;
            emit iconsChanged();
            return;
        }
    }
    // Built afresh with the path "/", so the path and query of the copied link are not sent. A
    // port of -1 means the scheme's default.
    QUrl page;
    page.setScheme(scheme);
    page.setHost(host);
    page.setPort(port);
    page.setPath(QStringLiteral("/"));
    if (!page.isValid() || !mayFetch(page))
        return;
    auto fetch = std::make_shared<Fetch>();
    fetch->host = host;
    fetch->page = page;
    fetchPage(fetch);
}

void ClipFavicons::get(const QUrl& url, qint64 limit, GetDone done, int redirectsLeft)
{
    QPointer<ClipFavicons> self(this);
    resolvePermittedAddress(url.host(), [self, url, limit, done = std::move(done),
                                         redirectsLeft](std::optional<QHostAddress> address) mutable {
        if (!self)
            return;
        // No permitted address counts as a failed download, with an empty body and URL.
        if (!address) {
            done(false, {}, {});
            return;
        }
        self->getFrom(url, *address, limit, std::move(done), redirectsLeft);
    });
}

void ClipFavicons::getFrom(const QUrl& url, const QHostAddress& address, qint64 limit, GetDone done, int redirectsLeft)
{
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setCookieJar(new NoCookieJar(m_network));
    }
    // The connection goes to the address that was checked, never to a second lookup of the
    // name; the name still goes in the Host header and names the certificate.
    QUrl direct = url;
    direct.setHost(address.toString());
    QNetworkRequest request(direct);
    // A URL with port 8080 gives "example.com:8080"; without an explicit port only the name is
    // sent.
    QByteArray hostHeader = url.host(QUrl::FullyEncoded).toLatin1();
    if (url.port() != -1)
        hostHeader += ':' + QByteArray::number(url.port());
    request.setRawHeader("Host", hostHeader);
    request.setPeerVerifyName(url.host());
    request.setRawHeader("User-Agent", userAgent);
    request.setTransferTimeout(timeoutMs);
    // Redirects followed by Qt itself would skip mayFetch() and the address filter.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    ++m_requestCount;
    QNetworkReply* reply = m_network->get(request);
    // Shared by the two handlers below, which both outlive this call.
    auto body = std::make_shared<QByteArray>();
    auto over = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, over, limit] {
        // One byte past the limit may be read, to tell a full body from a longer one: with a limit
        // of 262144, a body of that size passes whole and one of 262145 is over.
        body->append(reply->read(limit + 1 - body->size()));
        if (body->size() > limit) {
            *over = true;
            // abort() emits finished, so `over` has to be set before it for the handler below to
            // see.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, body, over, limit, url, redirectsLeft, done = std::move(done)]() mutable {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A relative Location is resolved against `url`, which has the name, not against the
        // request's own URL, which has the address. A 3xx without a Location is treated as an
        // ordinary answer.
        if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
            // Each hop is checked as the first: its name, then its address.
            const QUrl target = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            // Counting down from 5, five redirects are followed and a sixth fails.
            if (redirectsLeft > 0 && target.isValid() && mayFetch(target))
                get(target, limit, std::move(done), redirectsLeft - 1);
            else
                done(false, {}, {});
            return;
        }
        // Picks up bytes that no readyRead delivered; after an abort there is nothing more to
        // take.
        if (!*over && reply->isOpen())
            body->append(reply->read(limit + 1 - body->size()));
        const bool truncated = *over || body->size() > limit;
        // A cut body carries the error of our own abort and still counts as good, since the start
        // of a page is enough to look for links.
        const bool ok = (reply->error() == QNetworkReply::NoError || truncated) && status < 400;
        // The empty URL tells the caller that the body was cut: fetchPage() accepts that,
        // tryNext() does not.
        done(ok, truncated ? body->left(limit) : *body, truncated ? QUrl() : url);
    });
}

// The callback can use `this` without a guard, because get() and getFrom() drop it once the object
// is gone.
void ClipFavicons::fetchPage(const std::shared_ptr<Fetch>& fetch)
{
    get(fetch->page, maxPageBytes, [this, fetch](bool ok, const QByteArray& body, const QUrl& finalUrl) {
        // A page that failed leaves this empty, and the search goes on with the two fixed paths.
        QList<Candidate> fromPage;
        // For a cut page the final URL is empty, so links are resolved against the page first
        // asked for.
        if (ok)
            fromPage = parseIconLinks(body, finalUrl.isValid() && !finalUrl.isEmpty() ? finalUrl : fetch->page);
        fetch->candidates = orderedCandidates(fromPage, fetch->page);
        tryNext(fetch);
    });
}

void ClipFavicons::tryNext(const std::shared_ptr<Fetch>& fetch)
{
    while (fetch->next < fetch->candidates.size() && !mayFetch(fetch->candidates.at(fetch->next).url))
        ++fetch->next;   // file:, data:, qrc: and other hosts' private names are never asked
    if (fetch->next >= fetch->candidates.size())
        return;   // no icon this run
    // The index moves on before the download starts, so the call to tryNext() after a failure
    // takes the following candidate.
    const QUrl url = fetch->candidates.at(fetch->next++).url;
    get(url, maxIconBytes, [this, fetch](bool ok, const QByteArray& body, const QUrl& finalUrl) {
        // An icon over 1 MiB is not taken (finalUrl is empty when the body was cut).
        const QImage image = ok && !finalUrl.isEmpty() ? widestFrame(body) : QImage();
        if (image.isNull())
            tryNext(fetch);
        else
            finish(fetch, image);
    });
}

void ClipFavicons::finish(const std::shared_ptr<Fetch>& fetch, const QImage& icon)
{
    // Memory and the signal come before the disk: if writing fails, the icon still shows in this
    // run and is fetched again in the next.
    m_icons.insert(fetch->host, icon);
    ++m_revision;
    emit iconsChanged();
    const QString file = filePath(fetch->host);
    if (file.isEmpty())
        return;
    // Encoded in memory first, so a picture that cannot be encoded never opens the file.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!icon.save(&buffer, "PNG"))
        return;
    // QSaveFile replaces the file only at commit(), so an interrupted write leaves no half picture
    // under the final name.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    out.write(png);
    out.commit();
}

// A pattern scan, not an HTML parser: a tag ends at its first ">", and only quoted attribute
// values are seen, so a tag with rel=icon unquoted is passed over.
QList<ClipFavicons::Candidate> ClipFavicons::parseIconLinks(const QByteArray& page, const QUrl& base)
{
    const QString text = QString::fromUtf8(page.left(maxPageBytes));
    static const QRegularExpression linkTag(QStringLiteral("<link\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(QStringLiteral("([a-zA-Z-]+)\\s*=\\s*[\"']([^\"']*)[\"']"));
    static const QRegularExpression signedInteger(QStringLiteral("^[+-]?[0-9]+$"));
    QList<Candidate> out;
    auto tags = linkTag.globalMatch(text);
    while (tags.hasNext()) {
        const QString tag = tags.next().captured(0);
        QHash<QString, QString> attributes;
        auto attrs = attribute.globalMatch(tag);
        while (attrs.hasNext()) {
            const auto m = attrs.next();
            attributes.insert(m.captured(1).toLower(), m.captured(2));
        }
        if (!attributes.contains(QStringLiteral("rel")))
            continue;
        const QString rel = attributes.value(QStringLiteral("rel")).toLower();
        // "shortcut icon" and "apple-touch-icon" both pass; "mask-icon" does not.
        if (!rel.contains(QLatin1String("icon")) || rel.contains(QLatin1String("mask")))
            continue;
        if (!attributes.contains(QStringLiteral("href")))
            continue;
        const QString href = attributes.value(QStringLiteral("href"));
        const QUrl resolved = base.resolved(QUrl(href));
        if (!resolved.isValid())
            continue;
        // The score stands for a width in pixels, with these defaults when no size is declared.
        // SVG gets 48, above favicon.ico at 32 and below a touch icon at 180.
        int score = rel.contains(QLatin1String("apple-touch")) ? 180 : 16;
        if (href.toLower().endsWith(QLatin1String(".svg")) ||
            attributes.value(QStringLiteral("type")).contains(QLatin1String("svg"))) {
            score = 48;
        } else if (attributes.contains(QStringLiteral("sizes"))) {
            // "32x32" splits into "32" and "32" and scores 32; for "16x16 32x32" only the leading
            // 16 counts. "any" is no number and keeps the default, as does a number too large for
            // an int.
            const QStringList pieces =
                attributes.value(QStringLiteral("sizes")).toLower().split(QLatin1Char('x'), Qt::SkipEmptyParts);
            if (!pieces.isEmpty() && signedInteger.match(pieces.first()).hasMatch()) {
                bool ok = false;
                const int n = pieces.first().toInt(&ok);
                if (ok)
                    score = n;
            }
        }
        out << Candidate{resolved, score};
    }
    return out;
}

// With an SVG and a 32x32 icon declared, the order is apple-touch-icon.png (180), the SVG (48),
// the declared icon (32), favicon.ico (32): at equal scores the page's own comes first.
QList<ClipFavicons::Candidate> ClipFavicons::orderedCandidates(QList<Candidate> fromPage, const QUrl& page)
{
    const QList<Candidate> fixed{{QUrl(QStringLiteral("apple-touch-icon.png")), 180},
                                 {QUrl(QStringLiteral("favicon.ico")), 32}};
    for (const Candidate& f : fixed) {
        const QUrl url = page.resolved(f.url);
        if (!url.isValid())
            continue;
        // A fixed path that the page itself declares keeps the page's score and is not tried
        // twice.
        if (std::any_of(fromPage.begin(), fromPage.end(), [&](const Candidate& c) { return c.url == url; }))
            continue;
        fromPage << Candidate{url, f.score};
    }
    std::stable_sort(fromPage.begin(), fromPage.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    return fromPage;
}

QImage ClipFavicons::widestFrame(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    // No format was recognised, as when a site answers with an HTML page in place of an icon.
    if (format.isEmpty())
        return {};
    if (format == "svg" || format == "svgz") {
        // A vector picture has no fixed pixel size, so one is set before reading.
        reader.setScaledSize(QSize(128, 128));
        return reader.read();
    }
    QImage best;
    // imageCount() can be 0 for a format that does not tell its count; one read is tried even
    // then.
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage frame = reader.read();
        // A null image has width 0, so the first frame that decodes is taken. Widths 16, 48 and 32
        // give the 48 one, and a tie keeps the earlier frame.
        if (!frame.isNull() && frame.width() > best.width())
            best = frame;
    }
    return best;
}

} // namespace tindral
