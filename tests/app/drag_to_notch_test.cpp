// A file dragged from another application over the closed notch's 640 by 620 area opens
// that notch on the shelf: while the drag runs the window takes input over its whole
// area, so the drag's own messages (which carry the offered types) reach it.
//
// The drag source is a child process of this test binary (a small Qt window that drags one
// file); the pointer is moved with XTest, as a person would move it.

#include "duviv/ContentViewFixture.h"
#include "support/FakeDragEventSource.h"

#include "app/AppDelegate.h"
#include "shell/AppIcons.h"
#include "shell/DragDetector.h"
#include "shell/DuvivSpace.h"
#include "app/NotchWindows.h"
#include "shell/TindralSkyLightWindow.h"
#include "shell/SymbolImageProvider.h"
#include "platform/ScreenLockMonitor.h"
#include "platform/X11DragEventSource.h"
#include "platform/X11Panel.h"

#include <QCoreApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QRasterWindow>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace tindral;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 8000, test::ShellFixture* = nullptr)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The child's window: a press and a move start a drag of one file.
class DragSourceWindow : public QRasterWindow {
public:
    QUrl file;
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
        auto* data = new QMimeData;
        data->setUrls({file});
        drag->setMimeData(data);
        const Qt::DropAction result = drag->exec(Qt::CopyAction);
        printf("dropped %d\n", int(result));
        fflush(stdout);
        QCoreApplication::exit(0);
    }
};

} // namespace

TEST(DragSourceChild, DragsOneFile)
{
    if (qEnvironmentVariableIsEmpty("TINDRAL_DRAG_CHILD"))
        GTEST_SKIP() << "started by X11DragToNotchTest";
    DragSourceWindow window;
    window.file = QUrl::fromLocalFile(qEnvironmentVariable("TINDRAL_DRAG_CHILD"));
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
        AppDelegate::Services s;
        s.makeDragDetector = [](QRectF region) { return std::make_unique<DragDetector>(region); };
        s.dragEvents = &DragEventSource::shared();
        delegate = std::make_unique<AppDelegate>(std::make_unique<SkyLightWindowFactory>(&engine), &lock, &engine, s);
        delegate->applicationDidFinishLaunching();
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
    const QRect area = window->geometry();   // the 640 by 620 drop area
    // The closed notch takes input only on its strip.
    EXPECT_LT(x11::inputRegion(window).boundingRect().height(), 100);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TINDRAL_DRAG_CHILD"), file);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    source.setProcessEnvironment(env);
    source.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DragSourceChild.DragsOneFile")});
    QByteArray said;
    ASSERT_TRUE(waitFor([&] {
        said += source.readAllStandardOutput();
        return said.contains("ready\n") || source.state() == QProcess::NotRunning;
    }, 15000));
    ASSERT_TRUE(said.contains("ready\n")) << said.toStdString() << source.readAllStandardError().toStdString();

    // Press in the source's window and drag up into the area, well below the notch's strip.
    at = QPoint(200, 800);
    XTestFakeMotionEvent(pointer, -1, at.x(), at.y(), 0);
    XTestFakeButtonEvent(pointer, 1, True, 0);
    XFlush(pointer);
    moveTo(QPoint(260, 760));   // the drag starts
    // A busy machine may take a while to turn the press and the move into a drag.
    ASSERT_TRUE(waitFor([&] {
        said += source.readAllStandardOutput();
        return said.contains("dragging\n") || source.state() == QProcess::NotRunning;
    }, 15000)) << said.toStdString();
    waitFor([] { return false; }, 200);
    const QPoint target(area.center().x(), area.top() + 300);
    moveTo(target);
    // The drag is seen on the pointer's moves: on a busy machine the source may take the
    // drag's selection only after the moves above, so the pointer keeps moving a little, as a
    // hand does, until the notch opens.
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

    // Dropped on the open panel: the notch takes it (the source hears a copy), and the
    // area closes again.
    moveTo(target + QPoint(5, -100));
    XTestFakeButtonEvent(pointer, 1, False, 0);
    XFlush(pointer);
    EXPECT_TRUE(waitFor([&] {
        clock.runPending();
        said += source.readAllStandardOutput();
        return said.contains("dropped");
    }));
    EXPECT_TRUE(said.contains("dropped 1")) << said.toStdString();   // Qt::CopyAction
    EXPECT_TRUE(vm->isOpen());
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
