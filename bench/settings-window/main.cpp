// Settings window benchmark on the software renderer. Goals: the window's first frame under
// 250 ms after it is asked for (the window is made on demand), a pane switch under 30 ms of
// main-thread time up to its frame (every pane), an accent colour chosen with the colour dialog
// open rebuilding the window once (not once per pointer move over the dialog), and resident
// memory back within 5 MB of its level before the window was opened, 30 s after it is closed.
// Prints each measure and exits 1 when one misses.
#include "../BenchSupport.h"
#include "../BenchFrames.h"
#include "settings/AdvancedPaneModel.h"
#include "settings/SettingsViewState.h"
#include "settings/SettingsWindowController.h"
#include "hud/XPCHelperClient.h"
#include "media/MusicManager.h"
#include "platform/HeapTrimmer.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/ScreenInfo.h"
#include "shell/FeatureRegistry.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/SettingsServices.h"
#include "shell/SymbolImageProvider.h"
#include "shell/WebcamManager.h"

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <QtCore/private/qhooks_p.h>

using namespace tindral;
using namespace tindral::bench;

namespace {
// One field of /proc/self/status in KiB ("RssAnon", "RssFile").
long statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}
// With TINDRAL_BENCH_MAPS set, keeps a copy of the memory map under that name and `tag`, to
// see which mappings grew (a library, a font, the heap).
void keepMaps(const char* tag)
{
    const QByteArray base = qgetenv("TINDRAL_BENCH_MAPS");
    if (base.isEmpty())
        return;
    QFile in(QStringLiteral("/proc/self/smaps"));
    QFile out(QString::fromLocal8Bit(base) + QLatin1Char('.') + QLatin1String(tag));
    if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
        out.write(in.readAll());
}
// With TINDRAL_BENCH_EXIT_AT set to `tag`, leaves the process at once at that point, its heap
// as it stands (for a heap profiler's list of what is still allocated there).
void exitAt(const char* tag)
{
    if (qgetenv("TINDRAL_BENCH_EXIT_AT") == tag) {
        std::fflush(stdout);
        std::_Exit(0);
    }
}
// Runs the event loop for `ms`, and deletes what was left for later deletion. The steps here
// are called from main(), outside any event loop, where Qt never runs the deletions they
// leave (a released list delegate, say); in the application the same steps run from its
// event loop, which deletes them as soon as it gets back to them.
void settle(int ms)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::pumpEvents(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// With TINDRAL_BENCH_OBJECTS set, the objects made after the baseline that are still alive
// 30 s after closing are listed by class and parent class (what keeps memory: a delegate
// left behind, textures waiting for a frame).
std::mutex g_objectsLock;
std::unordered_set<QObject*>* g_objects = nullptr;
void addObject(QObject* o)
{
    std::lock_guard lock(g_objectsLock);
    if (g_objects)
        g_objects->insert(o);
}
void removeObject(QObject* o)
{
    std::lock_guard lock(g_objectsLock);
    if (g_objects)
        g_objects->erase(o);
}
void watchObjects()
{
    if (!qEnvironmentVariableIsSet("TINDRAL_BENCH_OBJECTS"))
        return;
    g_objects = new std::unordered_set<QObject*>;
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&addObject);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&removeObject);
}
void printObjects()
{
    if (!g_objects)
        return;
    std::lock_guard lock(g_objectsLock);
    std::map<QByteArray, int> counts;
    for (QObject* o : *g_objects) {
        QByteArray key = o->metaObject()->className();
        key += " parent=";
        key += o->parent() ? o->parent()->metaObject()->className() : "none";
        ++counts[key];
    }
    std::printf("objects made since the baseline and still alive: %zu\n", g_objects->size());
    for (const auto& [k, n] : counts)
        std::printf("  %4d %s\n", n, k.constData());
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    registerFeatures();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    SettingsWindowController::setEngine(&engine);
    // As the application does: the engine's garbage goes before freed heap is handed back.
    HeapTrimmer::shared().addReleaser(&engine, [&engine] { engine.collectGarbage(); });
    // What the running application has made before anyone opens its settings.
    MusicManager::shared();
    XPCHelperClient::shared();
    VessaViewCoordinator::shared();
    ScreenProvider::shared();
    KeyboardShortcuts::shared();
    // The stores the panes read, which the application has made by the time the user opens
    // its settings (pins, tasks, share targets, calendars, analytics, camera, desktop entries).
    SettingsServices& services = SettingsServices::shared();
    services.pinnedPages();
    services.taskLists();
    services.shareProviders();
    services.eventCalendars();
    services.dataFastConnected();
    services.googleStatus();
    services.agentInstalled(QStringLiteral("codex"));
    WebcamManager::shared();
    // The notch is on screen before anyone opens its settings: a window of the application's
    // engine has drawn text and controls (fonts found, the scene graph and the style loaded).
    QQmlComponent notchStandIn(&engine);
    notchStandIn.setData("import QtQuick\nimport QtQuick.Controls\n"
                         "Window { width: 240; height: 40; visible: true; color: 'black'\n"
                         "  Row { Text { text: 'Now Playing 12:00'; color: 'white'; font.pixelSize: 13 }\n"
                         "        Switch { checked: true } } }",
                         QUrl());
    std::unique_ptr<QObject> notch(notchStandIn.create());
    if (auto* notchWindow = qobject_cast<QQuickWindow*>(notch.get()))
        waitForFrame(notchWindow);
    settle(1000);
    const long before = bench::rssKiB();
    const long beforeAnon = statusKiB("RssAnon"), beforeFile = statusKiB("RssFile");
    keepMaps("before");
    exitAt("before");
    watchObjects();

    bool ok = true;
    QElapsedTimer t;
    t.start();
    const double cpuStart = threadMs();
    SettingsWindowController& controller = SettingsWindowController::shared();
    const double built = t.nsecsElapsed() / 1e6;
    controller.showSettings();
    const double shown = t.nsecsElapsed() / 1e6;
    QQuickWindow* window = controller.window();
    if (!window || !waitForFrame(window)) {
        std::printf("the settings window did not draw\n");
        return 1;
    }
    const double firstFrame = t.nsecsElapsed() / 1e6;
    std::printf("first frame: %.1f ms (goal < 250); built at %.1f ms, shown at %.1f ms, %.1f ms of main-thread time\n",
                firstFrame, built, shown, threadMs() - cpuStart);
    ok = ok && firstFrame < 250;
    if (qEnvironmentVariableIsSet("TINDRAL_BENCH_FIRST_FRAME_ONLY"))   // for profiling the opening
        return ok ? 0 : 1;
    const long open = bench::rssKiB();

    auto* view = window->findChild<SettingsViewState*>();
    double worst = 0;
    QString worstPane;
    const QStringList panes{"Media", "HUD", "Battery", "Shortcuts", "About", "General", "Home", "Appearance",
                            "Calendar", "Shelf", "Advanced", "Home", "Appearance", "Calendar", "Shelf", "Advanced",
                            "Media", "About"};
    for (const QString& pane : panes) {
        settle(100);
        const double start = threadMs();
        view->setSelectedTab(pane);
        if (!waitForFrame(window)) {
            std::printf("no frame after switching to %s\n", qPrintable(pane));
            return 1;
        }
        const double spent = threadMs() - start;
        if (qEnvironmentVariableIsSet("TINDRAL_BENCH_EACH_SWITCH"))
            std::printf("  %s: %.1f ms\n", qPrintable(pane), spent);
        if (spent > worst) {
            worst = spent;
            worstPane = pane;
        }
    }
    std::printf("pane switch: worst %.1f ms of main-thread time (%s) (goal < 30)\n", worst, qPrintable(worstPane));
    ok = ok && worst < 30;

    // The accent chosen through the window's colour dialog: pointer moves over the dialog
    // store nothing; the choice rebuilds the window once. TINDRAL_BENCH_NO_COLOR_DIALOG leaves
    // it out, to tell what the dialog itself leaves in memory.
    if (!qEnvironmentVariableIsSet("TINDRAL_BENCH_NO_COLOR_DIALOG")) {
        view->setSelectedTab(QStringLiteral("Advanced"));
        waitForFrame(window);
        int rebuilds = 0;
        auto c = QObject::connect(view, &SettingsViewState::accentChanged, [&] { ++rebuilds; });
        AccentColorDialog::shared().open(QColor(10, 20, 30), window);
        QColorDialog* dialog = AccentColorDialog::shared().dialog();
        for (int i = 0; i < 40; ++i) {
            dialog->setCurrentColor(QColor::fromHsv(i * 9, 200, 220));   // as a drag over the colour field does
            settle(5);
        }
        const bool stillOpen = AccentColorDialog::shared().isOpen();
        dialog->accept();   // the choice, as its OK button makes it
        settle(200);
        QObject::disconnect(c);
        std::printf("accent chosen with the dialog open: %d rebuild(s) (goal 1), dialog %s through the rebuilds\n",
                    rebuilds, stillOpen ? "kept" : "lost");
        ok = ok && rebuilds == 1 && stillOpen;
    }

    const QString shownPane = view->selectedTab();
    controller.close();
    settle(30000);
    const long after = bench::rssKiB();
    keepMaps("after");
    std::printf("of which anonymous %+ld KiB, file-backed %+ld KiB\n", statusKiB("RssAnon") - beforeAnon,
                statusKiB("RssFile") - beforeFile);
    std::printf("window %s after closing\n", controller.window() ? "still kept" : "released");
    std::printf("memory: %ld KiB before, %ld KiB open, %ld KiB 30 s after closing: %+ld KiB (goal within 5120)\n",
                before, open, after, after - before);
    printObjects();
    exitAt("after");
    ok = ok && after - before <= 5120;
    // Reopened, it shows the pane it had.
    controller.showSettings();
    window = controller.window();
    view = window ? window->findChild<SettingsViewState*>() : nullptr;
    if (!view || view->selectedTab() != shownPane) {
        std::printf("the reopened window lost its pane\n");
        ok = false;
    }
    // With TINDRAL_BENCH_SHOT set, pictures of the reopened window and of the notch stand-in
    // as they draw after the release (their fonts, glyphs and pages come back): <name>.settings.png,
    // <name>.notch.png.
    if (const QByteArray shot = qgetenv("TINDRAL_BENCH_SHOT"); !shot.isEmpty() && window) {
        waitForFrame(window);
        settle(500);
        window->grabWindow().save(QString::fromLocal8Bit(shot) + QStringLiteral(".settings.png"));
        if (auto* notchWindow = qobject_cast<QQuickWindow*>(notch.get()))
            notchWindow->grabWindow().save(QString::fromLocal8Bit(shot) + QStringLiteral(".notch.png"));
    }
    // With TINDRAL_BENCH_SECOND_CYCLE set, a second opening is closed too: what a later
    // opening leaves (the first one also pays for what the process loads once).
    if (qEnvironmentVariableIsSet("TINDRAL_BENCH_SECOND_CYCLE")) {
        const long again = bench::rssKiB();
        for (const QString& pane : panes) {
            if (view)
                view->setSelectedTab(pane);
            settle(50);
        }
        controller.close();
        settle(30000);
        std::printf("second opening: %ld KiB open, %+ld KiB 30 s after closing against the first baseline "
                    "(anonymous %+ld KiB, file-backed %+ld KiB)\n",
                    again, bench::rssKiB() - before, statusKiB("RssAnon") - beforeAnon, statusKiB("RssFile") - beforeFile);
        keepMaps("second");
        exitAt("second");
    }
    std::printf("%s\n", ok ? "all goals met" : "a goal was missed");
    return ok ? 0 : 1;
}
