// tindral-snapshot: renders the notch to a PNG without a screen, for people working on
// the views. Not the application: no windows on the desktop, no global shortcuts, no
// tray; the settings live in memory and the data folders are a fresh temporary folder, so
// nothing of the user's is read or changed.
//
//   tindral-snapshot [options]
//     -o, --output <file>      PNG to write (default: snapshot.png)
//     --open                   open the panel (on the current page, home by default)
//     --page <page>            open the panel on this page (raw value: home, shelf,
//                              timers, calendarHub, …); implies --open
//     --search                 open the header search over the page
//     --set <key=value>        a settings key or stored preference, repeatable; the value
//                              is JSON when it parses (true, 0.5, "text", [..]) and text
//                              otherwise (enum raw values: --set sneakPeekStyles=Inline)
//     --size <WxH>             window size in points (default: 760x620)
//     --scale <factor>         device pixel ratio of the picture (default: 1)
//     --root <notch|content|panel>
//                              what to render: the notch window's content (NotchRoot.qml,
//                              default), the root view alone (ContentView.qml), or
//                              the open panel alone (OpenPanel.qml on a plain backing,
//                              opened)
//     --display <notch|plain>  a made-up laptop display with a camera housing (default)
//                              or an external monitor without one
//     --wait <ms>              time for animations and fitting to settle (default: 900)
//     --background <colour>    window colour behind the notch (default: #4a4d57)
//
// Examples:
//   tindral-snapshot -o closed.png
//   tindral-snapshot --page timers --set protoDockVertical=true -o timers.png
//   tindral-snapshot --root panel --page weather --set protoDarkMode=false -o light.png
// See docs/snapshot.md.

#include "shell/AppIcons.h"
#include "shell/FeatureRegistry.h"
#include "duviv/DuvivSettings.h"
#include "shell/ScreenUUIDCache.h"
#include "shell/Fonts.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/VessaViewModel.h"
#include "shell/SymbolImageProvider.h"
#include "support/FakeScreenProvider.h"
#include "support/TestDisplays.h"
#include "platform/JsonFile.h"
#include "platform/SettingBinding.h"
#include "platform/SettingsStore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>


using namespace tindral;

namespace {

void fail(const QString& message)
{
    std::fprintf(stderr, "tindral-snapshot: %s\n", qPrintable(message));
    std::exit(1);
}

// A laptop panel with a camera housing, or an external monitor without one.
ScreenDescription madeUpDisplay(bool withHousing)
{
    return withHousing ? testdisplays::housingPanel() : testdisplays::externalMonitor(0);
}

// "key=value": a declared settings key through its type, anything else as a stored
// preference.
void applySetting(SettingsStore& store, const QString& assignment)
{
    const qsizetype eq = assignment.indexOf(QLatin1Char('='));
    if (eq <= 0)
        fail(QStringLiteral("--set wants key=value, not \"%1\"").arg(assignment));
    const QString key = assignment.left(eq);
    const QString text = assignment.mid(eq + 1);
    const std::optional<QJsonValue> parsed = json::parse(text.toUtf8());
    const QVariant value = parsed ? parsed->toVariant() : QVariant(text);

    if (const KeyInfo* info = KeyRegistry::shared().find(key)) {
        if (info->writeVariant(store, value))
            return;
        if (parsed && info->writeVariant(store, QVariant(text)))
            return;
        fail(QStringLiteral("\"%1\" is not a value of the %2 key %3").arg(text, info->typeName, key));
    }
    if (!store.setObject(key, value))
        fail(QStringLiteral("could not store \"%1\" under %2").arg(text, key));
}

QSize parseSize(const QString& text)
{
    const QStringList parts = text.toLower().split(QLatin1Char('x'));
    bool okW = false;
    bool okH = false;
    const int w = parts.value(0).toInt(&okW);
    const int h = parts.value(1).toInt(&okH);
    if (parts.size() != 2 || !okW || !okH || w <= 0 || h <= 0)
        fail(QStringLiteral("--size wants WxH, not \"%1\"").arg(text));
    return QSize(w, h);
}

// Copies the folder `from` (its files and subfolders) into `to`; false when `from` is no folder.
bool copyFolder(const QString& from, const QString& to)
{
    const QDir source(from);
    if (!source.exists())
        return false;
    QDir().mkpath(to);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The scale factor must be known before the application starts.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--scale") == 0)
            qputenv("QT_SCALE_FACTOR", argv[i + 1]);
    // A fresh home for every data folder, so no store reads or writes the user's files.
    QTemporaryDir home;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tindral-snapshot"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the notch to a PNG without a screen."));
    parser.addHelpOption();
    QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("PNG to write."), QStringLiteral("file"),
                                    QStringLiteral("snapshot.png"));
    QCommandLineOption openOption(QStringLiteral("open"), QStringLiteral("Open the panel."));
    QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Open the panel on this page."),
                                  QStringLiteral("page"));
    QCommandLineOption searchOption(QStringLiteral("search"), QStringLiteral("Open the header search."));
    QCommandLineOption setOption(QStringLiteral("set"), QStringLiteral("A setting, key=value (repeatable)."),
                                 QStringLiteral("key=value"));
    QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size in points."),
                                  QStringLiteral("WxH"), QStringLiteral("760x620"));
    QCommandLineOption scaleOption(QStringLiteral("scale"), QStringLiteral("Device pixel ratio."),
                                   QStringLiteral("factor"), QStringLiteral("1"));
    QCommandLineOption rootOption(QStringLiteral("root"), QStringLiteral("notch, content or panel."),
                                  QStringLiteral("what"), QStringLiteral("notch"));
    QCommandLineOption displayOption(QStringLiteral("display"), QStringLiteral("notch or plain."),
                                     QStringLiteral("kind"), QStringLiteral("notch"));
    QCommandLineOption waitOption(QStringLiteral("wait"), QStringLiteral("Settling time in ms."),
                                  QStringLiteral("ms"), QStringLiteral("900"));
    QCommandLineOption calendarsOption(QStringLiteral("calendars"),
                                       QStringLiteral("A calendars folder (one folder of .ics files per calendar) to show."),
                                       QStringLiteral("folder"));
    QCommandLineOption backgroundOption(QStringLiteral("background"), QStringLiteral("Window colour."),
                                        QStringLiteral("colour"), QStringLiteral("#4a4d57"));
    parser.addOptions({outputOption, openOption, pageOption, searchOption, setOption, sizeOption, scaleOption,
                       rootOption, displayOption, waitOption, backgroundOption, calendarsOption});
    parser.process(app);
    // Copied into the fresh data folder before any calendar store opens it.
    if (parser.isSet(calendarsOption) &&
        !copyFolder(parser.value(calendarsOption), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/calendars")))
        fail(QStringLiteral("--calendars wants a folder, not \"%1\"").arg(parser.value(calendarsOption)));

    const QString root = parser.value(rootOption);
    if (root != QLatin1String("notch") && root != QLatin1String("content") && root != QLatin1String("panel"))
        fail(QStringLiteral("--root wants notch, content or panel"));
    const QString display = parser.value(displayOption);
    if (display != QLatin1String("notch") && display != QLatin1String("plain"))
        fail(QStringLiteral("--display wants notch or plain"));
    std::optional<DuvivViews> page;
    if (parser.isSet(pageOption)) {
        page = DuvivViews::fromRawValue(parser.value(pageOption));
        if (!page)
            fail(QStringLiteral("no page is called \"%1\"").arg(parser.value(pageOption)));
    }
    const bool open = parser.isSet(openOption) || page || root == QLatin1String("panel");
    const QSize size = parseSize(parser.value(sizeOption));
    bool waitOk = false;
    const int wait = parser.value(waitOption).toInt(&waitOk);
    if (!waitOk || wait < 0)
        fail(QStringLiteral("--wait wants milliseconds"));

    // Settings in memory, with the given values.
    SettingsStore store;
    SettingsStore::setShared(&store);
    registerFeatures();
    registerBundledFonts();
    for (const QString& assignment : parser.values(setOption))
        applySetting(store, assignment);

    // One made-up display.
    FakeScreenProvider screens;
    const ScreenDescription screen = madeUpDisplay(display == QLatin1String("notch"));
    screens.setScreens({screen}, 0);
    ScreenProvider::setShared(&screens);
    ScreenUUIDCache::shared().rebuild();

    VessaViewModel vm(displayUUID(screen));
    VessaViewCoordinator& coordinator = VessaViewCoordinator::shared();
    coordinator.setSelectedScreenUUID(displayUUID(screen).value_or(QString()));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);

    QQuickWindow window;
    window.setColor(QColor(parser.value(backgroundOption)));
    window.resize(size);

    QQmlContext context(engine.rootContext());
    context.setContextProperty(QStringLiteral("vm"), &vm);
    context.setContextProperty(QStringLiteral("notchWindow"), nullptr);

    // The panel alone sits on a plain open-panel backing, 640 wide, as high as the view
    // model says, with the open container's side margins.
    static const QByteArray panelStage = R"(
import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv
Item {
    id: stage
    property var vm
    property bool dark: true
    property real sideMargin: 31
    Rectangle {
        id: backing
        anchors.horizontalCenter: parent.horizontalCenter
        width: 640
        height: stage.vm ? stage.vm.duvivSize.height : 0
        color: stage.dark ? "black" : "white"
        radius: 24
    }
    OpenPanel {
        x: backing.x + stage.sideMargin
        width: backing.width - 2 * stage.sideMargin
        vm: stage.vm
    }
}
)";
    QQmlComponent component(&engine);
    QString file;
    if (root == QLatin1String("panel")) {
        file = QStringLiteral("the panel stage");
        component.setData(panelStage, QUrl(QStringLiteral("qrc:/snapshot/PanelStage.qml")));
    } else {
        file = root == QLatin1String("notch") ? QStringLiteral("NotchRoot") : QStringLiteral("ContentView");
        component.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Duviv/%1.qml").arg(file)));
    }
    if (!component.isReady())
        fail(QStringLiteral("could not load %1: %2").arg(file, component.errorString()));
    QObject* object = component.beginCreate(&context);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item)
        fail(QStringLiteral("could not build %1: %2").arg(file, component.errorString()));
    QVariantMap initial;
    if (item->metaObject()->indexOfProperty("vm") >= 0)
        initial.insert(QStringLiteral("vm"), QVariant::fromValue(static_cast<QObject*>(&vm)));
    if (root == QLatin1String("panel")) {
        initial.insert(QStringLiteral("dark"), coordinator.protoDarkMode());
        initial.insert(QStringLiteral("sideMargin"), read(keys::cornerRadiusScaling) ? 31.0 : 36.0);
    }
    component.setInitialProperties(item, initial);
    item->setParentItem(window.contentItem());
    component.completeCreate();
    item->setSize(size);
    window.show();

    if (page)
        coordinator.setCurrentView(*page);
    if (open)
        vm.open();
    if (parser.isSet(searchOption))
        coordinator.setHeaderSearchOpen(true);

    settle(wait);
    const QImage image = window.grabWindow();
    if (image.isNull())
        fail(QStringLiteral("the window could not be grabbed"));
    const QString output = parser.value(outputOption);
    if (!image.save(output, "PNG"))
        fail(QStringLiteral("could not write %1").arg(output));
    std::printf("%s: %dx%d, %s%s\n", qPrintable(output), image.width(), image.height(),
                open ? "open on " : "closed", open ? qPrintable(coordinator.currentView().rawValue()) : "");

    delete object;
    ScreenProvider::setShared(nullptr);
    SettingsStore::setShared(nullptr);
    return 0;
}
