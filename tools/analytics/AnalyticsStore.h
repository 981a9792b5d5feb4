#pragma once

#include "AnalyticsClients.h"
#include "AnalyticsModel.h"
#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <memory>

namespace tindral {

// The one web-analytics state: per provider the cached reports per range, the live count, the
// last failure text, whether a report or a site list is on its way, the Google site lists, and
// whether a DataFast key is stored. It decides when to fetch (a cache of 120 s; while a page
// is shown, a tick every 60 s for the live count and, past 300 s, the report) and owns every
// change of account, key or site. Main thread only; nothing of it is saved.
class AnalyticsStore : public QObject, public SharedInstance<AnalyticsStore> {
    Q_OBJECT
    Q_PROPERTY(bool datafastConnected READ datafastConnected NOTIFY changed)
public:
    explicit AnalyticsStore(std::unique_ptr<AnalyticsClients> clients = nullptr, QObject* parent = nullptr);
    ~AnalyticsStore() override;

    AnalyticsSetup setup(AnalyticsProvider provider) const;
    std::optional<QString> selectedSite(AnalyticsProvider provider) const;
    std::optional<QString> siteLabel(AnalyticsProvider provider) const;
    std::optional<AnalyticsReport> report(AnalyticsProvider provider, AnalyticsRange range) const;
    std::optional<QUrl> dashboardURL(AnalyticsProvider provider) const;

    // Fetches the current provider's report for the current range when needed.
    Q_INVOKABLE void refresh(bool force = false);
    Q_INVOKABLE void beginViewing();
    Q_INVOKABLE void endViewing();
    void loadSites(AnalyticsProvider provider);
    void selectSite(const QString& id, const QString& name, AnalyticsProvider provider);
    void clearProvider(AnalyticsProvider provider);
    Q_INVOKABLE void signOutOfGoogle();
    // Checks and stores a pasted key: nothing on success, else the text to show.
    void connectDataFast(const QString& key, std::function<void(std::optional<QString>)> done);
    Q_INVOKABLE void disconnectDataFast();
    void setGoogleClient(const QString& clientID, const QString& clientSecret);

    // Published state.
    const QHash<QString, AnalyticsReport>& reports() const { return m_reports; }
    std::optional<qint64> realtime(AnalyticsProvider provider) const;
    std::optional<QString> error(AnalyticsProvider provider) const;
    bool isLoading(AnalyticsProvider provider) const { return m_loading.contains(provider); }
    std::optional<QList<AnalyticsSite>> sites(AnalyticsProvider provider) const;
    bool isLoadingSites(AnalyticsProvider provider) const { return m_loadingSites.contains(provider); }
    bool datafastConnected() const { return m_datafastConnected; }
    int visibleCount() const { return m_visibleCount; }
    bool isPolling() const { return m_timer.isActive(); }

    // The provider and range the settings name now (unknown texts: DataFast, the week).
    static AnalyticsProvider currentProvider();
    static AnalyticsRange currentRange();

signals:
    void changed();

private:
    void timerFired();
    void refreshRealtime(AnalyticsProvider provider);
    void finishFetch(AnalyticsProvider provider, AnalyticsRange range, quint64 generation, std::optional<AnalyticsReport> report,
                     AnalyticsFailure failure);
    quint64 generation(AnalyticsProvider provider) const { return m_generation.value(provider); }

    std::unique_ptr<AnalyticsClients> m_clients;
    QHash<QString, AnalyticsReport> m_reports;
    QHash<AnalyticsProvider, qint64> m_realtime;
    QHash<AnalyticsProvider, QString> m_errors;
    QSet<AnalyticsProvider> m_loading;
    QHash<AnalyticsProvider, QList<AnalyticsSite>> m_sites;
    QSet<AnalyticsProvider> m_loadingSites;
    bool m_datafastConnected = false;
    ScheduledWork m_timer;
    int m_visibleCount = 0;
    // Bumped whenever a provider's account, key or site changes: results of fetches started
    // before are not stored under the new one.
    QHash<AnalyticsProvider, quint64> m_generation;
    // A forced refresh that met a running fetch runs once that fetch ends.
    QSet<AnalyticsProvider> m_forceAfterFetch;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tindral
