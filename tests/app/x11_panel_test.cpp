// Real-X checks of the notch panel. They run in their own CTest entry on the xcb platform
// (under Xvfb in `make test`) and skip elsewhere.
#include "TestSupport.h"
#include "shell/TindralSkyLightWindow.h"
#include "platform/X11Panel.h"

#include <QGuiApplication>
#include <QExposeEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QRasterWindow>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

using namespace tindral;

namespace {

class X11PanelTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11::available())
            GTEST_SKIP() << "needs the xcb platform and an X server";
        test::ShellFixture::SetUp();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        test::ShellFixture::TearDown();
    }
    QStringList atoms(WId window, const char* property)
    {
        QStringList out;
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, Window(window), XInternAtom(display, property, False), 0, 64, False,
                               XA_ATOM, &type, &format, &count, &after, &data) == Success && data) {
            auto* list = reinterpret_cast<Atom*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                char* name = XGetAtomName(display, list[i]);
                out << QString::fromLatin1(name);
                XFree(name);
            }
            XFree(data);
        }
        return out;
    }
    // Sends the application's pending requests to the server.
    static void flush()
    {
        if (auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            xcb_flush(x->connection());
    }
    void click(QPoint global)
    {
        XTestFakeMotionEvent(display, -1, global.x(), global.y(), CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        QTest::qWait(200);
    }
    Display* display = nullptr;
};

class CountingWindow : public QRasterWindow {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class CountingPanel : public TindralSkyLightWindow {
public:
    int presses = 0;
    int exposes = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        ++presses;
        TindralSkyLightWindow::mousePressEvent(e);
    }
    void exposeEvent(QExposeEvent* e) override
    {
        TindralSkyLightWindow::exposeEvent(e);
        ++exposes;
    }
};

} // namespace

TEST_F(X11PanelTest, PanelSitsAtTheTopCentreAsADockAndOnlyTheNotchTakesClicks)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint topLeft(screen.center().x() - 320 + 1, screen.top());

    CountingWindow below;
    below.setFlags(Qt::FramelessWindowHint);
    below.setGeometry(QRect(topLeft, QSize(640, 620)));
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));

    CountingPanel panel;
    panel.setPosition(topLeft);
    panel.setNotchRegion(QRegion(227, 0, 186, 32));
    panel.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTest::qWait(100);

    EXPECT_EQ(panel.geometry(), QRect(topLeft, QSize(640, 620)));
    EXPECT_EQ(atoms(panel.winId(), "_NET_WM_WINDOW_TYPE"), QStringList{"_NET_WM_WINDOW_TYPE_DOCK"});
    const QStringList state = atoms(panel.winId(), "_NET_WM_STATE");
    for (const char* s : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                          "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(state.contains(s)) << s;
    EXPECT_EQ(x11::inputRegion(&panel), QRegion(227, 0, 186, 32));

    click(topLeft + QPoint(320, 10));    // on the notch
    EXPECT_EQ(panel.presses, 1);
    EXPECT_EQ(below.presses, 0);
    click(topLeft + QPoint(60, 300));    // on the transparent rest: reaches the window below
    EXPECT_EQ(panel.presses, 1);
    EXPECT_EQ(below.presses, 1);

    // The region follows the notch as it grows.
    panel.setNotchRegion(QRegion(0, 0, 640, 460));
    QTest::qWait(100);
    EXPECT_EQ(x11::inputRegion(&panel), QRegion(0, 0, 640, 460));
    click(topLeft + QPoint(60, 300));
    EXPECT_EQ(panel.presses, 2);
    EXPECT_EQ(below.presses, 1);
}

TEST_F(X11PanelTest, ANotchThatGrowsIsNotDrawnWholeAtEachExposeReport)
{
    // A window cut to the notch is reported exposed by the server at every change of its
    // shape; the frames of an opening draw what the new shape uncovers, so those reports
    // draw nothing whole until the shape has been still a moment, and then once.
    CountingPanel panel;
    if (!panel.clipsToNotch())
        GTEST_SKIP() << "a compositing manager is running: the window is not cut to the notch";
    auto* body = new QQuickItem(panel.contentItem());
    body->setSize(QSizeF(640, 620));
    int frames = 0;
    QObject::connect(&panel, &QQuickWindow::frameSwapped, &panel, [&] { ++frames; });
    panel.setNotchRegion(QRegion(227, 0, 186, 32));
    panel.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 0; }));

    for (const QRegion& notch : {QRegion(200, 0, 240, 120), QRegion(100, 0, 440, 300), QRegion(0, 0, 640, 460)}) {
        const int exposesBefore = panel.exposes;
        const int framesBefore = frames;
        panel.setNotchRegion(notch);
        flush();   // the new shape reaches the server now, not with the next request
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.exposes > exposesBefore; })) << "no expose report";
        EXPECT_EQ(frames, framesBefore);
    }
    // Still for a moment: the reports held are answered by one frame.
    const int framesBefore = frames;
    clock.advance(TindralSkyLightWindow::kReshapeReportSeconds + 0.1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames > framesBefore; }));
}
