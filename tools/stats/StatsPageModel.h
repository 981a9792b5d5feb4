#pragma once

#include "StatsRules.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tindral {

class EnergyUsageMonitor;
class PowerHistory;
class PowerMonitor;

// The statistics page's state for its view: the selected metric, the chart's hover, and
// every text, path, tint and flag of the tiles, the chart card, the detail cards, the energy
// use card and the peak hours card, recomputed when the sampler, the energy monitor, the
// power history or the battery publish. The view calls appear()/disappear() (the sampler)
// and energyShown()/energyHidden() (the energy monitor and the history's live period).
class StatsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString metric READ metric WRITE selectMetric NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // Chart card.
    Q_PROPERTY(double chartWidth READ chartWidth WRITE setChartWidth NOTIFY changed)
    Q_PROPERTY(double chartHeight READ chartHeight WRITE setChartHeight NOTIFY changed)
    Q_PROPERTY(QString chartTitle READ chartTitle NOTIFY changed)
    Q_PROPERTY(QString chartTint READ chartTint NOTIFY changed)
    Q_PROPERTY(QString readout READ readout NOTIFY changed)
    Q_PROPERTY(bool collecting READ collecting NOTIFY changed)
    Q_PROPERTY(QString curvePath READ curvePath NOTIFY changed)
    Q_PROPERTY(QString areaPath READ areaPath NOTIFY changed)
    Q_PROPERTY(QString secondaryPath READ secondaryPath NOTIFY changed)
    Q_PROPERTY(QPointF endPoint READ endPoint NOTIFY changed)
    Q_PROPERTY(int hoverIndex READ hoverIndex NOTIFY changed)
    Q_PROPERTY(QPointF hoverPoint READ hoverPoint NOTIFY changed)
    Q_PROPERTY(double step READ step NOTIFY changed)
    Q_PROPERTY(int slideCount READ slideCount NOTIFY changed)
    Q_PROPERTY(QVariantList cores READ cores NOTIFY changed)
    Q_PROPERTY(QVariantList memorySegments READ memorySegments NOTIFY changed)
    Q_PROPERTY(double memoryTotal READ memoryTotal NOTIFY changed)
    Q_PROPERTY(QString downText READ downText NOTIFY changed)
    Q_PROPERTY(QString upText READ upText NOTIFY changed)
    Q_PROPERTY(QString peakText READ peakText NOTIFY changed)
    // Detail cards.
    Q_PROPERTY(QVariantMap diskCard READ diskCard NOTIFY changed)
    Q_PROPERTY(QVariantMap batteryCard READ batteryCard NOTIFY changed)
    Q_PROPERTY(QVariantMap systemCard READ systemCard NOTIFY changed)
    // Energy section.
    Q_PROPERTY(QVariantMap energyCard READ energyCard NOTIFY changed)
    Q_PROPERTY(QVariantMap peakCard READ peakCard NOTIFY changed)
public:
    explicit StatsPageModel(QObject* parent = nullptr);
    // The sources (tests give their own); none: the shared ones.
    StatsPageModel(SystemStatsMonitor* stats, EnergyUsageMonitor* energy, PowerHistory* history, PowerMonitor* power,
                   QObject* parent = nullptr);
    ~StatsPageModel() override;

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void energyShown();
    Q_INVOKABLE void energyHidden();
    Q_INVOKABLE void selectMetric(const QString& key);
    // The pointer over the chart at x (chart coordinates), or gone.
    Q_INVOKABLE void hoverAt(double x);
    Q_INVOKABLE void clearHover();
    // Card clicks: the desktop's disk-usage viewer, power settings or system monitor.
    Q_INVOKABLE void openDisk();
    Q_INVOKABLE void openPower();
    Q_INVOKABLE void openSystemMonitor();
    // Brings the application of energy row `index` to the front (application rows only).
    Q_INVOKABLE bool activateRow(int index);

    QString metric() const { return statsrules::metricKey(m_metric); }
    QVariantList tiles() const;
    double chartWidth() const { return m_geometry.width; }
    double chartHeight() const { return m_geometry.height; }
    void setChartWidth(double w);
    void setChartHeight(double h);
    QString chartTitle() const;
    QString chartTint() const;
    QString readout() const;
    bool collecting() const;
    QString curvePath() const;
    QString areaPath() const;
    QString secondaryPath() const;
    QPointF endPoint() const;
    int hoverIndex() const { return m_hover.value_or(-1); }
    QPointF hoverPoint() const;
    double step() const { return m_geometry.step(); }
    int slideCount() const { return m_slides; }
    QVariantList cores() const;
    QVariantList memorySegments() const;
    double memoryTotal() const;
    QString downText() const;
    QString upText() const;
    QString peakText() const;
    QVariantMap diskCard() const;
    QVariantMap batteryCard() const;
    QVariantMap systemCard() const;
    QVariantMap energyCard() const;
    QVariantMap peakCard() const;

    // Whether the process `pid` belongs to an installed application, and its desktop id.
    QString applicationId(qint64 pid) const;

signals:
    void changed();

private:
    void snapshotChanged();
    const SystemSnapshot& snapshot() const;
    statsrules::ChartGeometry geometry() const;

    SystemStatsMonitor* m_stats = nullptr;
    EnergyUsageMonitor* m_energy = nullptr;
    PowerHistory* m_history = nullptr;
    PowerMonitor* m_power = nullptr;
    statsrules::Metric m_metric = statsrules::Metric::cpu;
    statsrules::ChartGeometry m_geometry{300, 64, 60, 1};
    std::optional<int> m_hover;
    QList<double> m_lastHistory;
    int m_slides = 0;
    bool m_shown = false;
    bool m_energyShown = false;
    mutable QHash<qint64, QString> m_appIds;
    // Whether the desktop has a disk-usage viewer, power settings and a system monitor.
    bool m_hasDiskTool = false, m_hasPowerTool = false, m_hasMonitorTool = false;   // pid → desktop id ("" when none)
};

} // namespace tindral
