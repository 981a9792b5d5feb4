/*
 * Presents the converter page from the store: the getters compute texts, choices and tiles afresh
 * from the store's category, pair and input, and the invokable methods write user actions back to
 * it. The store's signals are relayed as the page's own changed(), which also refreshes the list
 * of tile symbols. The page itself keeps just the short-lived state: copy marks, tapped tiles,
 * swap turns and whether it is showing. Those marks end through Scheduler callbacks that hold a
 * QPointer, so a page destroyed in the meantime is left alone. The unit pair goes to the store
 * whole through setPair, from either picker, a tile or the swap button.
 */
#include "UnitsPageModel.h"

#include <QFontMetricsF>

#include "platform/Haptics.h"
#include "platform/RelativeTimeText.h"

#include <charconv>
#include <string>

namespace tindral {

namespace {

// Whether the whole text reads as a floating-point number (C locale, nothing around it).
bool readsAsNumber(const QString& text)
{
    std::string s = text.toStdString();
    // std::from_chars takes a leading minus but no leading plus, so one plus is dropped first;
    // without this "+5" would not read as a number.
    if (!s.empty() && s.front() == '+')
        s.erase(0, 1);
    if (s.empty())
        return false;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end must be the end of the text, so "12*3" fails after "12". A number outside double's
    // range still counts, since the question is how the text is written and not what it is worth.
    return end == s.data() + s.size() && (ec == std::errc() || ec == std::errc::result_out_of_range);
}

} // namespace

UnitsPageModel::UnitsPageModel(QObject* parent) : UnitsPageModel(&UnitsStore::shared(), parent) {}

// The store is held as a plain pointer and not owned; the getters read it without a check, so it
// must be non-null and outlive the page.
UnitsPageModel::UnitsPageModel(UnitsStore* store, QObject* parent) : QObject(parent), m_store(store)
{
    connect(m_store, &UnitsStore::changed, this, &UnitsPageModel::changed);
    connect(m_store, &UnitsStore::ratesChanged, this, &UnitsPageModel::changed);
    // Hangs on the page's own signal, so both store signals and each local emit pass through it.
    // The direct call below fills the list before a first signal has come.
    connect(this, &UnitsPageModel::changed, this, &UnitsPageModel::updateTileSymbols);
    updateTileSymbols();
}

// Rebuilds the symbol list on each change but announces it only when it differs. Typing another
// digit leaves the pair alone, so the list compares equal and the grid keeps its tiles; a new pair
// or category gives another list.
void UnitsPageModel::updateTileSymbols()
{
    QStringList symbols;
    for (const UnitDef& u : alsoEqualsUnits())
        symbols << u.symbol;
    if (symbols == m_tileSymbols)
        return;
    m_tileSymbols = symbols;
    emit tileSymbolsChanged();
}

QString UnitsPageModel::categoryTitle() const
{
    return unitcategory::title(m_store->category());
}

QString UnitsPageModel::categoryImage() const
{
    return unitcategory::systemImage(m_store->category());
}

QVariantList UnitsPageModel::menuCategories() const
{
    QVariantList list;
    // Numbers start at 1 and follow the order of allCases(), so reordering the categories also
    // renumbers the labels.
    int number = 1;
    for (UnitCategory c : unitcategory::allCases()) {
        list << QVariantMap{{QStringLiteral("title"), unitcategory::title(c)},
                            {QStringLiteral("image"), unitcategory::systemImage(c)},
                            {QStringLiteral("label"), unitcategory::title(c) + QStringLiteral("  ") + QString::number(number++)},
                            {QStringLiteral("category"), unitcategory::rawValue(c)}};
    }
    return list;
}

bool UnitsPageModel::isCurrency() const
{
    return m_store->category() == UnitCategory::currency;
}

// Takes only the number from the parse. Units found in the text are ignored here, because the pair
// in force is the store's: "5 ft" gives 5 whatever unit(0) is.
std::optional<double> UnitsPageModel::inputValue() const
{
    return UnitsParser::parse(m_store->input()).value;
}

// Empty in two cases: the input does not read as a value, or the store cannot convert the pair.
// The result texts build on this, so both cases reach them as the same missing result.
std::optional<double> UnitsPageModel::result() const
{
    const auto value = inputValue();
    if (!value)
        return std::nullopt;
    return m_store->convert(m_store->unit(0), m_store->unit(1), *value);
}

QString UnitsPageModel::input() const
{
    return m_store->input();
}

// An empty field is not dimmed; only text that is there and cannot be read is.
bool UnitsPageModel::inputDimmed() const
{
    return !m_store->input().isEmpty() && !inputValue();
}

// Shows the unit's name when the typed text already is the number, and the computed value when it
// is not. "1,200" loses its comma, reads as a number and gives the name; "12*3" does not, so the
// caption is "= " with 36 formatted and the From symbol.
QString UnitsPageModel::inputCaption() const
{
    const UnitDef& from = m_store->unit(0);
    const auto value = inputValue();
    if (!value)
        return m_store->input().isEmpty() ? from.name : QStringLiteral("Can't read that");
    QString t = m_store->input();
    qsizetype begin = 0, end = t.size();
    while (begin < end && (t[begin] == u' ' || t[begin] == u'\t'))
        ++begin;
    while (end > begin && (t[end - 1] == u' ' || t[end - 1] == u'\t'))
        --end;
    t = t.mid(begin, end - begin);
    if (t == UnitsStore::plainValue(*value))
        return from.name;
    // Commas are dropped from a copy, as the parser does before evaluating, so a grouped number is
    // not taken for a calculation.
    if (readsAsNumber(QString(t).remove(u',')))
        return from.name;
    return QStringLiteral("= ") + UnitsStore::formatValue(*value, isCurrency()) + u' ' + from.symbol;
}

QString UnitsPageModel::resultText() const
{
    if (const auto r = result())
        return UnitsStore::formatValue(*r, isCurrency());
    // The ellipsis is kept for currency while rates load, when a result may still arrive;
    // otherwise a missing result shows a dash.
    return isCurrency() && m_store->ratesLoading() ? QStringLiteral("…") : QStringLiteral("—");
}

// Picks the first that applies: the state of the rates when currency has no value or result, then
// the rate for one From unit, then the To unit's name.
QString UnitsPageModel::resultCaption() const
{
    const UnitDef& from = m_store->unit(0);
    const UnitDef& to = m_store->unit(1);
    const auto value = inputValue();
    const auto r = result();
    if (isCurrency() && (!value || !r))
        return m_store->ratesLoading() ? QStringLiteral("Fetching rates…") : QStringLiteral("Rates unavailable");
    // Temperature scales differ by an offset as well as a factor, so a "1 of this = that" line
    // would mislead: 1 °C is 33.8 °F, yet 2 °C is 35.6 °F.
    if (r && m_store->category() != UnitCategory::temperature) {
        if (const auto rate = m_store->convert(from, to, 1)) {
            if (isCurrency())
                return QStringLiteral("1 ") + from.symbol + QStringLiteral(" = ") + QLocale().toString(*rate, 'f', 2);
            return QStringLiteral("1 ") + from.symbol + QStringLiteral(" = ") + UnitsStore::formatValue(*rate, false) +
                   u' ' + to.symbol;
        }
    }
    return to.name;
}

QString UnitsPageModel::toLabel() const
{
    return m_copied ? QStringLiteral("Copied") : QStringLiteral("To");
}

QString UnitsPageModel::fromSymbol() const
{
    return m_store->unit(0).symbol;
}

QString UnitsPageModel::toSymbol() const
{
    return m_store->unit(1).symbol;
}

QVariantList UnitsPageModel::choices(int side) const
{
    const UnitDef& current = m_store->unit(side);
    QVariantList list;
    for (const UnitDef& u : UnitDef::units(m_store->category()))
        list << QVariantMap{{QStringLiteral("symbol"), u.symbol},
                            {QStringLiteral("text"), u.name + QStringLiteral(" (") + u.symbol + u')'},
                            {QStringLiteral("checked"), u == current}};
    return list;
}

QVariantList UnitsPageModel::fromChoices() const
{
    return choices(0);
}

QVariantList UnitsPageModel::toChoices() const
{
    return choices(1);
}

// Keeps the order of UnitDef::units(), which thereby sets the order of both the tiles and their
// symbol list. With N units and two different ones in the pair, N - 2 remain.
QList<UnitDef> UnitsPageModel::alsoEqualsUnits() const
{
    const UnitDef& from = m_store->unit(0);
    const UnitDef& to = m_store->unit(1);
    QList<UnitDef> list;
    for (const UnitDef& u : UnitDef::units(m_store->category()))
        if (!(u == from) && !(u == to))
            list << u;
    return list;
}

QString UnitsPageModel::alsoEqualsAmount() const
{
    const auto value = inputValue();
    if (!value)
        return {};
    return UnitsStore::formatValue(*value, isCurrency()) + u' ' + m_store->unit(0).symbol;
}

QVariantList UnitsPageModel::tiles() const
{
    const auto value = inputValue();
    const UnitDef& from = m_store->unit(0);
    QVariantList list;
    for (const UnitDef& u : alsoEqualsUnits()) {
        // Each tile converts straight from the From unit and the typed value, not from the To
        // result, so a missing To result does not by itself empty the tiles.
        const auto converted = value ? m_store->convert(from, u, *value) : std::nullopt;
        list << QVariantMap{{QStringLiteral("symbol"), u.symbol},
                            {QStringLiteral("name"), u.name},
                            {QStringLiteral("hasValue"), converted.has_value()},
                            {QStringLiteral("valueText"),
                             converted ? UnitsStore::formatValue(*converted, isCurrency()) : QStringLiteral("—")},
                            {QStringLiteral("justCopied"), m_copiedTile == u.symbol},
                            {QStringLiteral("tapped"), m_tappedTiles.contains(u.symbol)},
                            {QStringLiteral("tooltip"), QStringLiteral("Convert to ") + u.name.toLower()},
                            // The whole of a tile whose texts are cut to fit, for its tooltip.
                            {QStringLiteral("detail"),
                             (converted ? UnitsStore::formatValue(*converted, isCurrency()) + u' ' + u.symbol
                                        : QStringLiteral("—"))
                                 + QStringLiteral(" · ") + u.name}};
    }
    return list;
}

bool UnitsPageModel::ratesLoading() const
{
    return m_store->ratesLoading();
}

// An error outranks age: after a failed load the dot is orange even if the rates held are not
// stale.
QString UnitsPageModel::statusDot() const
{
    if (m_store->ratesError())
        return QStringLiteral("orange");
    return m_store->ratesAreStale() ? QStringLiteral("gray") : QStringLiteral("green");
}

// Loading comes first, then the age of the rates held, and a bare failure last. A failed refresh
// with earlier rates therefore still tells their age and adds " · offline"; "Couldn't load rates"
// is left for a failure with no update time.
QString UnitsPageModel::statusText() const
{
    if (m_store->ratesLoading())
        return QStringLiteral("Fetching latest rates…");
    if (const auto updated = m_store->ratesUpdated()) {
        QString text = QStringLiteral("Updated ") +
                       relativetime::text(*updated, Scheduler::shared().wallNow(), relativetime::Units::long_,
                                          relativetime::Forms::named);
        if (m_store->ratesError())
            text += QStringLiteral(" · offline");
        return text;
    }
    if (m_store->ratesError())
        return QStringLiteral("Couldn't load rates");
    return QStringLiteral("No rates yet");
}

QString UnitsPageModel::hintText() const
{
    return QStringLiteral("Try “5 ft to cm”, “$20 in inr” or “12*3 kg”");
}

void UnitsPageModel::appear()
{
    m_appeared = true;
    emit changed();
    QPointer<UnitsPageModel> self = this;
    // The callback may run after the page is destroyed; the QPointer is null by then and the
    // request is dropped.
    Scheduler::shared().after(appearFocusDelay, [self] {
        if (self)
            emit self->focusInputRequested();
    });
    // Only a page opened on currency fetches, and only if its rates are stale or there are none,
    // so reopening it with fresh rates starts no request.
    if (isCurrency() && (m_store->ratesAreStale() || m_store->rates().isEmpty()))
        m_store->refreshRates();
}

void UnitsPageModel::disappear()
{
    m_appeared = false;
    // The next showing starts as a new page does: the swap button upright, nothing copied.
    m_swapTurns = 0;
    m_copied = false;
    m_copiedTile.clear();
    // Releases still scheduled find nothing to remove later, and removeOne on a missing symbol
    // does nothing, so they need no cancelling.
    m_tappedTiles.clear();
    emit changed();
}

void UnitsPageModel::inputEdited(const QString& text)
{
    m_store->inputChanged(text);
}

// False for an empty field tells the caller that the key was not used here, so a first Escape can
// clear and a second one be handled elsewhere.
bool UnitsPageModel::escapePressed()
{
    if (m_store->input().isEmpty())
        return false;
    m_store->setInput(QString());
    return true;
}

void UnitsPageModel::selectCategory(const QString& category)
{
    const auto c = unitcategory::fromRawValue(category);
    if (!c)
        return;
    m_store->setCategory(*c);
    // Runs after setCategory, so the input is stripped with the new category already in place. An
    // unknown category name has returned before either call.
    m_store->stripUnitsFromInput();
}

void UnitsPageModel::performCopy()
{
    // When nothing was copied there is no tap and no "Copied" mark.
    if (!m_store->copyResult())
        return;
    Haptics::shared().perform(Haptics::Pattern::levelChange);
    m_copied = true;
    emit changed();
    // Never cancelled: a second copy within the time does not extend the first one's mark.
    QPointer<UnitsPageModel> self = this;
    Scheduler::shared().after(copiedSeconds, [self] {
        if (!self)
            return;
        self->m_copied = false;
        emit self->changed();
    });
}

void UnitsPageModel::copyTile(const QString& symbol)
{
    const UnitDef* unit = UnitDef::find(m_store->category(), symbol);
    const auto value = inputValue();
    if (!unit || !value)
        return;
    const auto converted = m_store->convert(m_store->unit(0), *unit, *value);
    if (!converted)
        return;
    // Copies the plain value, not the formatted text that the tile shows.
    UnitsStore::copyText(UnitsStore::plainValue(*converted));
    m_copiedTile = symbol;
    emit changed();
    QPointer<UnitsPageModel> self = this;
    Scheduler::shared().after(tileCopiedSeconds, [self, symbol] {
        // Another tile may have taken the mark meanwhile. Copy A at 0 s and B at 0.5 s: A's
        // callback at 1.1 s sees B and leaves it, and B's own ends it at 1.6 s.
        if (!self || self->m_copiedTile != symbol)
            return;
        self->m_copiedTile.clear();
        emit self->changed();
    });
}

// Picking the unit that is already the To unit turns the pair round instead of making both sides
// equal: with km to mi, picking mi gives mi to km. A symbol not in the current category is
// ignored.
void UnitsPageModel::pickFromUnit(const QString& symbol)
{
    const UnitDef* u = UnitDef::find(m_store->category(), symbol);
    if (!u)
        return;
    // Held by value, so the units handed to setPair stay as they were while the store replaces its
    // pair.
    const UnitDef from = m_store->unit(0);
    const UnitDef to = m_store->unit(1);
    const UnitDef& newTo = u->symbol == to.symbol ? from : to;
    m_store->setPair(*u, newTo, u->category);
    m_store->stripUnitsFromInput();
}

// Mirrors pickFromUnit: picking the current From unit moves the old To unit to the From side. The
// input is not stripped here, as the unit typed with it belongs to the From side.
void UnitsPageModel::pickToUnit(const QString& symbol)
{
    const UnitDef* u = UnitDef::find(m_store->category(), symbol);
    if (!u)
        return;
    const UnitDef from = m_store->unit(0);
    const UnitDef to = m_store->unit(1);
    const UnitDef& newFrom = u->symbol == from.symbol ? to : from;
    m_store->setPair(newFrom, *u, u->category);
}

void UnitsPageModel::swapUnits()
{
    ++m_swapTurns;
    const UnitDef from = m_store->unit(0);
    const UnitDef to = m_store->unit(1);
    m_store->setPair(to, from, m_store->category());
    Haptics::shared().perform(Haptics::Pattern::alignment);
    // The turn count lives in the page and not in the store, so the page announces it itself.
    emit changed();
}

void UnitsPageModel::selectTile(const QString& symbol)
{
    // A list with repeats, not a set: taps on one tile at 0 s and 0.05 s add its symbol twice, the
    // release at 0.12 s removes one, and the tile stays tapped until 0.17 s.
    m_tappedTiles << symbol;
    emit changed();
    // Each tap's release only undoes that tap.
    QPointer<UnitsPageModel> self = this;
    Scheduler::shared().after(tileTapSeconds, [self, symbol] {
        if (!self)
            return;
        self->m_tappedTiles.removeOne(symbol);
        emit self->changed();
    });
    pickToUnit(symbol);
}

void UnitsPageModel::refreshRates()
{
    m_store->refreshRates();
}

// Steps down by one pixel and measures at each size. From 22 to 11 it tries 22, 21 and so on to
// 12, then returns 11 unmeasured, so text at the smallest size may still be wider than the field.
// The font comes by value because its size is changed on the way.
double UnitsPageModel::fittedPixelSize(const QString& text, QFont font, double width, double largest, double smallest)
{
    for (double size = largest; size > smallest; size -= 1) {
        font.setPixelSize(int(size));
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return size;
    }
    return smallest;
}

double UnitsPageModel::inputPixelSize(const QString& text, double width)
{
    QFont font(QStringLiteral("Geist"));
    font.setWeight(QFont::Bold);
    // The caret stands after the last character.
    return fittedPixelSize(text, font, width - 2, 22, 11);
}

} // namespace tindral
