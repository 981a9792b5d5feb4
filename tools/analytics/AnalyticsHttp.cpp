/*
 * Carries the HTTP traffic of the analytics clients and words its failures for the user.
 * AnalyticsNetwork::send uses Qt's network manager, while sendExact speaks HTTP/1.1 over its own
 * socket so that the request target goes out byte for byte. Both end in the same callback, with an
 * HttpAnswer for whatever status the server gave, or with a failure when there was no usable
 * answer. fanOut runs several such requests together and reports once for all of them. Cancelling
 * calls back at once, from inside cancel(), and the shared state in each of these functions is
 * built to allow for that.
 */
#include "AnalyticsHttp.h"

#include "platform/NoCookieJar.h"
#include "platform/Scheduler.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QCoreApplication>
#include <QPointer>
#include <QSharedPointer>
#include <QSslSocket>
#include <QTcpSocket>

#include <QTimer>

namespace tindral {

// Kinds with a fixed sentence ignore the failure's own text, except that a cancellation prefers
// its text if it has one. The api and transport kinds show the text they were given.
QString userMessage(const AnalyticsFailure& failure)
{
    switch (failure.kind) {
    case AnalyticsFailure::offline:
        return QStringLiteral("You're offline");
    case AnalyticsFailure::timedOut:
        return QStringLiteral("The request timed out");
    case AnalyticsFailure::cancelled:
        return failure.text.isEmpty() ? QStringLiteral("Cancelled") : failure.text;
    case AnalyticsFailure::signedOut:
        return QStringLiteral("Not signed in to Google");
    case AnalyticsFailure::invalidGrant:
        return QStringLiteral("Google sign-in expired");
    case AnalyticsFailure::none:
    case AnalyticsFailure::api:
    case AnalyticsFailure::transport:
        break;
    }
    return failure.text;
}

namespace {
std::optional<AnalyticsEndpoints>& endpointsOverride()
{
    static std::optional<AnalyticsEndpoints> slot;
    return slot;
}
} // namespace

// The reference points into the override while one is set, so it must not be kept across
// resetForTesting().
const AnalyticsEndpoints& AnalyticsEndpoints::current()
{
    static const AnalyticsEndpoints constants;
    const std::optional<AnalyticsEndpoints>& o = endpointsOverride();
    return o ? *o : constants;
}

void AnalyticsEndpoints::setForTesting(const AnalyticsEndpoints& endpoints)
{
    endpointsOverride() = endpoints;
}

void AnalyticsEndpoints::resetForTesting()
{
    endpointsOverride().reset();
}

QUrl analyticsUrl(const QUrl& base, const QString& path, const QList<QPair<QString, QString>>& query)
{
    QUrl url = base;
    QString basePath = url.path();
    // Joins with a single slash: a base path "/" and "/v1" give "/v1", not "//v1".
    if (basePath.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/')))
        basePath.chop(1);
    // The default mode of setPath would take a percent sign literally and escape it again, turning
    // "%2F" into "%252F". Tolerant mode keeps escapes that are already there.
    url.setPath(basePath + path, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto& [name, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            // Names and values are escaped one by one, so an "&", "=" or "+" inside a value can't
            // be read as a separator or a space. The result is already encoded, hence the strict
            // mode below.
            encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

// Spaces are written as "%20", not "+". Fields keep their order, and an empty list gives an empty
// body.
QByteArray formBody(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// Unreadable JSON and a top-level array both give an empty object, so callers can't tell them from
// "{}" here and must look at the status or the raw body.
QJsonObject jsonObject(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

AnalyticsNetwork::AnalyticsNetwork(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    m_network->setCookieJar(new NoCookieJar(m_network));
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

AnalyticsNetwork::~AnalyticsNetwork() = default;

// Counts only a failed name lookup and a lost network as being offline. A refused connection, for
// example, is a transport failure with Qt's own text.
bool AnalyticsNetwork::meansOffline(int networkError)
{
    switch (QNetworkReply::NetworkError(networkError)) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return true;
    default:
        return false;
    }
}

AnalyticsCall AnalyticsNetwork::send(QNetworkRequest request, const QByteArray& method, const QByteArray& body, int timeoutMs,
                                     Done done)
{
    // A redirect to another host would carry the Authorization header there: never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Reports must be fresh, so no answer is taken from a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Qt applies this limit to a stall: it starts again whenever bytes move, so a slow but steady
    // download may take longer in all.
    request.setTransferTimeout(timeoutMs);
    // The network thread writes an answer of known length straight into one buffer that the
    // reply shares with us: the main thread copies nothing, and a large body is copied out and
    // decoded on a worker.
    request.setAttribute(QNetworkRequest::MaximumDownloadBufferSizeAttribute, maximumSharedBody);
    ++m_sent;
    QNetworkReply* reply = m_network->sendCustomRequest(request, method, body);
    // Qt reports a transfer timeout as an abort: our own aborts are marked.
    auto cancelledByUs = std::make_shared<bool>(false);
    auto received = std::make_shared<QByteArray>();
    QPointer<QNetworkReply> guard(reply);
    // Null when Qt did not use its download buffer, as for an answer of unknown length. The
    // handlers below then gather the body in `received`.
    const auto shared = [reply] {
        const QVariant buffer = reply->attribute(QNetworkRequest::DownloadBufferAttribute);
        return buffer.isValid() ? buffer.value<QSharedPointer<char>>() : QSharedPointer<char>();
    };
    // Otherwise small pieces as they come: no single long copy of a large body at the end.
    connect(reply, &QNetworkReply::readyRead, this, [reply, received, shared] {
        // With a shared buffer the bytes stay where they are; reading them here would make the
        // copy it exists to avoid.
        if (!shared() && reply->isOpen())
            received->append(reply->readAll());
    });
    // Held in common by the finished handler and the cancel function, since either of them may be
    // the one to report.
    auto answer = std::make_shared<Done>(std::move(done));
    connect(reply, &QNetworkReply::finished, this, [reply, cancelledByUs, received, shared, answer] {
        const Done done = *answer;
        reply->deleteLater();
        const QSharedPointer<char> buffer = shared();
        const qint64 sharedBytes = buffer && reply->isOpen() ? reply->bytesAvailable() : 0;
        if (!buffer && reply->isOpen())
            received->append(reply->readAll());
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        // Tested before the status, because a transfer that stalls after its headers already has a
        // status code and would otherwise pass for a whole answer.
        if (error == QNetworkReply::OperationCanceledError) {
            done(std::nullopt, *cancelledByUs ? AnalyticsFailure{AnalyticsFailure::cancelled, {}}
                                              : AnalyticsFailure{AnalyticsFailure::timedOut, {}});
            return;
        }
        // Qt also sets an error for statuses such as 404, so the status is looked at first.
        // Callers get those answers with their body and judge the status themselves.
        if (statusAttr.isValid() || error == QNetworkReply::NoError) {
            // An HTTP answer, whatever its status.
            const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
            // The lambda holds its own reference to the buffer, so the bytes outlive the reply,
            // which is deleted once control is back in the event loop.
            if (buffer && sharedBytes >= decodeAsideBytes) {
                Scheduler::startOnWorker([buffer, sharedBytes, status, done] {
                    const QByteArray bytes(buffer.data(), qsizetype(sharedBytes));
                    HttpAnswer answer{status, bytes, jsonObject(bytes)};
                    // Brings the result back to the application object's thread, so the callback
                    // does not run on the worker.
                    QMetaObject::invokeMethod(QCoreApplication::instance(), [answer = std::move(answer), done] { done(answer, {}); },
                                              Qt::QueuedConnection);
                });
                return;
            }
            if (buffer)
                *received = QByteArray(buffer.data(), qsizetype(sharedBytes));
            // Small bodies are decoded on the spot, where a trip to a worker would cost more than
            // it spares.
            if (received->size() < decodeAsideBytes) {
                done(HttpAnswer{status, *received, jsonObject(*received)}, {});
                return;
            }
            Scheduler::startOnWorker([received, status, done] {
                HttpAnswer answer{status, *received, jsonObject(*received)};
                QMetaObject::invokeMethod(QCoreApplication::instance(), [answer = std::move(answer), done] { done(answer, {}); },
                                          Qt::QueuedConnection);
            });
            return;
        }
        if (meansOffline(error))
            done(std::nullopt, {AnalyticsFailure::offline, {}});
        else
            done(std::nullopt, {AnalyticsFailure::transport, reply->errorString()});
    });
    // Cancelled by letting the reply go, not by abort(): the network thread may already have
    // posted the reply's own failure (a 401 on its way), and an abort on top of it fails the
    // reply twice inside Qt. A reply deleted stops its transfer and hears nothing more.
    return AnalyticsCall([this, guard, cancelledByUs, answer] {
        // Does nothing once the reply has finished or is gone, so a late cancel can't report a
        // second time; a body still being decoded is delivered as usual.
        if (guard && guard->isRunning()) {
            *cancelledByUs = true;
            // Cut off before the callback runs, so the finished handler can't report the same
            // request again.
            disconnect(guard, nullptr, this, nullptr);
            guard->deleteLater();
            // A copy on the stack keeps the callback alive even if running it drops the
            // AnalyticsCall that owns this lambda.
            const Done done = *answer;
            done(std::nullopt, {AnalyticsFailure::cancelled, {}});
        }
    });
}

namespace {

// An HTTP/1.1 answer read from `bytes`: status and body once complete (by its length, its
// chunks, or the connection's end when `ended`); none while more is to come. `bad` marks an
// answer that can't be read.
std::optional<HttpAnswer> parseAnswer(const QByteArray& bytes, bool ended, bool* bad)
{
    // The head ends at the first blank line. Until that has come there is nothing to judge, unless
    // the connection is already over.
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        *bad = ended;
        return std::nullopt;
    }
    const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    bool ok = false;
    // "HTTP/1.1 200 OK" splits into three parts, of which the second is the status. value() gives
    // an empty array for a missing part, so a short line fails the check and does not run out of
    // range.
    const int status = statusLine.value(1).toInt(&ok);
    if (!statusLine.value(0).startsWith("HTTP/") || !ok) {
        *bad = true;
        return std::nullopt;
    }
    std::optional<qsizetype> length;
    bool chunked = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        // Header names are compared in lower case, as HTTP ignores their case. Trimming the line
        // has already removed the "\r" left by the split.
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            chunked = true;
    }
    const QByteArray rest = bytes.mid(headEnd + 4);
    QByteArray body;
    // Chunked coding is checked first, so it wins over a Content-Length sent along with it, as
    // HTTP/1.1 requires.
    if (chunked) {
        // `at` is the start of a chunk's size line. For "5\r\nhello\r\n0\r\n\r\n" the first line
        // ends at 1, the data starts at 3, and the next size line is at 1 + 2 + 5 + 2 = 10, where
        // the zero ends the body.
        qsizetype at = 0;
        for (;;) {
            const qsizetype eol = rest.indexOf("\r\n", at);
            if (eol < 0) {
                *bad = ended;
                return std::nullopt;
            }
            bool sizeOk = false;
            // Sizes are hexadecimal, and anything after a ";" is an extension to be ignored:
            // "1a;x=1" means 26 bytes.
            const qsizetype size = rest.mid(at, eol - at).split(';').value(0).trimmed().toLongLong(&sizeOk, 16);
            if (!sizeOk || size < 0) {
                *bad = true;
                return std::nullopt;
            }
            if (size == 0)
                break;
            if (rest.size() < eol + 2 + size + 2) {
                *bad = ended;
                return std::nullopt;
            }
            body += rest.mid(eol + 2, size);
            at = eol + 2 + size + 2;
        }
    } else if (length) {
        // Fewer bytes than announced means waiting, or a broken answer if the connection has
        // ended. Bytes beyond the length are left out of the body.
        if (rest.size() < *length) {
            *bad = ended;
            return std::nullopt;
        }
        body = rest.left(*length);
    } else if (!ended) {
        // With neither a length nor chunks, only the end of the connection shows that the body is
        // whole.
        return std::nullopt;
    } else {
        body = rest;
    }
    return HttpAnswer{status, body, jsonObject(body)};
}

} // namespace

// Writes the request by hand, since QUrl and the network manager might rewrite the escapes in the
// target. Redirects are not followed: a 3xx reaches the caller as a plain answer.
AnalyticsCall AnalyticsNetwork::sendExact(const QUrl& origin, const QByteArray& target,
                                          const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& method,
                                          const QByteArray& body, int timeoutMs, Done done)
{
    const bool tls = origin.scheme() == QLatin1String("https");
    if (!tls && origin.scheme() != QLatin1String("http")) {
        // Queued, so that the callback doesn't run before the caller has its AnalyticsCall back.
        QMetaObject::invokeMethod(this, [done] { done(std::nullopt, AnalyticsFailure::apiError(QStringLiteral("Bad request URL"))); },
                                  Qt::QueuedConnection);
        return {};
    }
    ++m_sent;
    const int port = origin.port(tls ? 443 : 80);
    QTcpSocket* socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    // A child of the socket, so it goes when the socket does.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    auto received = std::make_shared<QByteArray>();
    auto finished = std::make_shared<bool>(false);
    // Ends the exchange once: the answer or the failure, then the socket goes.
    auto end = std::make_shared<std::function<void(std::optional<HttpAnswer>, AnalyticsFailure)>>();
    QPointer<QTcpSocket> guard(socket);
    *end = [guard, finished, done](std::optional<HttpAnswer> answer, AnalyticsFailure failure) {
        // A timeout, an error, the end of the connection and a cancel can all arrive for one
        // exchange; the first one wins and the others stop here.
        if (*finished)
            return;
        *finished = true;
        if (guard) {
            // Signals are cut first, because abort() makes the socket emit disconnected, which
            // would start another read. deleteLater() is needed as this often runs inside one of
            // the socket's own signals.
            guard->disconnect();
            guard->abort();
            guard->deleteLater();
        }
        done(std::move(answer), failure);
    };
    // The whole answer so far is parsed again on each arrival, so parseAnswer keeps no state
    // between calls.
    const auto readSome = [socket, received, end](bool ended) {
        received->append(socket->readAll());
        bool bad = false;
        if (std::optional<HttpAnswer> answer = parseAnswer(*received, ended, &bad))
            (*end)(std::move(answer), {});
        else if (bad)
            (*end)(std::nullopt, {AnalyticsFailure::transport, QStringLiteral("The server's answer could not be read")});
    };
    QByteArray request = method + ' ' + (target.isEmpty() ? QByteArray("/") : target) + " HTTP/1.1\r\n";
    const QByteArray host = QUrl::toAce(origin.host());
    // The port is named only if the URL gives one; port() is -1 otherwise, and the scheme's
    // default is understood.
    request += "Host: " + host + (origin.port() > 0 ? ':' + QByteArray::number(port) : QByteArray()) + "\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    // A POST without a body still announces a length of 0, so the server doesn't wait for one.
    if (!body.isEmpty() || method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Asks the server to close after its answer, which is what ends a body that has neither a
    // length nor chunks.
    request += "Connection: close\r\n\r\n" + body;
    const auto sendRequest = [socket, request] { socket->write(request); };
    connect(socket, &QTcpSocket::readyRead, socket, [readSome] { readSome(false); });
    connect(socket, &QTcpSocket::disconnected, socket, [readSome] { readSome(true); });
    connect(socket, &QAbstractSocket::errorOccurred, socket, [socket, readSome, end](QAbstractSocket::SocketError error) {
        // Qt reports the server's closing as an error, though here it is the normal end, so what
        // has arrived is parsed as final.
        if (error == QAbstractSocket::RemoteHostClosedError) {
            readSome(true);
            return;
        }
        if (error == QAbstractSocket::HostNotFoundError)
            (*end)(std::nullopt, {AnalyticsFailure::offline, {}});
        else
            (*end)(std::nullopt, {AnalyticsFailure::transport, socket->errorString()});
    });
    connect(timer, &QTimer::timeout, socket, [end] { (*end)(std::nullopt, {AnalyticsFailure::timedOut, {}}); });
    // One limit for the whole exchange, from connecting to the last byte: unlike the one in
    // send(), it is not restarted by progress. Zero or less means no limit.
    if (timeoutMs > 0)
        timer->start(timeoutMs);
    if (tls) {
        auto* ssl = static_cast<QSslSocket*>(socket);
        // The request is written only after the handshake. Certificate errors are not ignored, so
        // a failed check ends in errorOccurred as a transport failure.
        connect(ssl, &QSslSocket::encrypted, ssl, sendRequest);
        ssl->connectToHostEncrypted(origin.host(), quint16(port));
    } else {
        connect(socket, &QTcpSocket::connected, socket, sendRequest);
        socket->connectToHost(origin.host(), quint16(port));
    }
    return AnalyticsCall([end] { (*end)(std::nullopt, {AnalyticsFailure::cancelled, {}}); });
}

// Starts all requests without waiting between them and calls back once, when each has reported.
// Answers come in the starters' order, whatever order they arrive in. A failure that `tolerated`
// accepts leaves an empty object in its place; any other cancels the rest and fails the whole.
AnalyticsCall fanOut(QList<FanOutStarter> starters, std::function<bool(int, const AnalyticsFailure&)> tolerated,
                     std::function<void(QList<QJsonObject>, AnalyticsFailure)> done)
{
    struct State {
        QList<QJsonObject> answers;
        QList<AnalyticsFailure> failures;
        QList<AnalyticsCall> calls;
        int outstanding = 0;
        bool aborting = false;
        bool finished = false;
        std::function<void(QList<QJsonObject>, AnalyticsFailure)> done;
        void abortRest()
        {
            if (aborting)
                return;
            // Set before the loop: cancel() calls back at once, and that callback comes here again
            // with a cancelled failure.
            aborting = true;
            for (const AnalyticsCall& c : calls)
                c.cancel();
        }
        void settle()
        {
            // Even after a failure this waits for the cancelled requests to report, so no callback
            // is outstanding when the result goes out.
            if (outstanding > 0 || finished)
                return;
            finished = true;
            // The first real failure in the starters' order; our own cancellations only count
            // when nothing else failed (the whole fan-out was cancelled).
            AnalyticsFailure first;
            // If request 2 fails with an API error and request 0 is cancelled because of it, the
            // caller hears the API error.
            for (const AnalyticsFailure& f : failures)
                if (f && f.kind != AnalyticsFailure::cancelled) {
                    first = f;
                    break;
                }
            if (!first)
                for (const AnalyticsFailure& f : failures)
                    if (f) {
                        first = f;
                        break;
                    }
            // Moved out so that the state lets go of whatever the callback holds, even while the
            // AnalyticsCall keeps the state alive.
            auto d = std::move(done);
            if (first)
                d({}, first);
            else
                d(std::exchange(answers, {}), {});   // the answers go with the result, not with this state
        }
    };
    auto state = std::make_shared<State>();
    const int n = int(starters.size());
    state->answers.resize(n);
    state->failures.resize(n);
    // The full count is set before the first start. If the first of three answers at once, two are
    // still outstanding and nothing settles early.
    state->outstanding = n;
    state->done = std::move(done);
    state->calls.resize(n);
    for (int i = 0; i < n; ++i) {
        state->calls[i] = starters[i]([state, i, tolerated](std::optional<QJsonObject> answer, AnalyticsFailure failure) {
            --state->outstanding;
            if (answer) {
                state->answers[i] = *answer;
            } else if (failure && !(tolerated && tolerated(i, failure))) {
                state->failures[i] = failure;
                state->abortRest();
            }
            state->settle();
        });
    }
    // Without starters no callback would ever come, so the empty result is reported here, before
    // the function returns.
    if (n == 0)
        state->settle();
    // Each cancelled request reports in turn and the last one settles the state, so `done` still
    // runs, with the cancellation as its failure unless a real one came first or it was tolerated.
    return AnalyticsCall([state] {
        for (const AnalyticsCall& c : state->calls)
            c.cancel();
    });
}

} // namespace tindral
