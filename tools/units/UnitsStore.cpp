/*
 * Keeps the converter's category, unit pairs, typed text and exchange rates, and saves changes to
 * the settings as they happen. Typed text is stored at once, parsed after a pause, and the units
 * found go through setPair, which may switch the category. Choosing currency with stale or empty
 * rates starts a fetch that runs from refreshRates through host resolution, send and
 * onReplyFinished to finishFetch. The failure paths end in finishFetch too, because it alone
 * clears the loading flag that blocks another fetch. Conversion and formatting only read this
 * state.
 */
#include "UnitsStore.h"

#include "tools/units/UnitsSettings.h"

#include "platform/HostLookup.h"
#include "platform/NoCookieJar.h"
#include "platform/Pasteboard.h"
#include "platform/ServiceAddress.h"
#include "platform/SettingsStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cmath>

namespace tindral {

namespace {

const QString ratesHostPreference = QStringLiteral("unitsRatesHost");
const QString defaultRatesHost = QStringLiteral("open.er-api.com");
// The rates are quoted against USD, which is why convert treats USD as exactly 1 and divides by
// the source rate.
const QString ratesPath = QStringLiteral("/v6/latest/USD");

// Drops the zeros after the last significant decimal, and the decimal mark with them.
QString withoutTrailingZeros(QString text, const QString& decimalPoint)
{
    // Searches for the last mark and stops there, so zeros of a whole number such as "100" are
    // never touched.
    const qsizetype mark = text.lastIndexOf(decimalPoint);
    if (mark < 0)
        return text;
    qsizetype end = text.size();
    while (end > mark + decimalPoint.size() && text[end - 1] == u'0')
        --end;
    // With only zeros after the mark, the mark goes too: "3.000" becomes "3", while "12.500" stops
    // at "12.5".
    if (end == mark + decimalPoint.size())
        end = mark;
    text.truncate(end);
    return text;
}

} // namespace

UnitsStore::UnitsStore(QObject* parent) : QObject(parent)
{
    m_category = read(keys::unitsCategory);
    m_pairs = read(keys::unitsPairs);
    m_input = read(keys::unitsInput);
    m_rates = read(keys::unitsRates);
    m_ratesUpdated = read(keys::unitsRatesUpdated);
    // Makes the same check as runCategoryHook but writes nothing back, since the category was just
    // read from the settings.
    if (m_category == UnitCategory::currency && (ratesAreStale() || m_rates.isEmpty()))
        refreshRates();
}

UnitsStore::~UnitsStore()
{
    // Both the pending parse and the running transfer call back into this object. The abort can
    // emit finished synchronously and run onReplyFinished, so it must happen here, while the
    // members still exist.
    m_typingWork.cancel();
    if (m_reply)
        m_reply->abort();
}

QString UnitsStore::categoryName() const
{
    return unitcategory::rawValue(m_category);
}

void UnitsStore::setCategory(UnitCategory category)
{
    // Compared before the assignment, because the hook has to run even for an unchanged category
    // while the signal is sent only for a real change.
    const bool differs = category != m_category;
    m_category = category;
    runCategoryHook();
    if (differs)
        emit changed();
}

void UnitsStore::runCategoryHook()
{
    write(keys::unitsCategory, m_category);
    if (m_category == UnitCategory::currency && (ratesAreStale() || m_rates.isEmpty()))
        refreshRates();
}

void UnitsStore::setInput(const QString& text)
{
    const bool differs = text != m_input;
    m_input = text;
    write(keys::unitsInput, m_input);
    if (differs)
        emit changed();
}

// Resolves a side in steps: the stored symbol, then the category's default, then its first unit.
// The side indexes two-element lists, so it must be 0 or 1, and the category needs at least one
// unit.
const UnitDef& UnitsStore::unit(int side) const
{
    const QList<UnitDef>& units = UnitDef::units(m_category);
    const QStringList defaults = unitcategory::defaultPair(m_category);
    const QStringList stored = m_pairs.value(unitcategory::rawValue(m_category));
    // A stored list of another length, including the empty one for a category without an entry, is
    // ignored as a whole, so the index cannot run past its end.
    const QString wanted = stored.size() == 2 ? stored[side] : defaults[side];
    if (const UnitDef* u = UnitDef::find(m_category, wanted))
        return *u;
    if (const UnitDef* u = UnitDef::find(m_category, defaults[side]))
        return *u;
    return units.front();
}

void UnitsStore::setPair(const UnitDef& from, const UnitDef& to, UnitCategory category)
{
    // The category switches before the pair is stored. If that starts a rates fetch, listeners get
    // a changed signal while the old pair is still in place, and a second one at the end.
    if (category != m_category) {
        m_category = category;
        runCategoryHook();
    }
    // Only the symbols are kept, from first, under the category's name. Both units must belong to
    // that category, or unit() will not find them and falls back to the defaults.
    m_pairs.insert(unitcategory::rawValue(category), {from.symbol, to.symbol});
    write(keys::unitsPairs, m_pairs);
    emit changed();
}

// Finds the other unit for a pair when only one was typed, reading the stored pair of that unit's
// own category, which need not be the current one.
const UnitDef& UnitsStore::partnerUnit(const UnitDef& unit, int side) const
{
    const QStringList stored = m_pairs.value(unitcategory::rawValue(unit.category));
    const QString wanted = stored.size() == 2 ? stored[side] : unitcategory::defaultPair(unit.category)[side];
    if (const UnitDef* u = UnitDef::find(unit.category, wanted); u && !(*u == unit))
        return *u;
    // The remembered partner is unknown or is the same unit, so the first different one in the
    // table is taken. A category with a single unit pairs it with itself.
    for (const UnitDef& u : UnitDef::units(unit.category))
        if (!(u == unit))
            return u;
    return unit;
}

void UnitsStore::inputChanged(const QString& text)
{
    setInput(text);
    // Each keystroke replaces the pending work, so only the last text of a burst is parsed.
    m_typingWork.cancel();
    m_typingWork = Scheduler::shared().after(typingDelay, this, [this, text] { adoptParsedUnits(text); });
}

void UnitsStore::adoptParsedUnits(const QString& text)
{
    // The text may have been replaced through setInput or stripUnitsFromInput while the delay ran;
    // units of an outdated text must not change the pair.
    if (m_input != text)
        return;
    const UnitsParser::Parsed parsed = UnitsParser::parse(text);
    const UnitDef* from = parsed.from;
    const UnitDef* to = parsed.to;
    // Two units of different categories cannot form a pair; in that case the source unit wins and
    // the target is dropped by the next branch.
    if (from && to && from->category == to->category) {
        setPair(*from, *to, from->category);
    } else if (from) {
        if (from->category != m_category) {
            setPair(*from, partnerUnit(*from, 1), from->category);
        } else {
            // Typing the unit that is already the target swaps the pair: with ft to cm chosen, "5
            // cm" gives cm to ft instead of cm to cm.
            const UnitDef& target = unit(1).symbol == from->symbol ? unit(0) : unit(1);
            const UnitDef copy = target;
            setPair(*from, copy, m_category);
        }
    } else if (to) {
        if (to->category != m_category) {
            setPair(partnerUnit(*to, 0), *to, to->category);
        } else {
            // The mirror case for a lone target: with ft to cm chosen, "to ft" gives cm to ft.
            const UnitDef source = unit(0).symbol == to->symbol ? unit(1) : unit(0);
            setPair(source, *to, m_category);
        }
    }
}

void UnitsStore::stripUnitsFromInput()
{
    const UnitsParser::Parsed parsed = UnitsParser::parse(m_input);
    // Needs both a unit and a value: "5 ft" becomes "5", but "kg to lb" has no number to leave
    // behind and stays as typed.
    if (parsed.from && parsed.value)
        setInput(plainValue(*parsed.value));
}

std::optional<double> UnitsStore::convert(const UnitDef& from, const UnitDef& to, double value) const
{
    if (from.category == UnitCategory::currency) {
        if (from.symbol == QLatin1String("USD") && to.symbol == QLatin1String("USD"))
            return value;
        auto rate = [this](const QString& code) -> std::optional<double> {
            if (code == QLatin1String("USD"))
                return 1.0;
            auto it = m_rates.constFind(code);
            if (it == m_rates.cend())
                return std::nullopt;
            return it.value();
        };
        const auto source = rate(from.symbol);
        const auto target = rate(to.symbol);
        if (!source || !target)
            return std::nullopt;
        // A zero, negative or non-finite rate on either side is no rate at all.
        if (!std::isfinite(*source) || !std::isfinite(*target) || *source <= 0 || *target <= 0)
            return std::nullopt;
        // Rates are units per USD, so the value goes through USD: at 0.9 and 90, an amount of 9
        // becomes 9 / 0.9 * 90 = 900.
        return value / *source * *target;
    }
    if (!from.dimension || !to.dimension)
        return std::nullopt;
    // Goes through the dimension's base unit, so each unit needs only its own two functions and no
    // factor for every pair.
    return to.dimension->fromBase(from.dimension->toBase(value));
}

QString UnitsStore::formatValue(double value, bool currency, const QLocale& locale)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const double magnitude = std::fabs(value);
    // Very large and very small values switch to three significant digits, so 1.5e12 shows as
    // "1.5e12". Small money amounts are exempt and keep two decimals; zero is excluded because it
    // would count as very small.
    if (value != 0 && (magnitude >= 1e12 || (magnitude < 1e-5 && !currency))) {
        // QString::asprintf formats numbers in the C locale.
        return QString::asprintf("%.3g", value).replace(QLatin1String("e+"), QLatin1String("e"));
    }
    QString text;
    if (currency) {
        text = locale.toString(value, 'f', 2);
    } else if (value == 0) {
        text = locale.toString(0.0, 'f', 0);
    } else {
        // At most 9 significant digits from a million up, 6 below, grouped in the locale's way.
        const int significant = magnitude >= 1e6 ? 9 : 6;
        // The power of ten of the leading digit sets the decimals: 1234.5678 has exponent 3, so 6
        // - 1 - 3 = 2 decimals and 1234.57 before grouping.
        const int exponent = int(std::floor(std::log10(magnitude)));
        int decimals = significant - 1 - exponent;
        double rounded = value;
        // More whole digits than significant ones: 123456789012 has exponent 11, so decimals is -3
        // and the value is rounded to thousands, 123456789000.
        if (decimals < 0) {
            const double scale = std::pow(10.0, -decimals);
            rounded = std::round(value / scale) * scale;
            decimals = 0;
        }
        text = withoutTrailingZeros(locale.toString(rounded, 'f', decimals), locale.decimalPoint());
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
    }
    return text.isEmpty() ? QString::number(value) : text;
}

QString UnitsStore::plainValue(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = withoutTrailingZeros(QLocale::c().toString(value, 'f', 8), QStringLiteral("."));
    // A tiny negative value such as -1e-9 rounds to "-0.00000000" and is stripped to "-0"; the
    // sign is dropped.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

void UnitsStore::copyText(const QString& text)
{
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), text.toUtf8());
    Pasteboard::shared().write(mime);
}

bool UnitsStore::copyResult()
{
    // Only the number comes from the text. The units are those of the current pair, even if the
    // text names others that have not been adopted yet.
    const auto parsed = UnitsParser::parse(m_input);
    if (!parsed.value)
        return false;
    const auto result = convert(unit(0), unit(1), *parsed.value);
    if (!result)
        return false;
    copyText(plainValue(*result));
    return true;
}

bool UnitsStore::ratesAreStale() const
{
    if (!m_ratesUpdated)
        return true;
    // The limit of 21600 seconds is six hours, compared in milliseconds; rates exactly that old
    // still count as fresh.
    return m_ratesUpdated->msecsTo(Scheduler::shared().wallNow()) > qint64(staleSeconds * 1000);
}

QUrl UnitsStore::ratesUrl()
{
    const QString host = SettingsStore::shared().stringPreference(ratesHostPreference, defaultRatesHost);
    QUrl base = serviceBaseUrl(host);
    if (!base.isValid())
        return {};
    base.setPath(ratesPath);
    return base;
}

std::optional<UnitsStore::RatesResponse> UnitsStore::decodeRates(const QByteArray& body)
{
    // Checked before parsing, so an oversized body costs no JSON work; onReplyFinished reads one
    // byte past the limit to make this test fire.
    if (body.size() > maxRatesBody)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue result = object.value(QLatin1String("result"));
    const QJsonValue rates = object.value(QLatin1String("rates"));
    if (!result.isString() || !rates.isObject())
        return std::nullopt;
    RatesResponse response;
    response.result = result.toString();
    const QJsonObject table = rates.toObject();
    for (auto it = table.begin(); it != table.end(); ++it) {
        // One entry that is not a number rejects the whole reply, so a partly decoded table never
        // replaces the rates in use. Zero and negative numbers pass here and are turned away in
        // convert.
        if (!it.value().isDouble())
            return std::nullopt;
        const double rate = it.value().toDouble();
        if (!std::isfinite(rate))
            return std::nullopt;
        response.rates.insert(it.key(), rate);
    }
    return response;
}

void UnitsStore::refreshRates()
{
    // One fetch at a time: the flag stays set through name resolution and transfer until
    // finishFetch clears it.
    if (m_ratesLoading)
        return;
    m_ratesLoading = true;
    m_ratesError = false;
    emit changed();

    const QUrl url = ratesUrl();
    if (!url.isValid()) {
        // A refused host preference: fail on the next turn, never inside the call.
        QMetaObject::invokeMethod(this, [this] { finishFetch(false, {}); }, Qt::QueuedConnection);
        return;
    }
    ++m_requestCount;
    // The request goes out once the service's name resolves: one that does not is a failed
    // fetch, with nothing sent.
    whenHostResolves(url, this, [this, url](bool resolved) {
        if (!resolved)
            return finishFetch(false, {});
        send(url);
    });
}

void UnitsStore::send(const QUrl& url)
{
    // Created on the first fetch and reused afterwards; as a child of the store it is deleted with
    // it.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setCookieJar(new NoCookieJar(m_network));
        // Never follow a redirect away to plain HTTP.
        m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    m_network->setTransferTimeout(m_transferTimeoutMs);
    QNetworkRequest request(url);
    // Neither reads nor fills a network cache: an old cached reply would otherwise be stamped with
    // the current time and pass as fresh.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    // A body over the limit is refused as soon as it is announced or arrives.
    auto tooLarge = [reply] {
        // The announced length may be absent, so the bytes received are checked as well. Nothing
        // reads from the reply before it finishes, so bytesAvailable covers the body so far.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        return (length.isValid() && length.toLongLong() > maxRatesBody) || reply->bytesAvailable() > maxRatesBody;
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, tooLarge] {
        if (tooLarge())
            reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, tooLarge] {
        if (tooLarge())
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
}

void UnitsStore::onReplyFinished(QNetworkReply* reply)
{
    // Deleted later rather than at once, because this runs inside the reply's own finished signal
    // and the reply is still read below.
    reply->deleteLater();
    if (m_reply == reply)
        m_reply = nullptr;
    // The HTTP status is not looked at: a body that says "success" with rates is taken. A
    // transfer that never reached a server, or was stopped, is a failure.
    const bool transportFailed = reply->error() != QNetworkReply::NoError &&
                                 reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull();
    // Checked separately because a transfer aborted for its size may already have an HTTP status,
    // and its partial body must not be decoded.
    const bool stopped = reply->error() == QNetworkReply::OperationCanceledError;
    if (transportFailed || stopped) {
        finishFetch(false, {});
        return;
    }
    const QByteArray body = reply->read(maxRatesBody + 1);
    const auto decoded = decodeRates(body);
    if (!decoded || decoded->result != QLatin1String("success") || decoded->rates.isEmpty()) {
        finishFetch(false, {});
        return;
    }
    finishFetch(true, decoded->rates);
}

// The single end of a fetch. A failure leaves the earlier rates and their time untouched, so
// conversions go on with them and the age check still asks for a new fetch.
void UnitsStore::finishFetch(bool ok, const QMap<QString, double>& rates)
{
    if (ok) {
        m_rates = rates;
        m_ratesUpdated = Scheduler::shared().wallNow();
        write(keys::unitsRates, m_rates);
        write(keys::unitsRatesUpdated, m_ratesUpdated);
        emit ratesChanged();
    } else {
        m_ratesError = true;
    }
    // Cleared before changed is emitted, so listeners see the final state and may start another
    // fetch; during ratesChanged the flag is still set.
    m_ratesLoading = false;
    emit changed();
}

} // namespace tindral
