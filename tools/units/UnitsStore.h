#pragma once

#include "tools/units/UnitsParser.h"

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tindral {

// The converter's state: the chosen category, the pair of units per category, the typed text
// and the exchange rates with their loading state, kept under the "units…" settings keys. It
// converts, formats and copies results, follows the units the user types (0.35 s after the
// last keystroke) and fetches the rates from the exchange-rate service when the currency
// category needs them. Main thread only.
class UnitsStore : public QObject, public SharedInstance<UnitsStore> {
    Q_OBJECT
    Q_PROPERTY(QString category READ categoryName NOTIFY changed)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY changed)
    Q_PROPERTY(bool ratesLoading READ ratesLoading NOTIFY changed)
    Q_PROPERTY(bool ratesError READ ratesError NOTIFY changed)
public:
    static constexpr double typingDelay = 0.35;
    static constexpr double staleSeconds = 21600;
    static constexpr qint64 maxRatesBody = 1024 * 1024;
    static constexpr int defaultTransferTimeoutMs = 30000;

    explicit UnitsStore(QObject* parent = nullptr);
    ~UnitsStore() override;

    UnitCategory category() const { return m_category; }
    QString categoryName() const;
    // Selects a category; runs the category hook even when the value stays (writes the key,
    // fetches the rates for currency when they are stale or missing).
    void setCategory(UnitCategory category);
    const QMap<QString, QStringList>& pairs() const { return m_pairs; }
    const QString& input() const { return m_input; }
    void setInput(const QString& text);
    const QMap<QString, double>& rates() const { return m_rates; }
    std::optional<QDateTime> ratesUpdated() const { return m_ratesUpdated; }
    bool ratesLoading() const { return m_ratesLoading; }
    bool ratesError() const { return m_ratesError; }

    // The chosen unit of a side (0 from, 1 to) of the current category.
    const UnitDef& unit(int side) const;
    void setPair(const UnitDef& from, const UnitDef& to, UnitCategory category);
    const UnitDef& partnerUnit(const UnitDef& unit, int side) const;

    // The field's setter: stores the text and, after a pause in typing, adopts its units.
    Q_INVOKABLE void inputChanged(const QString& text);
    void adoptParsedUnits(const QString& text);
    Q_INVOKABLE void stripUnitsFromInput();

    std::optional<double> convert(const UnitDef& from, const UnitDef& to, double value) const;
    // The display text of a value in `locale` (grouped; two decimals for money).
    static QString formatValue(double value, bool currency, const QLocale& locale = QLocale());
    // The value for the field and the clipboard: C locale, no grouping, at most 8 decimals.
    static QString plainValue(double value);
    // Puts the converted value of the current pair on the clipboard; false when there is none.
    Q_INVOKABLE bool copyResult();
    // Puts `text` on the clipboard as plain text.
    static void copyText(const QString& text);

    bool ratesAreStale() const;
    // Starts one fetch of the rates unless one is under way.
    Q_INVOKABLE void refreshRates();

    // The service's address from the "unitsRatesHost" preference; invalid when refused.
    static QUrl ratesUrl();
    // Decodes the service's reply: "result" and "rates" required and typed, every rate a
    // finite number. None when it does not decode.
    struct RatesResponse {
        QString result;
        QMap<QString, double> rates;
    };
    static std::optional<RatesResponse> decodeRates(const QByteArray& body);

    // Tests shorten the transfer time-out.
    void setTransferTimeoutMs(int ms) { m_transferTimeoutMs = ms; }
    // Requests started since the store was made (a refused address not counted; one whose
    // host's name does not resolve is counted, though nothing is sent).
    int requestCount() const { return m_requestCount; }

signals:
    void changed();
    void ratesChanged();

private:
    void runCategoryHook();
    void finishFetch(bool ok, const QMap<QString, double>& rates);
    void send(const QUrl& url);
    void onReplyFinished(QNetworkReply* reply);

    UnitCategory m_category = UnitCategory::length;
    QMap<QString, QStringList> m_pairs;
    QString m_input;
    QMap<QString, double> m_rates;
    std::optional<QDateTime> m_ratesUpdated;
    bool m_ratesLoading = false;
    bool m_ratesError = false;
    ScheduledWork m_typingWork;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    int m_transferTimeoutMs = defaultTransferTimeoutMs;
    int m_requestCount = 0;
};

} // namespace tindral
