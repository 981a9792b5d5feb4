#pragma once

#include "AnalyticsChartGeometry.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// What the traffic chart draws, for its size and its report: bars, the line as a path, the axis
// labels, and the hovered bucket with its band, dot and tooltip. The view only places these.
class AnalyticsChartModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY geometryChanged)
    Q_PROPERTY(qreal height READ height WRITE setHeight NOTIFY geometryChanged)
    Q_PROPERTY(int count READ count NOTIFY geometryChanged)
    Q_PROPERTY(qreal plotHeight READ plotHeight NOTIFY geometryChanged)
    Q_PROPERTY(qreal slotWidth READ slotWidth NOTIFY geometryChanged)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY geometryChanged)
    Q_PROPERTY(QString linePath READ linePath NOTIFY geometryChanged)
    Q_PROPERTY(QVariantList labels READ labels NOTIFY hoverChanged)
    // The axis's labels as the view keeps them: the buckets that can carry a regular label
    // (index and text), which hide within labelGap of the anchor; and the anchor (the hovered
    // bucket, else the last one not in the future, -1 for none) with its text.
    Q_PROPERTY(QVariantList labelSlots READ labelSlots NOTIFY geometryChanged)
    Q_PROPERTY(int labelGap READ labelGap NOTIFY geometryChanged)
    Q_PROPERTY(int labelAnchor READ labelAnchor NOTIFY hoverChanged)
    Q_PROPERTY(QString anchorText READ anchorText NOTIFY hoverChanged)
    Q_PROPERTY(int hovered READ hoveredIndex NOTIFY hoverChanged)
    Q_PROPERTY(qreal tooltipX READ tooltipX NOTIFY hoverChanged)
    Q_PROPERTY(qreal dotY READ dotY NOTIFY hoverChanged)
    Q_PROPERTY(bool dotVisible READ dotVisible NOTIFY hoverChanged)
    Q_PROPERTY(QString tooltipTitle READ tooltipTitle NOTIFY hoverChanged)
    Q_PROPERTY(QString tooltipPrimary READ tooltipPrimary NOTIFY hoverChanged)
    Q_PROPERTY(QString tooltipSecondary READ tooltipSecondary NOTIFY hoverChanged)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY geometryChanged)
    Q_PROPERTY(QString secondaryLabel READ secondaryLabel NOTIFY geometryChanged)
public:
    explicit AnalyticsChartModel(QObject* parent = nullptr);

    void setReport(const QList<AnalyticsPoint>& points, const QString& primaryLabel, const QString& secondaryLabel);
    qreal width() const { return m_geometry.width; }
    qreal height() const { return m_geometry.height; }
    void setWidth(qreal w);
    void setHeight(qreal h);
    int count() const { return m_geometry.count(); }
    qreal plotHeight() const { return m_geometry.plotHeight(); }
    qreal slotWidth() const { return m_geometry.slotWidth(); }
    QVariantList bars() const;
    QString linePath() const;
    QVariantList labels() const;
    QVariantList labelSlots() const;
    int labelGap() const { return m_geometry.labelGap(); }
    int labelAnchor() const { return m_geometry.labelAnchor(m_hovered).value_or(-1); }
    QString anchorText() const;
    int hoveredIndex() const { return m_hovered.value_or(-1); }
    qreal tooltipX() const;
    qreal dotY() const;
    bool dotVisible() const;
    QString tooltipTitle() const;
    QString tooltipPrimary() const;
    QString tooltipSecondary() const;
    QString primaryLabel() const { return m_primaryLabel; }
    QString secondaryLabel() const { return m_secondaryLabel; }
    const AnalyticsChartGeometry& geometry() const { return m_geometry; }

    // The pointer moved to `x` in the chart; a new bucket plays the alignment haptic.
    Q_INVOKABLE void hoverAt(qreal x);
    Q_INVOKABLE void leave();

signals:
    void geometryChanged();
    void hoverChanged();

private:
    AnalyticsChartGeometry m_geometry;
    QString m_primaryLabel;
    QString m_secondaryLabel;
    std::optional<int> m_hovered;
};

} // namespace tindral
