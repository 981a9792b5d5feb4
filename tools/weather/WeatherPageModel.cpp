/*
 * Turns the store's weather snapshot into the texts, maps and lists that QML binds to, and keeps
 * the page's own choices beside it. The getters work out their values on each read from the
 * snapshot and a State bundle, so a change only has to emit a broad signal for the bindings to
 * read again. Changes in the store come in through storeChanged, which also drops choices that
 * belonged to another place. A city search model exists only between openSearch and closeSearch;
 * its picked signal leads to pickPlace, which pins the place in the store. Calls of appear and
 * disappear must pair up, as they start and stop the store.
 */
#include "WeatherPageModel.h"

#include "platform/SettingsStore.h"

namespace tindral {

namespace {

// An absent text becomes an empty string, not an invalid QVariant, which QML would read as
// undefined.
QVariant optionalText(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant(QString());
}

// The text without spaces and tabs at either end (newlines kept): what decides the loading
// indicator and the "No matches" line.
QString withoutOuterSpaces(QString text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

} // namespace

// ---- city search ----------------------------------------------------------------------------

WeatherCitySearchModel::WeatherCitySearchModel(WeatherStore* store, std::optional<WeatherPlace> pinned,
                                               QObject* parent)
    : QObject(parent), m_store(store), m_pinned(std::move(pinned))
{
}

// Old results stay in the list while a new search runs, so the rows don't vanish between
// keystrokes; they are replaced when apply gets the answer, or at once when the text is too short
// to search.
void WeatherCitySearchModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();

    // Until the answer comes, submit picks "Current Location" and not a city left over from the
    // previous text.
    m_highlighted = 0;
    // Spaces and tabs decide the indicator; the search itself cuts all whitespace.
    m_loading = withoutOuterSpaces(query).size() >= 2;
    // Comes before the length test, so that cutting the text down to one character also cancels
    // the search started for the longer text.
    if (m_store)
        m_store->cancelSearch();
    // This can be shorter than the text that set m_loading: "a" with a newline counts 2 there and
    // 1 here. The branch below then goes through apply, which switches loading off again before
    // anyone is told.
    const QString text = query.trimmed();
    // An empty list is passed, not nullopt, so that a failure left from an earlier search is
    // cleared as well.
    if (text.size() < 2 || !m_store) {
        apply(QVector<WeatherSearchResult>{});
        return;
    }
    // Sent before the search starts, so that listeners see loading go on before apply can switch
    // it off, even if the store answers at once.
    emit changed();
    // The panel may be closed and this model deleted before the answer arrives; the QPointer is
    // then null and the results are dropped.
    m_store->search(text, [self = QPointer(this)](const std::optional<QVector<WeatherSearchResult>>& results) {
        if (self)
            self->apply(results);
    });
}

void WeatherCitySearchModel::apply(const std::optional<QVector<WeatherSearchResult>>& results)
{
    // A failed search empties the list like one that found nothing, but says so.
    m_failed = !results.has_value();
    m_results = results.value_or(QVector<WeatherSearchResult>{});
    m_loading = false;
    // The first city found is highlighted, so submit takes it without an arrow key. With no
    // results the highlight falls back to row 0.
    m_highlighted = m_results.isEmpty() ? 0 : 1;
    emit changed();
}

void WeatherCitySearchModel::setHighlighted(int row)
{
    // Row equal to resultCount() is valid, because row 0 sits in front of the results: 3 results
    // give rows 0 to 3. Anything outside is ignored, not clamped.
    if (row < 0 || row > resultCount() || row == m_highlighted)
        return;
    m_highlighted = row;
    emit changed();
}

// Builds "Current Location" first and then the results in their order. setHighlighted and choose
// count on this, with result i at row i + 1.
QVariantList WeatherCitySearchModel::rows() const
{
    QVariantList rows;
    rows.append(QVariantMap{{"symbol", QStringLiteral("location.fill")},
                            {"title", QStringLiteral("Current Location")},
                            {"subtitle", QStringLiteral("Use this computer’s location")},
                            {"checked", !m_pinned.has_value()}});
    for (const WeatherSearchResult& r : m_results) {
        // An empty m_pinned equals no place, so without a pinned place only row 0 is checked. A
        // pinned city that isn't among the results leaves every row unchecked.
        rows.append(QVariantMap{{"symbol", QStringLiteral("mappin.and.ellipse")},
                                {"title", r.place.name},
                                {"subtitle", optionalText(r.place.detail)},
                                {"checked", m_pinned == r.place},
                                {"id", r.id}});
    }
    return rows;
}

QString WeatherCitySearchModel::noMatchesText() const
{
    // Loading must be ruled out here, since during a first search the list is empty too and the
    // line would claim no matches too early.
    if (!m_results.isEmpty() || withoutOuterSpaces(m_query).size() < 2 || m_loading)
        return {};
    if (m_failed)
        return QStringLiteral("Can’t search right now");
    return QStringLiteral("No matches for “") + m_query + QStringLiteral("”");
}

void WeatherCitySearchModel::moveDown()
{
    // On the last row the clamp gives the same row back, and setHighlighted then returns without a
    // signal. The highlight doesn't wrap round.
    setHighlighted(std::min(m_highlighted + 1, resultCount()));
}

void WeatherCitySearchModel::moveUp()
{
    setHighlighted(std::max(m_highlighted - 1, 0));
}

void WeatherCitySearchModel::choose(int row)
{
    // Row 0 reports nullopt, row 1 is m_results[0]. Other rows are ignored, so a stale row number
    // from the view can't read past the list.
    if (row == 0)
        emit picked(std::nullopt);
    else if (row >= 1 && row <= resultCount())
        emit picked(m_results[row - 1].place);
}

// ---- page -----------------------------------------------------------------------------------

WeatherPageModel::WeatherPageModel(QObject* parent) : WeatherPageModel(&WeatherStore::shared(), parent) {}

// The store is used at once and is not owned: it must not be null and must outlive this model.
WeatherPageModel::WeatherPageModel(WeatherStore* store, QObject* parent) : QObject(parent), m_store(store)
{
    // Remembers the place already on show, so that the first store signal for that same place
    // isn't taken for a change of place.
    m_shownPlace = m_store->snapshot() ? std::optional(m_store->snapshot()->place) : std::nullopt;
    connect(m_store, &WeatherStore::snapshotChanged, this, &WeatherPageModel::storeChanged);
    connect(m_store, &WeatherStore::loadingChanged, this, &WeatherPageModel::storeChanged);
    connect(m_store, &WeatherStore::errorChanged, this, &WeatherPageModel::storeChanged);
    connect(m_store, &WeatherStore::pinnedPlaceChanged, this, &WeatherPageModel::storeChanged);
    // Catches changes of the unit made outside this page. Changes made here are announced by
    // setFahrenheit itself.
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        if (name == QLatin1String(fahrenheitKey))
            emit pageChanged();
    });
}

WeatherPageModel::~WeatherPageModel()
{
    m_statusTick.cancel();
}

// One handler serves all four store signals, as each can alter several of the page's values. A
// refresh for the same place keeps the selected day and hovered hour; another place, or the loss
// of the snapshot, resets both.
void WeatherPageModel::storeChanged()
{
    const std::optional<WeatherPlace> place =
        m_store->snapshot() ? std::optional(m_store->snapshot()->place) : std::nullopt;
    if (place != m_shownPlace) {
        m_shownPlace = place;
        m_selectedDay = 0;
        m_hoveredHour.reset();
    }
    emit pageChanged();
    // The status text has a signal of its own, so that the repeating tick can renew it without
    // making the whole page read again.
    emit statusChanged();
}

void WeatherPageModel::setNow(const std::optional<QDateTime>& now)
{
    m_now = now;
    emit pageChanged();
    emit statusChanged();
}

void WeatherPageModel::setSystemZone(const QTimeZone& zone)
{
    m_systemZone = zone;
    emit pageChanged();
}

void WeatherPageModel::setLocale(const QLocale& locale)
{
    m_locale = locale;
    emit pageChanged();
}

QDateTime WeatherPageModel::now() const
{
    return m_now ? *m_now : Scheduler::shared().wallNow();
}

// Bundles what the rule functions need besides the snapshot. The clock and the unit are read at
// each call, so code that builds several rows takes one State and uses it for all of them.
weatherpage::State WeatherPageModel::state() const
{
    return {now(), m_systemZone, m_locale, m_selectedDay, m_hoveredHour, fahrenheit()};
}

// Must keep the same value from appear to the matching disappear. Both return early while it is
// set, so switching it on in between would leave the store running and the tick alive.
void WeatherPageModel::setMeasuring(bool measuring)
{
    if (measuring == m_measuring)
        return;
    m_measuring = measuring;
    emit measuringChanged();
}

void WeatherPageModel::appear()
{
    if (m_measuring)
        return;   // the off-screen copy that measures the page's height
    m_store->start();
    // Drops a tick left by an earlier appear, so that calling it twice in a row doesn't leave two
    // running.
    m_statusTick.cancel();
    m_statusTick = Scheduler::shared().every(30, 1, this, [this] { emit statusChanged(); });
    if (!m_appeared) {
        m_appeared = true;
        emit appearedChanged();
    }
}

void WeatherPageModel::disappear()
{
    if (m_measuring)
        return;
    m_store->stop();
    m_statusTick.cancel();
    m_statusTick = {};
    // The next showing starts as a new page does: today, nothing hovered, no search.
    closeSearch();
    // Signals only if a choice was really dropped; closing the search has already sent its own
    // signal.
    if (m_selectedDay != 0 || m_hoveredHour) {
        m_selectedDay = 0;
        m_hoveredHour.reset();
        emit pageChanged();
    }
    if (m_appeared) {
        m_appeared = false;
        emit appearedChanged();
    }
}

void WeatherPageModel::refresh()
{
    // A request made while a load is under way is ignored, so repeated clicks don't pile up loads.
    if (!m_store->isLoading())
        m_store->refresh(true);
}

QString WeatherPageModel::errorSymbol() const
{
    return m_store->error() ? weatherpage::errorContent(*m_store->error()).symbol : QString();
}

QString WeatherPageModel::errorTitle() const
{
    return m_store->error() ? weatherpage::errorContent(*m_store->error()).title : QString();
}

QString WeatherPageModel::errorMessage() const
{
    return m_store->error() ? weatherpage::errorContent(*m_store->error()).message : QString();
}

QString WeatherPageModel::statusText() const
{
    if (!m_store->snapshot())
        return {};
    return weatherpage::updatedText(m_store->snapshot()->fetchedAt, now(), m_store->isLoading(), m_locale,
                                    m_systemZone);
}

// A stored value counts only if it is really a bool. With nothing stored, or another type, the
// unit follows the locale.
bool WeatherPageModel::fahrenheit() const
{
    const QVariant stored = SettingsStore::shared().storedObject(QLatin1String(fahrenheitKey));
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    return weatherpage::prefersFahrenheit(m_locale);
}

void WeatherPageModel::setFahrenheit(bool on)
{
    const QVariant stored = SettingsStore::shared().storedObject(QLatin1String(fahrenheitKey));
    // Compares with the stored value, not with what fahrenheit() returns. Choosing the unit the
    // locale already gives is therefore still written, and it then holds when the locale changes.
    if (stored.typeId() == QMetaType::Bool && stored.toBool() == on)
        return;
    SettingsStore::shared().setObject(QLatin1String(fahrenheitKey), on);
    emit pageChanged();
}

// Sets the day as given, without the toggle of selectDayRow, and leaves the hovered hour alone.
// The range isn't checked here: for an index outside the list, focus and metrics use the current
// conditions.
void WeatherPageModel::setSelectedDay(int day)
{
    if (day == m_selectedDay)
        return;
    m_selectedDay = day;
    emit pageChanged();
}

// A click on the row already selected goes back to day 0. The hovered hour is let go because the
// hour cells now show another day.
void WeatherPageModel::selectDayRow(int index)
{
    m_selectedDay = weatherpage::selectDay(m_selectedDay, index);
    m_hoveredHour.reset();
    emit pageChanged();
}

void WeatherPageModel::hoverHour(double msecsSinceEpoch, bool entered)
{
    // The cells hand out their date as milliseconds in a double, the number type of QML, which
    // holds such values exactly. Using UTC is fine, as QDateTime compares moments and not zones.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(msecsSinceEpoch), Qt::UTC);
    const std::optional<QDateTime> next = weatherpage::hover(m_hoveredHour, date, entered);
    if (next == m_hoveredHour)
        return;
    m_hoveredHour = next;
    emit pageChanged();
}

void WeatherPageModel::openSearch()
{
    if (m_citySearch)
        return;
    // The pinned place is handed over once, so the check mark in the panel doesn't follow later
    // changes of the pin.
    m_citySearch = new WeatherCitySearchModel(m_store, m_store->pinnedPlace(), this);
    connect(m_citySearch, &WeatherCitySearchModel::picked, this,
            [this](const std::optional<WeatherPlace>& place) { pickPlace(place); });
    connect(m_citySearch, &WeatherCitySearchModel::closeRequested, this, &WeatherPageModel::closeSearch);
    emit searchingChanged();
}

// Often runs inside a signal of the search model itself (picked or closeRequested), hence
// deleteLater: deleting it directly would destroy the sender while it is still emitting. The
// pointer is cleared at once, so openSearch can make a new model straight away.
void WeatherPageModel::closeSearch()
{
    if (!m_citySearch)
        return;
    // The pending search belongs to the store and may still finish; its results reach nobody.
    m_citySearch->deleteLater();
    m_citySearch = nullptr;
    emit searchingChanged();
}

void WeatherPageModel::pickPlace(const std::optional<WeatherPlace>& place)
{
    m_store->setPinnedPlace(place);
    closeSearch();
}

QVariantMap WeatherPageModel::place() const
{
    if (!m_store->snapshot())
        return {};
    const WeatherPlace& p = m_store->snapshot()->place;
    return {{"name", p.name},
            {"detail", optionalText(p.detail)},
            {"isCurrent", p.isCurrent},
            {"tooltip", weatherpage::placeTooltip(p)},
            {"accessibleName", weatherpage::placeAccessibleName(p)}};
}

WXFocus WeatherPageModel::focus() const
{
    if (!m_store->snapshot())
        return {};
    return weatherpage::focus(*m_store->snapshot(), state());
}

QVariantMap WeatherPageModel::focusMap() const
{
    if (!m_store->snapshot())
        return {};
    const WXFocus f = focus();
    const bool fahr = fahrenheit();
    const WeatherCondition condition = weatherCondition(f.code);
    // "temperature" is the bare number, while "highLow" carries its own degree signs.
    return {{"label", f.label},
            {"temperature", QString::number(weatherpage::displayTemperature(f.temperature, fahr))},
            {"symbol", weatherConditionSymbol(condition, f.isDay)},
            {"condition", weatherConditionText(condition)},
            {"highLow", QStringLiteral("H:%1°  L:%2°")
                            .arg(weatherpage::displayTemperature(f.high, fahr))
                            .arg(weatherpage::displayTemperature(f.low, fahr))}};
}

// Follows the focus, so hovering an hour or selecting a day changes the sky too. Before the first
// snapshot the page shows a partly cloudy day.
QString WeatherPageModel::skyScene() const
{
    if (!m_store->snapshot())
        return weatherSceneName(WeatherScene::partlyCloudy);
    return weatherSceneName(weatherConditionScene(weatherCondition(focus().code)));
}

bool WeatherPageModel::skyIsDay() const
{
    return m_store->snapshot() ? focus().isDay : true;
}

QVector<WXMetric> WeatherPageModel::metrics() const
{
    if (!m_store->snapshot())
        return {};
    return weatherpage::metrics(*m_store->snapshot(), state());
}

QVariantList WeatherPageModel::metricsList() const
{
    QVariantList out;
    for (const WXMetric& m : metrics()) {
        // hasArrow tells a missing arrow from one at angle 0, since both give 0 under "arrow".
        out.append(QVariantMap{{"id", m.id},
                               {"icon", m.icon},
                               {"value", m.value},
                               {"caption", optionalText(m.caption)},
                               {"hasArrow", m.arrow.has_value()},
                               {"arrow", m.arrow.value_or(0)}});
    }
    return out;
}

QVector<WXHourItem> WeatherPageModel::hourItems() const
{
    if (!m_store->snapshot())
        return {};
    return weatherpage::hourItems(*m_store->snapshot(), state());
}

QVariantList WeatherPageModel::hourCells() const
{
    if (!m_store->snapshot())
        return {};
    const WeatherSnapshot& s = *m_store->snapshot();
    const weatherpage::State st = state();
    QVariantList out;
    for (const WXHourItem& item : hourItems()) {
        // Both kinds of cell fill the same keys, so the view can read any of them without asking
        // for the kind.
        QVariantMap cell{{"id", item.id()}, {"date", double(item.date().toMSecsSinceEpoch())}};
        if (item.kind == WXHourItem::sun) {
            cell.insert("label", weatherpage::formatted(item.moment, QStringLiteral("jmm"), s, st));
            cell.insert("symbol", item.rise ? QStringLiteral("sunrise.fill") : QStringLiteral("sunset.fill"));
            cell.insert("chance", 0);
            cell.insert("value", item.rise ? QStringLiteral("Sunrise") : QStringLiteral("Sunset"));
            cell.insert("emphasized", false);
            cell.insert("hovered", false);
            cell.insert("compactValue", true);
            cell.insert("hoverable", false);
        } else {
            const WeatherHour& h = item.forecast;
            cell.insert("label", item.isNow ? QStringLiteral("Now")
                                            : weatherpage::formatted(h.date, QStringLiteral("j"), s, st));
            cell.insert("symbol", weatherConditionSymbol(weatherCondition(h.code), h.isDay));
            cell.insert("chance", h.precipitationChance);
            cell.insert("value", QString::number(weatherpage::displayTemperature(h.temperature, st.fahrenheit)) +
                                     QStringLiteral("°"));
            cell.insert("emphasized", item.isNow);
            // Compared by the hour's date, which the "Now" cell keeps too, so that cell can be
            // marked as hovered like the others.
            cell.insert("hovered", m_hoveredHour && *m_hoveredHour == h.date);
            cell.insert("compactValue", false);
            cell.insert("hoverable", true);
        }
        out.append(cell);
    }
    return out;
}

QString WeatherPageModel::hourlySummary() const
{
    if (!m_store->snapshot())
        return {};
    return weatherpage::hourlySummary(*m_store->snapshot(), state());
}

QVariantList WeatherPageModel::dayRows() const
{
    if (!m_store->snapshot())
        return {};
    const WeatherSnapshot& s = *m_store->snapshot();
    const weatherpage::State st = state();
    QVariantList out;
    for (qsizetype i = 0; i < s.days.size(); ++i) {
        const WeatherDay& d = s.days[i];
        const QString title = i == 0 ? QStringLiteral("Today") : weatherpage::formatted(d.date, QStringLiteral("EEE"), s, st);
        const bool selected = m_selectedDay == i;
        // The colours are taken from the Celsius values and so stay the same when the unit is
        // switched.
        const QColor low = weatherpage::temperatureColor(d.low);
        const QColor mid = weatherpage::temperatureColor((d.low + d.high) / 2);
        const QColor high = weatherpage::temperatureColor(d.high);
        // A small chance of rain is left out of the text: 15 gives an empty chanceText, 20 gives
        // "20%". The symbol is the daytime one for every row, as a row stands for a whole day.
        out.append(QVariantMap{
            {"title", title},
            {"symbol", weatherConditionSymbol(weatherCondition(d.code), true)},
            {"chance", d.precipitationChance},
            {"chanceText", d.precipitationChance >= 20 ? QString::number(d.precipitationChance) + u'%' : QString()},
            {"lowText", QString::number(weatherpage::displayTemperature(d.low, st.fahrenheit)) + QStringLiteral("°")},
            {"highText", QString::number(weatherpage::displayTemperature(d.high, st.fahrenheit)) + QStringLiteral("°")},
            {"selected", selected},
            {"strong", selected || i == 0},
            {"index", int(i)},
            {"tooltip", weatherpage::dayRowTooltip(title, selected)},
            {"accessibleName", weatherpage::dayRowAccessibleName(title, d.low, d.high, st.fahrenheit)},
            {"lowColor", low},
            {"midColor", mid},
            {"highColor", high},
        });
    }
    return out;
}

QVariantMap WeatherPageModel::rangeBar(int index, double width) const
{
    if (!m_store->snapshot() || index < 0 || index >= m_store->snapshot()->days.size())
        return {};
    const WeatherSnapshot& s = *m_store->snapshot();
    double weekLow = 0;
    double weekHigh = 1;
    if (!s.days.isEmpty()) {
        // Starts from the first day and not from 0 and 1, which would stretch the scale: lows of
        // 5, 3 and 8 must give 3, not 0.
        weekLow = s.days.first().low;
        weekHigh = s.days.first().high;
        for (const WeatherDay& d : s.days) {
            weekLow = std::min(weekLow, d.low);
            weekHigh = std::max(weekHigh, d.high);
        }
    }
    const WeatherDay& d = s.days[index];
    // Every bar is placed on the week's common scale, so rows can be compared by eye. Only today's
    // row gets the dot, as the current temperature says nothing about other days.
    const WXRangeBarGeometry g =
        weatherpage::rangeBar(d.low, d.high, weekLow, weekHigh,
                              index == 0 ? std::optional(s.current.temperature) : std::nullopt, width);
    return {{"x0", g.x0}, {"barWidth", g.barWidth}, {"dotCentre", g.dotCentre.value_or(-1)}};
}

QString WeatherPageModel::dayListTitle() const
{
    const qsizetype days = m_store->snapshot() ? m_store->snapshot()->days.size() : 0;
    return QString::number(days) + QStringLiteral("-Day Forecast");
}

} // namespace tindral
