// The unit converter at work:
//  - 10,000 mixed typed texts ("5 ft to cm", "$20 in inr", "12*3 kg", plain numbers, currency
//    amounts, unreadable words), each parsed, converted with the chosen pair and formatted, as a
//    redraw of the page does, with the exchange-rate table loaded; target over 100,000 a second
//    on one core (processor time of the main thread);
//  - while the page is hidden the store sends no request and schedules no work, even on the
//    currency category; after the page has been shown and left, the same.
//   build/bin/tindral-units-bench [--texts N] [--rounds N]
#include "../BenchSupport.h"
#include "platform/SettingsStore.h"
#include "tools/units/UnitsPageModel.h"
#include "tools/units/UnitsSettings.h"
#include "tools/units/UnitsStore.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace tindral;

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The application's scheduler, counting every piece of work asked of it.
class CountingScheduler : public QtScheduler {
public:
    ScheduledWork after(double delay, Work work) override
    {
        ++scheduled;
        return QtScheduler::after(delay, std::move(work));
    }
    ScheduledWork every(double interval, double tolerance, Work work) override
    {
        ++scheduled;
        return QtScheduler::every(interval, tolerance, std::move(work));
    }
    using Scheduler::after;
    using Scheduler::every;
    int scheduled = 0;
};

QStringList mixedTexts(int count)
{
    static const QStringList shapes{
        QStringLiteral("%1 ft to cm"),   QStringLiteral("$%1 in inr"),   QStringLiteral("%1*3 kg"),
        QStringLiteral("%1"),            QStringLiteral("%1 km"),        QStringLiteral("€%1"),
        QStringLiteral("%1 mb/s"),       QStringLiteral("(%1+2)^2 lb"),  QStringLiteral("%1,000 gal to l"),
        QStringLiteral("%1 fl.oz"),      QStringLiteral("%1 usd -> jpy"), QStringLiteral("%1% of nothing"),
        QStringLiteral("%1 °c to f"),    QStringLiteral("%1e3 ms"),      QStringLiteral("%1 kg to lb"),
        QStringLiteral("%1 gigabytes"),  QStringLiteral("%1 ÷ 2 × 3 h"), QStringLiteral("%1 quid"),
    };
    QRandomGenerator random(41);
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts << shapes.at(random.bounded(shapes.size())).arg(random.bounded(1, 100000) / 10.0);
    return texts;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    QGuiApplication app(argc, argv);
    int count = 10000;
    int rounds = 5;
    const QStringList args = app.arguments();
    if (const qsizetype n = args.indexOf(QStringLiteral("--texts")); n > 0 && n + 1 < args.size())
        count = args.at(n + 1).toInt();
    if (const qsizetype n = args.indexOf(QStringLiteral("--rounds")); n > 0 && n + 1 < args.size())
        rounds = args.at(n + 1).toInt();

    SettingsStore settings;
    SettingsStore::setShared(&settings);
    CountingScheduler scheduler;
    Scheduler::setShared(&scheduler);
    // Nothing here may reach the network: a port where nothing listens.
    settings.setObject(QStringLiteral("unitsRatesHost"), QStringLiteral("http://127.0.0.1:9"));
    write(keys::unitsRates, QMap<QString, double>{{"EUR", 0.92}, {"GBP", 0.79}, {"INR", 83.12}, {"JPY", 151.4},
                                                  {"CAD", 1.36}, {"AUD", 1.52}, {"AED", 3.6725}, {"SGD", 1.34},
                                                  {"CHF", 0.88}, {"CNY", 7.24}});
    write(keys::unitsRatesUpdated, std::optional(QDateTime::currentDateTimeUtc()));
    write(keys::unitsCategory, UnitCategory::currency);

    // Quiet while hidden.
    UnitsStore store;
    bench::pumpEvents(1500);
    const bool quietHidden = scheduler.scheduled == 0 && store.requestCount() == 0 &&
                             store.findChildren<QNetworkAccessManager*>().isEmpty();
    std::printf("hidden on currency with fresh rates: %d pieces of work scheduled, %d requests, network %s\n",
                scheduler.scheduled, store.requestCount(),
                store.findChildren<QNetworkAccessManager*>().isEmpty() ? "never made" : "made");

    // Typed texts: parse, convert with the chosen pair, format; as a redraw does.
    const QStringList texts = mixedTexts(count);
    double best = 0;
    qint64 converted = 0;
    for (int round = 0; round < rounds; ++round) {
        const double start = threadCpuSeconds();
        for (const QString& text : texts) {
            const UnitsParser::Parsed parsed = UnitsParser::parse(text);
            if (!parsed.value)
                continue;
            const UnitDef& from = parsed.from ? *parsed.from : store.unit(0);
            const UnitDef* to = parsed.to && parsed.to->category == from.category ? parsed.to : nullptr;
            if (!to)
                to = &store.partnerUnit(from, 1);
            if (const auto result = store.convert(from, *to, *parsed.value)) {
                const QString shown = UnitsStore::formatValue(*result, from.category == UnitCategory::currency);
                converted += shown.size() > 0;
            }
        }
        const double seconds = threadCpuSeconds() - start;
        best = std::max(best, texts.size() / seconds);
    }
    std::printf("typed texts parsed, converted and formatted: %.0f a second (best of %d rounds of %lld; "
                "%lld converted) (target > 100000)\n",
                best, rounds, qlonglong(texts.size()), qlonglong(converted / rounds));

    // Shown, typed into, then hidden: the typing's pause and the copy marks run out, then nothing.
    {
        UnitsPageModel page(&store);
        page.appear();
        page.inputEdited(QStringLiteral("5 ft to cm"));
        page.performCopy();
        bench::pumpEvents(1600);
        page.disappear();
    }
    const int afterShown = scheduler.scheduled;
    const int requestsAfterShown = store.requestCount();
    bench::pumpEvents(1500);
    const bool quietAfter = scheduler.scheduled == afterShown && store.requestCount() == requestsAfterShown;
    std::printf("after the page was left: %d pieces of work and %d requests in 1.5 s\n",
                scheduler.scheduled - afterShown, store.requestCount() - requestsAfterShown);

    Scheduler::setShared(nullptr);
    SettingsStore::setShared(nullptr);
    const bool fast = best > 100000;
    std::printf("%s\n", fast && quietHidden && quietAfter ? "PASS" : "FAIL");
    return fast && quietHidden && quietAfter ? 0 : 1;
}
