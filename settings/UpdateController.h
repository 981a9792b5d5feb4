#pragma once

#include "platform/Scheduler.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

class QNetworkReply;

namespace tindral {

// The check-only update controller. It is started only when the build names a release
// feed at an https address: a JSON document {"version": "1.2.3", "url": "https://…"}. A
// check reads the feed (redirects only to https, at most 1 MiB), compares its version with
// this build's and, when it is newer, offers the release page. It never downloads or runs
// anything else. The two automatic-update switches are kept in the settings store; while
// the controller is started and automatic checks are on, it checks a minute after start
// (or after the switch is turned on) and then once a day.
class UpdateController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool started READ isStarted CONSTANT)
    Q_PROPERTY(QString unavailableReason READ unavailableReason CONSTANT)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QString availableVersion READ availableVersion NOTIFY statusChanged)
    Q_PROPERTY(QUrl releasePage READ releasePage NOTIFY statusChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY preferencesChanged)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates WRITE
                   setAutomaticallyDownloadsUpdates NOTIFY preferencesChanged)
public:
    static constexpr qint64 kMaxFeedBytes = 1024 * 1024;
    // The automatic checks: the first this long after start (or after they are turned on),
    // then one every interval.
    static constexpr double kFirstAutomaticCheckDelay = 60;
    static constexpr double kAutomaticCheckInterval = 24 * 60 * 60;

    explicit UpdateController(const QString& feed, const QString& currentVersion, QObject* parent = nullptr);

    bool isStarted() const { return m_started; }
    bool canCheckForUpdates() const { return m_started && !m_checking; }
    // Why checking is not possible in this build; empty when it is.
    QString unavailableReason() const { return m_unavailableReason; }
    Q_INVOKABLE void checkForUpdates();

    QString statusText() const { return m_status; }
    QString availableVersion() const { return m_available; }
    QUrl releasePage() const { return m_page; }
    // Opens the offered release page in the browser.
    Q_INVOKABLE void openReleasePage();

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);

    // -1, 0 or 1 as a is older than, equal to or newer than b (dotted numbers).
    static int compareVersions(const QString& a, const QString& b);
    // Whether a text is a version: dotted numbers and nothing else.
    static bool isVersion(const QString& text);

    // Certificates trusted besides the system's (the tests' own feed).
    void addTrustedCertificates(const QList<QSslCertificate>& certificates) { m_extraCertificates += certificates; }

signals:
    void canCheckForUpdatesChanged();
    void statusChanged();
    void preferencesChanged();
    // A newer release is available at `page`.
    void updateFound(const QString& version, const QUrl& page);
    void upToDate();
    void checkFailed(const QString& reason);

private:
    void finish(QNetworkReply* reply);
    void fail(const QString& reason);
    void handleReply(const QByteArray& body);
    void setStatus(const QString& text, const QString& version = {}, const QUrl& page = {});
    // Arms or stops the automatic checks as the switch and the feed allow.
    void scheduleAutomaticChecks();

    QUrl m_feed;
    QString m_current;
    bool m_started = false;
    bool m_checking = false;
    QString m_unavailableReason;
    QString m_status;
    QString m_available;
    QUrl m_page;
    QList<QSslCertificate> m_extraCertificates;
    QPointer<QNetworkReply> m_reply;
    bool m_tooLarge = false;
    QNetworkAccessManager m_network;
    ScheduledWork m_firstAutomaticCheck;
    ScheduledWork m_automaticChecks;
    bool m_automaticArmed = false;
};

} // namespace tindral
