/*
 * Fetches a small JSON release feed over https and reports whether it names a newer version;
 * nothing is downloaded or installed here. A check runs from checkForUpdates() through finish() to
 * handleReply(), and problems found in the last two go through fail(). The m_checking flag spans
 * the request, and the status text, version and page are replaced together. Automatic checks use
 * the same path, driven by two timers that follow the stored preference.
 */
#include "UpdateController.h"

#include "platform/Diagnostics.h"
#include "platform/NoCookieJar.h"
#include "platform/SettingsStore.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QVersionNumber>

namespace tindral {

namespace {
const QString kChecksKey = QStringLiteral("automaticallyChecksForUpdates");
const QString kDownloadsKey = QStringLiteral("automaticallyDownloadsUpdates");
} // namespace

UpdateController::UpdateController(const QString& feed, const QString& currentVersion, QObject* parent)
    : QObject(parent), m_feed(feed), m_current(currentVersion)
{
    // Decided once, from the feed given at construction; automatic checks are armed only when this
    // holds.
    m_started = !feed.isEmpty() && m_feed.isValid() && m_feed.scheme() == QLatin1String("https") &&
                !m_feed.host().isEmpty();
    // Having no feed is treated as an ordinary build and only explained, whereas a feed that is
    // present but unusable is also logged.
    if (feed.isEmpty()) {
        m_unavailableReason = QStringLiteral("This build names no release feed, so it cannot look for updates.");
    } else if (!m_started) {
        m_unavailableReason = QStringLiteral("This build's release feed is not an https address; it is not used.");
        diag::warning(QStringLiteral("Update feed ignored: it must be an https address"));
    }
    m_network.setCookieJar(new NoCookieJar(&m_network));
    // The switch may be turned from anywhere that writes the stored preference.
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        if (name == kChecksKey)
            scheduleAutomaticChecks();
    });
    scheduleAutomaticChecks();
}

void UpdateController::scheduleAutomaticChecks()
{
    const bool wanted = m_started && automaticallyChecksForUpdates();
    // Writing the same preference again changes nothing, so the running timers keep their pace
    // instead of starting over.
    if (wanted == m_automaticArmed)
        return;
    m_automaticArmed = wanted;
    // Both are cancelled because switching off can come before the first check or during the
    // repeating ones.
    m_firstAutomaticCheck.cancel();
    m_automaticChecks.cancel();
    if (!wanted)
        return;
    m_firstAutomaticCheck = Scheduler::shared().after(kFirstAutomaticCheckDelay, this, [this] {
        checkForUpdates();
        // The repeating timer starts with the first check, so the interval counts from there and
        // not from launch.
        m_automaticChecks = Scheduler::shared().every(kAutomaticCheckInterval, 60, this, [this] { checkForUpdates(); });
    });
}

bool UpdateController::isVersion(const QString& text)
{
    // One to six dot-separated groups of digits: "1.10.2" passes, "1.2-beta" and "1..2" do not.
    // Nine digits at most keep a group, up to 999999999, within a 32-bit int.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,5}$"));
    return pattern.match(text).hasMatch();
}

int UpdateController::compareVersions(const QString& a, const QString& b)
{
    // Segments compare as numbers, so "1.10" is newer than "1.9", which a text comparison would
    // reverse. The result is reduced to -1, 0 or 1.
    const int c = QVersionNumber::compare(QVersionNumber::fromString(a), QVersionNumber::fromString(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool UpdateController::automaticallyChecksForUpdates() const
{
    return SettingsStore::shared().boolPreference(kChecksKey, true);
}

void UpdateController::setAutomaticallyChecksForUpdates(bool on)
{
    // Choosing the value that is already the default still writes it when nothing is stored, so
    // the choice becomes explicit.
    if (on == automaticallyChecksForUpdates() && SettingsStore::shared().hasStored(kChecksKey))
        return;
    SettingsStore::shared().setObject(kChecksKey, on);
    emit preferencesChanged();
}

bool UpdateController::automaticallyDownloadsUpdates() const
{
    return SettingsStore::shared().boolPreference(kDownloadsKey, false);
}

void UpdateController::setAutomaticallyDownloadsUpdates(bool on)
{
    if (on == automaticallyDownloadsUpdates() && SettingsStore::shared().hasStored(kDownloadsKey))
        return;
    SettingsStore::shared().setObject(kDownloadsKey, on);
    emit preferencesChanged();
}

void UpdateController::setStatus(const QString& text, const QString& version, const QUrl& page)
{
    // All three are set before the signal, so a listener cannot pair a new status with the
    // previous check's page.
    m_status = text;
    m_available = version;
    m_page = page;
    emit statusChanged();
}

void UpdateController::checkForUpdates()
{
    if (!canCheckForUpdates())
        return;
    m_checking = true;
    // Reset for each check; left over from an earlier oversized reply, it would make finish()
    // reject a good one.
    m_tooLarge = false;
    emit canCheckForUpdatesChanged();
    setStatus(QStringLiteral("Checking for updates…"));
    QNetworkRequest request(m_feed);
    // A redirect may go to another https address, never to a less safe scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(30000);
    if (!m_extraCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // The extra certificates are added to the default authorities, so ordinary servers still
        // verify.
        ssl.setCaCertificates(ssl.caCertificates() + m_extraCertificates);
        request.setSslConfiguration(ssl);
    }
    QNetworkReply* reply = m_network.get(request);
    m_reply = reply;
    // One byte above the limit is enough to tell a body that just fits from one that is too long.
    reply->setReadBufferSize(kMaxFeedBytes + 1);
    auto guard = [this, reply](qint64 received, qint64 total) {
        // The announced total can stop a reply early, but it is -1 when the server gives no
        // length, so the received count is tested too.
        if (received > kMaxFeedBytes || total > kMaxFeedBytes) {
            // Must be set before abort(), which brings the reply to finish(), where this flag
            // selects the message.
            m_tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::downloadProgress, this, guard);
    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl& to) {
        if (to.scheme() != QLatin1String("https"))
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void UpdateController::finish(QNetworkReply* reply)
{
    // Deletion is deferred because this runs inside the reply's own finished signal.
    reply->deleteLater();
    m_checking = false;
    emit canCheckForUpdatesChanged();
    // Tested before the reply's error, since an aborted reply also carries a cancellation error
    // that would hide the real reason.
    if (m_tooLarge) {
        fail(QStringLiteral("The release feed is larger than 1 MiB."));
        return;
    }
    // Without an HTTP answer the attribute is empty and this becomes 0, which the range test below
    // refuses.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 ||
        reply->url().scheme() != QLatin1String("https")) {
        fail(reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                      : QStringLiteral("The release feed answered %1.").arg(status));
        return;
    }
    // Checks the size again on the bytes actually read, independently of the progress signal.
    const QByteArray body = reply->read(kMaxFeedBytes + 1);
    if (body.size() > kMaxFeedBytes) {
        fail(QStringLiteral("The release feed is larger than 1 MiB."));
        return;
    }
    handleReply(body);
}

void UpdateController::fail(const QString& reason)
{
    diag::failure(QStringLiteral("Update check failed: ") + reason);
    setStatus(QStringLiteral("Could not check for updates: ") + reason);
    emit checkFailed(reason);
}

void UpdateController::handleReply(const QByteArray& body)
{
    // Malformed JSON gives an empty object here, hence an empty version, which isVersion()
    // refuses; no separate parse check is needed.
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    const QString version = o.value(QStringLiteral("version")).toString().trimmed();
    const QUrl page(o.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!isVersion(version) || !page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty()) {
        // Not a version this build understands: no update is offered.
        fail(QStringLiteral("the release feed is not readable."));
        return;
    }
    // Only a strictly newer version is offered: with 1.2.0 running, 1.10.0 is announced, while
    // 1.2.0 or 1.1.9 counts as up to date.
    if (compareVersions(version, m_current) > 0) {
        setStatus(QStringLiteral("Version %1 is available.").arg(version), version, page);
        emit updateFound(version, page);
    } else {
        setStatus(QStringLiteral("Tindral is up to date."));
        emit upToDate();
    }
}

void UpdateController::openReleasePage()
{
    // Does nothing while no valid page is held, and tests the scheme again right before handing
    // the address to the desktop.
    if (m_page.isValid() && m_page.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(m_page);
}

} // namespace tindral
