/*
 * Signs the user in to Google with the authorization-code flow and hands out access tokens made
 * from the stored refresh token. A sign-in passes through signIn, runSignIn, exchangeCode and
 * storeTokens, and settleSignIn ends it on success and failure alike; a token request enters at
 * validAccessToken and ends in finishRefresh. Both post through postTokenForm and take over the
 * answer with applyTokenResponse. The steps are asynchronous, so each path carries a number
 * (attempt or generation) that is compared again when an answer arrives: a settled sign-in or a
 * dropped refresh then changes nothing more.
 */
#include "GoogleAuth.h"

#include "AnalyticsSettings.h"
#include "OAuthLoopback.h"
#include "platform/Scheduler.h"
#include "platform/SecretStore.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QRandomGenerator>

namespace tindral {

namespace {

// Draws one number per byte from the operating system's random source and keeps its low 8 bits.
// The array may start uninitialized because the loop overwrites each byte.
QByteArray secureRandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator* generator = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        bytes[i] = char(generator->generate() & 0xff);
    return bytes;
}

QString trimmed(const QString& text)
{
    return text.trimmed();
}

// The scopes are names, not addresses we send anything to.
QString scopes()
{
    return QStringLiteral("openid email https://www.googleapis.com/auth/analytics.readonly "
                          "https://www.googleapis.com/auth/webmasters.readonly");
}

} // namespace

GoogleAuth::GoogleAuth(QObject* parent) : QObject(parent)
{
    SecretStore& secrets = SecretStore::shared();
    // Two keyring reads are started below; m_loaded turns true, with one changed signal, when the
    // second of them has answered, in whichever order they do.
    auto pending = std::make_shared<int>(2);
    QPointer<GoogleAuth> self(this);
    auto loaded = [self, pending] {
        if (--*pending == 0 && self) {
            self->m_loaded = true;
            emit self->changed();
        }
    };
    // A stored refresh token keeps the sign-in across restarts without any network call.
    secrets.read(analyticssecrets::service(), analyticssecrets::refreshToken, [self, loaded](std::optional<QString> token) {
        // Only a signed-out state is raised to signed in: if the user has started a sign-in before
        // the keyring answers, its signingIn status must stay.
        if (self && token && self->m_status == Status::signedOut)
            self->setStatus(Status::signedIn);
        loaded();
    });
    // The value is not used here. The read counts towards m_loaded, after which clientSecret() can
    // answer from the store's cache.
    secrets.read(analyticssecrets::service(), analyticssecrets::clientSecret, [loaded](std::optional<QString>) { loaded(); });
}

GoogleAuth::~GoogleAuth()
{
    m_refreshCall.cancel();
    m_exchangeCall.cancel();
}

QString GoogleAuth::clientID() const
{
    return read(keys::googleClientID);
}

QString GoogleAuth::clientSecret() const
{
    if (clientID().isEmpty())
        return {};
    // The lookup has two levels: the outer optional is empty while nothing is known, the inner one
    // when no item is known to exist. Both come out as an empty string.
    const auto known = SecretStore::shared().cached(analyticssecrets::service(), analyticssecrets::clientSecret);
    return known && *known ? **known : QString();
}

// Looks in the cache only and starts no keyring read, so before the first read has answered it can
// say there is no token although one is stored.
std::optional<QString> GoogleAuth::storedRefreshToken() const
{
    const auto known = SecretStore::shared().cached(analyticssecrets::service(), analyticssecrets::refreshToken);
    return known ? *known : std::nullopt;
}

bool GoogleAuth::hasStoredRefreshToken() const
{
    return storedRefreshToken().has_value();
}

// The new value is set before the signals go out, so slots that read status() see it. Setting the
// same status again emits nothing.
void GoogleAuth::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
    emit changed();
}

void GoogleAuth::setLastError(std::optional<QString> error)
{
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
    emit changed();
}

// Both texts are trimmed before they are compared, so pasted spaces alone don't end a sign-in. Any
// error text shown for the old credentials is cleared.
void GoogleAuth::setCredentials(const QString& id, const QString& secret)
{
    const QString newID = trimmed(id);
    const QString newSecret = trimmed(secret);
    const auto known = SecretStore::shared().cached(analyticssecrets::service(), analyticssecrets::clientSecret);
    const QString storedSecret = known && *known ? **known : QString();
    // A refresh token belongs to the client it was issued to, so a different ID or secret ends the
    // present sign-in before the new values are stored.
    if ((newID != clientID() || newSecret != storedSecret) && m_status == Status::signedIn)
        signOut();
    write(keys::googleClientID, newID);
    // A secret without a client ID is of no use, so clearing the ID blanks the secret too.
    SecretStore::shared().write(analyticssecrets::service(), analyticssecrets::clientSecret,
                                newID.isEmpty() ? QString() : newSecret);
    setLastError(std::nullopt);
    emit changed();
}

QString GoogleAuth::base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The S256 method of PKCE: the verifier's SHA-256 hash, 32 bytes, becomes 43 characters. Google
// gets this first and the verifier only with the code, which ties the two requests together.
QString GoogleAuth::codeChallenge(const QString& verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

std::optional<QString> GoogleAuth::emailFromIDToken(const QString& idToken)
{
    // A token has the form header.payload.signature and the claims are in the second piece. The
    // signature is not looked at, so the result serves for display, not as proof of identity.
    const QStringList pieces = idToken.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    QString payload = pieces[1];
    payload.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    // The URL alphabet was mapped back to the plain one above; now the dropped padding is
    // restored. A payload of 10 characters gets two '=' and becomes 12.
    while (payload.size() % 4 != 0)
        payload += QLatin1Char('=');
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QJsonValue email = QJsonDocument::fromJson(*decoded).object().value(QStringLiteral("email"));
    if (!email.isString())
        return std::nullopt;
    return email.toString();
}

// Does nothing without a client ID or while a sign-in is running. It may be called when already
// signed in: the earlier refresh token stays stored until storeTokens replaces it.
void GoogleAuth::signIn()
{
    if (clientID().isEmpty())
        return;
    if (m_status == Status::signingIn)
        return;
    setLastError(std::nullopt);
    setStatus(Status::signingIn);
    runSignIn();
}

void GoogleAuth::cancelSignIn()
{
    if (m_loopback)
        m_loopback->cancel();
}

void GoogleAuth::runSignIn()
{
    // The new number makes answers to any earlier attempt stale.
    const quint64 attempt = ++m_signInAttempt;
    // 48 random bytes give a verifier of 64 characters, within the 43 to 128 that PKCE allows. The
    // 16 bytes of the state below give 22.
    const QString verifier = base64Url(secureRandomBytes(48));
    const QString challenge = codeChallenge(verifier);
    const QString state = base64Url(secureRandomBytes(16));

    auto* loopback = new OAuthLoopback(this);
    m_loopback = loopback;
    QString error;
    // The listener has to run before the URL is built, because its port is part of the redirect
    // address.
    const std::optional<quint16> port = loopback->start(&error);
    if (!port) {
        settleSignIn(attempt, {AnalyticsFailure::transport, error});
        return;
    }
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1").arg(*port);
    // Offline access asks for a refresh token, and the forced consent page makes Google send one
    // again to a user who has agreed before. Without them storeTokens could find none and fail the
    // sign-in.
    const QUrl url = analyticsUrl(AnalyticsEndpoints::current().googleAccounts, QStringLiteral("/o/oauth2/v2/auth"),
                                  {{QStringLiteral("client_id"), clientID()},
                                   {QStringLiteral("redirect_uri"), redirectUri},
                                   {QStringLiteral("response_type"), QStringLiteral("code")},
                                   {QStringLiteral("scope"), scopes()},
                                   {QStringLiteral("code_challenge"), challenge},
                                   {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                                   {QStringLiteral("state"), state},
                                   {QStringLiteral("access_type"), QStringLiteral("offline")},
                                   {QStringLiteral("prompt"), QStringLiteral("consent")}});
    if (!url.isValid()) {
        settleSignIn(attempt, AnalyticsFailure::apiError(QStringLiteral("Couldn't build the sign-in URL")));
        return;
    }
    QPointer<GoogleAuth> self(this);
    // The wait is set up before the browser opens, so the redirect can't arrive with no handler in
    // place.
    loopback->waitForCallback(300, [self, attempt, state, verifier, redirectUri](std::optional<QMap<QString, QString>> items,
                                                                                 AnalyticsFailure failure) {
        if (!self)
            return;
        if (!items) {
            self->settleSignIn(attempt, failure);
            return;
        }
        self->exchangeCode(attempt, *items, state, verifier, redirectUri);
    });
    QDesktopServices::openUrl(url);
}

// Turns the redirect's query items into a token request. The state and redirect address are those
// of runSignIn: the first must come back unchanged, and the second must be repeated exactly for
// Google to accept the code.
void GoogleAuth::exchangeCode(quint64 attempt, const QMap<QString, QString>& items, const QString& state,
                              const QString& verifier, const QString& redirectUri)
{
    if (attempt != m_signInAttempt)
        return;
    if (items.contains(QStringLiteral("error"))) {
        const QString error = items.value(QStringLiteral("error"));
        settleSignIn(attempt, AnalyticsFailure::apiError(error == QLatin1String("access_denied")
                                                             ? QStringLiteral("Sign-in was cancelled")
                                                             : QStringLiteral("Google said: ") + error));
        return;
    }
    const AnalyticsFailure mismatch = AnalyticsFailure::apiError(QStringLiteral("Sign-in response didn't match. Try again."));
    // The state shows that the redirect answers this very attempt. A missing state, a different
    // one or a missing code all end the sign-in with the same text.
    if (!items.contains(QStringLiteral("state")) || items.value(QStringLiteral("state")) != state
        || !items.contains(QStringLiteral("code"))) {
        settleSignIn(attempt, mismatch);
        return;
    }
    const QString code = items.value(QStringLiteral("code"));
    QPointer<GoogleAuth> self(this);
    SecretStore::shared().read(
        analyticssecrets::service(), analyticssecrets::clientSecret,
        [self, attempt, code, verifier, redirectUri](std::optional<QString> secret) {
            // The keyring answers later, and the attempt may have been settled by then; no code is
            // sent for it in that case.
            if (!self || attempt != self->m_signInAttempt)
                return;
            self->m_exchangeCall = self->postTokenForm(
                {{QStringLiteral("code"), code},
                 {QStringLiteral("client_id"), self->clientID()},
                 {QStringLiteral("client_secret"), secret.value_or(QString())},
                 {QStringLiteral("redirect_uri"), redirectUri},
                 {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                 {QStringLiteral("code_verifier"), verifier}},
                [self, attempt](std::optional<QJsonObject> response, AnalyticsFailure failure) {
                    // The attempt needs no check here, since settleSignIn and storeTokens each
                    // begin with one.
                    if (!self)
                        return;
                    if (!response)
                        self->settleSignIn(attempt, failure);
                    else
                        self->storeTokens(attempt, *response);
                });
        });
}

// The sign-in counts only once the refresh token is in the keyring. The access token and the
// e-mail are taken over after that write has succeeded, so a failed write leaves both as they
// were.
void GoogleAuth::storeTokens(quint64 attempt, const QJsonObject& response)
{
    if (attempt != m_signInAttempt)
        return;
    const QJsonValue refresh = response.value(QStringLiteral("refresh_token"));
    if (!refresh.isString()) {
        settleSignIn(attempt, AnalyticsFailure::apiError(QStringLiteral("Google didn't return a refresh token")));
        return;
    }
    QPointer<GoogleAuth> self(this);
    SecretStore::shared().write(analyticssecrets::service(), analyticssecrets::refreshToken, refresh.toString(),
                                [self, attempt, response](bool ok) {
                                    if (!self || attempt != self->m_signInAttempt)
                                        return;
                                    if (!ok) {
                                        self->settleSignIn(attempt, AnalyticsFailure::apiError(QStringLiteral(
                                                                        "Couldn't save the sign-in to the keyring")));
                                        return;
                                    }
                                    self->applyTokenResponse(response);
                                    const QJsonValue idToken = response.value(QStringLiteral("id_token"));
                                    // Without an ID token the e-mail setting stays as it is; with
                                    // one that holds no e-mail, an empty value is written, as
                                    // signOut does.
                                    if (idToken.isString())
                                        write(keys::googleAccountEmail, emailFromIDToken(idToken.toString()));
                                    self->settleSignIn(attempt, {});
                                });
}

// The one exit of a sign-in, where an empty failure means success. Only the first call for an
// attempt has an effect, because it moves the number on.
void GoogleAuth::settleSignIn(quint64 attempt, AnalyticsFailure failure)
{
    if (attempt != m_signInAttempt)
        return;
    ++m_signInAttempt;   // late answers of this attempt change nothing
    if (m_loopback) {
        // The number is moved on before this cancel, so a callback it might trigger is already
        // stale. The listener is deleted later because this method can be running inside that
        // listener's own callback.
        m_loopback->cancel();
        m_loopback->deleteLater();
        m_loopback = nullptr;
    }
    m_exchangeCall = {};
    if (!failure) {
        setStatus(Status::signedIn);
        return;
    }
    // A cancelled attempt ends without an error text.
    if (failure.kind != AnalyticsFailure::cancelled)
        setLastError(userMessage(failure));
    // A failed sign-in never removes an earlier one.
    setStatus(hasStoredRefreshToken() ? Status::signedIn : Status::signedOut);
}

QString GoogleAuth::applyTokenResponse(const QJsonObject& response)
{
    const QJsonValue access = response.value(QStringLiteral("access_token"));
    m_accessToken = access.isString() ? access.toString() : QString();
    const QJsonValue expires = response.value(QStringLiteral("expires_in"));
    double lifetime = expires.isDouble() && std::isfinite(expires.toDouble()) ? expires.toDouble() : 3600;
    // A missing or non-finite lifetime counts as 3600 seconds. The clamp keeps the conversion to
    // milliseconds within qint64; a negative lifetime becomes 0, so the token is due for refresh
    // at once. A lifetime of 3599 gives 3599000 ms.
    lifetime = std::clamp(lifetime, 0.0, 1.0e9);
    m_accessExpiry = Scheduler::shared().wallNow().addMSecs(qint64(lifetime * 1000));
    return *m_accessToken;
}

// Posts a form to the token endpoint and calls done with either the JSON object or a failure. The
// caller keeps the returned handle so that it can cancel the request.
AnalyticsCall GoogleAuth::postTokenForm(const QList<QPair<QString, QString>>& fields,
                                        std::function<void(std::optional<QJsonObject>, AnalyticsFailure)> done)
{
    ++m_tokenCalls;
    QNetworkRequest request(analyticsUrl(AnalyticsEndpoints::current().googleOAuth, QStringLiteral("/token")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return AnalyticsNetwork::shared().send(
        request, "POST", formBody(fields), 60000, [done = std::move(done)](std::optional<HttpAnswer> answer, AnalyticsFailure failure) {
            if (!answer) {
                done(std::nullopt, failure);
                return;
            }
            const QJsonObject object = jsonObject(answer->body);
            if (answer->status >= 200 && answer->status <= 299) {
                done(object, {});
                return;
            }
            const QJsonValue errorValue = object.value(QStringLiteral("error"));
            // Without an error name in the body the HTTP status stands in: a 503 with no
            // description ends as "Token request failed (http_503)".
            const QString code = errorValue.isString() ? errorValue.toString() : QStringLiteral("http_%1").arg(answer->status);
            if (code == QLatin1String("invalid_grant")) {
                // This error gets its own kind because validAccessToken must tell a refresh token
                // that no longer works from a passing failure.
                done(std::nullopt, {AnalyticsFailure::invalidGrant, {}});
            } else if (code == QLatin1String("invalid_client") || code == QLatin1String("unauthorized_client")) {
                done(std::nullopt, AnalyticsFailure::apiError(QStringLiteral("Google rejected the client ID or secret")));
            } else {
                const QJsonValue description = object.value(QStringLiteral("error_description"));
                done(std::nullopt, AnalyticsFailure::apiError(description.isString()
                                                                  ? description.toString()
                                                                  : QStringLiteral("Token request failed (%1)").arg(code)));
            }
        });
}

// Answers at once, before returning, when the token in memory will do; otherwise the caller joins
// the waiters and is answered by finishRefresh.
void GoogleAuth::validAccessToken(bool forceRefresh, TokenDone done)
{
    const QDateTime now = Scheduler::shared().wallNow();
    // The minute of reserve keeps a token from expiring on its way. One that expires at 13:00:00
    // is handed out until just before 12:59:00.
    if (!forceRefresh && m_accessToken && m_accessExpiry > now.addSecs(60)) {
        done(m_accessToken, {});
        return;
    }
    m_refreshWaiters.append(std::move(done));
    // One refresh serves all who wait, including callers that force one while it runs.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const quint64 generation = ++m_refreshGeneration;
    QPointer<GoogleAuth> self(this);
    SecretStore::shared().read(analyticssecrets::service(), analyticssecrets::refreshToken, [self, generation](std::optional<QString> token) {
        // A changed generation means signOut has dropped this refresh and already answered its
        // waiters, so returning without a call leaves nobody waiting.
        if (!self || generation != self->m_refreshGeneration)
            return;
        if (!token) {
            self->finishRefresh(std::nullopt, {AnalyticsFailure::signedOut, {}});
            return;
        }
        SecretStore::shared().read(analyticssecrets::service(), analyticssecrets::clientSecret,
                                   [self, generation, token](std::optional<QString> secret) {
            if (!self || generation != self->m_refreshGeneration)
                return;
            self->m_refreshCall = self->postTokenForm(
                {{QStringLiteral("refresh_token"), *token},
                 {QStringLiteral("client_id"), self->clientID()},
                 {QStringLiteral("client_secret"), self->clientID().isEmpty() ? QString() : secret.value_or(QString())},
                 {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}},
                [self, generation](std::optional<QJsonObject> response, AnalyticsFailure failure) {
                    if (!self || generation != self->m_refreshGeneration)
                        return;
                    if (response) {
                        // A new refresh token in the answer is ignored: the stored one stays.
                        self->finishRefresh(self->applyTokenResponse(*response), {});
                    } else if (failure.kind == AnalyticsFailure::invalidGrant) {
                        // Google no longer accepts the refresh token, so it is forgotten and the
                        // user is signed out. This is done before the waiters are answered, so
                        // they find the new state.
                        SecretStore::shared().write(analyticssecrets::service(), analyticssecrets::refreshToken, QString());
                        self->m_accessToken.reset();
                        self->setStatus(Status::signedOut);
                        self->setLastError(QStringLiteral("Google sign-in expired. Sign in again."));
                        self->finishRefresh(std::nullopt, {AnalyticsFailure::signedOut, {}});
                    } else {
                        // Other failures, such as a lost connection, keep the stored token and the
                        // status, so a later call can try again.
                        self->finishRefresh(std::nullopt, failure);
                    }
                });
        });
    });
}

// The flag is cleared and the list emptied before any waiter runs. A waiter may call
// validAccessToken again at once: it then starts a new refresh and joins a new list, not the one
// being walked.
void GoogleAuth::finishRefresh(std::optional<QString> token, AnalyticsFailure failure)
{
    m_refreshing = false;
    m_refreshCall = {};
    const QList<TokenDone> waiting = std::exchange(m_refreshWaiters, {});
    for (const TokenDone& d : waiting)
        d(token, failure);
}

// Forgets the sign-in locally and asks Google to revoke the token. The token is read first, as the
// write below blanks it. The client ID and secret stay for the next sign-in.
void GoogleAuth::signOut()
{
    if (const std::optional<QString> token = storedRefreshToken()) {
        // Best effort, not awaited: the local sign-in is forgotten whatever the network does.
        QNetworkRequest request(analyticsUrl(AnalyticsEndpoints::current().googleOAuth, QStringLiteral("/revoke")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        AnalyticsNetwork::shared().send(request, "POST", formBody({{QStringLiteral("token"), *token}}), 60000,
                                        [](std::optional<HttpAnswer>, AnalyticsFailure) {});
    }
    SecretStore::shared().write(analyticssecrets::service(), analyticssecrets::refreshToken, QString());
    write(keys::googleAccountEmail, std::optional<QString>());
    m_accessToken.reset();
    m_accessExpiry = QDateTime();
    if (m_refreshing) {
        // The generation moves on before the cancel, so an answer that still comes in can't bring
        // back an access token. The waiters are then told the request was cancelled.
        ++m_refreshGeneration;
        m_refreshCall.cancel();
        finishRefresh(std::nullopt, {AnalyticsFailure::cancelled, {}});
    }
    setStatus(Status::signedOut);
}

} // namespace tindral
