#pragma once

// The analytics feature's HTTP: one cookie-less network access manager, the services' fixed
// HTTPS addresses, failures and their texts, and the fan-out of several requests that stand or
// fall together.

#include "platform/SharedInstance.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace tindral {

// Why a call failed.
struct AnalyticsFailure {
    enum Kind {
        none,
        api,           // a service's answer, worded in `text`
        offline,       // no connection
        timedOut,      // no answer in time
        cancelled,     // stopped by us
        signedOut,     // no Google sign-in ("Not signed in to Google")
        invalidGrant,  // the code exchange was refused as expired
        transport,     // any other network failure, worded by Qt in `text`
    };
    Kind kind = none;
    QString text;

    static AnalyticsFailure apiError(const QString& text) { return {api, text}; }
    explicit operator bool() const { return kind != none; }
    bool operator==(const AnalyticsFailure&) const = default;
};

// The text the page shows for a failed fetch.
QString userMessage(const AnalyticsFailure& failure);

// The addresses of the outside services. Build constants (HTTPS); only tests replace them,
// through setForTesting(): no setting or environment variable can send a token elsewhere.
struct AnalyticsEndpoints {
    QUrl googleAccounts{QStringLiteral("https://accounts.google.com")};      // consent page
    QUrl googleOAuth{QStringLiteral("https://oauth2.googleapis.com")};       // token, revoke
    QUrl analyticsData{QStringLiteral("https://analyticsdata.googleapis.com")};
    QUrl analyticsAdmin{QStringLiteral("https://analyticsadmin.googleapis.com")};
    QUrl googleApis{QStringLiteral("https://www.googleapis.com")};           // Search Console, scopes
    QUrl datafast{QStringLiteral("https://datafa.st")};
    QUrl ga4Web{QStringLiteral("https://analytics.google.com")};
    QUrl searchConsoleWeb{QStringLiteral("https://search.google.com")};

    static const AnalyticsEndpoints& current();
    static void setForTesting(const AnalyticsEndpoints& endpoints);
    static void resetForTesting();
};

// `base` with `path` and the query items in order; every value percent-encoded, "+" too
// (as %2B), so a service never reads it as a space.
QUrl analyticsUrl(const QUrl& base, const QString& path, const QList<QPair<QString, QString>>& query = {});
// name=value pairs joined by "&", values percent-encoded except letters, digits and "-._~".
QByteArray formBody(const QList<QPair<QString, QString>>& fields);

// A call in flight. cancel() aborts it; its callback then hears `cancelled`.
class AnalyticsCall {
public:
    AnalyticsCall() = default;
    explicit AnalyticsCall(std::function<void()> cancel) : m_cancel(std::make_shared<std::function<void()>>(std::move(cancel))) {}
    void cancel() const
    {
        if (m_cancel && *m_cancel)
            std::exchange(*m_cancel, nullptr)();
    }

private:
    std::shared_ptr<std::function<void()>> m_cancel;
};

struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QJsonObject json;   // the body as a JSON object; empty when it is none
};

class AnalyticsNetwork : public QObject, public SharedInstance<AnalyticsNetwork> {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<HttpAnswer>, AnalyticsFailure)>;
    explicit AnalyticsNetwork(QObject* parent = nullptr);
    ~AnalyticsNetwork() override;

    // Sends one request: same-origin redirects only, the transfer timeout given, no cookies.
    // An HTTP answer of any status is an answer; `done` runs later on the main thread. The body
    // is gathered as it arrives, and a large one is decoded on a worker thread.
    AnalyticsCall send(QNetworkRequest request, const QByteArray& method, const QByteArray& body, int timeoutMs, Done done);
    // Sends one request whose target (path and query) goes on the wire byte for byte. Qt's URL
    // handling decodes every escaped unreserved character ("%2D" becomes "-"), so a service
    // that wants those escapes in its path is asked over a connection of our own: HTTP/1.1,
    // TLS for https, the origin's certificate checked, no redirects, `headers` as given.
    AnalyticsCall sendExact(const QUrl& origin, const QByteArray& target, const QList<QPair<QByteArray, QByteArray>>& headers,
                            const QByteArray& method, const QByteArray& body, int timeoutMs, Done done);

    // Whether a Qt network error means "no connection".
    static bool meansOffline(int networkError);

    static constexpr qsizetype decodeAsideBytes = 64 * 1024;
    // The largest answer the network thread writes into one shared buffer (above it, or
    // without a length, the body comes in pieces).
    static constexpr int maximumSharedBody = 64 * 1024 * 1024;

    // Requests sent so far (for tests and benchmarks).
    int sentCount() const { return m_sent; }

private:
    QNetworkAccessManager* m_network;
    int m_sent = 0;
};

// JSON object of a body; anything else an empty object.
QJsonObject jsonObject(const QByteArray& body);

// Several requests at once that make one result. Each starter sends its request and calls the
// given completion once. When one fails and `tolerated` does not excuse it, the others are
// cancelled and awaited; then `done` hears the failure of the first failed request in the
// starters' order. Otherwise `done` hears every answer (a tolerated failure as an empty object).
using FanOutStarter = std::function<AnalyticsCall(std::function<void(std::optional<QJsonObject>, AnalyticsFailure)>)>;
AnalyticsCall fanOut(QList<FanOutStarter> starters, std::function<bool(int index, const AnalyticsFailure&)> tolerated,
                     std::function<void(QList<QJsonObject>, AnalyticsFailure)> done);

} // namespace tindral
