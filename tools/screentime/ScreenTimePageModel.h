/*
 * Backs a QML page with values computed ahead and kept in members, so most of the inline getters
 * only hand out what is stored. The inputs are the range, the offset, the selections and hovers,
 * the chart size and the card's mode; the model, the application list and the headline fields are
 * results kept beside them. Every property notifies through the one changed() signal, so an
 * emission makes QML read again each property it is bound to. Results therefore have to be up to
 * date before the signal goes out.
 */
#pragma once

#include "STChartGeometry.h"
#include "STModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tindral {

// Declared only, since the header needs no more than pointers and references to it; code that
// calls the tracker includes its header.
class ScreenTimeTracker;

// One figure tile of the daily figures row.
struct STStatTile {
    QString icon;
    QString title;
    QString value;
    double numeric = 0;
    QString sub;
    // Compares all the fields, the number exactly, so two tiles with the same texts still differ
    // when their numerics do.
    bool operator==(const STStatTile&) const = default;
};
// The unlocks, switches and longest-focus tiles for the days in scope.
QList<STStatTile> statTiles(const QList<ScreenTimeDay>& days, const STContext& context);
// Days with use; 1 when none has any.
qint64 activeDayCount(const QList<ScreenTimeDay>& days);

// The screen-time page's state and rules: the period and its navigation, the selections and
// hovers of the chart, the legend and the most-used card, the headline with its live mark and
// badge, the chart's geometry and hit tests, the daily figures and opening an application.
// ScreenTimeView lays it out. It tells the tracker while it is shown.
class ScreenTimePageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int range READ rangeIndex WRITE setRangeIndex NOTIFY changed)
    Q_PROPERTY(qint64 offset READ offset NOTIFY changed)
    Q_PROPERTY(QString chartKey READ chartKey NOTIFY changed)
    Q_PROPERTY(QString periodTitle READ periodTitle NOTIFY changed)
    Q_PROPERTY(QString titleTooltip READ titleTooltip NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    Q_PROPERTY(QString headlineLabel READ headlineLabel NOTIFY changed)
    Q_PROPERTY(double headlineSeconds READ headlineSeconds NOTIFY changed)
    Q_PROPERTY(QString headlineValue READ headlineValue NOTIFY changed)
    Q_PROPERTY(QString headlineTotal READ headlineTotal NOTIFY changed)
    Q_PROPERTY(bool live READ live NOTIFY changed)
    Q_PROPERTY(QString badge READ badge NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(bool badgeUp READ badgeUp NOTIFY changed)
    Q_PROPERTY(QString badgeTooltip READ badgeTooltip NOTIFY changed)
    Q_PROPERTY(double chartWidth READ chartWidth WRITE setChartWidth NOTIFY changed)
    Q_PROPERTY(double chartHeight READ chartHeight WRITE setChartHeight NOTIFY changed)
    Q_PROPERTY(double plotWidth READ plotWidth NOTIFY changed)
    Q_PROPERTY(double plotHeight READ plotHeight NOTIFY changed)
    Q_PROPERTY(double slot READ slot NOTIFY changed)
    Q_PROPERTY(double barWidth READ barWidth NOTIFY changed)
    Q_PROPERTY(bool hasData READ hasData NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    Q_PROPERTY(QVariantList weeks READ weeks NOTIFY changed)
    Q_PROPERTY(QVariantList grid READ grid NOTIFY changed)
    Q_PROPERTY(QVariantList bands READ bands NOTIFY changed)
    Q_PROPERTY(double averageY READ averageY NOTIFY changed)
    Q_PROPERTY(QVariantList legend READ legend NOTIFY changed)
    Q_PROPERTY(bool showCategories READ showCategories WRITE setShowCategories NOTIFY changed)
    Q_PROPERTY(QVariantList apps READ apps NOTIFY changed)
    Q_PROPERTY(QVariantList categoryRows READ categoryRows NOTIFY changed)
    Q_PROPERTY(bool mostUsedEmpty READ mostUsedEmpty NOTIFY changed)
    Q_PROPERTY(int topAppCount READ topAppCount NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
public:
    explicit ScreenTimePageModel(QObject* parent = nullptr);
    // A page over another tracker and clock, zone and locale (tests).
    ScreenTimePageModel(ScreenTimeTracker* tracker, std::function<STContext()> context, QObject* parent = nullptr);
    ~ScreenTimePageModel() override;

    ScreenTimeTracker& tracker() const;
    STContext context() const;
    // The reference is to the member itself, so what it shows changes with the page; copy it to
    // keep a state for comparison.
    const STModel& model() const { return m_model; }
    STPeriod period() const { return m_model.period; }

    STRange range() const { return m_range; }
    // The index is the enumerator's own value, so reordering STRange changes the numbers QML reads
    // and writes.
    int rangeIndex() const { return int(m_range); }
    void setRange(STRange range);
    void setRangeIndex(int index);
    qint64 offset() const { return m_offset; }
    QString chartKey() const;
    QString periodTitle() const;
    QString titleTooltip() const;
    bool canGoBack() const;
    // The offset grows towards the past and 0 is the end of the way forward: at 2 this is true, at
    // 0 false.
    bool canGoForward() const { return m_offset > 0; }

    // An empty optional means no bar, which keeps that state apart from a bar whose id is 0. These
    // selection and hover getters are not properties, so QML cannot bind to them.
    std::optional<qint64> selected() const { return m_selected; }
    std::optional<qint64> hovered() const { return m_hovered; }
    std::optional<qint64> selectedWeek() const { return m_selectedWeek; }
    std::optional<qint64> hoveredWeek() const { return m_hoveredWeek; }
    std::optional<ScreenTimeCategory> pinnedCategory() const { return m_pinned; }
    std::optional<ScreenTimeCategory> hoveredCategory() const { return m_hoveredCategory; }
    // A hover wins over the pin without touching it: with one category pinned and another under
    // the pointer the second is returned, and once the hover is emptied the pin counts again.
    std::optional<ScreenTimeCategory> categoryFocus() const { return m_hoveredCategory ? m_hoveredCategory : m_pinned; }

    QString headlineLabel() const { return m_headlineLabel; }
    double headlineSeconds() const { return m_headlineSeconds; }
    // Formatted from the stored seconds at each read, so the text and headlineSeconds() cannot
    // disagree.
    QString headlineValue() const { return st::formatDuration(m_headlineSeconds); }
    QString headlineTotal() const;
    // Empty when there is no total to show, which a total of 0 seconds would not say.
    std::optional<double> headlineTotalSeconds() const { return m_headlineTotal; }
    bool live() const { return m_live; }
    QString badge() const;   // "clear", "change" or ""
    QString badgeText() const;
    // No change and a change of 0 both count as up; only a negative change gives false. The value
    // says nothing about whether there is a change at all.
    bool badgeUp() const { return m_model.change.value_or(0) >= 0; }
    QString badgeTooltip() const;

    // The geometry holds the only copy of the chart's size. Plot size, slot and bar width are
    // asked of it at each read, so no derived width is stored here that could fall behind.
    double chartWidth() const { return m_geometry.width; }
    void setChartWidth(double width);
    double chartHeight() const { return m_geometry.height; }
    void setChartHeight(double height);
    const STChartGeometry& geometry() const { return m_geometry; }
    double plotWidth() const { return m_geometry.plotWidth(); }
    double plotHeight() const { return m_geometry.plotHeight(); }
    double slot() const { return m_geometry.slot(); }
    double barWidth() const { return m_geometry.barWidth(); }
    bool hasData() const { return m_model.hasData(); }
    // While the tracker reads the history the page shows no days (its empty state), and
    // fills when they land.
    bool loading() const;
    QVariantList bars() const;
    QVariantList weeks() const;
    QVariantList grid() const;
    QVariantList bands() const;
    double averageY() const;
    QVariantList legend() const;

    bool showCategories() const { return m_showCategories; }
    void setShowCategories(bool show);
    QList<STAppUsage> filteredApps() const;
    QVariantList apps() const;
    QVariantList categoryRows() const;
    // Judges the whole stored list and not filteredApps(), so what a filter leaves out has no
    // bearing on it.
    bool mostUsedEmpty() const { return m_appUsage.isEmpty(); }
    int topAppCount() const;
    QList<STStatTile> statTiles() const;
    QVariantList tiles() const;

    // The tracker raises its viewer count at every pageShown(), so a page that reported itself
    // twice and left once would stay counted and keep the short sampling interval going.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void jumpToNow();
    Q_INVOKABLE void hoverChart(double x, double y);
    Q_INVOKABLE void leaveChart();
    Q_INVOKABLE void clickChart(double x, double y);
    Q_INVOKABLE void tapBar(qint64 id);
    Q_INVOKABLE void tapWeek(qint64 id);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void clickCategory(const QString& name);
    Q_INVOKABLE void enterCategory(const QString& name);
    Q_INVOKABLE void exitCategory(const QString& name);
    // Brings the application's window forward, else starts it when the application registry
    // knows the id; false when nothing happened.
    Q_INVOKABLE bool openApp(const QString& id);

signals:
    // Carries no hint of what changed, so a listener has to read again whatever it uses.
    void changed();

private:
    void setOffset(qint64 offset);
    void clearBarState();
    void rebuild();
    void computeHeadline();

    // Turns null by itself when the tracker is destroyed, so the page holds no dangling pointer if
    // it lives longer.
    QPointer<ScreenTimeTracker> m_tracker;
    // A function and not a stored value, so that the time in the context can be fresh at each
    // call.
    std::function<STContext()> m_context;
    STRange m_range = STRange::day;
    qint64 m_offset = 0;
    // Four independent values: the types do not keep a bar and a week from being set together, so
    // such a rule rests on the code that writes them.
    std::optional<qint64> m_selected, m_hovered, m_selectedWeek, m_hoveredWeek;
    std::optional<ScreenTimeCategory> m_pinned, m_hoveredCategory;
    bool m_showCategories = false;
    bool m_shown = false;
    // The getters read this without computing it anew, so after a change of range or offset it
    // must be rebuilt before changed() is emitted, or the bindings read the former period.
    STModel m_model;
    QList<STAppUsage> m_appUsage;
    STChartGeometry m_geometry;
    // This label, the seconds, the total and the live mark describe one headline and are read one
    // by one, so they have to be replaced together.
    QString m_headlineLabel;
    double m_headlineSeconds = 0;
    std::optional<double> m_headlineTotal;
    bool m_live = false;
};

} // namespace tindral
