// The usage scanner over an agent folder: the first scan (every log from its start, and the
// build), a rescan with nothing new, and the peak memory; then the year's tokens and each
// day's tokens as JSON, to set beside another reader's totals.
//
//   tindral-agentusage-bench FOLDER [--json] [--zone Europe/Berlin]

#include "tools/agentusage/ClaudeLogScanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <cstdio>
#include <sys/resource.h>

using namespace tindral;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tindral-agentusage-bench FOLDER [--zone ZONE]\n");
        return 2;
    }
    const QString folder = args.at(1);
    QTimeZone zone = QTimeZone::systemTimeZone();
    const int z = args.indexOf(QStringLiteral("--zone"));
    if (z > 0 && z + 1 < args.size())
        zone = QTimeZone(args.at(z + 1).toUtf8());

    ClaudeLogScanner scanner;
    scanner.setZone(zone);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QElapsedTimer timer;
    timer.start();
    const auto first = scanner.scan(folder, folder + QStringLiteral("/../.claude.json"), now);
    const double firstMs = timer.nsecsElapsed() / 1e6;
    if (!first) {
        std::fprintf(stderr, "no projects folder in %s\n", qPrintable(folder));
        return 1;
    }
    double rescanMs = 1e9;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        scanner.scan(folder, folder + QStringLiteral("/../.claude.json"), now.addSecs(1));
        rescanMs = std::min(rescanMs, timer.nsecsElapsed() / 1e6);
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);

    // Per-day tokens over every event (not only the ranges' windows).
    QMap<QString, qint64> days;
    qint64 events = 0;
    for (const auto& f : scanner.files())
        for (const auto& e : f.events) {
            ++events;
            if (e.tokens)
                days[QDateTime::fromMSecsSinceEpoch(e.dateMs, zone).date().toString(Qt::ISODate)] += e.tokens;
        }
    QJsonArray daily;
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        daily.append(QJsonObject{{"date", it.key()}, {"totalTokens", it.value()}});
    const QJsonObject out{{"firstScanMs", firstMs},
                          {"rescanMs", rescanMs},
                          {"peakRssKiB", qint64(usage.ru_maxrss)},
                          {"files", scanner.files().size()},
                          {"events", events},
                          {"yearTokens", first->ranges.at(ClaudeRange::year).current.tokens},
                          {"daily", daily}};
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Indented).constData());
    return 0;
}
