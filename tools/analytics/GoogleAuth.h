#pragma once

#include "AnalyticsHttp.h"
#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <memory>

namespace tindral {

class OAuthLoopback;

// The secrets of the analytics feature in the keyring: service and accounts.
namespace analyticssecrets {
inline QString service()
{
    return QStringLiteral("com.tindral.Tindral.analytics");
}
inline const QString refreshToken = QStringLiteral("google.refreshToken");
inline const QString clientSecret = QStringLiteral("google.clientSecret");
inline const QString datafastKey = QStringLiteral("datafast.apiKey");
} // namespace analyticssecrets

// The one Google sign-in: OAuth 2.0 for installed applications with PKCE, the browser for the
// consent page and a loop-back listener for its redirect. The refresh token lives in the
// keyring only; access tokens live in memory and are refreshed when they expire. No client is
// built in: the user enters the ID and secret of their own desktop client.
class GoogleAuth : public QObject, public SharedInstance<GoogleAuth> {
    Q_OBJECT
    Q_PROPERTY(int status READ statusValue NOTIFY statusChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(QString clientID READ clientID NOTIFY changed)
public:
    enum class Status { signedOut, signingIn, signedIn };
    Q_ENUM(Status)
    using TokenDone = std::function<void(std::optional<QString>, AnalyticsFailure)>;

    explicit GoogleAuth(QObject* parent = nullptr);
    ~GoogleAuth() override;

    Status status() const { return m_status; }
    int statusValue() const { return int(m_status); }
    std::optional<QString> lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastError.value_or(QString()); }
    // Whether the keyring has been asked for the stored sign-in yet.
    bool isLoaded() const { return m_loaded; }

    QString clientID() const;
    // The stored client secret (empty without a client ID or an item); known once loaded.
    QString clientSecret() const;

    void setCredentials(const QString& clientID, const QString& clientSecret);
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void cancelSignIn();
    Q_INVOKABLE void signOut();

    // An access token valid for at least another minute; `forceRefresh` after an HTTP 401.
    // Callers arriving while a refresh runs share it.
    void validAccessToken(bool forceRefresh, TokenDone done);

    // The e-mail in an ID token's payload (not verified), or nothing.
    static std::optional<QString> emailFromIDToken(const QString& idToken);
    // Unpadded base64url.
    static QString base64Url(const QByteArray& bytes);
    static QString codeChallenge(const QString& verifier);

    // For tests: how many token-endpoint calls were made.
    int tokenCalls() const { return m_tokenCalls; }

signals:
    void statusChanged();
    void lastErrorChanged();
    void changed();

private:
    void setStatus(Status status);
    void setLastError(std::optional<QString> error);
    void runSignIn();
    void settleSignIn(quint64 attempt, AnalyticsFailure failure);
    void exchangeCode(quint64 attempt, const QMap<QString, QString>& items, const QString& state,
                      const QString& verifier, const QString& redirectUri);
    void storeTokens(quint64 attempt, const QJsonObject& response);
    QString applyTokenResponse(const QJsonObject& response);
    void finishRefresh(std::optional<QString> token, AnalyticsFailure failure);
    AnalyticsCall postTokenForm(const QList<QPair<QString, QString>>& fields,
                                std::function<void(std::optional<QJsonObject>, AnalyticsFailure)> done);
    bool hasStoredRefreshToken() const;
    std::optional<QString> storedRefreshToken() const;

    Status m_status = Status::signedOut;
    std::optional<QString> m_lastError;
    std::optional<QString> m_accessToken;
    QDateTime m_accessExpiry;
    bool m_loaded = false;

    bool m_refreshing = false;
    quint64 m_refreshGeneration = 0;
    QList<TokenDone> m_refreshWaiters;
    AnalyticsCall m_refreshCall;

    quint64 m_signInAttempt = 0;
    QPointer<OAuthLoopback> m_loopback;
    AnalyticsCall m_exchangeCall;
    int m_tokenCalls = 0;
};

} // namespace tindral
