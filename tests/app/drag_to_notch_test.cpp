// A file dragged from another application over the closed notch's 640 by 620 area opens
// that notch on the shelf: while the drag runs the window takes input over its whole
// area, so the drag's own messages (which carry the offered types) reach it. What is
// dropped lands on the shelf and in its "items.json"; a drop of nothing usable is refused
// to its source.
//
// The drag source is a child process of this test binary (a small Qt window that drags
// what a Qt program, a GTK file manager, a browser or an image editor offers); the pointer
// is moved with XTest, as a person would move it.

#include "duviv/ContentViewFixture.h"
#include "support/FakeDragEventSource.h"

#include "app/AppDelegate.h"
#include "app/RealWindowsLaunch.h"
#include "shell/AppIcons.h"
#include "shell/DragDetector.h"
#include "shell/DuvivSpace.h"
#include "app/NotchWindows.h"
#include "shell/TindralSkyLightWindow.h"
#include "shell/SymbolImageProvider.h"
#include "platform/ScreenLockMonitor.h"
#include "platform/X11DragEventSource.h"
#include "platform/X11Panel.h"
#include "platform/Diagnostics.h"
#include "shelf/ShelfPersistenceService.h"
#include "shelf/ShelfStateViewModel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QDrag>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace tindral;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 30000, test::ShellFixture* = nullptr)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The formats a drag source of each kind offers for `file`.
QMimeData* dragData(const QByteArray& kind, const QString& file)
{
    auto* data = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(file);
    if (kind == "qt") {
        // A Qt program's file drag: Qt offers "text/uri-list", "text/x-moz-url" and "text/plain".
        data->setUrls({url});
    } else if (kind == "gtk") {
        // A GTK file manager's: its icon list, the URI list and the path as strings.
        data->setData(QStringLiteral("x-special/gnome-icon-list"), url.toEncoded() + "\r\n0:0:32:32\r\n");
        data->setData(QStringLiteral("text/uri-list"), url.toEncoded() + "\r\n");
        data->setData(QStringLiteral("UTF8_STRING"), file.toUtf8());
    } else if (kind == "browser") {
        // A link from a browser: "text/x-moz-url" in UTF-16, "_NETSCAPE_URL" and the text.
        const QString moz = QStringLiteral("https://example.org/page\nExample page");
        data->setData(QStringLiteral("text/x-moz-url"),
                      QByteArray(reinterpret_cast<const char*>(moz.utf16()), moz.size() * 2));
        data->setData(QStringLiteral("_NETSCAPE_URL"), moz.toUtf8());
        data->setData(QStringLiteral("text/plain"), "https://example.org/page");
    } else if (kind == "data") {
        // A picture with no file behind it.
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        data->setData(QStringLiteral("image/png"), f.readAll());
    } else {
        // "nothing": a file that is gone by the time it is dropped.
        data->setUrls({QUrl::fromLocalFile(file + QStringLiteral(".gone"))});
    }
    return data;
}

// The child's window: a press and a move start a drag of what its kind offers.
class DragSourceWindow : public QRasterWindow {
public:
    QString file;
    QByteArray kind;
    bool dragging = false;

protected:
    void paintEvent(QPaintEvent*) override {}
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (dragging || !(e->buttons() & Qt::LeftButton))
            return;
        dragging = true;
        printf("dragging\n");
        fflush(stdout);
        auto* drag = new QDrag(this);
        drag->setMimeData(dragData(kind, file));
        const Qt::DropAction result = drag->exec(Qt::CopyAction);
        printf("dropped %d\n", int(result));
        fflush(stdout);
        // A refused drop may be tried again, as a user would.
        dragging = false;
        // A program stays after its drag: the target may still be reading what was dropped.
        // The test ends it; alone, it goes after a while.
        QTimer::singleShot(60000, [] { QCoreApplication::exit(0); });
    }
};

} // namespace

TEST(DragSourceChild, DragsOneFile)
{
    if (qEnvironmentVariableIsEmpty("TINDRAL_DRAG_CHILD"))
        GTEST_SKIP() << "started by X11DragToNotchTest";
    DragSourceWindow window;
    window.file = qEnvironmentVariable("TINDRAL_DRAG_CHILD");
    window.kind = qgetenv("TINDRAL_DRAG_KIND");
    if (window.kind.isEmpty())
        window.kind = "qt";
    window.setFlags(Qt::FramelessWindowHint);
    window.setGeometry(100, 700, 200, 200);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isExposed(); }));
    printf("ready\n");
    fflush(stdout);
    QCoreApplication::exec();
}

namespace {

class X11DragToNotchTest : public test::ContentViewFixture {
protected:
    void SetUp() override
    {
        ContentViewFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11::available())
            GTEST_SKIP() << "needs the xcb platform and an X server";
        pointer = XOpenDisplay(nullptr);
        int ev = 0, err = 0, major = 0, minor = 0;
        if (!pointer || !XTestQueryExtension(pointer, &ev, &err, &major, &minor))
            GTEST_SKIP() << "needs XTest";
        DuvivSpaceManager::setBackendForTesting(std::make_shared<X11SpaceBackend>());
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
        controller.reset();   // the window's root view makes its own
    }
    void TearDown() override
    {
        if (pointer) {
            XTestFakeButtonEvent(pointer, 1, False, 0);
            XCloseDisplay(pointer);
        }
        if (source.state() != QProcess::NotRunning) {
            source.kill();
            source.waitForFinished(3000);
        }
        if (delegate)
            delegate->applicationWillTerminate();
        delegate.reset();
        DuvivSpaceManager::resetForTesting();
        ContentViewFixture::TearDown();
    }
    void launch()
    {
        delegate = test::launchWithRealWindows(engine, lock);
        clock.runPending();
    }
    // Moves the pointer in small steps, letting both applications follow.
    void moveTo(QPoint to)
    {
        const QPoint from = at;
        const int steps = std::max(1, int((to - from).manhattanLength() / 12));
        for (int i = 1; i <= steps; ++i) {
            at = from + (to - from) * i / steps;
            XTestFakeMotionEvent(pointer, -1, at.x(), at.y(), 0);
            XFlush(pointer);
            waitFor([] { return false; }, 8);
            clock.runPending();
        }
    }

    // Starts a drag source of `kind` (see dragData), drags from it over the closed notch
    // (which opens on the shelf) and drops on the open panel. What the source said.
    QByteArray dragFromChild(const QByteArray& kind, const QString& file, QRect area, VessaViewModel* vm)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TINDRAL_DRAG_CHILD"), file);
        env.insert(QStringLiteral("TINDRAL_DRAG_KIND"), QString::fromLatin1(kind));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        source.setProcessEnvironment(env);
        endSource();
        source.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DragSourceChild.DragsOneFile")});
        QByteArray said;
        const bool ready = waitFor([&] {
            said += source.readAllStandardOutput();
            return said.contains("ready\n") || source.state() == QProcess::NotRunning;
        }, 15000);
        EXPECT_TRUE(ready && said.contains("ready\n")) << said.toStdString() << source.readAllStandardError().toStdString();

        // Press in the source's window and drag up into the area, well below the notch's strip.
        at = QPoint(200, 800);
        XTestFakeMotionEvent(pointer, -1, at.x(), at.y(), 0);
        XTestFakeButtonEvent(pointer, 1, True, 0);
        XFlush(pointer);
        moveTo(QPoint(260, 760));   // the drag starts
        // A busy machine may take a while to turn the press and the move into a drag.
        EXPECT_TRUE(waitFor([&] {
            said += source.readAllStandardOutput();
            return said.contains("dragging\n") || source.state() == QProcess::NotRunning;
        }, 15000)) << said.toStdString();
        const QPoint target(area.center().x(), area.top() + 300);
        moveTo(target);
        // The drag is seen on the pointer's moves: on a busy machine the source may take the
        // drag's selection only after the moves above, so the pointer keeps moving a little, as
        // a hand does, until the notch opens.
        QElapsedTimer nudged;
        nudged.start();
        int nudge = 1;
        EXPECT_TRUE(waitFor([&] {
            clock.runPending();
            if (!vm->isOpen() && nudged.elapsed() > 100) {
                nudge = -nudge;
                at = target + QPoint(nudge, 0);
                XTestFakeMotionEvent(pointer, -1, at.x(), at.y(), 0);
                XFlush(pointer);
                nudged.restart();
            }
            return vm->isOpen();
        })) << "the notch did not open for the drag";
        EXPECT_EQ(coordinator->currentView(), DuvivViews::shelf);
        EXPECT_TRUE(delegate->dropAreasOpen());

        // Dropped on the open panel.
        moveTo(target + QPoint(5, -100));
        XTestFakeButtonEvent(pointer, 1, False, 0);
        XFlush(pointer);
        EXPECT_TRUE(waitFor([&] {
            clock.runPending();
            said += source.readAllStandardOutput();
            return said.contains("dropped");
        }));
        return said;
    }

    // The source of the last drag, once the drop has been read.
    void endSource()
    {
        if (source.state() == QProcess::NotRunning)
            return;
        source.kill();
        source.waitForFinished(30000);
    }

    Display* pointer = nullptr;
    QPoint at;
    ScreenLockMonitor lock;
    QQmlApplicationEngine engine;
    std::unique_ptr<AppDelegate> delegate;
    QProcess source;
};

} // namespace

TEST_F(X11DragToNotchTest, AOneFileDragFromAnotherApplicationOpensTheNotchOnTheShelf)
{
    launch();
    auto* window = qobject_cast<TindralSkyLightWindow*>(delegate->window()->window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->isExposed() && !window->notchRegion().isEmpty(); }));
    VessaViewModel* vm = delegate->vm();
    ASSERT_FALSE(vm->isOpen());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    const QByteArray said = dragFromChild("qt", file, window->geometry(), vm);
    EXPECT_TRUE(said.contains("dropped")) << said.toStdString();
    EXPECT_TRUE(vm->isOpen());
    EXPECT_EQ(coordinator->currentView(), DuvivViews::shelf);
    EXPECT_TRUE(waitFor([&] { return !delegate->dropAreasOpen(); }));
}

// A Qt drag source answers a data request only from the window the drag is over (before the
// drop) or was dropped on (after it), or with its own time stamps: the notch's reading asks as
// that window, whatever the timing.
TEST_F(X11DragToNotchTest, DropsFromOtherApplicationsOpenTheNotchOnTheShelfAndLandThere)
{
    // The shelf the drops reach, on its own store file.
    QTemporaryDir dir;
    ShelfPersistenceService store(dir.filePath(QStringLiteral("Shelf/items.json")));
    ShelfStateViewModel shelf(&store);
    ShelfStateViewModel::setShared(&shelf);
    std::vector<QString> lines;
    diag::setSink([&](const QString& line) { lines.push_back(line); });
    struct Restore {
        ~Restore()
        {
            diag::setSink(nullptr);
            ShelfStateViewModel::setShared(nullptr);
        }
    } restore;

    launch();
    auto* window = qobject_cast<TindralSkyLightWindow*>(delegate->window()->window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->isExposed() && !window->notchRegion().isEmpty(); }));
    VessaViewModel* vm = delegate->vm();
    ASSERT_FALSE(vm->isOpen());
    const QRect area = window->geometry();   // the 640 by 620 drop area
    // The closed notch takes input only on its strip.
    EXPECT_LT(x11::inputRegion(window).boundingRect().height(), 100);

    auto fileNamed = [&](const QString& name, const QByteArray& bytes) {
        const QString file = dir.filePath(name);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return file;
    };
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    // What each kind of source leaves on the shelf ("" for nothing: refused).
    struct Case {
        const char* kind;
        QString file;
        QString landed;
    };
    const Case cases[] = {
        {"qt", fileNamed(QStringLiteral("notes.txt"), "notes"), QStringLiteral("file:notes.txt")},
        {"gtk", fileNamed(QStringLiteral("from gtk.txt"), "gtk"), QStringLiteral("file:from gtk.txt")},
        {"browser", dir.filePath(QStringLiteral("unused")), QStringLiteral("link:https://example.org/page")},
        {"data", fileNamed(QStringLiteral("picture.png"), png), QStringLiteral("temp:picture")},
        {"nothing", dir.filePath(QStringLiteral("gone.txt")), QString()},
    };
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int before = shelf.count();
        lines.clear();
        const QByteArray said = dragFromChild(c.kind, c.file, area, vm);
        if (c.landed.isEmpty()) {
            // Refused: one line says why and nothing changes. (The drop's answer says it was
            // not taken, but a Qt source reports the action of its last status message, so
            // what the source prints is not checked here.)
            EXPECT_TRUE(said.contains("dropped")) << said.toStdString();
            auto refusals = [&] {
                return std::count_if(lines.begin(), lines.end(),
                                     [](const QString& l) { return l.contains(QLatin1String("Drop refused")); });
            };
            // The refusal may be said after the source has heard the drop's answer.
            waitFor([&] {
                clock.runPending();
                return refusals() > 0;
            });
            EXPECT_EQ(refusals(), 1) << QStringList(lines.begin(), lines.end()).join(QLatin1Char('\n')).toStdString();
            clock.runPending();
            EXPECT_EQ(shelf.count(), before);
            EXPECT_EQ(ShelfPersistenceService(store.fileURL()).load().size(), before);
            continue;
        }
        EXPECT_TRUE(said.contains("dropped 1")) << said.toStdString();   // Qt::CopyAction
        ++expected;
        ASSERT_TRUE(waitFor([&] {
            clock.runPending();
            return shelf.count() == expected;
        })) << "nothing reached the shelf: " << QStringList(lines.begin(), lines.end()).join(QLatin1Char('\n')).toStdString();
        const ShelfItem& item = shelf.items().last();
        QString landed;
        switch (item.kind) {
        case ShelfItemKind::file:
            // A temporary file is named by the storage; its bytes are the dragged ones.
            if (item.isTemporary) {
                QFile f(item.fileURL().toLocalFile());
                f.open(QIODevice::ReadOnly);
                const QByteArray got = f.readAll();
                landed = got == png ? QStringLiteral("temp:picture") : QStringLiteral("temp:other bytes");
            } else {
                landed = QStringLiteral("file:") + QFileInfo(item.fileURL().toLocalFile()).fileName();
            }
            break;
        case ShelfItemKind::link: landed = QStringLiteral("link:") + item.url.toString(); break;
        case ShelfItemKind::text: landed = QStringLiteral("text:") + item.text; break;
        }
        EXPECT_EQ(landed, c.landed);
        // And in the store file.
        const QList<ShelfItem> saved = ShelfPersistenceService(store.fileURL()).load();
        ASSERT_EQ(saved.size(), expected);
        EXPECT_EQ(saved.last(), item);
        EXPECT_TRUE(vm->isOpen());
        EXPECT_EQ(coordinator->currentView(), DuvivViews::shelf);
    }
    EXPECT_TRUE(waitFor([&] { return !delegate->dropAreasOpen(); }));
}

TEST_F(X11DragToNotchTest, OwnWindowsAreToldApartFromOtherApplications)
{
    TindralSkyLightWindow own;
    own.create();
    EXPECT_TRUE(X11DragEventSource::isOwnWindow(own.winId()));
    const Window other = XCreateSimpleWindow(pointer, DefaultRootWindow(pointer), 0, 0, 10, 10, 0, 0, 0);
    XFlush(pointer);
    EXPECT_FALSE(X11DragEventSource::isOwnWindow(other));
    XDestroyWindow(pointer, other);
}

// ---- the window code opens every drop area while another application drags ------------

namespace {

struct AreaWindow : NotchWindow {
    void setAlpha(double) override {}
    double alpha() const override { return 1; }
    void setTopLeft(QPointF) override {}
    QRectF frame() const override { return QRectF(436, 0, 640, 620); }
    void close() override {}
    bool isSkyLightEnabled() const override { return false; }
    void setSkyLightEnabled(bool) override {}
    void makeKey() override {}
    QWindow* window() const override { return nullptr; }
    void setDropAreaOpen(bool open) override { areaOpen = open; }
    void followDragPointer(QPointF at) override { pointerAt = at; }
    bool areaOpen = false;
    QPointF pointerAt;
};

struct AreaFactory : NotchWindowFactory {
    std::unique_ptr<NotchWindow> makeWindow(VessaViewModel*) override
    {
        auto w = std::make_unique<AreaWindow>();
        made.push_back(w.get());
        return w;
    }
    std::vector<AreaWindow*> made;
};

class DropAreaTest : public test::ContentViewFixture {
protected:
    void SetUp() override
    {
        ContentViewFixture::SetUp();
        DuvivSpaceManager::setBackendForTesting(std::make_shared<X11SpaceBackend>());
    }
    void TearDown() override
    {
        delegate.reset();
        DuvivSpaceManager::resetForTesting();
        ContentViewFixture::TearDown();
    }
    FakeDragEventSource drags;
    ScreenLockMonitor lock;
    QQmlApplicationEngine engine;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(DropAreaTest, EveryWindowOpensItsDropAreaWhileAnotherApplicationDrags)
{
    write(keys::showOnAllDisplays, true);
    auto factory = std::make_unique<AreaFactory>();
    AreaFactory* windows = factory.get();
    AppDelegate::Services s;
    s.dragEvents = &drags;
    delegate = std::make_unique<AppDelegate>(std::move(factory), &lock, &engine, s);
    delegate->applicationDidFinishLaunching();
    clock.runPending();
    ASSERT_EQ(windows->made.size(), 2u);

    drags.send(DragEventSource::Event::LeftMouseDragged, {700, 300});   // no drag yet
    EXPECT_FALSE(windows->made[0]->areaOpen);
    EXPECT_TRUE(windows->made[0]->pointerAt.isNull());

    drags.send(DragEventSource::Event::DragBegan, {700, 300});
    for (AreaWindow* w : windows->made)
        EXPECT_TRUE(w->areaOpen);
    drags.send(DragEventSource::Event::LeftMouseDragged, {710, 320});
    EXPECT_EQ(windows->made[1]->pointerAt, QPointF(710, 320));

    drags.send(DragEventSource::Event::DragEnded, {710, 320});
    for (AreaWindow* w : windows->made)
        EXPECT_FALSE(w->areaOpen);

    // Terminating removes the monitors.
    delegate->applicationWillTerminate();
    EXPECT_EQ(drags.monitorCount(DragEventSource::Event::DragBegan), 0);
}
