#include "AnalyticsHttp.h"

#include "platform/NoCookieJar.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QCoreApplication>
#include <QPointer>
#include <QSharedPointer>
#include <QThreadPool>

namespace tindral {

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
    if (basePath.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto& [name, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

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
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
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
    const auto shared = [reply] {
        const QVariant buffer = reply->attribute(QNetworkRequest::DownloadBufferAttribute);
        return buffer.isValid() ? buffer.value<QSharedPointer<char>>() : QSharedPointer<char>();
    };
    // Otherwise small pieces as they come: no single long copy of a large body at the end.
    connect(reply, &QNetworkReply::readyRead, this, [reply, received, shared] {
        if (!shared() && reply->isOpen())
            received->append(reply->readAll());
    });
    connect(reply, &QNetworkReply::finished, this, [reply, cancelledByUs, received, shared, done = std::move(done)] {
        reply->deleteLater();
        const QSharedPointer<char> buffer = shared();
        const qint64 sharedBytes = buffer && reply->isOpen() ? reply->bytesAvailable() : 0;
        if (!buffer && reply->isOpen())
            received->append(reply->readAll());
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        if (error == QNetworkReply::OperationCanceledError) {
            done(std::nullopt, *cancelledByUs ? AnalyticsFailure{AnalyticsFailure::cancelled, {}}
                                              : AnalyticsFailure{AnalyticsFailure::timedOut, {}});
            return;
        }
        if (statusAttr.isValid() || error == QNetworkReply::NoError) {
            // An HTTP answer, whatever its status.
            const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
            if (buffer && sharedBytes >= decodeAsideBytes) {
                QThreadPool::globalInstance()->start([buffer, sharedBytes, status, done] {
                    const QByteArray bytes(buffer.data(), qsizetype(sharedBytes));
                    HttpAnswer answer{status, bytes, jsonObject(bytes)};
                    QMetaObject::invokeMethod(QCoreApplication::instance(), [answer = std::move(answer), done] { done(answer, {}); },
                                              Qt::QueuedConnection);
                });
                return;
            }
            if (buffer)
                *received = QByteArray(buffer.data(), qsizetype(sharedBytes));
            if (received->size() < decodeAsideBytes) {
                done(HttpAnswer{status, *received, jsonObject(*received)}, {});
                return;
            }
            QThreadPool::globalInstance()->start([received, status, done] {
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
    return AnalyticsCall([guard, cancelledByUs] {
        if (guard && guard->isRunning()) {
            *cancelledByUs = true;
            guard->abort();
        }
    });
}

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
            aborting = true;
            for (const AnalyticsCall& c : calls)
                c.cancel();
        }
        void settle()
        {
            if (outstanding > 0 || finished)
                return;
            finished = true;
            // The first real failure in the starters' order; our own cancellations only count
            // when nothing else failed (the whole fan-out was cancelled).
            AnalyticsFailure first;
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
    if (n == 0)
        state->settle();
    return AnalyticsCall([state] {
        for (const AnalyticsCall& c : state->calls)
            c.cancel();
    });
}

} // namespace tindral
