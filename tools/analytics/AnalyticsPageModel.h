#pragma once

#include "AnalyticsChartModel.h"
#include "AnalyticsModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The analytics page's state and rules: the provider and range from their settings, what the
// content area shows, the header's chip, refresh button and menu, the report's strip, chart and
// lists as texts, the setup cards and the site picker. The view lays these out; every action
// goes through here to the shared store and sign-in.
class AnalyticsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString providerRaw READ providerRaw NOTIFY changed)
    Q_PROPERTY(QString rangeRaw READ rangeRaw NOTIFY changed)
    Q_PROPERTY(QString providerName READ providerName NOTIFY changed)
    Q_PROPERTY(QString setup READ setupName NOTIFY changed)
    Q_PROPERTY(QString content READ content NOTIFY changed)
    Q_PROPERTY(QString contentKey READ contentKey NOTIFY changed)
    Q_PROPERTY(bool pickingSite READ pickingSite NOTIFY changed)
    Q_PROPERTY(QString chip READ chip NOTIFY changed)
    Q_PROPERTY(QString chipText READ chipText NOTIFY changed)
    Q_PROPERTY(QString chipHelp READ chipHelp NOTIFY changed)
    Q_PROPERTY(bool liveActive READ liveActive NOTIFY changed)
    Q_PROPERTY(bool refreshEnabled READ refreshEnabled NOTIFY changed)
    Q_PROPERTY(bool refreshSpinning READ refreshSpinning NOTIFY changed)
    Q_PROPERTY(int refreshTurns READ refreshTurns NOTIFY changed)
    Q_PROPERTY(QVariantList menu READ menu NOTIFY changed)
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The report's texts change with the report alone (another provider, range or fetch), so
    // the strip and the lists are rebuilt only then, never on the page's other changes.
    Q_PROPERTY(QVariantList metrics READ metrics NOTIFY reportChanged)
    Q_PROPERTY(QVariantList lists READ lists NOTIFY reportChanged)
    Q_PROPERTY(QString chartTitle READ chartTitle NOTIFY changed)
    Q_PROPERTY(QString chartKey READ chartKey NOTIFY reportChanged)
    Q_PROPERTY(AnalyticsChartModel* chart READ chart CONSTANT)
    Q_PROPERTY(QVariantMap signInCard READ signInCard NOTIFY changed)
    Q_PROPERTY(QVariantMap picker READ picker NOTIFY changed)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
public:
    explicit AnalyticsPageModel(QObject* parent = nullptr);
    ~AnalyticsPageModel() override;

    AnalyticsProvider provider() const;
    AnalyticsRange range() const;
    QString providerRaw() const { return analytics::rawValue(provider()); }
    QString rangeRaw() const { return analytics::rawValue(range()); }
    QString providerName() const { return analytics::displayName(provider()); }
    AnalyticsSetup setup() const;
    QString setupName() const;
    // "picker", "connect", "signIn", "report", "error" or "skeleton".
    QString content() const;
    QString contentKey() const;
    bool pickingSite() const { return m_pickingSite; }
    // "stale", "live" or "".
    QString chip() const;
    QString chipText() const;
    QString chipHelp() const;
    bool liveActive() const;
    bool refreshEnabled() const { return setup() == AnalyticsSetup::ready; }
    bool refreshSpinning() const;
    int refreshTurns() const { return m_turns; }
    QVariantList menu() const;
    QString errorTitle() const;
    QString errorText() const;
    QVariantList metrics() const;
    QVariantList lists() const;
    QString chartTitle() const;
    QString chartKey() const;
    AnalyticsChartModel* chart() const { return m_chart; }
    QVariantMap signInCard() const;
    QVariantMap picker() const;
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);
    // The sites the picker lists now: the provider's list filtered by name or detail.
    QList<AnalyticsSite> filteredSites() const;

    // A metric's value written in its format (a cell's `formatKind` and `currency`): the
    // strip's counting number goes through this as it moves.
    Q_INVOKABLE QString formatMetric(int kind, const QString& currencyCode, double value) const;
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void selectProvider(const QString& raw);
    Q_INVOKABLE void selectRange(const QString& raw);
    Q_INVOKABLE void refreshTapped();
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void triggerMenu(const QString& id);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openDataFastDashboard();
    Q_INVOKABLE void startSignIn();
    Q_INVOKABLE void cancelSignIn();
    Q_INVOKABLE void pickSite(const QString& id, const QString& name);
    Q_INVOKABLE void closePicker();
    Q_INVOKABLE void reloadSites();
    Q_INVOKABLE void signOut();

signals:
    void changed();
    void reportChanged();

private:
    void storeChanged();
    void updateChart();
    std::optional<AnalyticsReport> currentReport() const;

    bool m_viewing = false;
    bool m_pickingSite = false;
    bool m_wasSpinning = false;
    int m_turns = 0;
    QString m_filter;
    QString m_lastProvider;
    QString m_lastRange;
    int m_lastStatus = -1;
    QString m_chartKey;
    AnalyticsChartModel* m_chart;
};

} // namespace tindral
