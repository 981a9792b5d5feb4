#pragma once

#include "AnalyticsChartModel.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The traffic chart's drawing in one item: the dashed grid, the bars rising in their wave and
// the secondary series' line drawn from left to right, from the chart model's geometry. With
// the software renderer it paints through the renderer's painter (one node, redrawn only where
// the window changed); otherwise it builds scene-graph geometry: the grid and bars as coloured
// triangles, the line as a triangle strip. The hovered bucket's bar stays at full strength
// while the others fade by `dim`; the hover band, dot and tooltip are items of their own.
class AnalyticsChartPlot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AnalyticsChartModel* chart READ chart WRITE setChart NOTIFY chartChanged)
    // Seconds since the bars started to rise; riseSeconds is when the last one stands still.
    Q_PROPERTY(qreal rise READ rise WRITE setRise NOTIFY riseChanged)
    Q_PROPERTY(qreal riseSeconds READ riseSeconds NOTIFY chartChanged)
    // The share of the line drawn, 0 to 1.
    Q_PROPERTY(qreal lineProgress READ lineProgress WRITE setLineProgress NOTIFY lineProgressChanged)
    // 0: every bar at full strength; 1: the bars other than the hovered one at `dimmedOpacity`.
    Q_PROPERTY(qreal dim READ dim WRITE setDim NOTIFY dimChanged)
    Q_PROPERTY(QColor barColor READ barColor WRITE setBarColor NOTIFY colorsChanged)
    // The ink of the grid, the stubs of empty and future buckets and the line.
    Q_PROPERTY(QColor inkColor READ inkColor WRITE setInkColor NOTIFY colorsChanged)
public:
    static constexpr double lineWidth = 1.25;
    static constexpr double dimmedOpacity = 0.45;

    explicit AnalyticsChartPlot(QQuickItem* parent = nullptr);

    AnalyticsChartModel* chart() const { return m_chart; }
    void setChart(AnalyticsChartModel* chart);
    qreal rise() const { return m_rise; }
    void setRise(qreal seconds);
    qreal riseSeconds() const;
    qreal lineProgress() const { return m_lineProgress; }
    void setLineProgress(qreal progress);
    qreal dim() const { return m_dim; }
    void setDim(qreal dim);
    QColor barColor() const { return m_barColor; }
    void setBarColor(const QColor& c);
    QColor inkColor() const { return m_inkColor; }
    void setInkColor(const QColor& c);

    // What one frame draws, in the item's coordinates: filled rectangles (grid dashes and
    // bars, with their corner radius and colour) and the line's points.
    struct Fill {
        QRectF rect;
        double radius = 0;
        QColor color;
    };
    struct Frame {
        QList<Fill> fills;
        QList<QPointF> line;
        QColor lineColor;
    };
    Frame frame() const;
    int paintCount() const { return m_paints; }

signals:
    void chartChanged();
    void riseChanged();
    void lineProgressChanged();
    void dimChanged();
    void colorsChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void changed();

    QPointer<AnalyticsChartModel> m_chart;
    QMetaObject::Connection m_geometryConnection;
    QMetaObject::Connection m_hoverConnection;
    qreal m_rise = 0;
    qreal m_lineProgress = 0;
    qreal m_dim = 0;
    int m_hovered = -1;
    int m_paints = 0;
    QColor m_barColor = Qt::white;
    QColor m_inkColor = Qt::white;
};

} // namespace tindral
