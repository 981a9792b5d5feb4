// A page of the open panel over a stored text of any size, as the application opens it: the
// stores read their files from the XDG folders at start, then the page is asked of a page
// host shown from the start. One run; bench/text-sizes.sh runs each case three times and
// prints the median, least and most with the machine's load.
//   --page screentime|timers|message --bytes N
//       the stored text: an application's name in the screen-time history (names come from
//       other programs' windows), a timer's title in "timerItems", the banner's draft in
//       "messageDraft"; N bytes of words. Prints the start-up read (load_ms), click → the
//       first frame of the page (open_ms, target ≤ 150 ms), the longest main-thread stall
//       over the opening and the second after it (open_stall_ms), the longest text a text
//       item of the page holds (longest_label_chars) and what the store kept (kept_chars).
//   --page sounds --play N --seconds S
//       the sounds page open with N sounds playing (on the session's sound server) for S
//       seconds, then as long again with the window hidden (the sounds still playing): the
//       process's processor share of one core for each (cpu_open_percent, target ≤ 2 %;
//       cpu_hidden_percent) and the frames drawn a second.
//   --store-in FOLDER (with --page and --bytes)
//       only writes the stored text under FOLDER (its config/ and data/ are XDG_CONFIG_HOME and
//       XDG_DATA_HOME), to open the page in the application by hand.
#include "../BenchFrames.h"
#include "../BenchSupport.h"
#include "duviv/PageHost.h"
#include "platform/BackgroundFileWriter.h"
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"
#include "shell/AppIcons.h"
#include "shell/DuvivFeatureIcon.h"
#include "shell/FeatureRegistry.h"
#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "tools/messages/MessageStore.h"
#include "tools/messages/MessagesSettings.h"
#include "tools/screentime/ScreenTimeHistory.h"
#include "tools/screentime/ScreenTimeTracker.h"
#include "tools/sounds/SoundStore.h"
#include "tools/timers/TimersSettings.h"
#include "tools/timers/TimersStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace tindral;

namespace {

const QByteArray kMark = "@@STORED-TEXT@@";

// `bytes` of words (nothing that JSON escapes).
QByteArray words(qint64 bytes)
{
    const QByteArray phrase = "A window named by another program with a very long name ";
    QByteArray out = phrase.repeated(int(bytes / phrase.size() + 1));
    out.truncate(bytes);
    return out;
}

// Puts the stored text in place of the mark in the file.
bool fill(const QString& path, qint64 bytes)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = in.readAll();
    in.close();
    const qsizetype at = text.indexOf(kMark);
    if (at < 0)
        return false;
    text.replace(at, kMark.size(), words(bytes));
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
}

// Writes the stored text where the page's store reads it.
bool store(const QString& page, qint64 bytes)
{
    if (page == QLatin1String("screentime")) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        ScreenTimeDay day = screentime::emptyDay(QDateTime::currentDateTime(), zone);
        for (int a = 0; a < 3; ++a) {
            ScreenTimeApp app;
            app.bundleID = QStringLiteral("org.example.App%1").arg(a);
            app.name = a == 0 ? QString::fromLatin1(kMark) : QStringLiteral("Application %1").arg(a);
            app.hourly[9] = 1200 - a * 300;
            day.apps.insert(app.bundleID, app);
        }
        const QString path = ScreenTimeTracker::defaultFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(screentime::encode({day})) < 0)
            return false;
        f.close();
        return fill(path, bytes);
    }
    const QString path = SettingsStore::defaultFilePath();
    {
        SettingsStore settings(path);
        settings.setObject(QStringLiteral("firstLaunch"), false);
        if (page == QLatin1String("timers"))
            write(keys::timerItems,
                  QList<TimerItem>{TimerItem::make(TimerKind::countdown, QString::fromLatin1(kMark), TimerAccent::indigo, 600)},
                  settings);
        else
            write(keys::messageDraft, QString::fromLatin1(kMark), settings);
        BackgroundFileWriter::shared().wait();
    }
    return fill(path, bytes);
}

// The longest text any item of the page holds.
qsizetype longestText(QQuickItem* item)
{
    qsizetype longest = 0;
    const QVariant text = item->property("text");
    if (text.metaType() == QMetaType::fromType<QString>())
        longest = text.toString().size();
    for (QQuickItem* child : item->childItems())
        longest = std::max(longest, longestText(child));
    return longest;
}

// The longest the main thread went without turning its loop, from a timer of 2 ms.
struct StallMeter {
    QTimer timer;
    QElapsedTimer since;
    double longest = 0;
    StallMeter()
    {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = std::max(longest, since.nsecsElapsed() / 1e6 - 2);
            since.restart();
        });
    }
    void start()
    {
        longest = 0;
        since.start();
        timer.start();
    }
    double stop()
    {
        timer.stop();
        return std::max(longest, since.nsecsElapsed() / 1e6 - 2);
    }
};

QString argument(const QStringList& args, const char* name, const QString& fallback)
{
    const qsizetype at = args.indexOf(QLatin1String(name));
    return at > 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QTemporaryDir home;
    const QString storeIn = argument(args, "--store-in", {});
    const QString base = storeIn.isEmpty() ? home.path() : storeIn;
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toUtf8());
    const QString page = argument(args, "--page", QStringLiteral("timers"));
    const bool sounds = page == QLatin1String("sounds");
    if (!sounds && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    registerFeatures();
    registerBundledFonts();

    const qint64 bytes = argument(args, "--bytes", QStringLiteral("0")).toLongLong();
    if (!sounds && !store(page, bytes)) {
        std::printf("could not store the text\n");
        return 2;
    }
    if (!storeIn.isEmpty())
        return 0;

    // Start-up: the stores read their files, as the application's first use of them does.
    QElapsedTimer timer;
    timer.start();
    qsizetype kept = 0;
    double startStall = -1;
    if (page == QLatin1String("screentime")) {
        // The tracker reads its history on a worker: the figure beside the load is the
        // longest turn of the main thread's loop from the start until the days are in.
        StallMeter stalls;
        stalls.start();
        ScreenTimeTracker::shared().start();
        while (ScreenTimeTracker::shared().isLoading() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        startStall = stalls.stop();
        for (const ScreenTimeDay& day : ScreenTimeTracker::shared().history().days())
            for (const ScreenTimeApp& a : day.apps)
                kept = std::max(kept, a.name.size());
    } else if (page == QLatin1String("timers")) {
        for (const TimerItem& item : TimersStore::shared().items())
            kept = std::max(kept, item.title.size());
    } else if (page == QLatin1String("message")) {
        kept = MessageStore::shared().draft().size();
    } else if (sounds) {
        const int playing = argument(args, "--play", QStringLiteral("2")).toInt();
        std::set<AmbientSound> active;
        for (int i = 0; i < playing && i < kAmbientSoundCount; ++i)
            active.insert(kAmbientSounds[size_t(i)]);
        SoundStore::shared().setActive(active);
    }
    const double loadMs = timer.nsecsElapsed() / 1e6;

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
    engine.addImageProvider(QStringLiteral("featureicon"), new FeatureIconImageProvider);
    QQuickWindow window;
    window.resize(600, 420);
    window.setColor(Qt::black);
    QQmlComponent panel(&engine);
    panel.setData("import QtQuick\nimport Tindral.Duviv\nItem { PageHost { width: 584; height: 400 } }",
                  QUrl(QStringLiteral("qrc:/bench/Panel.qml")));
    std::unique_ptr<QObject> root(panel.create());
    if (!root) {
        std::printf("the panel did not load: %s\n", qPrintable(panel.errorString()));
        return 2;
    }
    auto* host = root->findChild<PageHost*>();
    qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    window.show();
    bench::waitForFrame(&window);
    bench::pumpEvents(1500);   // the types loaded ahead, the pages prepared ahead

    StallMeter stalls;
    stalls.start();
    timer.restart();
    host->setPage(page);
    while (host->isIncubating() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const bool framed = bench::waitForFrame(&window);
    const double openMs = timer.nsecsElapsed() / 1e6;
    bench::pumpEvents(1000);
    const double openStall = stalls.stop();
    QQuickItem* item = host->pageItem();
    if (!item || !framed) {
        std::printf("the page was not shown\n");
        return 1;
    }

    if (!sounds) {
        std::printf("load_ms %.1f\nopen_ms %.1f\nopen_stall_ms %.1f\nlongest_label_chars %lld\nkept_chars %lld\n", loadMs,
                    openMs, openStall, qint64(longestText(item)), qint64(kept));
        if (startStall >= 0)
            std::printf("start_stall_ms %.1f\n", startStall);
        if (const QString shot = argument(args, "--grab", {}); !shot.isEmpty())
            window.grabWindow().save(shot);
        return 0;
    }

    const double seconds = std::max(1.0, argument(args, "--seconds", QStringLiteral("20")).toDouble());
    bench::pumpEvents(2000);   // the sounds started, the meters in their stride
    auto share = [&](int* frames) {
        int count = 0;
        auto c = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++count; });
        const double cpu0 = bench::processMs();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(int(seconds * 1000), &app, &QCoreApplication::quit);
        app.exec();
        QObject::disconnect(c);
        *frames = count;
        return std::pair{100.0 * (bench::processMs() - cpu0) / wall.elapsed(), count * 1000.0 / wall.elapsed()};
    };
    int frames = 0;
    const auto open = share(&frames);
    if (const QString shot = argument(args, "--grab", {}); !shot.isEmpty())
        window.grabWindow().save(shot);
    window.hide();
    bench::pumpEvents(500);
    const auto hidden = share(&frames);
    std::printf("playing %lld\ncpu_open_percent %.2f\nframes_open_per_second %.1f\ncpu_hidden_percent %.2f\n",
                qint64(SoundStore::shared().active().size()), open.first, open.second, hidden.first);
    return 0;
}
