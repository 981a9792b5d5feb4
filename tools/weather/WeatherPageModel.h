#pragma once

#include "WeatherPageRules.h"
#include "WeatherStore.h"

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The city search panel: the typed text, the results of the last finished search, the
// highlighted row (0 is "Current Location"), and the keys. Reports a choice with `picked`
// (nothing for the current location) and a close with `closeRequested`.
class WeatherCitySearchModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the weather page")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int highlighted READ highlighted WRITE setHighlighted NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString noMatchesText READ noMatchesText NOTIFY changed)
    Q_PROPERTY(bool searchFailed READ searchFailed NOTIFY changed)

public:
    WeatherCitySearchModel(WeatherStore* store, std::optional<WeatherPlace> pinned, QObject* parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool loading() const { return m_loading; }
    int highlighted() const { return m_highlighted; }
    void setHighlighted(int row);
    int resultCount() const { return int(m_results.size()); }
    // Each row: symbol, title, subtitle (empty for none), checked.
    QVariantList rows() const;
    // The line under the rows once a search of 2 characters or more ends without results:
    // "No matches for “…”" when the service found nothing, "Can’t search right now" when the
    // search itself failed; else empty.
    QString noMatchesText() const;
    bool searchFailed() const { return m_failed; }

    Q_INVOKABLE void moveDown();
    Q_INVOKABLE void moveUp();
    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE void submit() { choose(m_highlighted); }
    Q_INVOKABLE void close() { emit closeRequested(); }
    Q_INVOKABLE void clear() { setQuery(QString()); }

signals:
    void queryChanged();
    void changed();
    void picked(const std::optional<tindral::WeatherPlace>& place);
    void closeRequested();

private:
    void apply(const std::optional<QVector<WeatherSearchResult>>& results);

    QPointer<WeatherStore> m_store;
    std::optional<WeatherPlace> m_pinned;
    QString m_query;
    QVector<WeatherSearchResult> m_results;
    bool m_loading = false;
    bool m_failed = false;   // the last search that ended failed
    int m_highlighted = 0;
};

// The weather page: the store's forecast turned into what the page draws, and the page's own
// state (selected day, hovered hour, search, unit). Now, the system zone and the locale can be
// set by tests; otherwise they are the scheduler's wall clock and the system's.
class WeatherPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool measuring READ measuring WRITE setMeasuring NOTIFY measuringChanged)
    Q_PROPERTY(bool appeared READ appeared NOTIFY appearedChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY pageChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY pageChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY pageChanged)
    Q_PROPERTY(QString errorSymbol READ errorSymbol NOTIFY pageChanged)
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY pageChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY pageChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QString statusTooltip READ statusTooltip NOTIFY pageChanged)
    Q_PROPERTY(bool fahrenheit READ fahrenheit WRITE setFahrenheit NOTIFY pageChanged)
    Q_PROPERTY(int selectedDay READ selectedDay WRITE setSelectedDay NOTIFY pageChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(tindral::WeatherCitySearchModel* citySearch READ citySearch NOTIFY searchingChanged)
    Q_PROPERTY(QVariantMap place READ place NOTIFY pageChanged)
    Q_PROPERTY(QVariantMap focus READ focusMap NOTIFY pageChanged)
    Q_PROPERTY(bool todaySelected READ todaySelected NOTIFY pageChanged)
    Q_PROPERTY(QString skyScene READ skyScene NOTIFY pageChanged)
    Q_PROPERTY(bool skyIsDay READ skyIsDay NOTIFY pageChanged)
    Q_PROPERTY(QVariantList metrics READ metricsList NOTIFY pageChanged)
    Q_PROPERTY(QVariantList hourCells READ hourCells NOTIFY pageChanged)
    Q_PROPERTY(QString hourlySummary READ hourlySummary NOTIFY pageChanged)
    Q_PROPERTY(QVariantList dayRows READ dayRows NOTIFY pageChanged)
    Q_PROPERTY(QString dayListTitle READ dayListTitle NOTIFY pageChanged)

public:
    static constexpr const char* fahrenheitKey = "weatherFahrenheit";

    explicit WeatherPageModel(QObject* parent = nullptr);
    explicit WeatherPageModel(WeatherStore* store, QObject* parent = nullptr);
    ~WeatherPageModel() override;

    void setNow(const std::optional<QDateTime>& now);
    void setSystemZone(const QTimeZone& zone);
    void setLocale(const QLocale& locale);

    bool measuring() const { return m_measuring; }
    void setMeasuring(bool measuring);
    bool appeared() const { return m_appeared; }
    bool hasSnapshot() const { return m_store->snapshot().has_value(); }
    bool isLoading() const { return m_store->isLoading(); }
    bool hasError() const { return m_store->error().has_value(); }
    QString errorSymbol() const;
    QString errorTitle() const;
    QString errorMessage() const;
    QString statusText() const;
    QString statusTooltip() const { return weatherpage::statusTooltip(m_store->error()); }
    bool fahrenheit() const;
    void setFahrenheit(bool on);
    int selectedDay() const { return m_selectedDay; }
    void setSelectedDay(int day);
    std::optional<QDateTime> hoveredHour() const { return m_hoveredHour; }
    bool searching() const { return m_citySearch != nullptr; }
    WeatherCitySearchModel* citySearch() const { return m_citySearch; }
    QVariantMap place() const;
    WXFocus focus() const;
    QVariantMap focusMap() const;
    bool todaySelected() const { return m_selectedDay == 0; }
    QString skyScene() const;
    bool skyIsDay() const;
    QVector<WXMetric> metrics() const;
    QVariantList metricsList() const;
    QVector<WXHourItem> hourItems() const;
    QVariantList hourCells() const;
    QString hourlySummary() const;
    QVariantList dayRows() const;
    QString dayListTitle() const;

    // The page is shown (built, or shown again): the store runs, the entrance plays.
    Q_INVOKABLE void appear();
    // The page goes or is hidden: the store stops, and what the showing chose (the day, the
    // hovered hour, the search) is let go, so the next showing starts as a new page does.
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void closeSearch();
    void pickPlace(const std::optional<WeatherPlace>& place);
    Q_INVOKABLE void selectDayRow(int index);
    // The pointer entered (true) or left the cell of the hour at `msecsSinceEpoch`.
    Q_INVOKABLE void hoverHour(double msecsSinceEpoch, bool entered);
    // The range bar of day row `index` drawn `width` points wide: x0, barWidth, dotCentre (-1: none).
    Q_INVOKABLE QVariantMap rangeBar(int index, double width) const;

signals:
    void measuringChanged();
    void appearedChanged();
    void pageChanged();
    void statusChanged();
    void searchingChanged();

private:
    weatherpage::State state() const;
    QDateTime now() const;
    void storeChanged();

    WeatherStore* m_store;
    std::optional<QDateTime> m_now;
    QTimeZone m_systemZone = QTimeZone::systemTimeZone();
    QLocale m_locale;
    bool m_measuring = false;
    bool m_appeared = false;
    int m_selectedDay = 0;
    std::optional<QDateTime> m_hoveredHour;
    std::optional<WeatherPlace> m_shownPlace;
    WeatherCitySearchModel* m_citySearch = nullptr;
    ScheduledWork m_statusTick;
};

} // namespace tindral
